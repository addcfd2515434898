/*
 * Builds the page of the scheduled downloads and handles its buttons, with TEditeurListe and the
 * adapter looking after selection and loading. The panel's fields are a working copy:
 * enregistrerTelechargement writes them into the engine's record and saves the list, while
 * previews are worked out from the fields as they stand. Actions that could lose or ignore unsaved
 * edits go through traiterModifications first. The engine's EtatChange signal comes back to
 * refresh the test button, the progress bar and the list's colours. The alert boxes are apart from
 * this cycle and write into their settings as soon as they change.
 */
#include "media/ui/downloads_page.h"

#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/text_routines.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/ui/shared_handlers.h"
#include "media/media_lists.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimeEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <limits>

namespace ondi {
namespace {

const QString kRessourceScript = QStringLiteral("PHPALERTE_TELECHARGEMENT");
const QString kNomScript = QStringLiteral("php_alerte_telechargement.php");
// Monday first: the position is also the index into the record's Jours and into the day names.
const QString kNomsJours[7] = {QStringLiteral("Telechargements_Lundi"),    QStringLiteral("Telechargements_Mardi"),
                               QStringLiteral("Telechargements_Mercredi"), QStringLiteral("Telechargements_Jeudi"),
                               QStringLiteral("Telechargements_Vendredi"), QStringLiteral("Telechargements_Samedi"),
                               QStringLiteral("Telechargements_Dimanche")};

constexpr int kTexteValider = 69;
constexpr int kTexteSupprimerLigne = 77;
constexpr int kTexteNonEnregistre = 78;
constexpr int kTexteVide = 79;
constexpr int kTexteURL = 122;
constexpr int kBulleURL = 123;
constexpr int kTexteLogin = 124;
constexpr int kTexteHeure = 125;
constexpr int kTexteTester = 126;
constexpr int kTexteStopper = 127;
constexpr int kTextePasse = 128;
constexpr int kTexteRepertoire = 130;
constexpr int kTexteNom = 131;
constexpr int kTexteAlerte = 338;
constexpr int kTexteFenetre = 339;
constexpr int kTexteAppelURL = 340;
constexpr int kTextePHP = 341;
constexpr int kBullePassif = 356;
constexpr int kTexteJournal = 358;
constexpr int kTextePage = 417;
constexpr int kTexteActif = 643;
constexpr int kTexteSupprimerDAbord = 644;
constexpr int kTextePassif = 645;
constexpr int kTexteDebit = 646;
constexpr int kTexteAjouter = 850;
constexpr int kTexteSupprimer = 851;
constexpr int kTexteDupliquer = 852;
constexpr int kTexteVider = 853;
constexpr int kTextePeriode = 855;
constexpr int kTexteDu = 856;
constexpr int kTexteAu = 857;
constexpr int kTexteKoParSeconde = 858;

// "&" shows as itself in a caption only doubled.
QString PourAffichage(QString texte)
{
    return texte.replace(u'&', QStringLiteral("&&"));
}

// The page's Yes/No/Cancel save prompts, untitled, with Qt's default and
// escape buttons.
TBoite boiteQuestion(const QString &texte = {})
{
    TBoite boite;
    boite.icone = QMessageBox::Question;
    boite.titre.clear();
    boite.texte = texte;
    // traiterModifications relies on these three: an answer other than Yes or No counts as a
    // cancel.
    boite.boutons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    return boite;
}

} // namespace

// ---------------------------------------------------------------------------

TDessinTelechargements::TDessinTelechargements(const TTelechargementsPlanifies &planifies, QObject *parent)
    : TDessinListe(parent)
    , m_planifies(planifies)
{
}

void TDessinTelechargements::habiller(int ligne, Apparence &a) const
{
    // A row may briefly have no item: a removal takes the item out of the engine before the editor
    // is told of it.
    if (ligne < 0 || ligne >= m_planifies.Nombre())
        return;
    // State 1, a failed download, shows in red and state 3, a running one, in blue; other states
    // keep the colour they came with.
    const quint8 etat = m_planifies.Element(ligne)->Etat;
    if (etat == 1)
        a.texte = QColor(Qt::red);
    else if (etat == 3)
        a.texte = QColor(Qt::blue);
}

// ---------------------------------------------------------------------------

TPageTelechargements::TPageTelechargements(TTelechargementsPlanifies &planifies,
                                           TParametresAlerteTelechargement &alerte, QWidget *parent)
    : QWidget(parent)
    , dossierBureau([] { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); })
    , m_planifies(planifies)
    , m_alerte(alerte)
{
    setObjectName(QStringLiteral("PageTelechargements"));
    // The order matters: the adapter and the editor are given the widgets made here, and Demarrer
    // comes last, once the editor has its prompt. Signals fired before the editor exists are
    // covered by element(), which then gives null.
    construire();
    m_textes.Inscrire(this, [this] { appliquerTextes(); });

    m_adaptateur = std::make_unique<TAdaptateurTelechargements>(m_planifies, m_champs, *this);
    m_editeur = std::make_unique<TEditeurListe>(
        *m_adaptateur,
        ControlesListe{m_champs.Telechargements_Panel, m_champs.Telechargements_Liste, m_champs.Telechargements_Valider,
                       m_champs.Telechargements_Ajouter, m_champs.Telechargements_Supprimer});
    m_editeur->boiteInvite = boiteQuestion();
    m_editeur->Demarrer();

    // The start/stop button reads the language's caption.
    RegistreTraduction().InscrireActualisation(this, [this] { AfficherEtatTelechargement(); });
    // The button and the bar belong to the download shown in the panel, so other items leave them
    // alone. The list is repainted in every case, since the colour of a row follows its item's
    // state.
    connect(&m_planifies, &TTelechargementsPlanifies::EtatChange, this, [this](TIndyDownloadableFileAdvanced *e) {
        if (e == element())
            AfficherEtatTelechargement();
        m_champs.Telechargements_Liste->viewport()->update();
    });
}

TPageTelechargements::~TPageTelechargements() = default;

void TPageTelechargements::appliquerTextes()
{
    TChampsTelechargements &c = m_champs;
    // The day boxes copy the day names.
    const QStringList jours = NomsJours();
    // value(j) gives an empty caption rather than a failure should the list hold fewer than seven
    // names.
    for (int j = 0; j < 7; ++j)
        c.Telechargements_Jours[j]->setText(jours.value(j));
    c.Telechargements_Debit->setSuffix(u' ' + Texte(kTexteKoParSeconde));
}

void TPageTelechargements::construire()
{
    TChampsTelechargements &c = m_champs;
    c.Telechargements_Liste = new QListWidget;
    c.Telechargements_Liste->setObjectName(QStringLiteral("Telechargements_Liste"));
    m_textes.Legende(this, kTextePage);
    m_textes.Nom(c.Telechargements_Liste, kTextePage);
    // The view does not take ownership of its delegate, so the list is also made its parent and
    // deletes it.
    c.Telechargements_Liste->setItemDelegate(new TDessinTelechargements(m_planifies, c.Telechargements_Liste));
    // Lets eventFilter turn the Delete key into a click on Telechargements_Supprimer.
    c.Telechargements_Liste->installEventFilter(this);
    c.Telechargements_Ajouter = m_textes.Legende(Bouton(QStringLiteral("Telechargements_Ajouter"), {}), kTexteAjouter);
    c.Telechargements_Supprimer = m_textes.Legende(Bouton(QStringLiteral("Telechargements_Supprimer"), {}),
                                                   kTexteSupprimer);
    c.Telechargements_Dupliquer = m_textes.Legende(Bouton(QStringLiteral("Telechargements_Dupliquer"), {}),
                                                   kTexteDupliquer);
    // Removing and duplicating are handled by the page itself; the add button is handed to the
    // list editor through ControlesListe.
    connect(c.Telechargements_Supprimer, &QPushButton::clicked, this,
            &TPageTelechargements::Telechargements_SupprimerClick);
    connect(c.Telechargements_Dupliquer, &QPushButton::clicked, this,
            &TPageTelechargements::Telechargements_DupliquerClick);

    auto *gauche = new QVBoxLayout;
    gauche->addWidget(c.Telechargements_Liste, 1);
    auto *boutons = new QHBoxLayout;
    boutons->addWidget(c.Telechargements_Ajouter);
    boutons->addWidget(c.Telechargements_Supprimer);
    boutons->addWidget(c.Telechargements_Dupliquer);
    gauche->addLayout(boutons);

    c.Telechargements_Memo = new QPlainTextEdit;
    c.Telechargements_Memo->setObjectName(QStringLiteral("Telechargements_Memo"));
    c.Telechargements_Memo->setReadOnly(true);
    m_textes.Nom(c.Telechargements_Memo, kTexteJournal);
    HauteurMinimaleLignes(c.Telechargements_Memo, 3);
    c.Telechargements_Vider = m_textes.Legende(Bouton(QStringLiteral("Telechargements_Vider"), {}), kTexteVider);
    c.Telechargements_Vider->setEnabled(false);
    // Follows the text itself, so lines added to the journal from elsewhere enable the button too.
    connect(c.Telechargements_Memo, &QPlainTextEdit::textChanged, this, [this] {
        m_champs.Telechargements_Vider->setEnabled(!m_champs.Telechargements_Memo->document()->isEmpty());
    });
    connect(c.Telechargements_Vider, &QPushButton::clicked, this, &TPageTelechargements::Telechargements_ViderClick);
    auto *journal = new QVBoxLayout;
    journal->addWidget(c.Telechargements_Memo, 1);
    journal->addWidget(c.Telechargements_Vider, 0, Qt::AlignRight);

    auto *droite = new QVBoxLayout;
    droite->addWidget(construirePanel());
    droite->addWidget(construireAlertes());
    droite->addLayout(journal, 1);

    auto *disposition = new QHBoxLayout(this);
    disposition->addLayout(gauche, 1);
    disposition->addLayout(droite, 2);
}

// Creates and connects the fields first, then places them in a grid of four columns. The panel has
// no parent until construire adds it to the page's layout.
QWidget *TPageTelechargements::construirePanel()
{
    TChampsTelechargements &c = m_champs;
    c.Telechargements_Panel = new QWidget;
    c.Telechargements_Panel->setObjectName(QStringLiteral("Telechargements_Panel"));

    c.Telechargements_Source = EditionNommee(QStringLiteral("Telechargements_Source"));
    c.Telechargements_Source->setMaxLength(255);
    m_textes.Bulle(c.Telechargements_Source, kBulleURL);
    auto *libelleSource = m_textes.Etiquette(kTexteURL, c.Telechargements_Source);
    c.Telechargements_Info2 = LabelInformation(QStringLiteral("Telechargements_Info2"));
    c.Telechargements_Login = EditionNommee(QStringLiteral("Telechargements_Login"));
    auto *libelleLogin = m_textes.Etiquette(kTexteLogin, c.Telechargements_Login);
    c.Telechargements_Passe = EditionMotDePasse(QStringLiteral("Telechargements_Passe"));
    auto *libellePasse = m_textes.Etiquette(kTextePasse, c.Telechargements_Passe);
    // textChanged and not textEdited, so the previews also follow a text set by the program, such
    // as a download being loaded.
    for (QLineEdit *e : {c.Telechargements_Source, c.Telechargements_Login, c.Telechargements_Passe})
        connect(e, &QLineEdit::textChanged, this, [this] { Telechargements_SourceChange(true); });

    c.Telechargements_Heure = new QTimeEdit;
    c.Telechargements_Heure->setObjectName(QStringLiteral("Telechargements_Heure"));
    c.Telechargements_Heure->setDisplayFormat(QStringLiteral("HH:mm"));
    auto *libelleHeure = m_textes.Etiquette(kTexteHeure, c.Telechargements_Heure);
    // The days on two rows, Monday to Thursday then Friday to Sunday: some
    // languages name them at length, and one row would widen the window
    // past a screen of 1024 pixels.
    auto *jours = new QGridLayout;
    for (int j = 0; j < 7; ++j) {
        c.Telechargements_Jours[j] = new QCheckBox;
        c.Telechargements_Jours[j]->setObjectName(kNomsJours[j]);
        // Four to a row: Thursday, j = 3, goes to row 0, column 3, and Friday, j = 4, to row 1,
        // column 0.
        jours->addWidget(c.Telechargements_Jours[j], j / 4, j % 4);
    }
    c.Telechargements_Actif = m_textes.Legende(new QCheckBox, kTexteActif);
    c.Telechargements_Actif->setObjectName(QStringLiteral("Telechargements_Actif"));

    c.Telechargements_Repertoire = EditionNommee(QStringLiteral("Telechargements_Repertoire"));
    // Read-only stops typing but not setText, and textChanged still comes, so a folder set by the
    // program passes through Telechargements_RepertoireChange.
    c.Telechargements_Repertoire->setReadOnly(true);
    connect(c.Telechargements_Repertoire, &QLineEdit::textChanged, this,
            &TPageTelechargements::Telechargements_RepertoireChange);
    auto *libelleRepertoire = m_textes.Etiquette(kTexteRepertoire, c.Telechargements_Repertoire);
    // Browsing, opening and the folder's menu are the window's shared ones.
    c.Telechargements_Repertoire2 = Bouton(QStringLiteral("Telechargements_Repertoire2"), QStringLiteral("..."));
    m_textes.Nom(c.Telechargements_Repertoire2, kTexteRepertoire);
    c.Telechargements_Nom = EditionNommee(QStringLiteral("Telechargements_Nom"));
    auto *libelleNom = m_textes.Etiquette(kTexteNom, c.Telechargements_Nom);
    connect(c.Telechargements_Nom, &QLineEdit::textChanged, this, &TPageTelechargements::Telechargements_NomChange);
    c.Telechargements_Info3 = LabelInformation(QStringLiteral("Telechargements_Info3"));
    // A long address or name is cut at the panel's edge rather than widening
    // the page, and with it every page of the window.
    for (QLabel *apercu : {c.Telechargements_Info2, c.Telechargements_Info3})
        apercu->setMinimumWidth(1);

    c.Telechargements_Debit = new QSpinBox;
    c.Telechargements_Debit->setObjectName(QStringLiteral("Telechargements_Debit"));
    c.Telechargements_Debit->setRange(0, 16384);
    c.Telechargements_Debit->setSingleStep(50);
    auto *libelleDebit = m_textes.Etiquette(kTexteDebit, c.Telechargements_Debit);

    c.Telechargements_Date = m_textes.Legende(new QCheckBox, kTextePeriode);
    c.Telechargements_Date->setObjectName(QStringLiteral("Telechargements_Date"));
    connect(c.Telechargements_Date, &QCheckBox::toggled, this, &TPageTelechargements::Telechargements_DateClick);
    c.Telechargements_Date_Debut = new QDateEdit;
    c.Telechargements_Date_Debut->setObjectName(QStringLiteral("Telechargements_Date_Debut"));
    c.Telechargements_Date_Debut->setCalendarPopup(true);
    c.Telechargements_Date_DebutLabel = m_textes.Etiquette(kTexteDu, c.Telechargements_Date_Debut);
    c.Telechargements_Date_Fin = new QDateEdit;
    c.Telechargements_Date_Fin->setObjectName(QStringLiteral("Telechargements_Date_Fin"));
    c.Telechargements_Date_Fin->setCalendarPopup(true);
    c.Telechargements_Date_FinLabel = m_textes.Etiquette(kTexteAu, c.Telechargements_Date_Fin);
    // The flag tells which date moved: true for the start, false for the end. The handler moves
    // the other one if they cross.
    connect(c.Telechargements_Date_Debut, &QDateEdit::dateChanged, this,
            [this] { Telechargements_Date_DebutChange(true); });
    connect(c.Telechargements_Date_Fin, &QDateEdit::dateChanged, this,
            [this] { Telechargements_Date_DebutChange(false); });

    c.Telechargements_SupprimerDAbord = m_textes.Legende(new QCheckBox, kTexteSupprimerDAbord);
    c.Telechargements_SupprimerDAbord->setObjectName(QStringLiteral("Telechargements_SupprimerDAbord"));
    c.Telechargements_ModePassif = m_textes.Legende(new QCheckBox, kTextePassif);
    m_textes.Bulle(c.Telechargements_ModePassif, kBullePassif);
    c.Telechargements_ModePassif->setObjectName(QStringLiteral("Telechargements_ModePassif"));

    c.Telechargements_Valider = m_textes.Legende(Bouton(QStringLiteral("Telechargements_Valider"), {}), kTexteValider);
    // The caption is set directly, not through m_textes, because it switches between two texts
    // with the download's state. AfficherEtatTelechargement sets it again, also when the
    // translation registry asks for a refresh.
    c.Telechargements_Test = Bouton(QStringLiteral("Telechargements_Test"), Texte(kTexteTester));
    connect(c.Telechargements_Test, &QPushButton::clicked, this, &TPageTelechargements::Telechargements_TestClick);
    c.Telechargements_Progression = new QProgressBar;
    c.Telechargements_Progression->setObjectName(QStringLiteral("Telechargements_Progression"));
    c.Telechargements_Progression->setVisible(false);

    auto *g = new QGridLayout(c.Telechargements_Panel);
    // The page's margins frame the panel: its fields line up with the
    // alert box and the journal under it.
    g->setContentsMargins(0, 0, 0, 0);
    // The current row: a widget placed with l++ is the last of its row, and the next one starts a
    // new row.
    int l = 0;
    g->addWidget(libelleSource, l, 0);
    g->addWidget(c.Telechargements_Source, l++, 1, 1, 3);
    g->addWidget(c.Telechargements_Info2, l++, 1, 1, 3);
    g->addWidget(libelleLogin, l, 0);
    g->addWidget(c.Telechargements_Login, l, 1);
    g->addWidget(libellePasse, l, 2);
    g->addWidget(c.Telechargements_Passe, l++, 3);
    g->addWidget(libelleHeure, l, 0);
    // The time, and beside it the day names, as wide as the page.
    auto *moment = new QHBoxLayout;
    moment->addWidget(c.Telechargements_Heure, 0, Qt::AlignTop);
    moment->addLayout(jours, 1);
    g->addLayout(moment, l++, 1, 1, 3);
    g->addWidget(libelleRepertoire, l, 0);
    auto *repertoire = new QHBoxLayout;
    repertoire->addWidget(c.Telechargements_Repertoire, 1);
    repertoire->addWidget(c.Telechargements_Repertoire2);
    // The button is given the folder field by its object name, so the field must have been named
    // before this.
    repertoire->addWidget(BoutonOuvrirDossier(c.Telechargements_Repertoire->objectName()));
    g->addLayout(repertoire, l++, 1, 1, 3);
    g->addWidget(libelleNom, l, 0);
    g->addWidget(c.Telechargements_Nom, l++, 1, 1, 3);
    g->addWidget(c.Telechargements_Info3, l++, 1, 1, 3);
    g->addWidget(libelleDebit, l, 0);
    g->addWidget(c.Telechargements_Debit, l++, 1);
    g->addWidget(c.Telechargements_Date, l, 0);
    auto *dates = new QHBoxLayout;
    dates->addWidget(c.Telechargements_Date_DebutLabel);
    dates->addWidget(c.Telechargements_Date_Debut);
    dates->addWidget(c.Telechargements_Date_FinLabel);
    dates->addWidget(c.Telechargements_Date_Fin);
    dates->addStretch(1);
    g->addLayout(dates, l++, 1, 1, 3);
    g->addWidget(c.Telechargements_SupprimerDAbord, l, 0, 1, 2);
    g->addWidget(c.Telechargements_ModePassif, l++, 2, 1, 2);
    auto *actions = new QHBoxLayout;
    actions->addWidget(c.Telechargements_Test);
    actions->addWidget(c.Telechargements_Progression, 1);
    actions->addWidget(c.Telechargements_Valider);
    // "Téléchargement actif" stays just right of "Valider".
    actions->addSpacing(16);
    actions->addWidget(c.Telechargements_Actif);
    g->addLayout(actions, l++, 0, 1, 4);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    return c.Telechargements_Panel;
}

QWidget *TPageTelechargements::construireAlertes()
{
    TChampsTelechargements &c = m_champs;
    auto *groupe = m_textes.Legende(new QGroupBox, kTexteAlerte);
    groupe->setObjectName(QStringLiteral("Telechargements_Alertes"));
    c.Telechargements_Alertes1 = m_textes.Legende(new QCheckBox, kTexteFenetre);
    c.Telechargements_Alertes1->setObjectName(QStringLiteral("Telechargements_Alertes1"));
    c.Telechargements_Alertes2 = m_textes.Legende(new QCheckBox, kTexteAppelURL);
    c.Telechargements_Alertes2->setObjectName(QStringLiteral("Telechargements_Alertes2"));
    c.Telechargements_AlertesURL = EditionNommee(QStringLiteral("Telechargements_AlertesURL"));
    m_textes.Nom(c.Telechargements_AlertesURL, kTexteAppelURL);
    c.Telechargements_AlertesPHP = m_textes.Legende(Bouton(QStringLiteral("Telechargements_AlertesPHP"), {}),
                                                    kTextePHP);
    // The boxes are filled before the connections below are made, so showing the settings does not
    // write them back. From then on a change goes straight into m_alerte, without the validate
    // button.
    c.Telechargements_Alertes1->setChecked(m_alerte.Fenetre);
    c.Telechargements_Alertes2->setChecked(m_alerte.Url);
    c.Telechargements_AlertesURL->setText(m_alerte.Adresse);
    connect(c.Telechargements_Alertes1, &QCheckBox::toggled, this, [this](bool oui) { m_alerte.Fenetre = oui; });
    connect(c.Telechargements_Alertes2, &QCheckBox::toggled, this, [this](bool oui) { m_alerte.Url = oui; });
    connect(c.Telechargements_AlertesURL, &QLineEdit::textChanged, this,
            [this](const QString &texte) { m_alerte.Adresse = texte; });
    connect(c.Telechargements_AlertesPHP, &QPushButton::clicked, this,
            &TPageTelechargements::Telechargements_AlertesPHPClick);
    auto *g = new QGridLayout(groupe);
    g->addWidget(c.Telechargements_Alertes1, 0, 0);
    g->addWidget(c.Telechargements_Alertes2, 1, 0);
    g->addWidget(c.Telechargements_AlertesURL, 1, 1);
    g->addWidget(c.Telechargements_AlertesPHP, 1, 2);
    g->setColumnStretch(1, 1);
    return groupe;
}

TIndyDownloadableFileAdvanced *TPageTelechargements::element() const
{
    // The editor's tag is the index of the download in the panel, which may differ from the
    // selected row. Null when there is no editor yet, when nothing is shown or when the index is
    // past the end, so callers test the result.
    const int index = m_editeur ? m_editeur->tag() : -1;
    return index >= 0 && index < m_planifies.Nombre() ? m_planifies.Element(index) : nullptr;
}

bool TPageTelechargements::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == m_champs.Telechargements_Liste && evenement->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(evenement)->key() == Qt::Key_Delete) {
        // The key is consumed even when the removal is refused or declined; other keys go on to
        // the base class.
        Telechargements_SupprimerClick();
        return true;
    }
    return QWidget::eventFilter(objet, evenement);
}

// ---------------------------------------------------------------------------
// The editor

bool TPageTelechargements::Telechargements_ValiderClick()
{
    // For callers other than the button: a disabled button means there is nothing to validate. The
    // save itself returns to this page through the adapter, in enregistrerTelechargement.
    if (!m_champs.Telechargements_Valider->isEnabled())
        return false;
    return m_editeur->valider();
}

// Writes the panel into the engine's record and saves the list. False means the record is
// untouched, as both refusals, no download shown and an empty address, come before the first
// change.
bool TPageTelechargements::enregistrerTelechargement()
{
    const TChampsTelechargements &c = m_champs;
    TIndyDownloadableFileAdvanced *e = element();
    if (!e)
        return false;
    const QString source = c.Telechargements_Source->text().trimmed();
    if (source.isEmpty()) {
        Avertir(window(), TexteEnLignes(Texte(kTexteVide)));
        return false;
    }
    // Done before the record is rewritten, so the cancel still works on the settings the failed
    // run had.
    if (e->Etat == 1)
        m_planifies.AnnulerEchec(*e);
    TTelechargement &t = e->Ligne;
    // The failure and its retry belong to the former settings, so both marks are cleared whatever
    // the item's state.
    t.DateEchec = 0;
    t.Relance = false;
    t.Actif = c.Telechargements_Actif->isChecked();
    t.SupprimerAvant = c.Telechargements_SupprimerDAbord->isChecked();
    t.ModeleURL = source;
    t.Login = c.Telechargements_Login->text().trimmed();
    // Unlike the login, the password is not trimmed: spaces at its ends may be part of it.
    t.Passe = c.Telechargements_Passe->text();
    const QTime heure = c.Telechargements_Heure->time();
    // Minutes from midnight: 08:30 gives 8 * 60 + 30 = 510. remplirChamps does the reverse.
    t.Heure = heure.hour() * 60 + heure.minute();
    t.Repertoire = c.Telechargements_Repertoire->text().trimmed();
    // The stored folder ends with "/", so that a file name can be put straight after it:
    // "D:/Radio" is kept as "D:/Radio/".
    if (!t.Repertoire.endsWith(u'/'))
        t.Repertoire += u'/';
    t.NomFichier = c.Telechargements_Nom->text().trimmed();
    t.Debit = c.Telechargements_Debit->value();
    for (size_t j = 0; j < 7; ++j)
        t.Jours[j] = c.Telechargements_Jours[j]->isChecked();
    t.Periode = c.Telechargements_Date->isChecked() ? 1 : 0;
    // Both dates are stored even with the period off, so they show again when the download is next
    // loaded.
    t.PremierJour = NumeroJour(c.Telechargements_Date_Debut->date());
    t.DernierJour = NumeroJour(c.Telechargements_Date_Fin->date());
    t.Passif = c.Telechargements_ModePassif->isChecked();
    AfficherEtatTelechargement();
    m_planifies.Enregistrer();
    // The row of the download just saved, by the editor's tag: the selection may already be on
    // another row when the save comes from a prompt.
    if (QListWidgetItem *ligne = c.Telechargements_Liste->item(m_editeur->tag()))
        ligne->setText(t.ModeleURL);
    return true;
}

void TPageTelechargements::appliquerBoutons()
{
    const TChampsTelechargements &c = m_champs;
    const int nombre = m_planifies.Nombre();
    // A selected row is not enough: element() must also give an item, which lets the last line use
    // it without another test.
    const bool choisi = c.Telechargements_Liste->currentRow() >= 0 && element();
    c.Telechargements_Ajouter->setEnabled(nombre < MaxTelechargements());
    c.Telechargements_Dupliquer->setEnabled(choisi && nombre < MaxTelechargements());
    // A running download cannot be removed from here; it has to be stopped first.
    c.Telechargements_Supprimer->setEnabled(choisi && element()->Etat != 3);
}

void TPageTelechargements::Telechargements_SupprimerClick()
{
    const TChampsTelechargements &c = m_champs;
    const int ligne = c.Telechargements_Liste->currentRow();
    // Checked again because the Delete key comes here without going through the button, so a
    // disabled button must also stop the key.
    if (!c.Telechargements_Supprimer->isEnabled() || ligne < 0 || ligne >= m_planifies.Nombre())
        return;
    if (!ConfirmerParBoite(window(), QLatin1Char('\n') + TexteEnLignes(Texte(kTexteSupprimerLigne))))
        return;
    // Out of the engine's list: stopped, its ".part" deleted.
    m_planifies.Supprimer(ligne);
    m_planifies.Enregistrer();
    // The editor is told once the engine has dropped the item, because the adapter's count is read
    // from the engine.
    m_editeur->elementSupprime(ligne);
    appliquerBoutons();
    // The confirmation box took the focus; giving it back lets the keyboard go on working in the
    // list.
    if (c.Telechargements_Liste->isVisible())
        c.Telechargements_Liste->setFocus();
}

// Asks what to do with unsaved edits; true means the caller may go on. That is the case when
// nothing changed, when the save succeeded or when the operator chose No. Cancel and a refused
// save, such as an empty address, give false. With relireSurNon, a No also puts the stored values
// back into the panel.
bool TPageTelechargements::traiterModifications(bool relireSurNon)
{
    if (!m_editeur->modifie())
        return true;
    // The address shown is the one in the field, unsaved edits included, with its "&" doubled for
    // display.
    const QString texte = TexteEnLignes(
        Texte(kTexteNonEnregistre).replace(u'%', PourAffichage(m_champs.Telechargements_Source->text())));
    switch (Dialogues().Montrer(window(), boiteQuestion(texte))) {
    case QMessageBox::Yes:
        return m_editeur->valider();
    case QMessageBox::No:
        // The test button passes false here: the download then runs with its stored settings while
        // the edits stay in the panel.
        if (relireSurNon)
            m_editeur->AfficherElementListe(true, m_editeur->tag());
        return true;
    default:
        return false;
    }
}

void TPageTelechargements::Telechargements_DupliquerClick()
{
    const TChampsTelechargements &c = m_champs;
    if (!c.Telechargements_Dupliquer->isEnabled() || m_planifies.Nombre() >= MaxTelechargements())
        return;
    // The edited download may not be the selected row. The selection is first brought back to it,
    // with the list's signals blocked so that the move is not handled as a new choice, and the
    // question is then about the row that will be copied.
    if (m_editeur->tag() >= 0 && m_editeur->modifie()) {
        {
            const QSignalBlocker blocage(c.Telechargements_Liste);
            c.Telechargements_Liste->setCurrentRow(m_editeur->tag());
        }
        if (!traiterModifications(true))
            return;
    }
    // Read after the prompt, since the selection may just have been moved.
    const int ligne = c.Telechargements_Liste->currentRow();
    if (!m_planifies.Dupliquer(ligne))
        return;
    m_planifies.Enregistrer();
    // The copy has the address of its source, so the caption can be read from either. The engine
    // appends it at the end, and the new row must be there before the copy is shown: copying one
    // of 4 downloads gives a count of 5 and shows index 4.
    c.Telechargements_Liste->addItem(m_planifies.Element(ligne)->Ligne.ModeleURL);
    m_editeur->AfficherElementListe(true, m_planifies.Nombre() - 1);
    appliquerBoutons();
}

void TPageTelechargements::Telechargements_TestClick()
{
    TIndyDownloadableFileAdvanced *e = element();
    if (!e)
        return;
    const int index = m_editeur->tag();
    // The question is asked only when the click would start a run. Stopping a running download, or
    // cancelling one whose path is not valid, does not depend on the unsaved fields. The path is
    // that of the stored record, at the engine's clock when it has one.
    if (e->Etat != 3
        && CheminFichierValide(
            m_planifies.Chemin(*e, m_planifies.Maintenant ? m_planifies.Maintenant() : MaintenantUnixLocale()))) {
        if (!traiterModifications(false))
            return;
    }
    m_planifies.TesterOuStopper(index);
    AfficherEtatTelechargement();
    // Repaints the rows at once, as their colours depend on the state the click may have changed.
    m_champs.Telechargements_Liste->viewport()->update();
}

// Brings the test button, the remove button and the progress bar in line with the download in the
// panel. It runs at each EtatChange of that download, so it must stay cheap and must not touch the
// fields being edited.
void TPageTelechargements::AfficherEtatTelechargement()
{
    const TChampsTelechargements &c = m_champs;
    const TIndyDownloadableFileAdvanced *e = element();
    QProgressBar *barre = c.Telechargements_Progression;
    // Nothing shown: the button goes back to its start caption, disabled, and the bar is hidden.
    if (!e) {
        c.Telechargements_Test->setEnabled(false);
        c.Telechargements_Test->setText(Texte(kTexteTester));
        barre->setVisible(false);
        return;
    }
    const bool enCours = e->Etat == 3;
    c.Telechargements_Test->setText(Texte(enCours ? kTexteStopper : kTexteTester));
    c.Telechargements_Test->setEnabled(true);
    // A run may start or end by the schedule while the page is open, so the remove button follows
    // the state here as well as in appliquerBoutons.
    c.Telechargements_Supprimer->setEnabled(!enCours && c.Telechargements_Liste->currentRow() >= 0);
    barre->setVisible(enCours);
    if (!enCours)
        return;
    // Both are needed: without a known size there is no ratio, and the bar then stays at 0 with no
    // tooltip.
    if (e->Position > 0 && e->Taille > 0) {
        // The bar counts in int: large sizes go in kilobytes.
        const int echelle = e->Taille > std::numeric_limits<int>::max() ? 1024 : 1;
        // 3 GB is 3221225472 bytes, above the int limit of 2147483647; divided by 1024 it gives
        // 3145728, which fits. The value uses the same scale, or the bar would be wrong.
        barre->setRange(0, int(e->Taille / echelle));
        // Capped at the size, so a position past it still shows a full bar instead of a value out
        // of range.
        barre->setValue(int(std::min(e->Position, e->Taille) / echelle));
        barre->setToolTip(TailleEnTexte(quint64(e->Position)) + '/' + TailleEnTexte(quint64(e->Taille)) + '\n'
                          + QString::number(e->Position * 100 / e->Taille) + QStringLiteral(" %"));
    } else {
        barre->setRange(0, 100);
        barre->setValue(0);
        barre->setToolTip(QString());
    }
}

// Refreshes what depends on the address: its preview, the passive box and, with the flag set, the
// name preview. The flag is also true for a text set by the program, as textChanged passes it;
// false is for a caller that refreshes the name itself.
void TPageTelechargements::Telechargements_SourceChange(bool parUtilisateur)
{
    const TChampsTelechargements &c = m_champs;
    const QString source = c.Telechargements_Source->text();
    // The pattern is expanded for the present moment, so a preview shows what a start made now
    // would give, not the next scheduled one.
    const QDateTime maintenant = DateHeureDepuisUnixLocale(MaintenantUnixLocale());
    c.Telechargements_Info2->setText(
        PourAffichage(NomFichierDepuisModele(source, true, QString(), maintenant) + QLatin1Char(' ')));
    const QString schema = QUrl(source.trimmed()).scheme().toLower();
    // Passive mode is offered for the FTP family alone, and only while the address can be edited.
    // The scheme is read from the trimmed text, so "http" turns the box off but leaves its tick as
    // it was.
    c.Telechargements_ModePassif->setEnabled(
        c.Telechargements_Source->isEnabled()
        && (schema == QLatin1String("ftp") || schema == QLatin1String("ftps") || schema == QLatin1String("sftp")));
    if (parUtilisateur)
        Telechargements_NomChange();
}

// With an empty name the file name is taken from the address, which is why a change of address
// leads here too. The preview goes through the same function as InitialiserFichierClick, so both
// give the same name.
void TPageTelechargements::Telechargements_NomChange()
{
    const TChampsTelechargements &c = m_champs;
    const QDateTime maintenant = DateHeureDepuisUnixLocale(MaintenantUnixLocale());
    c.Telechargements_Info3->setText(PourAffichage(
        NomFichierTelechargement(c.Telechargements_Source->text(), c.Telechargements_Nom->text(), maintenant)
        + QLatin1Char(' ')));
}

void TPageTelechargements::Telechargements_Date_DebutChange(bool debut)
{
    const TChampsTelechargements &c = m_champs;
    // Both dates are blocked, so that the correction below does not call this handler again.
    const QSignalBlocker a(c.Telechargements_Date_Debut);
    const QSignalBlocker b(c.Telechargements_Date_Fin);
    // The date just changed wins and the other one follows. From 10-20 March, a start moved to the
    // 25th takes the end to the 25th; an end then moved to the 5th takes the start to the 5th.
    if (debut && c.Telechargements_Date_Debut->date() > c.Telechargements_Date_Fin->date())
        c.Telechargements_Date_Fin->setDate(c.Telechargements_Date_Debut->date());
    else if (!debut && c.Telechargements_Date_Fin->date() < c.Telechargements_Date_Debut->date())
        c.Telechargements_Date_Debut->setDate(c.Telechargements_Date_Fin->date());
}

void TPageTelechargements::Telechargements_DateClick()
{
    const TChampsTelechargements &c = m_champs;
    // The box may be ticked but disabled, when the panel cannot be edited; the dates then stay
    // disabled too.
    const bool actif = c.Telechargements_Date->isEnabled() && c.Telechargements_Date->isChecked();
    for (QWidget *w :
         {static_cast<QWidget *>(c.Telechargements_Date_Debut),
          static_cast<QWidget *>(c.Telechargements_Date_DebutLabel), static_cast<QWidget *>(c.Telechargements_Date_Fin),
          static_cast<QWidget *>(c.Telechargements_Date_FinLabel)})
        w->setEnabled(actif);
}

void TPageTelechargements::Telechargements_RepertoireChange()
{
    QLineEdit *repertoire = m_champs.Telechargements_Repertoire;
    // A folder that does not exist is replaced by the desktop. setText brings this handler back
    // once more, but setting the same text again emits nothing, so it ends there. A disabled field
    // is left alone, so a panel without a download can keep it empty.
    if (repertoire->isEnabled() && !QFileInfo(repertoire->text().trimmed()).isDir() && dossierBureau)
        repertoire->setText(dossierBureau());
}

void TPageTelechargements::Telechargements_ViderClick()
{
    m_champs.Telechargements_Memo->clear();
    m_champs.Telechargements_Vider->setEnabled(false);
}

namespace {

// The path a start made now would use, from the fields as they stand in the panel. The engine's
// Chemin works on the stored record instead, so the two differ while there are unsaved edits.
QString cheminFichierTelechargement(const TChampsTelechargements &c)
{
    QString dossier = c.Telechargements_Repertoire->text().trimmed();
    // The same rule as when saving: the field may hold a folder without its last "/", such as the
    // desktop set by Telechargements_RepertoireChange.
    if (!dossier.endsWith(u'/'))
        dossier += u'/';
    return dossier
        + NomFichierTelechargement(c.Telechargements_Source->text(), c.Telechargements_Nom->text(),
                                   DateHeureDepuisUnixLocale(MaintenantUnixLocale()));
}

} // namespace

bool TPageTelechargements::InitialisationFichierPossible() const
{
    // The same path and the same test as in InitialiserFichierClick, so the action is not offered
    // for a path it would refuse.
    return CheminFichierValide(cheminFichierTelechargement(m_champs));
}

// Creates an empty file, and its missing folders, under the name the download would have now. With
// a date in the pattern, the name is that of this moment.
void TPageTelechargements::InitialiserFichierClick()
{
    const QString chemin = cheminFichierTelechargement(m_champs);
    // An existing file must be left out here: opening it for writing below would empty it.
    if (!CheminFichierValide(chemin) || QFileInfo::exists(chemin))
        return;
    // Errors are left alone: the file is a convenience.
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile fichier(chemin);
    // Opening for writing is enough to create the file; nothing is written into it.
    if (fichier.open(QIODevice::WriteOnly))
        fichier.close();
}

void TPageTelechargements::Telechargements_AlertesPHPClick()
{
    // The page only says which script to show, the file name to propose and the address now in the
    // field; showing it is left to whoever receives the signal.
    emit afficherScript({.Ressource = kRessourceScript,
                         .NomPropose = kNomScript,
                         .Url = m_champs.Telechargements_AlertesURL->text().trimmed()});
}

} // namespace ondi
