/*
 * Shows the settings of the global advertising report, held in m_rapport.Reglages, lets the user
 * change them and starts the report into a CSV file. The controls are built and wired first, then
 * filled by ChargerReglages; after that the handlers write changes back: FichierChange for the
 * file and options, lirePeriode for the period, lireClassement for the sort order. m_chargement
 * marks the page's own updates, so that the signals they raise are not taken for choices of the
 * user. FichierChange also decides whether the report may be generated. GenererClick reads the
 * controls once more and calls Generer; the Termine signal then leads to terminer, which shows the
 * result.
 */
#include "advertising/ui/ad_global_report_page.h"

#include <utility>

#include "advertising/ad_global_report.h"
#include "foundation/ui/caption_table.h"
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/page_widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace ondi {
namespace {

// The numbers of the tab's texts.
constexpr int kLegendePage = 932;
constexpr int kLegendeSections = 933;
constexpr int kLegendeSectionsOption = 934;
constexpr int kLegendeHistorique = 597;    // the history page's caption
constexpr int kLegendeProgrammation = 596; // the programme page's caption
constexpr int kLegendePeriode = 935;
constexpr int kLegendePeriodeOption = 936;
constexpr int kLegendeDu = 937;
constexpr int kLegendeAu = 938;
constexpr int kLegendeA = 9; // "à" of the dates
constexpr int kLegendeRegroupement = 939;
constexpr int kLegendeAucun = 94;
constexpr int kLegendeParCampagne = 940;
constexpr int kLegendeParAnnonceur = 941;
constexpr int kLegendeClassement = 942;
constexpr int kLegendeHaut = 606; // the trees' "Monter" and "Descendre"
constexpr int kLegendeBas = 607;
constexpr int kLegendeFichier = 943;
constexpr int kLegendeGenerer = 944;
constexpr int kNomChoisir = 945;
// The file is only chosen with "...": the empty field says so.
constexpr int kBulleFichier = 1075;
constexpr int kNomDebut = 922; // the campaigns' start and end times
constexpr int kNomFin = 923;
const QString kLegendeChoisir = QStringLiteral("...");

constexpr int kTexteFichierInvalide = 526;
constexpr int kTexteCree = 502;
constexpr int kTexteErreur = 504;

// The report's result, in a box without a title.
void montrerResultat(QWidget *parent, QMessageBox::Icon icone, const QString &texte)
{
    TBoite boite;
    boite.icone = icone;
    boite.titre.clear();
    boite.texte = u'\n' + texte;
    Dialogues().Montrer(parent, boite);
}

} // namespace

// The order matters: construire creates the controls that the later calls use, and ChargerReglages
// comes last because it fills them and relies on the handlers being wired. The report is kept by
// reference, so it must outlive the page.
TPageRapportPubliciteGlobal::TPageRapportPubliciteGlobal(TRapportPubliciteGlobal &rapport, QWidget *parent)
    : QWidget(parent)
    , m_rapport(rapport)
{
    setObjectName(QStringLiteral("PageRapportPubliciteGlobal"));
    m_legendes.Legende(this, kLegendePage);
    construire();
    m_legendes.Inscrire(this, [this] { Publicite_RapportGlobal_Fichier->setPlaceholderText(Texte(kBulleFichier)); });
    // The sort list's items are texts of the language too.
    RegistreTraduction().InscrireActualisation(this, [this] {
        // An unset HorlogeActive hook counts as active. The refill passes no codes of its own, as
        // the order on screen is to be kept and just the labels change with the language.
        if (!HorlogeActive || HorlogeActive())
            RemplirTriRapportPublicites();
    });
    connect(&m_rapport, &TRapportPubliciteGlobal::Termine, this, &TPageRapportPubliciteGlobal::terminer);
    ChargerReglages();
}

// The child widgets are destroyed by the QWidget base, after this class's own part is gone. A
// signal raised meanwhile, such as a change of current row in the list, would reach a handler
// using members that no longer exist, so the children's connections to the page are cut first.
TPageRapportPubliciteGlobal::~TPageRapportPubliciteGlobal()
{
    for (QObject *enfant : findChildren<QObject *>())
        disconnect(enfant, nullptr, this, nullptr);
}

void TPageRapportPubliciteGlobal::construire()
{
    TLegendes &t = m_legendes;
    // Gives the control back after tying it to its text number, so that creation, caption and
    // assignment fit in one expression. auto keeps the exact widget type.
    const auto legende = [&t](auto *controle, int numero) {
        t.Legende(controle, numero);
        return controle;
    };
    // The label is created empty because its text comes from the caption table. buddy is the
    // control the label names; it is null for the "à" between a date and its time, the time having
    // its accessible name from heure.
    const auto etiquette = [&t](int numero, QWidget *buddy) {
        QLabel *label = Etiquette(QString(), buddy);
        t.Legende(label, numero);
        return label;
    };
    Publicite_RapportGlobal_Option1_Radio = legende(new QRadioButton, kLegendeSectionsOption);
    Publicite_RapportGlobal_Option1_Radio->setObjectName(QStringLiteral("Publicite_RapportGlobal_Option1_Radio"));
    Publicite_RapportGlobal_Historique = legende(new QCheckBox, kLegendeHistorique);
    Publicite_RapportGlobal_Historique->setObjectName(QStringLiteral("Publicite_RapportGlobal_Historique"));
    Publicite_RapportGlobal_Programmation = legende(new QCheckBox, kLegendeProgrammation);
    Publicite_RapportGlobal_Programmation->setObjectName(QStringLiteral("Publicite_RapportGlobal_Programmation"));
    auto *sections = legende(new QGroupBox, kLegendeSections);
    sections->setObjectName(QStringLiteral("Publicite_RapportGlobal_Option1"));
    auto *grilleSections = new QHBoxLayout(sections);
    grilleSections->addWidget(Publicite_RapportGlobal_Option1_Radio);
    grilleSections->addWidget(Publicite_RapportGlobal_Historique);
    grilleSections->addWidget(Publicite_RapportGlobal_Programmation);
    grilleSections->addStretch(1);

    Publicite_RapportGlobal_Option2_Radio = legende(new QRadioButton, kLegendePeriodeOption);
    Publicite_RapportGlobal_Option2_Radio->setObjectName(QStringLiteral("Publicite_RapportGlobal_Option2_Radio"));
    const auto date = [](const char *nom) {
        auto *d = new QDateEdit;
        d->setObjectName(QLatin1String(nom));
        d->setCalendarPopup(true);
        return d;
    };
    const auto heure = [&t](const char *nom, int accessible) {
        auto *h = new QTimeEdit;
        h->setObjectName(QLatin1String(nom));
        h->setDisplayFormat(QStringLiteral("HH:mm"));
        t.Nom(h, accessible);
        return h;
    };
    Publicite_RapportGlobal_Option2_Date1 = date("Publicite_RapportGlobal_Option2_Date1");
    Publicite_RapportGlobal_Option2_Heure1 = heure("Publicite_RapportGlobal_Option2_Heure1", kNomDebut);
    Publicite_RapportGlobal_Option2_Date2 = date("Publicite_RapportGlobal_Option2_Date2");
    Publicite_RapportGlobal_Option2_Heure2 = heure("Publicite_RapportGlobal_Option2_Heure2", kNomFin);
    auto *periode = legende(new QGroupBox, kLegendePeriode);
    periode->setObjectName(QStringLiteral("Publicite_RapportGlobal_Option2"));
    auto *lignePeriode = new QHBoxLayout(periode);
    lignePeriode->addWidget(Publicite_RapportGlobal_Option2_Radio);
    lignePeriode->addWidget(etiquette(kLegendeDu, Publicite_RapportGlobal_Option2_Date1));
    lignePeriode->addWidget(Publicite_RapportGlobal_Option2_Date1);
    lignePeriode->addWidget(etiquette(kLegendeA, nullptr));
    lignePeriode->addWidget(Publicite_RapportGlobal_Option2_Heure1);
    lignePeriode->addWidget(etiquette(kLegendeAu, Publicite_RapportGlobal_Option2_Date2));
    lignePeriode->addWidget(Publicite_RapportGlobal_Option2_Date2);
    lignePeriode->addWidget(etiquette(kLegendeA, nullptr));
    lignePeriode->addWidget(Publicite_RapportGlobal_Option2_Heure2);
    lignePeriode->addStretch(1);

    // Radio buttons exclude each other by themselves just within one parent widget. These two sit
    // in different group boxes, so the button group is what unchecks one when the other is chosen.
    m_options = new QButtonGroup(this);
    m_options->addButton(Publicite_RapportGlobal_Option1_Radio);
    m_options->addButton(Publicite_RapportGlobal_Option2_Radio);

    Publicite_RapportGlobal_Regroupement1 = legende(new QRadioButton, kLegendeAucun);
    Publicite_RapportGlobal_Regroupement1->setObjectName(QStringLiteral("Publicite_RapportGlobal_Regroupement1"));
    Publicite_RapportGlobal_Regroupement2 = legende(new QRadioButton, kLegendeParCampagne);
    Publicite_RapportGlobal_Regroupement2->setObjectName(QStringLiteral("Publicite_RapportGlobal_Regroupement2"));
    Publicite_RapportGlobal_Regroupement3 = legende(new QRadioButton, kLegendeParAnnonceur);
    Publicite_RapportGlobal_Regroupement3->setObjectName(QStringLiteral("Publicite_RapportGlobal_Regroupement3"));
    auto *regroupement = legende(new QGroupBox, kLegendeRegroupement);
    auto *colonneRegroupement = new QVBoxLayout(regroupement);
    colonneRegroupement->addWidget(Publicite_RapportGlobal_Regroupement1);
    colonneRegroupement->addWidget(Publicite_RapportGlobal_Regroupement2);
    colonneRegroupement->addWidget(Publicite_RapportGlobal_Regroupement3);
    colonneRegroupement->addStretch(1);

    Publicite_RapportGlobal_ClassementListe = new QListWidget;
    Publicite_RapportGlobal_ClassementListe->setObjectName(QStringLiteral("Publicite_RapportGlobal_ClassementListe"));
    Publicite_RapportGlobal_ClassementListe->setDragDropMode(QAbstractItemView::InternalMove);
    Publicite_RapportGlobal_ClassementListe->setDefaultDropAction(Qt::MoveAction);
    // The page sees the list's keys first, for the moves by Shift or Ctrl with an arrow in
    // eventFilter.
    Publicite_RapportGlobal_ClassementListe->installEventFilter(this);
    Publicite_RapportGlobal_ClassementHaut = legende(
        Bouton(QStringLiteral("Publicite_RapportGlobal_ClassementHaut"), QString()), kLegendeHaut);
    Publicite_RapportGlobal_ClassementBas = legende(
        Bouton(QStringLiteral("Publicite_RapportGlobal_ClassementBas"), QString()), kLegendeBas);
    auto *classement = new QWidget;
    auto *grilleClassement = new QGridLayout(classement);
    grilleClassement->setContentsMargins(0, 0, 0, 0);
    grilleClassement->addWidget(etiquette(kLegendeClassement, Publicite_RapportGlobal_ClassementListe), 0, 0, 1, 2);
    // The list spans rows 1 to 3, beside the two buttons in rows 1 and 2. Row 3 takes the spare
    // height, which keeps the buttons together at the top.
    grilleClassement->addWidget(Publicite_RapportGlobal_ClassementListe, 1, 0, 3, 1);
    grilleClassement->addWidget(Publicite_RapportGlobal_ClassementHaut, 1, 1);
    grilleClassement->addWidget(Publicite_RapportGlobal_ClassementBas, 2, 1);
    grilleClassement->setRowStretch(3, 1);

    Publicite_RapportGlobal_Fichier = EditionNommee(QStringLiteral("Publicite_RapportGlobal_Fichier"));
    // Read-only stops typing but not setText, which still emits textChanged; that is how a chosen
    // file reaches FichierChange.
    Publicite_RapportGlobal_Fichier->setReadOnly(true);
    t.Bulle(Publicite_RapportGlobal_Fichier, kBulleFichier);
    Publicite_RapportGlobal_FichierChoisir = Bouton(QStringLiteral("Publicite_RapportGlobal_FichierChoisir"),
                                                    kLegendeChoisir);
    t.Nom(Publicite_RapportGlobal_FichierChoisir, kNomChoisir);
    Publicite_RapportGlobal_Generer = legende(Bouton(QStringLiteral("Publicite_RapportGlobal_Generer"), QString()),
                                              kLegendeGenerer);
    auto *ligneFichier = new QHBoxLayout;
    ligneFichier->addWidget(etiquette(kLegendeFichier, Publicite_RapportGlobal_Fichier));
    ligneFichier->addWidget(Publicite_RapportGlobal_Fichier, 1);
    ligneFichier->addWidget(Publicite_RapportGlobal_FichierChoisir);
    ligneFichier->addWidget(Publicite_RapportGlobal_Generer);

    auto *milieu = new QHBoxLayout;
    milieu->addWidget(regroupement);
    milieu->addWidget(classement, 1);
    auto *disposition = new QVBoxLayout(this);
    disposition->addWidget(sections);
    disposition->addWidget(periode);
    disposition->addLayout(milieu, 1);
    disposition->addLayout(ligneFichier);

    // A click on a group, its captions or its pickers chooses its option.
    sections->installEventFilter(this);
    // A picker handles the mouse press itself and the box would not see it, so the children are
    // watched as well, down to the edit inside a date picker. This has to follow the filling of
    // the row, since findChildren returns the widgets present at that moment. The section controls
    // need no such filter: they report through toggled.
    periode->installEventFilter(this);
    for (QObject *enfant : periode->findChildren<QWidget *>())
        enfant->installEventFilter(this);

    // The options act on their state, by click, key or the accessibility bus
    // alike (a radio button when it becomes checked), not while the
    // settings are shown.
    const auto quandCoche = [this](void (TPageRapportPubliciteGlobal::*gestionnaire)()) {
        // toggled is also emitted by the button that loses the choice. Without the test on coche,
        // choosing option 2 would run option 1's handler, which checks option 1 again and takes
        // the choice back.
        return [this, gestionnaire](bool coche) {
            if (coche && !m_chargement)
                (this->*gestionnaire)();
        };
    };
    connect(Publicite_RapportGlobal_Option1_Radio, &QRadioButton::toggled, this,
            quandCoche(&TPageRapportPubliciteGlobal::Publicite_RapportGlobal_ProgrammationClick));
    for (QCheckBox *section : {Publicite_RapportGlobal_Historique, Publicite_RapportGlobal_Programmation})
        connect(section, &QCheckBox::toggled, this, [this] {
            // Both directions count here, unlike the radio buttons: unticking a section is also a
            // choice about the sections, so it selects option 1 too.
            if (!m_chargement)
                Publicite_RapportGlobal_ProgrammationClick();
        });
    connect(Publicite_RapportGlobal_Option2_Radio, &QRadioButton::toggled, this,
            quandCoche(&TPageRapportPubliciteGlobal::Publicite_RapportGlobal_Option2_Heure1Click));
    // The argument tells which end of the period was edited: true for the start, false for the
    // end. Date1Change keeps that end and moves the other one if they cross.
    connect(Publicite_RapportGlobal_Option2_Date1, &QDateEdit::dateChanged, this,
            [this] { Publicite_RapportGlobal_Option2_Date1Change(true); });
    connect(Publicite_RapportGlobal_Option2_Heure1, &QTimeEdit::timeChanged, this,
            [this] { Publicite_RapportGlobal_Option2_Date1Change(true); });
    connect(Publicite_RapportGlobal_Option2_Date2, &QDateEdit::dateChanged, this,
            [this] { Publicite_RapportGlobal_Option2_Date1Change(false); });
    connect(Publicite_RapportGlobal_Option2_Heure2, &QTimeEdit::timeChanged, this,
            [this] { Publicite_RapportGlobal_Option2_Date1Change(false); });
    const std::pair<QRadioButton *, int> regroupements[] = {
        {Publicite_RapportGlobal_Regroupement1, kRegroupementPubParSpot},
        {Publicite_RapportGlobal_Regroupement2, kRegroupementPubParCampagne},
        {Publicite_RapportGlobal_Regroupement3, kRegroupementPubParAnnonceur}};
    for (const auto &[bouton, regroupement] : regroupements)
        connect(bouton, &QRadioButton::toggled, this, [this, regroupement](bool coche) {
            // While the settings are loaded this must stay silent: RegroupementClick refills the
            // list with the codes of the grouping and would replace the saved order.
            if (coche && !m_chargement)
                Publicite_RapportGlobal_RegroupementClick(regroupement);
        });
    connect(Publicite_RapportGlobal_ClassementListe, &QListWidget::currentRowChanged, this,
            &TPageRapportPubliciteGlobal::Publicite_RapportGlobal_ClassementListeClick);
    // A drag moves the items inside the list: the order follows it.
    connect(Publicite_RapportGlobal_ClassementListe->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        lireClassement();
        Publicite_RapportGlobal_ClassementListeClick();
    });
    // Also fires for each item added by RemplirTriRapportPublicites and for the reinsertion in
    // deplacer, so the setting passes through partial orders there. Both methods read the list
    // again once it is complete.
    connect(Publicite_RapportGlobal_ClassementListe->model(), &QAbstractItemModel::rowsInserted, this,
            &TPageRapportPubliciteGlobal::lireClassement);
    connect(Publicite_RapportGlobal_ClassementHaut, &QPushButton::clicked, this,
            &TPageRapportPubliciteGlobal::Publicite_RapportGlobal_ClassementHautClick);
    connect(Publicite_RapportGlobal_ClassementBas, &QPushButton::clicked, this,
            &TPageRapportPubliciteGlobal::Publicite_RapportGlobal_ClassementBasClick);
    connect(Publicite_RapportGlobal_Fichier, &QLineEdit::textChanged, this,
            &TPageRapportPubliciteGlobal::Publicite_RapportGlobal_FichierChange);
    connect(Publicite_RapportGlobal_FichierChoisir, &QPushButton::clicked, this,
            &TPageRapportPubliciteGlobal::Publicite_RapportGlobal_FichierChoisirClick);
    connect(Publicite_RapportGlobal_Generer, &QPushButton::clicked, this,
            &TPageRapportPubliciteGlobal::Publicite_RapportGlobal_GenererClick);
}

// Copies the settings into the controls. The flag covers the simple controls; the sort list and
// the button are brought up to date after it is lowered, because FichierChange stores nothing
// while it is up.
void TPageRapportPubliciteGlobal::ChargerReglages()
{
    {
        // r refers to the live settings, not to a copy. Without the flag, the first setDate would
        // run lirePeriode and the first option would run FichierChange, writing controls not yet
        // filled over values still to be read.
        const QScopedValueRollback<bool> chargement(m_chargement, true);
        const TReglagesRapportPubliciteGlobal &r = m_rapport.Reglages;
        const QDateTime debut = DateHeureDepuisUnixLocale(r.Debut);
        const QDateTime fin = DateHeureDepuisUnixLocale(r.Fin);
        Publicite_RapportGlobal_Option2_Date1->setDate(debut.date());
        Publicite_RapportGlobal_Option2_Heure1->setTime(debut.time());
        Publicite_RapportGlobal_Option2_Date2->setDate(fin.date());
        Publicite_RapportGlobal_Option2_Heure2->setTime(fin.time());
        (r.ParPeriode ? Publicite_RapportGlobal_Option2_Radio : Publicite_RapportGlobal_Option1_Radio)
            ->setChecked(true);
        // Ticking a section normally selects option 1. The raised flag prevents that here, or a
        // saved period choice, set just above, would be lost.
        Publicite_RapportGlobal_Historique->setChecked(r.Historique);
        Publicite_RapportGlobal_Programmation->setChecked(r.Programmation);
        QRadioButton *regroupements[] = {Publicite_RapportGlobal_Regroupement1, Publicite_RapportGlobal_Regroupement2,
                                         Publicite_RapportGlobal_Regroupement3};
        // The saved number serves as an index into the buttons, so their order must follow the
        // grouping constants wired in construire. Numbers out of range are clamped: -1 selects the
        // first button, 7 the third.
        regroupements[qBound(0, r.Regroupement, 2)]->setChecked(true);
        Publicite_RapportGlobal_Fichier->setText(r.Fichier);
    }
    RemplirTriRapportPublicites(CodesTriCharges(m_rapport.Reglages.Regroupement, m_rapport.Reglages.Classement));
    // setText emits nothing when the text is unchanged, so the state of the Generate button is
    // worked out explicitly here.
    Publicite_RapportGlobal_FichierChange();
}

void TPageRapportPubliciteGlobal::Publicite_RapportGlobal_FichierChoisirClick()
{
    TChoixFichier choix;
    choix.filtres = QStringList{QStringLiteral("CSV (*.csv)")};
    choix.suffixe = QStringLiteral("csv");
    // A file already chosen gives the dialog its starting folder and name. Only the last extension
    // is replaced: "report.v2.txt" is proposed as "report.v2.csv".
    if (const QString depart = Publicite_RapportGlobal_Fichier->text(); !depart.isEmpty()) {
        const QFileInfo info(depart);
        choix.dossier = info.absolutePath();
        choix.fichier = info.completeBaseName() + QStringLiteral(".csv");
    }
    // The change of text runs FichierChange, which stores the path and updates the button, so
    // nothing more is needed here.
    Publicite_RapportGlobal_Fichier->setText(ChoisirFichierAEnregistrer(window(), choix));
}

// The common end of the file and option handlers: stores the file, the option and the two
// sections, then sets the Generate button. During loading just the button is updated.
void TPageRapportPubliciteGlobal::Publicite_RapportGlobal_FichierChange()
{
    TReglagesRapportPubliciteGlobal &r = m_rapport.Reglages;
    if (!m_chargement) {
        r.Fichier = Publicite_RapportGlobal_Fichier->text();
        r.ParPeriode = Publicite_RapportGlobal_Option2_Radio->isChecked();
        r.Historique = Publicite_RapportGlobal_Historique->isChecked();
        r.Programmation = Publicite_RapportGlobal_Programmation->isChecked();
    }
    // Option 1 needs at least one section: with both boxes unticked, a valid file name is not
    // enough to enable the button.
    const bool sections = Publicite_RapportGlobal_Option1_Radio->isChecked()
        && (Publicite_RapportGlobal_Historique->isChecked() || Publicite_RapportGlobal_Programmation->isChecked())
        && !m_rapport.EnCours();
    Publicite_RapportGlobal_Generer->setEnabled(FichierRapportValide(Publicite_RapportGlobal_Fichier->text())
                                                && (Publicite_RapportGlobal_Option2_Radio->isChecked() || sections));
}

// The file is tested before anything is read or started, so a refusal leaves the settings as they
// were. The order, the period and the options are then read from the controls, so that Generer,
// which takes no arguments, finds in the settings what the screen shows.
void TPageRapportPubliciteGlobal::Publicite_RapportGlobal_GenererClick()
{
    if (!FichierRapportValide(Publicite_RapportGlobal_Fichier->text())) {
        Avertir(window(), u'\n' + Texte(kTexteFichierInvalide));
        return;
    }
    lireClassement();
    lirePeriode();
    Publicite_RapportGlobal_FichierChange();
    // On true the button goes off, and terminer brings it back through FichierChange. On false its
    // state is worked out again at once.
    if (m_rapport.Generer())
        Publicite_RapportGlobal_Generer->setEnabled(false);
    else
        Publicite_RapportGlobal_FichierChange();
}

// The button is updated before the box is shown, so it does not wait for the box to be closed.
// With option 1 it stays off while EnCours() is true, so the report must have left that state
// before it emits Termine.
void TPageRapportPubliciteGlobal::terminer(bool succes)
{
    Publicite_RapportGlobal_FichierChange();
    if (succes)
        montrerResultat(window(), QMessageBox::Information, Texte(kTexteCree));
    else
        montrerResultat(window(), QMessageBox::Critical, Texte(kTexteErreur));
}

// setChecked may call this method again through toggled; the inner call finds the button already
// checked, emits nothing and so ends the recursion. The direct call to FichierChange is still
// needed: when a section changes with option 1 already chosen, setChecked raises no signal.
void TPageRapportPubliciteGlobal::Publicite_RapportGlobal_ProgrammationClick()
{
    Publicite_RapportGlobal_Option1_Radio->setChecked(true);
    Publicite_RapportGlobal_FichierChange();
}

// Chooses the period option, from its radio button or from a press in the period box. It re-enters
// once through toggled in the same way as the handler for the sections.
void TPageRapportPubliciteGlobal::Publicite_RapportGlobal_Option2_Heure1Click()
{
    Publicite_RapportGlobal_Option2_Radio->setChecked(true);
    Publicite_RapportGlobal_FichierChange();
}

void TPageRapportPubliciteGlobal::lirePeriode()
{
    const auto moment = [](const QDateEdit *d, const QTimeEdit *h) {
        // The time is rebuilt from hours and minutes because the pickers show no seconds: a loaded
        // 08:30:45 is stored as 08:30:00.
        return UnixLocale(QDateTime(d->date(), QTime(h->time().hour(), h->time().minute())));
    };
    m_rapport.Reglages.Debut = moment(Publicite_RapportGlobal_Option2_Date1, Publicite_RapportGlobal_Option2_Heure1);
    m_rapport.Reglages.Fin = moment(Publicite_RapportGlobal_Option2_Date2, Publicite_RapportGlobal_Option2_Heure2);
}

// Keeps the start from passing the end by moving the end that was not edited. With an end on the
// 8th at 18:00, a start moved to the 10th at 14:00 takes the end to the 10th at 14:00. Equal
// moments are accepted.
void TPageRapportPubliciteGlobal::Publicite_RapportGlobal_Option2_Date1Change(bool debut)
{
    if (m_chargement)
        return;
    const QDateTime du(Publicite_RapportGlobal_Option2_Date1->date(), Publicite_RapportGlobal_Option2_Heure1->time());
    const QDateTime au(Publicite_RapportGlobal_Option2_Date2->date(), Publicite_RapportGlobal_Option2_Heure2->time());
    if (du > au) {
        // The date and the time are set in two steps, each raising a signal. Take a start moved to
        // the 10th at 14:00 and an end on the 8th at 09:00: after setDate the end is the 10th at
        // 09:00, still too early, and the handler for the end would pull the start back to 09:00.
        // The flag prevents this, and lirePeriode then reads the finished pair.
        const QScopedValueRollback<bool> chargement(m_chargement, true);
        if (debut) {
            Publicite_RapportGlobal_Option2_Date2->setDate(du.date());
            Publicite_RapportGlobal_Option2_Heure2->setTime(du.time());
        } else {
            Publicite_RapportGlobal_Option2_Date1->setDate(au.date());
            Publicite_RapportGlobal_Option2_Heure1->setTime(au.time());
        }
    }
    lirePeriode();
}

// The grouping is stored in either case, while the list is refilled only if the HorlogeActive hook
// is unset or returns true. The refill starts from the codes of the new grouping, so an order
// arranged by hand is not kept.
void TPageRapportPubliciteGlobal::Publicite_RapportGlobal_RegroupementClick(int regroupement)
{
    m_rapport.Reglages.Regroupement = regroupement;
    if (!HorlogeActive || HorlogeActive())
        RemplirTriRapportPublicites(CodesTriRapportPublicites(regroupement));
}

// Works in two ways. With codes, the list is rebuilt, one item per digit in that order; with an
// empty string, the items, their order and the current row stay and just the labels are renewed.
// codes must not refer to Reglages.Classement itself, since adding items rewrites that string
// through lireClassement while the loop reads it.
void TPageRapportPubliciteGlobal::RemplirTriRapportPublicites(const QString &codes)
{
    QListWidget *liste = Publicite_RapportGlobal_ClassementListe;
    if (!codes.isEmpty()) {
        liste->clear();
        for (const QChar c : codes) {
            auto *item = new QListWidgetItem;
            // The code is set before the item enters the list, because the insertion runs
            // lireClassement at once and a missing value would be read as 0.
            item->setData(Qt::UserRole, c.digitValue());
            liste->addItem(item);
        }
        // Clearing left no current row; the first is selected so that the move buttons have an
        // item to act on.
        liste->setCurrentRow(0);
    }
    for (int i = 0; i < liste->count(); ++i)
        liste->item(i)->setText(LibelleTriPublicites(liste->item(i)->data(Qt::UserRole).toInt()));
    lireClassement();
    Publicite_RapportGlobal_ClassementListeClick();
}

// Writes the order as one digit per item, the form RemplirTriRapportPublicites reads: items with
// the codes 2, 0 and 1 give "201". The codes must therefore stay within 0 to 9.
void TPageRapportPubliciteGlobal::lireClassement()
{
    QString codes;
    for (int i = 0; i < Publicite_RapportGlobal_ClassementListe->count(); ++i)
        codes += QString::number(Publicite_RapportGlobal_ClassementListe->item(i)->data(Qt::UserRole).toInt());
    m_rapport.Reglages.Classement = codes;
}

// Enables the moves that are possible from the current row. Of three items, row 0 allows only down
// and row 2 only up; a single item, or no current row (-1), allows neither.
void TPageRapportPubliciteGlobal::Publicite_RapportGlobal_ClassementListeClick()
{
    const int index = Publicite_RapportGlobal_ClassementListe->currentRow();
    Publicite_RapportGlobal_ClassementHaut->setEnabled(index > 0);
    Publicite_RapportGlobal_ClassementBas->setEnabled(index >= 0
                                                      && index < Publicite_RapportGlobal_ClassementListe->count() - 1);
}

void TPageRapportPubliciteGlobal::deplacer(int de, int vers)
{
    QListWidget *liste = Publicite_RapportGlobal_ClassementListe;
    // The arrow keys reach this method even when the buttons are disabled, so the limits are
    // tested here. Up from row 0 asks for row -1, down from the last row asks for count(), and
    // down without a current row comes as -1 to 0; each is ignored.
    if (de < 0 || vers < 0 || de >= liste->count() || vers >= liste->count() || de == vers)
        return;
    // takeItem hands the item over to the caller, and insertItem gives it back to the list. vers
    // is the row in the finished list: moving row 0 to 1 in "012" leaves "12", then gives "102".
    QListWidgetItem *item = liste->takeItem(de);
    liste->insertItem(vers, item);
    // Removing the item made the list pick another current row. Selecting the moved item again
    // lets repeated presses carry the same item further.
    liste->setCurrentRow(vers);
    lireClassement();
    Publicite_RapportGlobal_ClassementListeClick();
}

void TPageRapportPubliciteGlobal::Publicite_RapportGlobal_ClassementHautClick()
{
    const int index = Publicite_RapportGlobal_ClassementListe->currentRow();
    deplacer(index, index - 1);
}

void TPageRapportPubliciteGlobal::Publicite_RapportGlobal_ClassementBasClick()
{
    const int index = Publicite_RapportGlobal_ClassementListe->currentRow();
    deplacer(index, index + 1);
}

bool TPageRapportPubliciteGlobal::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == Publicite_RapportGlobal_ClassementListe && evenement->type() == QEvent::KeyPress) {
        auto *touche = static_cast<QKeyEvent *>(evenement);
        // Other flags are masked out, such as the keypad flag that arrow keys carry on some
        // platforms, which would defeat the exact comparisons below. Shift and Ctrl held together
        // match neither and go on to the list.
        const Qt::KeyboardModifiers m = touche->modifiers()
            & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if ((m == Qt::ShiftModifier || m == Qt::ControlModifier)
            && (touche->key() == Qt::Key_Up || touche->key() == Qt::Key_Down)) {
            if (touche->key() == Qt::Key_Up)
                Publicite_RapportGlobal_ClassementHautClick();
            else
                Publicite_RapportGlobal_ClassementBasClick();
            // The key is consumed, even when the item is already at the end; otherwise the list
            // would also move its current row or extend the selection.
            return true;
        }
    }
    if (evenement->type() == QEvent::MouseButtonPress) {
        // The option of the group clicked, its captions or pickers included.
        for (QWidget *w = qobject_cast<QWidget *>(objet); w && w != this; w = w->parentWidget()) {
            // The walk goes up from the widget pressed: from the edit inside a date picker to the
            // picker, then to the group box. The boxes are recognised by the object names given in
            // construire, so the two places must change together.
            if (w->objectName() == QLatin1String("Publicite_RapportGlobal_Option2")) {
                Publicite_RapportGlobal_Option2_Heure1Click();
                break;
            }
            if (w->objectName() == QLatin1String("Publicite_RapportGlobal_Option1")) {
                Publicite_RapportGlobal_ProgrammationClick();
                break;
            }
        }
    }
    // The press is passed on after the option is chosen, so the same click still opens a picker or
    // places its cursor.
    return QWidget::eventFilter(objet, evenement);
}

} // namespace ondi
