/*
 * Lets the operator declare a period to one of three societies, or make a custom report, and
 * follows the job to its end. Recharger fills the controls with m_chargement raised, and the
 * handlers write edits back to the settings while it is down. Générer checks the active tab's
 * request and starts the job on TRapportGlobal, whose signals then feed the log, move the bar and
 * finally put the page back at rest through terminer. In between, m_arretDemande remembers that
 * Stop was clicked.
 */
#include "history/ui/reports_page.h"

#include "foundation/files.h"
#include "foundation/texts.h"
#include "foundation/ui/date_pickers.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/own_controls.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/ui/report_controls.h"
#include "history/ui/custom_report_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>

namespace ondi {
namespace {

// The page's texts in the language in force.
constexpr int kTextePage = 492;           // "Rapports"
constexpr int kTexteDu = 493;             // "Du"
constexpr int kTexteAu = 499;             // "au"
constexpr int kTexteGenerer = 501;        // "Générer"
constexpr int kTexteStop = 507;           // "Stop"
constexpr int kTexteConseilStop = 508;    // "Arrêter la création du rapport"
constexpr int kTexteVider = 509;          // "&Vider"
constexpr int kTexteEnregistrer = 510;    // "&Enregistrer"
constexpr int kTexteCode = 515;           // "Code déclarant :"
constexpr int kTexteOrdonnancement = 524; // "Ordonnancement :"
constexpr int kTexteAutomatique = 525;    // "Automatique"
constexpr int kTexteCommentaire = 527;    // "Commentaire :"
constexpr int kTexteFichier = 531;        // "Fichier :"
constexpr int kTexteRepertoire = 256;     // "Répertoire :"
// Names for the screen reader only: the "..." buttons, the log and the bar.
constexpr int kTexteChoisirDossier = 807; // "Choisir le répertoire"
constexpr int kTexteChoisirFichier = 808; // "Choisir le fichier"
constexpr int kTexteJournal = 809;        // "Journal"
constexpr int kTexteProgression = 810;    // "Progression"
// The societies' names, the same in every language.
const QString kLegendesOnglets[3] = {QStringLiteral("SACEM"), QStringLiteral("SCPP"), QStringLiteral("SPPF")};

// Top of the bar's range, and the ceiling to which afficherProgression brings a received position.
constexpr int kPositionMaximum = 500;
constexpr int kLongueurDossierMaximum = 255;

// Local Unix seconds of a day's 00:00 and back (see foundation/dates.h:
// the wall-clock reading counted as UTC, so no time-zone rule applies).
qint64 unixJour(const QDate &date)
{
    // Midnight read as UTC keeps the days 86400 seconds apart: 2 January 1970 gives 86400, with no
    // shift at a change to summer time.
    return QDateTime(date, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
}

QDate dateJour(qint64 t)
{
    // The time of day is dropped: 90000, which is 01:00 on 2 January 1970, gives back 2 January.
    return QDateTime::fromSecsSinceEpoch(t, Qt::UTC).date();
}

QDateEdit *dateNommee(const QString &nom)
{
    auto *date = new QDateEdit;
    date->setObjectName(nom);
    date->setCalendarPopup(true);
    return date;
}

QPushButton *boutonChoisir(const QString &nom)
{
    auto *bouton = Bouton(nom, QStringLiteral("..."));
    // As narrow as its text: the path beside it gets the room.
    bouton->setFixedWidth(bouton->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    return bouton;
}

// A tab's form keeps to the top of its page, whatever the page's height.
QFormLayout *formulaireEnHaut(QWidget *page)
{
    auto *disposition = new QVBoxLayout(page);
    auto *formulaire = new QFormLayout;
    disposition->addLayout(formulaire);
    disposition->addStretch(1);
    return formulaire;
}

// The save dialog of one kind of file, named by its extension ("zip": the
// filter "ZIP (*.zip)", and ".zip" added to a name typed without one).
QString choisirFichierAEnregistrer(QWidget *parent, const QString &proposition, const QString &extension)
{
    TChoixFichier choix;
    choix.fichier = proposition;
    choix.filtres = QStringList{extension.toUpper() + QStringLiteral(" (*.") + extension + u')'};
    choix.suffixe = extension;
    return ChoisirFichierAEnregistrer(parent, choix);
}

} // namespace

// The order matters: relier and appliquerLangue use controls that construire makes. Recharger
// comes last, so the first values pass through handlers that are already connected and held back
// by m_chargement.
TPageRapports::TPageRapports(TRapportGlobal &rapport, QWidget *parent)
    : QWidget(parent)
    , m_rapport(rapport)
    , m_reglages(rapport.Reglages)
{
    setObjectName(QStringLiteral("PageRapports"));
    construire();
    relier();
    m_legendes.Inscrire(this, [this] { appliquerLangue(); });
    Recharger();
}

TPageRapports::~TPageRapports() = default;

// Captions made through m_legendes are left to that table. What is set here is the rest: the
// page's own caption, the date format and the Stop hint.
void TPageRapports::appliquerLangue()
{
    LegenderPage(this, Texte(kTextePage));
    for (QDateEdit *date : {m_date1, m_date2})
        FormaterSelecteurDate(date);
    // The hint shows only while Stop can be clicked.
    if (!m_stop->toolTip().isEmpty())
        m_stop->setToolTip(Texte(kTexteConseilStop));
}

// --- Building -------------------------------------------------------------------------

void TPageRapports::construire()
{
    m_date1 = dateNommee(QStringLiteral("RapportGlobal_Date1"));
    m_date2 = dateNommee(QStringLiteral("RapportGlobal_Date2"));
    auto *label1 = m_legendes.Etiquette(kTexteDu, m_date1);
    label1->setObjectName(QStringLiteral("RapportGlobal_Label1"));
    auto *label2 = m_legendes.Etiquette(kTexteAu, m_date2);
    label2->setObjectName(QStringLiteral("RapportGlobal_Label2"));
    auto *periode = new QHBoxLayout;
    periode->addWidget(label1);
    periode->addWidget(m_date1);
    periode->addWidget(label2);
    periode->addWidget(m_date2);
    periode->addStretch(1);

    m_classeur = new QTabWidget;
    m_classeur->setObjectName(QStringLiteral("ClasseurRapportsGeneraux"));
    // The pages are kept as members because typeActif and LibellesDeclarations recognise a tab by
    // its widget, not by its position.
    m_pageSACEM = construireSACEM();
    m_pageSCPP = construireSCPP();
    m_pageSPPF = construireSPPF();
    m_classeur->addTab(m_pageSACEM, kLegendesOnglets[0]);
    m_classeur->addTab(m_pageSCPP, kLegendesOnglets[1]);
    m_classeur->addTab(m_pageSPPF, kLegendesOnglets[2]);
    m_perso = new TOngletRapportPerso(m_rapport.ReglagesPerso);
    m_classeur->addTab(m_perso, m_perso->windowTitle());

    m_generer = m_legendes.Legende(Bouton(QStringLiteral("RapportGlobal_Generer"), {}), kTexteGenerer);
    m_stop = m_legendes.Legende(Bouton(QStringLiteral("RapportGlobal_Stop"), {}), kTexteStop);
    // Stop and the bar belong to a running job: afficherProgression shows them and masquerTravail
    // hides them again.
    m_stop->hide();
    m_progression = new QProgressBar;
    m_progression->setObjectName(QStringLiteral("RapportGlobal_Progression"));
    m_legendes.Nom(m_progression, kTexteProgression);
    m_progression->setRange(0, kPositionMaximum);
    m_progression->setTextVisible(false);
    m_progression->hide();
    auto *travail = new QHBoxLayout;
    travail->addWidget(m_generer);
    travail->addWidget(m_stop);
    travail->addWidget(m_progression, 1);
    // With the bar visible, its stretch of 1 takes the free width. With the bar hidden this empty
    // space takes it, so Générer keeps its natural width instead of growing across the row.
    travail->addStretch(0);

    auto *gauche = new QVBoxLayout;
    gauche->addLayout(periode);
    gauche->addWidget(m_classeur, 1);
    gauche->addLayout(travail);

    m_journal = new QPlainTextEdit;
    m_journal->setObjectName(QStringLiteral("RapportGlobal_Log"));
    m_legendes.Nom(m_journal, kTexteJournal);
    m_journal->setReadOnly(true);
    m_journal->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_vider = m_legendes.Legende(Bouton(QStringLiteral("RapportGlobal_Vider"), {}), kTexteVider);
    m_enregistrer = m_legendes.Legende(Bouton(QStringLiteral("RapportGlobal_Enregistrer"), {}), kTexteEnregistrer);
    // Nothing to clear or save yet; the first text in the log enables both through
    // RapportGlobal_LogChange.
    m_vider->setEnabled(false);
    m_enregistrer->setEnabled(false);
    auto *boutonsJournal = new QHBoxLayout;
    boutonsJournal->addStretch(1);
    boutonsJournal->addWidget(m_vider);
    boutonsJournal->addWidget(m_enregistrer);
    auto *droite = new QVBoxLayout;
    droite->addWidget(m_journal, 1);
    droite->addLayout(boutonsJournal);

    auto *disposition = new QHBoxLayout(this);
    // Spare width is shared 2 to 3: of 1000 pixels, about 400 go to the tabs and 600 to the log.
    disposition->addLayout(gauche, 2);
    disposition->addLayout(droite, 3);
}

QWidget *TPageRapports::construireSACEM()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("PageSACEM"));

    m_codeSACEM = EditionNommee(QStringLiteral("SACEM_CodeDeclarant"));
    m_codeSACEM->setMaxLength(kLongueurCodeSACEM);
    m_codeSACEM->setMaximumWidth(m_codeSACEM->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM")) + 12);

    m_ordonnancement = new QComboBox;
    m_ordonnancement->setObjectName(QStringLiteral("SACEM_Ordonnancement"));
    // The item's index is what the settings store, so the letters must stay in this order without
    // gaps: 'a' is 0, 'c' is 2 and 'z' is 25.
    for (char16_t lettre = u'a'; lettre <= u'z'; ++lettre)
        m_ordonnancement->addItem(QString(QChar(lettre)));
    m_automatique = m_legendes.Legende(new QCheckBox, kTexteAutomatique);
    m_automatique->setObjectName(QStringLiteral("SACEM_Ordonnancement_Automatique"));
    auto *ligneOrdonnancement = new QHBoxLayout;
    ligneOrdonnancement->addWidget(m_ordonnancement);
    ligneOrdonnancement->addWidget(m_automatique);
    ligneOrdonnancement->addStretch(1);

    // This path can be typed as well as chosen, unlike the SCPP and SPPF archive fields, which are
    // read-only. saisieManquante tells them apart by that.
    m_repertoire = EditionNommee(QStringLiteral("SACEM_Repertoire"));
    auto *choisir = boutonChoisir(QStringLiteral("SACEM_RepertoireChoisir"));
    m_legendes.Bulle(choisir, kTexteChoisirDossier);
    m_legendes.Nom(choisir, kTexteChoisirDossier);
    connect(choisir, &QPushButton::clicked, this, &TPageRapports::SACEM_RepertoireChoisirClick);
    auto *ligneRepertoire = new QHBoxLayout;
    ligneRepertoire->addWidget(m_repertoire, 1);
    ligneRepertoire->addWidget(choisir);

    auto *formulaire = formulaireEnHaut(page);
    formulaire->addRow(m_legendes.Etiquette(kTexteCode, m_codeSACEM), m_codeSACEM);
    formulaire->addRow(m_legendes.Etiquette(kTexteOrdonnancement, m_ordonnancement), ligneOrdonnancement);
    formulaire->addRow(m_legendes.Etiquette(kTexteRepertoire, m_repertoire), ligneRepertoire);
    return page;
}

QWidget *TPageRapports::construireSCPP()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("PageSCPP"));

    m_codeSCPP = EditionNommee(QStringLiteral("SCPP_CodeDeclarant"));
    m_codeSCPP->setMaxLength(kLongueurCodeSCPP);
    m_codeSCPP->setMaximumWidth(m_codeSCPP->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMMM")) + 12);

    m_commentaire = new QPlainTextEdit;
    m_commentaire->setObjectName(QStringLiteral("SCPP_Commentaire"));
    m_commentaire->setTabChangesFocus(true);
    m_commentaire->setMaximumHeight(m_commentaire->fontMetrics().lineSpacing() * 5 + 12);

    m_fichierSCPP = EditionNommee(QStringLiteral("SCPP_Fichier"));
    m_fichierSCPP->setReadOnly(true);
    // The name must remain the field's name with Choisir added: saisieManquante builds it that way
    // to find the button that fills a read-only field.
    auto *choisir = boutonChoisir(QStringLiteral("SCPP_FichierChoisir"));
    m_legendes.Bulle(choisir, kTexteChoisirFichier);
    m_legendes.Nom(choisir, kTexteChoisirFichier);
    connect(choisir, &QPushButton::clicked, this, &TPageRapports::SCPP_FichierChoisirClick);
    auto *ligneFichier = new QHBoxLayout;
    ligneFichier->addWidget(m_fichierSCPP, 1);
    ligneFichier->addWidget(choisir);

    auto *formulaire = formulaireEnHaut(page);
    formulaire->addRow(m_legendes.Etiquette(kTexteCode, m_codeSCPP), m_codeSCPP);
    formulaire->addRow(m_legendes.Etiquette(kTexteCommentaire, m_commentaire), m_commentaire);
    formulaire->addRow(m_legendes.Etiquette(kTexteFichier, m_fichierSCPP), ligneFichier);
    return page;
}

QWidget *TPageRapports::construireSPPF()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("PageSPPF"));

    m_fichierSPPF = EditionNommee(QStringLiteral("SPPF_Fichier"));
    m_fichierSPPF->setReadOnly(true);
    // Also looked up by name, as SPPF_Fichier plus Choisir, when a request is refused for want of
    // its target.
    auto *choisir = boutonChoisir(QStringLiteral("SPPF_FichierChoisir"));
    m_legendes.Bulle(choisir, kTexteChoisirFichier);
    m_legendes.Nom(choisir, kTexteChoisirFichier);
    connect(choisir, &QPushButton::clicked, this, &TPageRapports::SPPF_FichierChoisirClick);
    auto *ligneFichier = new QHBoxLayout;
    ligneFichier->addWidget(m_fichierSPPF, 1);
    ligneFichier->addWidget(choisir);

    auto *formulaire = formulaireEnHaut(page);
    formulaire->addRow(m_legendes.Etiquette(kTexteFichier, m_fichierSPPF), ligneFichier);
    return page;
}

// Connects the controls to the settings, and the job's signals to the page. The two archive fields
// have no connection here, because their click handlers store the path themselves.
void TPageRapports::relier()
{
    connect(m_date1, &QDateEdit::dateChanged, this, [this] { RapportGlobal_Date2Change(m_date1); });
    connect(m_date2, &QDateEdit::dateChanged, this, [this] { RapportGlobal_Date2Change(m_date2); });
    connect(m_generer, &QPushButton::clicked, this, &TPageRapports::RapportGlobal_GenererClick);
    connect(m_stop, &QPushButton::clicked, this, &TPageRapports::RapportGlobal_StopClick);
    connect(m_journal, &QPlainTextEdit::textChanged, this, &TPageRapports::RapportGlobal_LogChange);
    connect(m_vider, &QPushButton::clicked, this, &TPageRapports::RapportGlobal_ViderClick);
    connect(m_enregistrer, &QPushButton::clicked, this, &TPageRapports::RapportGlobal_EnregistrerClick);
    connect(m_automatique, &QCheckBox::toggled, this, &TPageRapports::SACEM_Ordonnancement_AutomatiqueClick);

    // Every edit goes straight into the settings.
    connect(m_codeSACEM, &QLineEdit::textChanged, this, [this](const QString &texte) {
        if (!m_chargement)
            m_reglages.CodeSACEM = texte;
    });
    connect(m_ordonnancement, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 means that the combo has no current item, and it must not reach the
        // settings.
        if (!m_chargement && index >= 0)
            m_reglages.OrdonnancementSACEM = index;
    });
    connect(m_repertoire, &QLineEdit::textChanged, this, [this](const QString &texte) {
        if (!m_chargement)
            m_reglages.RepertoireSACEM = texte;
    });
    connect(m_codeSCPP, &QLineEdit::textChanged, this, [this](const QString &texte) {
        if (!m_chargement)
            m_reglages.CodeSCPP = texte;
    });
    connect(m_commentaire, &QPlainTextEdit::textChanged, this, [this] {
        // A memo has no length limit of its own: what is typed or pasted
        // beyond the limit is cut off at once.
        QString texte = m_commentaire->toPlainText();
        if (texte.size() > kLongueurCommentaireSCPP) {
            texte.truncate(kLongueurCommentaireSCPP);
            // The inner call, made while setPlainText runs, sees the cut text and stores it, so
            // the outer one can leave after placing the cursor.
            m_commentaire->setPlainText(texte);
            m_commentaire->moveCursor(QTextCursor::End);
            return; // the change above comes back here
        }
        if (!m_chargement)
            m_reglages.CommentaireSCPP = texte;
    });

    connect(&m_rapport, &TRapportGlobal::JournalVide, this, [this] { m_journal->clear(); });
    connect(&m_rapport, &TRapportGlobal::LigneJournal, this,
            [this](const QString &ligne) { m_journal->appendPlainText(ligne); });
    connect(&m_rapport, &TRapportGlobal::Progression, this, &TPageRapports::afficherProgression);
    connect(&m_rapport, &TRapportGlobal::RapportTermine, this, &TPageRapports::terminer);
    // The button follows the job's own word on whether another may start. Recharger asks for that
    // state directly, as the signal tells of changes alone.
    connect(&m_rapport, &TRapportGlobal::GenerationPossibleChangee, m_generer, &QPushButton::setEnabled);
}

// --- Settings -------------------------------------------------------------------------

void TPageRapports::Recharger()
{
    // Without the flag the first setDate would call ecrireDates while m_date2 still shows its
    // former date, and that date would overwrite m_reglages.Fin before the next line reads it.
    m_chargement = true;
    m_date1->setDate(dateJour(m_reglages.Debut));
    m_date2->setDate(dateJour(m_reglages.Fin));
    m_codeSACEM->setText(m_reglages.CodeSACEM);
    // A stored index outside the letters is brought to the nearest end: 40 becomes 25 ('z') and -1
    // becomes 0 ('a').
    m_ordonnancement->setCurrentIndex(qBound(0, m_reglages.OrdonnancementSACEM, m_ordonnancement->count() - 1));
    m_automatique->setChecked(m_reglages.OrdonnancementAutomatiqueSACEM);
    m_repertoire->setText(m_reglages.RepertoireSACEM);
    m_codeSCPP->setText(m_reglages.CodeSCPP);
    m_commentaire->setPlainText(m_reglages.CommentaireSCPP.left(kLongueurCommentaireSCPP));
    m_fichierSCPP->setText(m_reglages.FichierSCPP);
    m_fichierSPPF->setText(m_reglages.FichierSPPF);
    m_chargement = false;
    // Called by hand because toggled is emitted on a change alone: a box already in the right
    // state would leave the list's enabled state untouched. With the flag down it also writes the
    // setting, with the value just loaded.
    SACEM_Ordonnancement_AutomatiqueClick();
    m_generer->setEnabled(m_rapport.GenerationPossible());
    m_perso->Recharger();
}

void TPageRapports::ecrireDates()
{
    // Both ends are the 00:00 of their day, so Fin marks the start of the last day and not its
    // end.
    m_reglages.Debut = unixJour(m_date1->date());
    m_reglages.Fin = unixJour(m_date2->date());
}

QStringList TPageRapports::LibellesDeclarations() const
{
    // In the order SACEM, SCPP, SPPF; the custom report's tab is left out. The texts are read from
    // the tabs, so the labels match what the operator sees.
    return {m_classeur->tabText(m_classeur->indexOf(m_pageSACEM)), m_classeur->tabText(m_classeur->indexOf(m_pageSCPP)),
            m_classeur->tabText(m_classeur->indexOf(m_pageSPPF))};
}

// --- Handlers -------------------------------------------------------------------------

void TPageRapports::RapportGlobal_Date2Change(QDateEdit *changed)
{
    if (m_chargement)
        return;
    // The period never runs backwards: the picker just changed carries the
    // other one along.
    if (m_date1->date() > m_date2->date()) {
        // With a period of 1 to 5 March, moving the first picker to 10 March sets the second to 10
        // March too. That setDate comes back here with the dates equal and writes them; the outer
        // call then writes the same dates again, which changes nothing.
        QDateEdit *autre = changed == m_date1 ? m_date2 : m_date1;
        autre->setDate(changed->date());
    }
    ecrireDates();
}

int TPageRapports::typeActif() const
{
    QWidget *page = m_classeur->currentWidget();
    if (page == m_pageSCPP)
        return kRapportSCPP;
    if (page == m_pageSPPF)
        return kRapportSPPF;
    if (page == m_perso)
        return kRapportPersonnalise;
    // SACEM is also the answer for a page not recognised above, so a tab added later needs its own
    // test here.
    return kRapportSACEM;
}

// Finds the control that should get the keyboard after a refused request, or nullptr when there is
// none to point at; the caller must test for it.
QWidget *TPageRapports::saisieManquante(int type, TSaisieRapport saisie) const
{
    // A path that is only chosen (its field is read-only) is set with the
    // "..." beside it.
    const auto chemin = [](QWidget *onglet, const QString &nom) -> QWidget * {
        auto *champ = onglet->findChild<QLineEdit *>(nom);
        if (!champ || !champ->isReadOnly())
            return champ;
        // SCPP_Fichier leads to SCPP_FichierChoisir. The read-only field could take the focus, but
        // typing there would do nothing.
        return onglet->findChild<QPushButton *>(nom + QStringLiteral("Choisir"));
    };
    const bool code = saisie == TSaisieRapport::Code;
    if (!code && saisie != TSaisieRapport::Cible)
        return nullptr;
    switch (type) {
    case kRapportSACEM:
        return code ? m_codeSACEM : chemin(m_pageSACEM, QStringLiteral("SACEM_Repertoire"));
    case kRapportSCPP:
        return code ? m_codeSCPP : chemin(m_pageSCPP, QStringLiteral("SCPP_Fichier"));
    case kRapportSPPF:
        return code ? nullptr : chemin(m_pageSPPF, QStringLiteral("SPPF_Fichier"));
    case kRapportPersonnalise:
        return code ? nullptr : chemin(m_perso, QStringLiteral("Personnalise_Fichier"));
    default:
        return nullptr;
    }
}

void TPageRapports::RapportGlobal_GenererClick()
{
    const int type = typeActif();
    const TTravailRapportPerso perso = m_perso->Travail();
    const TVerificationRapport verification = VerifierDemandeRapport(
        type, m_reglages, NomRadio ? NomRadio() : QString(), perso.Fichier, perso.CodeTri);
    if (!verification.Message.isEmpty()) {
        Avertir(this, verification.Message);
        if (verification.AfficherOptions && AfficherOptions)
            AfficherOptions();
        // The box names what to fill in: the keyboard goes there rather than
        // back to "Générer", which the operator would press again in vain.
        if (QWidget *saisie = saisieManquante(type, verification.Saisie))
            saisie->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Cleared before the job starts, because a position that arrives with the flag still up from a
    // former job would leave Stop disabled.
    m_arretDemande = false;
    if (!m_rapport.Generer(verification.Demande, m_classeur->tabText(m_classeur->currentIndex()))) {
        // On a refused start the page goes back to rest here, without waiting for a
        // RapportTermine.
        masquerTravail();
        return;
    }
    // Every job opens with the history's clean-up, seconds on a large
    // history before its first position: the bar and Stop show from the
    // start (a stop is then seen as soon as the clean-up has ended).
    afficherProgression(0, true);
}

void TPageRapports::RapportGlobal_StopClick()
{
    // While a new job could be started there is none to stop, and the click is ignored.
    if (m_rapport.GenerationPossible())
        return;
    // Stopping is a request: the bar and the disabled button stay on the page until RapportTermine
    // brings terminer.
    m_rapport.Arreter();
    m_arretDemande = true;
    m_stop->setEnabled(false);
    m_stop->setToolTip({});
}

void TPageRapports::RapportGlobal_LogChange()
{
    m_vider->setEnabled(true);
    m_enregistrer->setEnabled(true);
}

void TPageRapports::RapportGlobal_ViderClick()
{
    // clear() emits textChanged, and RapportGlobal_LogChange enables both buttons during that
    // call, so they have to be disabled after it.
    m_journal->clear();
    m_vider->setEnabled(false);
    m_enregistrer->setEnabled(false);
}

void TPageRapports::RapportGlobal_EnregistrerClick()
{
    const QString chemin = choisirFichierAEnregistrer(this, QString(), QStringLiteral("log"));
    if (chemin.isEmpty())
        return;
    QByteArray octets;
    // One text block is a whole line, however it wraps on screen. The file is opened without text
    // translation, so a line ends in a single '\n' on Windows too.
    for (QTextBlock ligne = m_journal->document()->begin(); ligne.isValid(); ligne = ligne.next())
        octets += ligne.text().toUtf8() + '\n';
    // A log that cannot be saved is no reason for a box: the log stays on
    // the page.
    QFile fichier(chemin);
    if (fichier.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fichier.write(octets);
}

void TPageRapports::SACEM_RepertoireChoisirClick()
{
    // The folder's path is kept to the length the settings have always held.
    const QString dossier =
        ChoisirDossier(this, Texte(kTexteChoisirDossier), m_repertoire->text()).left(kLongueurDossierMaximum);
    // An empty choice leaves the field alone. Otherwise setText emits textChanged, and the handler
    // made in relier stores the path.
    if (!dossier.isEmpty())
        m_repertoire->setText(dossier);
}

QString TPageRapports::propositionArchive(const QString &actuel) const
{
    // The dialog proposes the station's name, made safe as a file name.
    return NomFichierStation(actuel, NomRadio ? NomRadio() : QString(), QStringLiteral("ZIP"));
}

QString TPageRapports::choisirArchive(const QString &actuel)
{
    return choisirFichierAEnregistrer(this, propositionArchive(actuel), QStringLiteral("zip"));
}

void TPageRapports::SCPP_FichierChoisirClick()
{
    m_fichierSCPP->setText(choisirArchive(m_fichierSCPP->text()));
    m_reglages.FichierSCPP = m_fichierSCPP->text();
}

void TPageRapports::SPPF_FichierChoisirClick()
{
    m_fichierSPPF->setText(choisirArchive(m_fichierSPPF->text()));
    m_reglages.FichierSPPF = m_fichierSPPF->text();
}

// While the box is ticked the list is disabled but keeps its letter, on screen and in the
// settings. During loading the setting is not written, as it is the source of the value shown.
void TPageRapports::SACEM_Ordonnancement_AutomatiqueClick()
{
    m_ordonnancement->setEnabled(!m_automatique->isChecked());
    if (!m_chargement)
        m_reglages.OrdonnancementAutomatiqueSACEM = m_automatique->isChecked();
}

// --- The job --------------------------------------------------------------------------

void TPageRapports::afficherProgression(int position, bool arretPossible)
{
    // A position sent before Stop was clicked must not enable it again.
    const bool actif = arretPossible && !m_arretDemande;
    m_stop->setEnabled(actif);
    m_stop->setToolTip(actif ? Texte(kTexteConseilStop) : QString());
    m_stop->show();
    // Saving gives way to the running job; masquerTravail brings the button back.
    m_enregistrer->hide();
    // QProgressBar ignores a value outside its range, so without the bound a position of 520 would
    // leave the bar where it was instead of full.
    m_progression->setValue(qBound(0, position, kPositionMaximum));
    m_progression->show();
}

// Undoes afficherProgression, after a refused start as well as at the end of a job, and changes
// nothing when the work controls were not shown.
void TPageRapports::masquerTravail()
{
    m_stop->hide();
    m_progression->hide();
    m_enregistrer->show();
}

void TPageRapports::terminer(TBoiteRapport boite, const QString &texte)
{
    // The page is back at rest before a box opens. Aucune means that the job ends without a
    // message; Erreur gets the critical icon and other kinds the information one.
    masquerTravail();
    if (boite != TBoiteRapport::Aucune)
        Demander(this, boite == TBoiteRapport::Erreur ? QMessageBox::Critical : QMessageBox::Information, texte,
                 QMessageBox::Ok);
}

} // namespace ondi
