#include "media/ui/podcast_page.h"

#include "foundation/dates.h"
#include "foundation/text_routines.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/ui/caption_table.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileDialog>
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
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <memory>

namespace ondi {

namespace {

constexpr int kRoleId = Qt::UserRole;
// The numbers of the pages' texts.
constexpr int kTexteRepertoireFTP = 321;
constexpr int kTexteNomFTP = 322;
constexpr int kTextePageFTP = 328;
constexpr int kTexteHote = 329;
constexpr int kTexteLogin = 330;
constexpr int kTextePasse = 331;
constexpr int kTextePort = 332;
constexpr int kTexteDebit = 333;
constexpr int kTexteAlerte = 338;
constexpr int kTexteFenetre = 339;
constexpr int kTexteAppelURL = 340;
constexpr int kTextePHP = 341;
constexpr int kTexteRepertoireDefaut = 342;
constexpr int kTexteParametresFTP = 343;
constexpr int kBulleHote = 354;
constexpr int kBulleDebit = 355;
constexpr int kBullePassif = 356;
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
constexpr int kTexteJournal = 358;
constexpr int kTexteValider = 374;
constexpr int kTexteInterrompre = 375;
constexpr int kTextePageEmissions = 400;
constexpr int kTextePageManuels = 401;
constexpr int kTexteWeb = 402;
constexpr int kTexteHeureFixe = 403;
constexpr int kTextePassif = 645;
// The "&Vider" of the downloads journal, the same button here.
constexpr int kTexteVider = 853;
constexpr int kTexteProgression = 859;
constexpr int kTexteChoisirFichier = 860;
constexpr int kRoleEtat = Qt::UserRole + 1;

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
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const bool selectionnee = opt.state & QStyle::State_Selected;
        DessinerLigneListe(painter, opt, CouleurLignePodcast(index.data(kRoleEtat).toInt(), selectionnee), Qt::blue);
    }
};

QCheckBox *caseNommee(const QString &nom)
{
    auto *c = new QCheckBox;
    c->setObjectName(nom);
    return c;
}

} // namespace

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
    ChoisirFichier = [](QWidget *p, const QString &dossier) {
        return QFileDialog::getOpenFileName(p, QString(), dossier, QStringLiteral("MP3 (*.mp3);;* (*)"));
    };
    Confirmer = ConfirmerParBoite;
    Maintenant = [] { return MaintenantUnixLocale(); };
    construireListe();
    m_pageFTP = construireFTP();
    m_pageEmissions = construireDefaut(QStringLiteral("PodcastEmissionsDefaut"), kTextePageEmissions,
                                       m_podcasts.Reglages.Emissions);
    m_pageManuels = construireDefaut(QStringLiteral("PodcastManuelDefaut"), kTextePageManuels,
                                     m_podcasts.Reglages.Manuels);
    m_pageJournal = construireJournal();

    connect(&m_podcasts, &TPodcasts::ListeModifiee, this, [this] { RemplirListe(); });
    connect(&m_podcasts, &TPodcasts::Selectionner, this, [this](qint64 id) { RemplirListe(id); });
    connect(&m_podcasts, &TPodcasts::DebutEnvoi, this, [this](qint64) {
        RemplirListe();
        for (QProgressBar *b : m_progression) {
            b->setValue(0);
            b->setToolTip(QString());
        }
    });
    connect(&m_podcasts, &TPodcasts::Progression, this, &TPagePodcasts::progression);
    connect(&m_podcasts, &TPodcasts::FinEnvoi, this, &TPagePodcasts::finEnvoi);
    RemplirListe();
    RegistreTraduction().Inscrire(this, [this] { appliquerTextes(); });
    // The status column shows translated states and day names.
    RegistreTraduction().InscrireActualisation(this, [this] { reecrireLignes(); });
}

void TPagePodcasts::appliquerTextes()
{
    setWindowTitle(Texte(kTextePage));
    m_textes.Appliquer();
    m_liste->setHorizontalHeaderLabels({Texte(kTexteFichier), Texte(kTexteStatut)});
    m_liste->setAccessibleName(Texte(kTexteListe));
    m_choixFichier->setAccessibleName(Texte(kTexteChoisirFichier));
    m_choixFichier->setToolTip(Texte(kTexteChoisirFichier));
    m_details->setTabText(0, Texte(kTexteFichier));
    m_details->setTabText(1, Texte(kTexteParametresFTP));
}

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
        if (!p)
            continue;
        if (p->parent()) {
            disconnect(p, nullptr, this, nullptr);
            for (QObject *enfant : p->findChildren<QObject *>())
                disconnect(enfant, nullptr, this, nullptr);
        } else {
            delete p;
        }
    }
}

void TPagePodcasts::construireListe()
{
    m_liste = new QTableWidget(0, 2);
    m_liste->setObjectName(QStringLiteral("Upload_Liste"));
    m_liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_liste->setSelectionMode(QAbstractItemView::SingleSelection);
    m_liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_liste->verticalHeader()->hide();
    m_liste->horizontalHeader()->setStretchLastSection(true);
    m_liste->setItemDelegate(new DelegueListe(m_liste));
    m_liste->installEventFilter(this);
    connect(m_liste, &QTableWidget::itemSelectionChanged, this, [this] {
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
    m_nomFTP->installEventFilter(this);

    QWidget *pages[2];
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i + 1);
        m_valider[i] = m_textes.Legende(Bouton(QStringLiteral("Upload_Options%1Valider").arg(n), {}), kTexteValider);
        m_interrompre[i] = m_textes.Legende(Bouton(QStringLiteral("Upload_Options%1Interrompre").arg(n), {}),
                                            kTexteInterrompre);
        m_progressionLabel[i] = m_textes.Legende(new QLabel, kTexteProgression);
        m_progression[i] = new QProgressBar;
        m_progression[i]->setObjectName(QStringLiteral("Upload_Options%1Progression").arg(n));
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
    m_details->addTab(pages[0], QString());
    m_details->addTab(pages[1], QString());

    connect(m_fichier, &QLineEdit::textChanged, this, [this] {
        if (m_chargement)
            return;
        const QFileInfo info(m_fichier->text());
        m_taille->setText(info.isFile() ? TailleEnTexte(quint64(info.size())) : QStringLiteral("?"));
        activerValider();
    });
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

QWidget *TPagePodcasts::construireFTP()
{
    TReglagesPodcasts &r = m_podcasts.Reglages;
    auto *page = new QWidget;
    // The page may outlive this one: it keeps its own texts.
    auto textes = std::make_shared<TLegendes>();
    textes->Legende(page, kTextePageFTP);
    auto *hote = EditionNommee(QStringLiteral("FTP_Hote"));
    auto *login = EditionNommee(QStringLiteral("FTP_Login"));
    auto *passe = EditionNommee(QStringLiteral("FTP_Passe"));
    passe->setEchoMode(QLineEdit::Password);
    m_port = EditionNommee(QStringLiteral("FTP_Port"));
    auto *debit = new QSpinBox;
    debit->setObjectName(QStringLiteral("FTP_Debit"));
    debit->setRange(0, 16384);
    debit->setSingleStep(10);
    auto *passif = caseNommee(QStringLiteral("FTP_Passif"));
    textes->Legende(passif, kTextePassif);
    textes->Bulle(hote, kBulleHote);
    textes->Bulle(debit, kBulleDebit);
    textes->Bulle(passif, kBullePassif);
    hote->setText(r.FTP.Hote);
    login->setText(r.FTP.Login);
    passe->setText(r.FTP.Passe);
    m_port->setText(QString::number(r.FTP.Port));
    debit->setValue(r.FTP.Debit);
    passif->setChecked(r.FTP.Passif);
    connect(hote, &QLineEdit::textChanged, this, [&r](const QString &t) { r.FTP.Hote = t; });
    connect(login, &QLineEdit::textChanged, this, [&r](const QString &t) { r.FTP.Login = t; });
    connect(passe, &QLineEdit::textChanged, this, [&r](const QString &t) { r.FTP.Passe = t; });
    connect(debit, &QSpinBox::valueChanged, this, [&r](int v) { r.FTP.Debit = v; });
    connect(passif, &QCheckBox::toggled, this, [&r](bool v) { r.FTP.Passif = v; });
    // Digits only; the value kept within 1 to 65535, the caret where it was.
    connect(m_port, &QLineEdit::textChanged, this, [this, &r](const QString &texte) {
        QString chiffres;
        for (const QChar c : texte)
            if (c.isDigit() && c.unicode() < 128)
                chiffres += c;
        if (!chiffres.isEmpty()) {
            const qint64 v = chiffres.size() > 6 ? 65535 : chiffres.toLongLong();
            chiffres = QString::number(std::clamp<qint64>(v, 1, 65535));
            r.FTP.Port = chiffres.toInt();
        }
        if (chiffres != texte) {
            const int curseur = m_port->cursorPosition();
            m_port->setText(chiffres);
            m_port->setCursorPosition(std::min<int>(curseur, int(chiffres.size())));
        }
    });

    auto *forme = new QFormLayout;
    forme->addRow(textes->Etiquette(kTexteHote, hote), hote);
    forme->addRow(textes->Etiquette(kTexteLogin, login), login);
    forme->addRow(textes->Etiquette(kTextePasse, passe), passe);
    forme->addRow(textes->Etiquette(kTextePort, m_port), m_port);
    forme->addRow(textes->Etiquette(kTexteDebit, debit), debit);
    forme->addRow(passif);

    // The podcast alert.
    auto *groupe = textes->Legende(new QGroupBox, kTexteAlerte);
    m_alerteFenetre = caseNommee(QStringLiteral("Podcast_Alertes1"));
    m_alerteURL = caseNommee(QStringLiteral("Podcast_Alertes2"));
    auto *url = EditionNommee(QStringLiteral("Podcast_AlertesURL"));
    m_alerteFenetreLabel = textes->Etiquette(kTexteFenetre, m_alerteFenetre);
    m_alerteURLLabel = textes->Etiquette(kTexteAppelURL, m_alerteURL);
    m_legendes.append({m_alerteFenetreLabel, m_alerteFenetre});
    m_legendes.append({m_alerteURLLabel, m_alerteURL});
    auto *php = textes->Legende(Bouton(QStringLiteral("Podcast_AlertesPHP"), {}), kTextePHP);
    TReglagesAlerte &alerte = *m_podcasts.Alerte;
    m_alerteFenetre->setChecked(alerte.Fenetre);
    m_alerteURL->setChecked(alerte.Url);
    url->setText(alerte.Adresse);
    connect(m_alerteFenetre, &QCheckBox::toggled, this, [&alerte](bool v) { alerte.Fenetre = v; });
    connect(m_alerteURL, &QCheckBox::toggled, this, [&alerte](bool v) { alerte.Url = v; });
    connect(url, &QLineEdit::textChanged, this, [&alerte](const QString &t) { alerte.Adresse = t; });
    connect(php, &QPushButton::clicked, this, [this, url] {
        emit afficherScript({.Ressource = QStringLiteral("PHPALERTE_PODCASTING"),
                             .NomPropose = QStringLiteral("php_alerte_podcasting.php"),
                             .Url = url->text().trimmed()});
    });
    auto *grille = new QGridLayout(groupe);
    grille->addWidget(m_alerteFenetre, 0, 0);
    grille->addWidget(m_alerteFenetreLabel, 0, 1, 1, 2);
    grille->addWidget(m_alerteURL, 1, 0);
    grille->addWidget(m_alerteURLLabel, 1, 1);
    grille->addWidget(url, 1, 2);
    grille->addWidget(php, 2, 2, Qt::AlignRight);
    for (QLabel *l : {m_alerteFenetreLabel, m_alerteURLLabel})
        l->installEventFilter(this);

    auto *disposition = new QVBoxLayout(page);
    disposition->addLayout(forme);
    disposition->addWidget(groupe);
    disposition->addStretch();
    RegistreTraduction().Inscrire(page, [textes, url] {
        textes->Appliquer();
        url->setAccessibleName(Texte(kTexteAppelURL));
    });
    return page;
}

QWidget *TPagePodcasts::construireDefaut(const QString &prefixe, int titre, TReglagesPodcastDefaut &r)
{
    auto *page = new QWidget;
    auto textes = std::make_shared<TLegendes>();
    textes->Legende(page, titre);
    auto *web = caseNommee(prefixe + QStringLiteral("_Option1"));
    auto *fixe = caseNommee(prefixe + QStringLiteral("_Option2"));
    auto *heure = new QTimeEdit;
    heure->setObjectName(prefixe + QStringLiteral("_Option2_Heure"));
    heure->setDisplayFormat(QStringLiteral("HH:mm"));
    auto *repertoire = EditionNommee(prefixe + QStringLiteral("_Option3"));
    auto *webLabel = textes->Etiquette(kTexteWeb, web);
    webLabel->setObjectName(prefixe + QStringLiteral("_Option1_Label"));
    auto *fixeLabel = textes->Etiquette(kTexteHeureFixe, fixe);
    fixeLabel->setObjectName(prefixe + QStringLiteral("_Option2_Label"));
    for (QLabel *l : {webLabel, fixeLabel})
        l->installEventFilter(this);
    m_legendes.append({webLabel, web});
    m_legendes.append({fixeLabel, fixe});
    web->setChecked(r.WebCompatible);
    fixe->setChecked(r.HeureFixe);
    heure->setTime(QTime(0, 0).addSecs(r.Heure * 60));
    repertoire->setText(r.RepertoireFTP);
    connect(web, &QCheckBox::toggled, this, [&r](bool v) { r.WebCompatible = v; });
    connect(fixe, &QCheckBox::toggled, this, [&r](bool v) { r.HeureFixe = v; });
    connect(heure, &QTimeEdit::timeChanged, this, [&r](QTime t) { r.Heure = t.hour() * 60 + t.minute(); });
    connect(repertoire, &QLineEdit::textChanged, this, [&r](const QString &t) { r.RepertoireFTP = t; });

    auto *grille = new QGridLayout(page);
    grille->addWidget(web, 0, 0);
    grille->addWidget(webLabel, 0, 1, 1, 2);
    grille->addWidget(fixe, 1, 0);
    grille->addWidget(fixeLabel, 1, 1);
    grille->addWidget(heure, 1, 2);
    grille->addWidget(textes->Etiquette(kTexteRepertoireDefaut, repertoire), 2, 1);
    grille->addWidget(repertoire, 2, 2);
    grille->setRowStretch(3, 1);
    RegistreTraduction().Inscrire(page, [textes] { textes->Appliquer(); });
    return page;
}

QWidget *TPagePodcasts::construireJournal()
{
    auto *page = new QWidget;
    auto textes = std::make_shared<TLegendes>();
    textes->Legende(page, kTexteJournal);
    m_journal = new QPlainTextEdit;
    m_journal->setObjectName(QStringLiteral("Podcast_Journal"));
    m_journal->setReadOnly(true);
    textes->Nom(m_journal, kTexteJournal);
    m_journalVider = textes->Legende(Bouton(QStringLiteral("Podcast_JournalVider"), {}), kTexteVider);
    m_journalVider->setEnabled(false);
    connect(m_journal, &QPlainTextEdit::textChanged, this, &TPagePodcasts::Podcast_JournalChange);
    connect(m_journalVider, &QPushButton::clicked, this, &TPagePodcasts::Podcast_JournalViderClick);
    auto *disposition = new QVBoxLayout(page);
    disposition->addWidget(m_journal, 1);
    disposition->addWidget(m_journalVider, 0, Qt::AlignRight);
    RegistreTraduction().Inscrire(page, [textes] { textes->Appliquer(); });
    return page;
}

void TPagePodcasts::Podcast_JournalChange()
{
    if (m_journal && m_journalVider)
        m_journalVider->setEnabled(!m_journal->document()->isEmpty());
}

void TPagePodcasts::Podcast_JournalViderClick()
{
    if (!m_journal || !m_journalVider)
        return;
    m_journal->clear();
    m_journalVider->setEnabled(false);
}

int TPagePodcasts::IndexSelectionne() const
{
    const int ligne = m_liste->currentRow();
    if (ligne < 0 || !m_liste->item(ligne, 0))
        return -1;
    return m_podcasts.IndexId(m_liste->item(ligne, 0)->data(kRoleId).toLongLong());
}

void TPagePodcasts::RemplirListe(qint64 selection)
{
    if (selection == -1) {
        const int i = IndexSelectionne();
        selection = i >= 0 ? m_podcasts.Liste()[i].Id : -1;
    }
    m_chargement = true;
    const QList<TPodcast> &l = m_podcasts.Liste();
    m_liste->setRowCount(int(l.size()));
    int choisie = -1;
    for (int i = 0; i < l.size(); ++i) {
        const QString ligne = LignePodcast(l[i]);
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
    if (choisie < 0 && !l.isEmpty())
        choisie = 0;
    m_liste->setCurrentCell(choisie, 0);
    m_chargement = false;
    AfficherInfosPodcast(choisie < 0 ? -1 : IndexSelectionne());
}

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

void TPagePodcasts::AfficherInfosPodcast(int index)
{
    m_chargement = true;
    const bool ligne = index >= 0 && index < m_podcasts.Liste().size();
    const TPodcast p = ligne ? m_podcasts.Liste()[index] : TPodcast{};
    const bool enCours = ligne && p.Etat == 0;
    const bool editable = ligne && !enCours;
    m_fichier->setText(p.Nom);
    const QDateTime quand = DateHeureDepuisUnixLocale(ligne ? p.Date : Maintenant());
    m_jour->setDate(quand.date());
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
        const int curseur = m_nomFTP->cursorPosition();
        QString propre = texte;
        propre.remove(u'/');
        m_nomFTP->setText(propre);
        m_nomFTP->setCursorPosition(std::max(0, curseur - 1));
    }
    activerValider();
}

void TPagePodcasts::Upload_OptionsNomFTPDblClick()
{
    if (m_nomFTP->isEnabled())
        m_nomFTP->setText(QFileInfo(m_fichier->text()).fileName());
}

void TPagePodcasts::Upload_OptionsProgrammationMaintenantClick()
{
    const QDateTime maintenant = DateHeureDepuisUnixLocale(Maintenant());
    const QTime minute(maintenant.time().hour(), maintenant.time().minute());
    if (m_jour->date() != maintenant.date())
        m_jour->setDate(maintenant.date());
    if (m_heure->time() != minute)
        m_heure->setTime(minute);
}

void TPagePodcasts::Upload_OptionsFichierChoixClick()
{
    const QString choisi = ChoisirFichier(this, QFileInfo(m_fichier->text()).absolutePath());
    const int index = IndexSelectionne();
    if (!choisi.isEmpty() && index >= 0 && m_podcasts.Liste()[index].Etat != 0)
        m_fichier->setText(choisi);
}

void TPagePodcasts::Upload_AjouterClick()
{
    const QString choisi = ChoisirFichier(this, QString());
    if (choisi.isEmpty())
        return;
    m_details->setCurrentIndex(0);
    m_podcasts.AjouterPodcastManuel(choisi);
}

void TPagePodcasts::Upload_Options1ValiderClick()
{
    const int index = IndexSelectionne();
    if (index < 0 || m_valider[0]->isHidden() || !m_valider[0]->isEnabled())
        return;
    TPodcast p = m_podcasts.Liste()[index];
    p.Nom = m_fichier->text();
    p.Date = UnixLocale(QDateTime(m_jour->date(), QTime(m_heure->time().hour(), m_heure->time().minute())));
    p.RepertoireFTP = m_repertoireFTP->text();
    p.NomFTP = m_nomFTP->text();
    m_podcasts.EnregistrerInfosPodcast(p, false);
}

void TPagePodcasts::Upload_Options1InterrompreClick()
{
    const int index = IndexSelectionne();
    if (index < 0)
        return;
    if (!Confirmer(this, remplir(385, QFileInfo(m_podcasts.Liste()[index].Nom).fileName())))
        return;
    for (QPushButton *b : m_interrompre)
        b->setEnabled(false);
    m_podcasts.ArreterEnvoiPodcast();
}

void TPagePodcasts::Upload_SupprimerClick()
{
    const int index = IndexSelectionne();
    if (index < 0 || !m_supprimer->isEnabled())
        return;
    const TPodcast p = m_podcasts.Liste()[index];
    const QString nom = QFileInfo(p.Nom).fileName();
    if (p.Etat == 0) {
        if (!Confirmer(this, remplir(386, nom)))
            return;
        for (QPushButton *b : m_interrompre)
            b->setEnabled(false);
        m_podcasts.ArreterEnvoiPodcast();
    } else if (!Confirmer(this, remplir(384, nom))) {
        return;
    }
    m_podcasts.SupprimerPodcast(p.Id);
}

void TPagePodcasts::progression(qint64 id, qint64 position, qint64 total)
{
    Q_UNUSED(id);
    // The bars count in kB past 2 GB: a QProgressBar holds an int.
    const int echelle = total > std::numeric_limits<int>::max() ? 1024 : 1;
    const QString hint = total > 0
        ? QLocale().toString(double(position * 1000 / total) / 10.0, 'f', -1) + QStringLiteral(" %")
        : QStringLiteral("0 %");
    for (QProgressBar *b : m_progression) {
        b->setMaximum(int(total / echelle));
        b->setValue(int(position / echelle));
        b->setToolTip(hint);
    }
}

void TPagePodcasts::finEnvoi(qint64 id)
{
    const int index = IndexSelectionne();
    if (index >= 0 && m_podcasts.Liste()[index].Id == id)
        montrerProgression(false);
}

bool TPagePodcasts::eventFilter(QObject *objet, QEvent *evenement)
{
    if (evenement->type() == QEvent::MouseButtonRelease) {
        for (const auto &[label, boite] : std::as_const(m_legendes))
            if (objet == label && boite->isEnabled())
                boite->toggle();
    } else if (evenement->type() == QEvent::MouseButtonDblClick && objet == m_nomFTP) {
        Upload_OptionsNomFTPDblClick();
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
