/*
 * Shows the transfer queue as a two-column list beside an editable details form, and sends the
 * operator's edits and commands back to the queue. Signals of the queue pass through
 * actualiserListe to RemplirListe, which rebuilds the rows and calls AfficherInfosPodcast when the
 * details must change. An edit enables the store buttons, and Upload_Options1ValiderClick writes
 * the fields back under the id kept in m_affiche. m_chargement silences the field and selection
 * handlers while the code itself fills the controls, and m_actionPage marks changes that the page
 * started.
 */
#include "media/ui/podcast_page.h"

#include "foundation/dates.h"
#include "foundation/text_routines.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/caption_table.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/page_widgets.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace ondi {

namespace {

// The queue's id for the transfer, stored on both cells of a row, so that a row is matched to the
// queue by id and not by its position.
constexpr int kRoleId = Qt::UserRole;
// The numbers of the pages' texts.
constexpr int kTexteRepertoireFTP = 321;
constexpr int kTexteNomFTP = 322;
constexpr int kTexteParametresFTP = 343;
constexpr int kTextePage = 357;
constexpr int kTexteFichier = 363;
constexpr int kTexteStatut = 364;
constexpr int kTexteListe = 365;
constexpr int kTexteAjouter = 366;
constexpr int kTexteSupprimer = 367;
constexpr int kTexteFichierDetail = 368;
constexpr int kTexteTaille = 369;
constexpr int kTexteProgrammation = 370;
constexpr int kTexteMaintenant = 371;
constexpr int kTexteValider = 374;
constexpr int kTexteInterrompre = 375;
constexpr int kTextePageEmissions = 400;
constexpr int kTextePageManuels = 401;
constexpr int kTexteProgression = 859;
constexpr int kTexteChoisirFichier = 860;
// The transfer's state, stored beside the id so that the delegate can pick a colour without asking
// the queue.
constexpr int kRoleEtat = Qt::UserRole + 1;

// Puts valeur in place of each "%" of the text: "a % b" with "x.mp3" gives "a x.mp3 b". A "%"
// inside valeur itself is kept as it is.
QString remplir(int numero, const QString &valeur)
{
    QString t = Texte(numero);
    return t.replace(u'%', valeur);
}

// The state colours of the lines; the text in blue.
class DelegueListe final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The ground colour follows the state stored in the cell, so a changed state shows once
    // RemplirListe has written the items again.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const bool selectionnee = opt.state & QStyle::State_Selected;
        DessinerLigneListe(painter, opt, CouleurLignePodcast(index.data(kRoleEtat).toInt(), selectionnee), Qt::blue);
    }
};

} // namespace

// State -1 gives red, 0 (the transfer being sent) gives green, and other values fall through to
// yellow. A selected line takes the stronger shade of the same colour, so its state can still be
// read.
QColor CouleurLignePodcast(int etat, bool selectionnee)
{
    if (etat == -1)
        return selectionnee ? QColor(255, 85, 85) : QColor(255, 202, 202);
    if (etat == 0)
        return selectionnee ? QColor(Qt::green) : QColor(164, 255, 164); // lime
    return selectionnee ? QColor(Qt::yellow) : QColor(255, 255, 138);
}

TPagePodcasts::TPagePodcasts(TPodcasts &podcasts, QWidget *parent)
    : QWidget(parent)
    , m_podcasts(podcasts)
{
    // Must be set before RemplirListe below: with an empty queue the details show the current
    // time, and calling an empty std::function throws. Being public, the clock can be replaced
    // later.
    Maintenant = [] { return MaintenantUnixLocale(); };
    construireListe();
    m_pageFTP = construireFTP();
    m_pageEmissions = construireDefaut(QStringLiteral("PodcastEmissionsDefaut"), kTextePageEmissions,
                                       m_podcasts.Reglages.Emissions);
    m_pageManuels = construireDefaut(QStringLiteral("PodcastManuelDefaut"), kTextePageManuels,
                                     m_podcasts.Reglages.Manuels);
    m_pageJournal = construireJournal();

    // This signal names no row, so -1 asks for the present selection to be kept.
    connect(&m_podcasts, &TPodcasts::ListeModifiee, this, [this] { actualiserListe(-1); });
    connect(&m_podcasts, &TPodcasts::Selectionner, this, &TPagePodcasts::actualiserListe);
    // The bars still hold the values of the previous transfer, so position and hint go back to
    // zero before the first progress report.
    connect(&m_podcasts, &TPodcasts::DebutEnvoi, this, [this](qint64) {
        actualiserListe(-1);
        for (QProgressBar *b : m_progression) {
            b->setValue(0);
            b->setToolTip(QString());
        }
    });
    connect(&m_podcasts, &TPodcasts::Progression, this, &TPagePodcasts::progression);
    connect(&m_podcasts, &TPodcasts::FinEnvoi, this, &TPagePodcasts::finEnvoi);
    RemplirListe();
    // appliquerTextes writes to m_liste and m_details, so construireListe has to come first.
    m_textes.Inscrire(this, [this] { appliquerTextes(); });
    // The status column shows translated states and day names.
    RegistreTraduction().InscrireActualisation(this, [this] { reecrireLignes(); });
}

void TPagePodcasts::appliquerTextes()
{
    m_liste->setHorizontalHeaderLabels({Texte(kTexteFichier), Texte(kTexteStatut)});
    m_details->setTabText(0, Texte(kTexteFichier));
    m_details->setTabText(1, Texte(kTexteParametresFTP));
}

// QCheckBox signals a toggle only when its state really changes, so a box that already matches its
// setting stays quiet here.
void TPagePodcasts::ActualiserAlerte()
{
    m_alerteFenetre->setChecked(m_podcasts.Alerte->Fenetre);
    m_alerteURL->setChecked(m_podcasts.Alerte->Url);
}

TPagePodcasts::~TPagePodcasts()
{
    // The controls outlive this part of the page for a moment: none of their
    // signals may reach it any more.
    for (QObject *enfant : findChildren<QObject *>())
        disconnect(enfant, nullptr, this, nullptr);
    // The pages beside this one belong to whatever they were placed in.
    for (QWidget *p : {m_pageFTP.data(), m_pageEmissions.data(), m_pageManuels.data(), m_pageJournal.data()}) {
        // A null QPointer means that the host has already destroyed the page.
        if (!p)
            continue;
        // A placed page is deleted by its parent widget, so here it only loses its connections to
        // this object. A page that was not placed has no other owner and is deleted.
        if (p->parent()) {
            disconnect(p, nullptr, this, nullptr);
            for (QObject *enfant : p->findChildren<QObject *>())
                disconnect(enfant, nullptr, this, nullptr);
        } else {
            delete p;
        }
    }
}

// The controls are created without a parent. They get one when their layouts and the tab widget
// are installed, which is what lets the destructor reach them through findChildren.
void TPagePodcasts::construireListe()
{
    m_textes.Legende(this, kTextePage);
    m_liste = new QTableWidget(0, 2);
    m_liste->setObjectName(QStringLiteral("Upload_Liste"));
    m_textes.Nom(m_liste, kTexteListe);
    m_liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_liste->setSelectionMode(QAbstractItemView::SingleSelection);
    m_liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_liste->verticalHeader()->hide();
    m_liste->horizontalHeader()->setStretchLastSection(true);
    m_liste->setItemDelegate(new DelegueListe(m_liste));
    // Lets eventFilter take the Delete key as a request to remove the selected transfer.
    m_liste->installEventFilter(this);
    connect(m_liste, &QTableWidget::itemSelectionChanged, this, [this] {
        // While RemplirListe rebuilds the rows, the selection jumps about; it decides by itself at
        // the end whether the details need filling.
        if (!m_chargement)
            AfficherInfosPodcast(IndexSelectionne());
    });

    m_ajouter = m_textes.Legende(Bouton(QStringLiteral("Upload_Ajouter"), {}), kTexteAjouter);
    m_supprimer = m_textes.Legende(Bouton(QStringLiteral("Upload_Supprimer"), {}), kTexteSupprimer);
    connect(m_ajouter, &QPushButton::clicked, this, &TPagePodcasts::Upload_AjouterClick);
    connect(m_supprimer, &QPushButton::clicked, this, &TPagePodcasts::Upload_SupprimerClick);

    // The detail pages.
    m_fichier = EditionNommee(QStringLiteral("Upload_OptionsFichier"));
    m_choixFichier = Bouton(QStringLiteral("Upload_OptionsFichierChoix"), QStringLiteral("..."));
    m_textes.Nom(m_choixFichier, kTexteChoisirFichier);
    m_textes.Bulle(m_choixFichier, kTexteChoisirFichier);
    m_taille = LabelInformation(QStringLiteral("Upload_OptionsTaille"));
    m_jour = new QDateEdit;
    m_jour->setObjectName(QStringLiteral("Upload_OptionsProgrammationJour"));
    m_jour->setCalendarPopup(true);
    m_heure = new QTimeEdit;
    m_heure->setObjectName(QStringLiteral("Upload_OptionsProgrammationHeure"));
    m_heure->setDisplayFormat(QStringLiteral("HH:mm"));
    m_maintenant = m_textes.Legende(Bouton(QStringLiteral("Upload_OptionsProgrammationMaintenant"), {}),
                                    kTexteMaintenant);
    m_repertoireFTP = EditionNommee(QStringLiteral("Upload_OptionsRepertoireFTP"));
    m_nomFTP = EditionNommee(QStringLiteral("Upload_OptionsNomFTP"));
    // Lets eventFilter catch the double click that copies the file's own name into this field.
    m_nomFTP->installEventFilter(this);

    // Both tabs have their own store button, stop button and progress bar, numbered 1 and 2 in the
    // object names. The twins share the same slots and are enabled, shown and hidden together, so
    // code that tests m_valider[0] speaks for both.
    QWidget *pages[2];
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i + 1);
        m_valider[i] = m_textes.Legende(Bouton(QStringLiteral("Upload_Options%1Valider").arg(n), {}), kTexteValider);
        m_interrompre[i] = m_textes.Legende(Bouton(QStringLiteral("Upload_Options%1Interrompre").arg(n), {}),
                                            kTexteInterrompre);
        m_progressionLabel[i] = m_textes.Legende(new QLabel, kTexteProgression);
        m_progression[i] = new QProgressBar;
        m_progression[i]->setObjectName(QStringLiteral("Upload_Options%1Progression").arg(n));
        // The percentage goes into the tooltip, which progression writes.
        m_progression[i]->setTextVisible(false);
        m_progressionLabel[i]->setBuddy(m_progression[i]);
        connect(m_valider[i], &QPushButton::clicked, this, &TPagePodcasts::Upload_Options1ValiderClick);
        connect(m_interrompre[i], &QPushButton::clicked, this, &TPagePodcasts::Upload_Options1InterrompreClick);
        pages[i] = new QWidget;
    }
    auto *formeFichier = new QFormLayout(pages[0]);
    auto *ligneFichier = new QHBoxLayout;
    ligneFichier->addWidget(m_fichier);
    ligneFichier->addWidget(m_choixFichier);
    formeFichier->addRow(m_textes.Etiquette(kTexteFichierDetail, m_fichier), ligneFichier);
    formeFichier->addRow(m_textes.Etiquette(kTexteTaille, m_taille), m_taille);
    auto *ligneDate = new QHBoxLayout;
    ligneDate->addWidget(m_jour);
    ligneDate->addWidget(m_heure);
    ligneDate->addWidget(m_maintenant);
    formeFichier->addRow(m_textes.Etiquette(kTexteProgrammation, m_jour), ligneDate);
    formeFichier->addRow(m_progressionLabel[0], m_progression[0]);
    auto *boutons1 = new QHBoxLayout;
    boutons1->addStretch();
    boutons1->addWidget(m_valider[0]);
    boutons1->addWidget(m_interrompre[0]);
    formeFichier->addRow(boutons1);
    auto *formeFTP = new QFormLayout(pages[1]);
    formeFTP->addRow(m_textes.Etiquette(kTexteRepertoireFTP, m_repertoireFTP), m_repertoireFTP);
    formeFTP->addRow(m_textes.Etiquette(kTexteNomFTP, m_nomFTP), m_nomFTP);
    formeFTP->addRow(m_progressionLabel[1], m_progression[1]);
    auto *boutons2 = new QHBoxLayout;
    boutons2->addStretch();
    boutons2->addWidget(m_valider[1]);
    boutons2->addWidget(m_interrompre[1]);
    formeFTP->addRow(boutons2);
    m_details = new QTabWidget;
    m_details->setObjectName(QStringLiteral("Upload_Options"));
    // The titles stay empty until appliquerTextes sets them by tab index, so the order of the two
    // tabs matters.
    m_details->addTab(pages[0], QString());
    m_details->addTab(pages[1], QString());

    connect(m_fichier, &QLineEdit::textChanged, this, [this] {
        if (m_chargement)
            return;
        const QFileInfo info(m_fichier->text());
        // The size follows the path as it is typed, and "?" stands for a path that is not an
        // existing file.
        m_taille->setText(info.isFile() ? TailleEnTexte(quint64(info.size())) : QStringLiteral("?"));
        activerValider();
    });
    // Enter takes the same route as the button. The slot checks that the button is enabled, so
    // Enter without a pending edit stores nothing.
    connect(m_fichier, &QLineEdit::returnPressed, this, &TPagePodcasts::Upload_Options1ValiderClick);
    connect(m_choixFichier, &QPushButton::clicked, this, &TPagePodcasts::Upload_OptionsFichierChoixClick);
    connect(m_jour, &QDateEdit::dateChanged, this, &TPagePodcasts::activerValider);
    connect(m_heure, &QTimeEdit::timeChanged, this, &TPagePodcasts::activerValider);
    connect(m_repertoireFTP, &QLineEdit::textChanged, this, &TPagePodcasts::activerValider);
    connect(m_repertoireFTP, &QLineEdit::returnPressed, this, &TPagePodcasts::Upload_Options1ValiderClick);
    connect(m_nomFTP, &QLineEdit::textChanged, this, &TPagePodcasts::Upload_OptionsNomFTPChange);
    connect(m_nomFTP, &QLineEdit::returnPressed, this, &TPagePodcasts::Upload_Options1ValiderClick);
    connect(m_maintenant, &QPushButton::clicked, this, &TPagePodcasts::Upload_OptionsProgrammationMaintenantClick);

    auto *gauche = new QVBoxLayout;
    gauche->addWidget(m_liste);
    auto *boutons = new QHBoxLayout;
    boutons->addWidget(m_ajouter);
    boutons->addWidget(m_supprimer);
    boutons->addStretch();
    gauche->addLayout(boutons);
    auto *disposition = new QHBoxLayout(this);
    disposition->addLayout(gauche, 1);
    disposition->addWidget(m_details, 1);
}

// Goes from the current row to the stored id, then to the index in the queue. The row number alone
// would not do, since the queue may have changed since the list was filled. Returns -1 without a
// current row.
int TPagePodcasts::IndexSelectionne() const
{
    const int ligne = m_liste->currentRow();
    if (ligne < 0 || !m_liste->item(ligne, 0))
        return -1;
    return m_podcasts.IndexId(m_liste->item(ligne, 0)->data(kRoleId).toLongLong());
}

void TPagePodcasts::RemplirListe(qint64 selection)
{
    // The selection is remembered as an id, because the rebuild below may move the transfer to
    // another row.
    if (selection == -1) {
        const int i = IndexSelectionne();
        selection = i >= 0 ? m_podcasts.Liste()[i].Id : -1;
    }
    // Changing the row count and the current cell emits selection signals, which would refill the
    // details and lose what was typed.
    m_chargement = true;
    const QList<TPodcast> &l = m_podcasts.Liste();
    m_liste->setRowCount(int(l.size()));
    int choisie = -1;
    for (int i = 0; i < l.size(); ++i) {
        const QString ligne = LignePodcast(l[i]);
        // The line is split at its first "=": "a.mp3=x" has it at 5, so the first column gets the
        // 5 characters "a.mp3" and the second gets "x" from position 6.
        const int egal = int(ligne.indexOf(u'='));
        for (int colonne = 0; colonne < 2; ++colonne) {
            auto *item = new QTableWidgetItem(colonne == 0 ? ligne.left(egal) : ligne.mid(egal + 1));
            item->setData(kRoleId, l[i].Id);
            item->setData(kRoleEtat, l[i].Etat);
            m_liste->setItem(i, colonne, item);
        }
        if (l[i].Id == selection)
            choisie = i;
    }
    // When the wanted transfer is no longer in the queue, the first row takes over. With an empty
    // queue choisie stays -1 and no cell is current.
    if (choisie < 0 && !l.isEmpty())
        choisie = 0;
    m_liste->setCurrentCell(choisie, 0);
    // Lowered before the details are filled, because AfficherInfosPodcast raises and lowers the
    // same flag itself.
    m_chargement = false;
    const int index = choisie < 0 ? -1 : IndexSelectionne();
    // The details are filled again only for another transfer, or for the
    // one shown when it changed (its state, a store): otherwise what the
    // operator typed stays, "&Valider" with it.
    if (index < 0 || m_podcasts.Liste()[index] != m_affiche)
        AfficherInfosPodcast(index);
    else
        m_supprimer->setEnabled(true);
}

void TPagePodcasts::actualiserListe(qint64 selection)
{
    // A change the page did not make (another transfer started, ended,
    // failed or queued by a recording) leaves the operator on the transfer
    // being edited: a store or a key typed next goes to that one.
    if (!m_actionPage && operateurSurDetails())
        selection = -1;
    // With an edit pending on transfer 7, a queue signal naming transfer 9 arrives here as -1, and
    // row 7 stays selected. During the page's own store or addition, 9 would be selected.
    RemplirListe(selection);
}

bool TPagePodcasts::operateurSurDetails() const
{
    // isHidden tells whether the button was hidden on purpose. isVisible would also be false when
    // the other tab is in front or the page is not on screen, and a pending edit would be missed.
    if (!m_valider[0]->isHidden() && m_valider[0]->isEnabled())
        return true;
    // The caret in a detail field, nothing typed yet.
    const QWidget *focus = window()->focusWidget();
    // The window remembers its focus widget even while it is inactive, so a caret left in the
    // details still counts when the operator is in another window.
    return focus && m_details->isAncestorOf(focus);
}

// Rows are matched to the queue by position, and both lengths are checked in case the list has not
// yet caught up with the queue. Items are kept, so no selection signal is sent.
void TPagePodcasts::reecrireLignes()
{
    const QList<TPodcast> &l = m_podcasts.Liste();
    for (int i = 0; i < l.size() && i < m_liste->rowCount(); ++i) {
        const QString ligne = LignePodcast(l[i]);
        const int egal = int(ligne.indexOf(u'='));
        if (QTableWidgetItem *fichier = m_liste->item(i, 0))
            fichier->setText(ligne.left(egal));
        if (QTableWidgetItem *statut = m_liste->item(i, 1))
            statut->setText(ligne.mid(egal + 1));
    }
    m_liste->viewport()->update();
}

// Fills the details from the queue. An index out of range gives a default TPodcast, the current
// time and locked fields.
void TPagePodcasts::AfficherInfosPodcast(int index)
{
    m_chargement = true;
    const bool ligne = index >= 0 && index < m_podcasts.Liste().size();
    const TPodcast p = ligne ? m_podcasts.Liste()[index] : TPodcast{};
    // Kept for two uses: RemplirListe compares it with the queue to see whether the shown transfer
    // changed, and the store takes its id from it.
    m_affiche = p;
    // State 0 means that this transfer is being sent. Its fields are then locked, and the stop
    // buttons take the place of the store buttons.
    const bool enCours = ligne && p.Etat == 0;
    const bool editable = ligne && !enCours;
    m_fichier->setText(p.Nom);
    const QDateTime quand = DateHeureDepuisUnixLocale(ligne ? p.Date : Maintenant());
    m_jour->setDate(quand.date());
    // The seconds are dropped to match the HH:mm field: 14:35:42 becomes 14:35.
    m_heure->setTime(QTime(quand.time().hour(), quand.time().minute()));
    const QFileInfo info(p.Nom);
    m_taille->setText(ligne && info.isFile() ? TailleEnTexte(quint64(info.size())) : QStringLiteral("?"));
    m_repertoireFTP->setText(p.RepertoireFTP);
    m_nomFTP->setText(p.NomFTP);
    for (QWidget *w : std::initializer_list<QWidget *>{m_fichier, m_choixFichier, m_jour, m_heure, m_maintenant,
                                                       m_repertoireFTP, m_nomFTP})
        w->setEnabled(editable);
    for (int i = 0; i < 2; ++i) {
        m_valider[i]->setVisible(!enCours);
        // The fields now equal the stored transfer, so there is nothing to store until the next
        // edit.
        m_valider[i]->setEnabled(false);
        m_interrompre[i]->setVisible(enCours);
        m_interrompre[i]->setEnabled(enCours);
    }
    montrerProgression(enCours);
    m_supprimer->setEnabled(!m_podcasts.Liste().isEmpty());
    m_chargement = false;
}

void TPagePodcasts::montrerProgression(bool visible)
{
    for (int i = 0; i < 2; ++i) {
        m_progressionLabel[i]->setVisible(visible);
        m_progression[i]->setVisible(visible);
    }
}

// Slot for the edits of the fields. It does nothing while AfficherInfosPodcast fills them,
// otherwise showing a transfer would count as editing it.
void TPagePodcasts::activerValider()
{
    if (m_chargement)
        return;
    for (QPushButton *b : m_valider)
        b->setEnabled(true);
}

void TPagePodcasts::Upload_OptionsNomFTPChange()
{
    if (m_chargement)
        return;
    // No "/" in a name: a typed or pasted one goes, the caret back by one.
    const QString texte = m_nomFTP->text();
    if (texte.contains(u'/')) {
        // setText moves the caret to the end, so its position is read first. With "ab/c" and the
        // caret at 3, the text becomes "abc" and the caret returns to 2. setText also runs this
        // slot again, this time with no "/" to remove.
        const int curseur = m_nomFTP->cursorPosition();
        QString propre = texte;
        propre.remove(u'/');
        m_nomFTP->setText(propre);
        m_nomFTP->setCursorPosition(std::max(0, curseur - 1));
    }
    activerValider();
}

// Proposes the local file's name without its folder: "/x/y.mp3" gives "y.mp3". The field is
// disabled during sending and then keeps its text.
void TPagePodcasts::Upload_OptionsNomFTPDblClick()
{
    if (m_nomFTP->isEnabled())
        m_nomFTP->setText(QFileInfo(m_fichier->text()).fileName());
}

void TPagePodcasts::Upload_OptionsProgrammationMaintenantClick()
{
    const QDateTime maintenant = DateHeureDepuisUnixLocale(Maintenant());
    // Cut to the minute before comparing, so that a second click within the same minute changes no
    // field and leaves the store buttons as they are.
    const QTime minute(maintenant.time().hour(), maintenant.time().minute());
    if (m_jour->date() != maintenant.date())
        m_jour->setDate(maintenant.date());
    if (m_heure->time() != minute)
        m_heure->setTime(minute);
}

QString TPagePodcasts::choisirMP3(const QString &dossier)
{
    return ChoisirFichierAOuvrir(this, QString(), dossier, QStringLiteral("MP3 (*.mp3);;* (*)"));
}

void TPagePodcasts::Upload_OptionsFichierChoixClick()
{
    // The chooser opens in the folder of the file now shown.
    const QString choisi = choisirMP3(QFileInfo(m_fichier->text()).absolutePath());
    // The selection is read after the chooser returns, so a transfer that has meanwhile started to
    // be sent keeps its file.
    const int index = IndexSelectionne();
    if (!choisi.isEmpty() && index >= 0 && m_podcasts.Liste()[index].Etat != 0)
        m_fichier->setText(choisi);
}

void TPagePodcasts::Upload_AjouterClick()
{
    const QString choisi = choisirMP3(QString());
    if (choisi.isEmpty())
        return;
    m_details->setCurrentIndex(0);
    // A row that the queue selects during the addition is followed, even if another edit was
    // pending. The rollback restores the flag on leaving the function.
    const QScopedValueRollback action(m_actionPage, true);
    m_podcasts.AjouterPodcastManuel(choisi);
}

void TPagePodcasts::Upload_Options1ValiderClick()
{
    // The fields belong to the transfer they were filled from, whatever
    // row the list shows.
    const int index = m_affiche.Id < 0 ? -1 : m_podcasts.IndexId(m_affiche.Id);
    // Also reached by Enter in a field, hence the same conditions as for a click: a transfer still
    // in the queue and a button shown and enabled.
    if (index < 0 || m_valider[0]->isHidden() || !m_valider[0]->isEnabled())
        return;
    // Starts from the queue's present record, not from m_affiche, and replaces just the four
    // edited values, so a state that changed meanwhile is not overwritten by an old one.
    TPodcast p = m_podcasts.Liste()[index];
    p.Nom = m_fichier->text();
    p.Date = UnixLocale(QDateTime(m_jour->date(), QTime(m_heure->time().hour(), m_heure->time().minute())));
    p.RepertoireFTP = m_repertoireFTP->text();
    p.NomFTP = m_nomFTP->text();
    const QScopedValueRollback action(m_actionPage, true);
    // A negative result leaves the store buttons enabled, and the edit stays pending.
    if (m_podcasts.EnregistrerInfosPodcast(p, false) < 0)
        return;
    // Stored as typed: nothing more to store, though the fields stay.
    for (QPushButton *b : m_valider)
        b->setEnabled(false);
}

void TPagePodcasts::Upload_Options1InterrompreClick()
{
    const int index = IndexSelectionne();
    if (index < 0)
        return;
    if (!ConfirmerParBoite(this, remplir(385, QFileInfo(m_podcasts.Liste()[index].Nom).fileName())))
        return;
    // Disabled before the stop is requested, so that a second click cannot ask again.
    for (QPushButton *b : m_interrompre)
        b->setEnabled(false);
    m_podcasts.ArreterEnvoiPodcast();
}

void TPagePodcasts::Upload_SupprimerClick()
{
    const int index = IndexSelectionne();
    // The Delete key also leads here and does not look at the button, so its state is checked.
    if (index < 0 || !m_supprimer->isEnabled())
        return;
    // A copy, because the queue may change its list while the question is open. The removal at the
    // end goes by id for the same reason.
    const TPodcast p = m_podcasts.Liste()[index];
    const QString nom = QFileInfo(p.Nom).fileName();
    // A transfer being sent is stopped first and then removed, after a question of its own.
    // Refusing either question leaves the queue untouched.
    if (p.Etat == 0) {
        if (!ConfirmerParBoite(this, remplir(386, nom)))
            return;
        for (QPushButton *b : m_interrompre)
            b->setEnabled(false);
        m_podcasts.ArreterEnvoiPodcast();
    } else if (!ConfirmerParBoite(this, remplir(384, nom))) {
        return;
    }
    m_podcasts.SupprimerPodcast(p.Id);
}

void TPagePodcasts::progression(qint64 id, qint64 position, qint64 total)
{
    Q_UNUSED(id);
    // The bars count in kB past 2 GB: a QProgressBar holds an int.
    const int echelle = total > std::numeric_limits<int>::max() ? 1024 : 1;
    // Integer division keeps tenths of a percent, rounded down: 1,234 of 10,000 gives 123, shown
    // as 12.3. The test on total avoids a division by zero.
    const QString hint = total > 0
        ? QLocale().toString(double(position * 1000 / total) / 10.0, 'f', -1) + QStringLiteral(" %")
        : QStringLiteral("0 %");
    for (QProgressBar *b : m_progression) {
        // With a total of 0 the minimum and maximum are both 0, which QProgressBar shows as a busy
        // indicator.
        b->setMaximum(int(total / echelle));
        b->setValue(int(position / echelle));
        b->setToolTip(hint);
    }
}

void TPagePodcasts::finEnvoi(qint64 id)
{
    const int index = IndexSelectionne();
    // The bars describe the transfer in the details, so the end of another one leaves them as they
    // are.
    if (index >= 0 && m_podcasts.Liste()[index].Id == id)
        montrerProgression(false);
}

// One filter serves the captions of the check boxes, the FTP name field and the list, told apart
// by event type and object.
bool TPagePodcasts::eventFilter(QObject *objet, QEvent *evenement)
{
    if (evenement->type() == QEvent::MouseButtonRelease) {
        // A click on a caption toggles its box as long as the box is enabled. The event is not
        // consumed and goes on to the label.
        for (const auto &[label, boite] : std::as_const(m_legendes))
            if (objet == label && boite->isEnabled())
                boite->toggle();
    } else if (evenement->type() == QEvent::MouseButtonDblClick && objet == m_nomFTP) {
        Upload_OptionsNomFTPDblClick();
        // Consumed, because the line edit would otherwise handle the double click by selecting a
        // word of the new text.
        return true;
    } else if (evenement->type() == QEvent::KeyPress && objet == m_liste) {
        if (static_cast<QKeyEvent *>(evenement)->key() == Qt::Key_Delete) {
            Upload_SupprimerClick();
            return true;
        }
    }
    return QWidget::eventFilter(objet, evenement);
}

} // namespace ondi
