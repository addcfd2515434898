// The statistics page's management groups as it builds and handles them:
// the outage journal of a server over a period, and the maintenance of the
// stored statistics.
#include "audience/ui/statistics_page.h"

#include <QByteArray>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEventLoop>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIODevice>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "audience/audience_settings.h"
#include "audience/audience_statistics.h"
#include "audience/outage_journal.h"
#include "audience/statistics_maintenance.h"
#include "audience/ui/statistics_page_parts.h"
#include "foundation/texts.h"
#include "foundation/ui/caption_table.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/ui/wrapping_label.h"

namespace ondi {
namespace {

constexpr int kTextePeriodeComplete = 143;
constexpr int kTexteGenerer = 144;
constexpr int kTexteVider = 146;
constexpr int kTexteEnregistrer = 147;
constexpr int kTexteOK = 164;
constexpr int kTexteMaintenance = 167;
constexpr int kTexteAucuneDonnee = 172;
constexpr int kTexteDu = 173;
constexpr int kTexteAu = 174;
constexpr int kTexteJournal = 181;
constexpr int kTexteTerminee = 184;
constexpr int kTexteErreurMaintenance = 185;
constexpr int kTexteMaintenance1 = 201; // 201 to 204
constexpr int kTexteConfirmation = 206;
constexpr int kTexteErreur = 99;
constexpr int kTexteErreurEnregistrement = 183;
constexpr int kNomDates = 720;

// The page's boxes are titled with the application's name.
void montrer(QWidget *parent, QMessageBox::Icon icone, const QString &texte)
{
    TBoite boite;
    boite.icone = icone;
    boite.titre = QCoreApplication::applicationName();
    boite.texte = texte;
    Dialogues().Montrer(parent, boite);
}

} // namespace

// --- The journal ----------------------------------------------------------------------------

QWidget *TPageStatistiquesAudience::construireJournal()
{
    m_groupeJournal = new QGroupBox;
    m_groupeJournal->setObjectName(QStringLiteral("GroupeJournal"));
    m_legendes.Legende(m_groupeJournal, kTexteJournal);

    // Entry 0 stands for every server, and server i of the list sits at entry i + 1. The combo
    // stays empty until RemplirChoixServeurs fills it, so nothing fires before the maintenance
    // group, which shares this choice, is built.
    m_serveurJournal = new QComboBox;
    m_serveurJournal->setObjectName(QStringLiteral("Serveurs_SelectionServeurJournal"));
    m_legendes.Nom(m_serveurJournal, kTexteServeurs);
    connect(m_serveurJournal, &QComboBox::currentIndexChanged, this, [this] { Serveurs_MaintenanceLabel1Click(); });

    m_periode1 = new QRadioButton;
    m_periode1->setObjectName(QStringLiteral("Serveurs_Periode1"));
    m_labelPeriodeComplete = new QLabel;
    m_labelPeriodeComplete->setObjectName(QStringLiteral("Serveurs_LabelPeriodeComplete"));
    m_legendes.Legende(m_labelPeriodeComplete, kTextePeriodeComplete);
    // A QLabel has no clicked signal, so the page's eventFilter turns a left release here into a
    // click that checks m_periode1.
    m_labelPeriodeComplete->installEventFilter(this);
    m_periode2 = new QRadioButton;
    m_periode2->setObjectName(QStringLiteral("Serveurs_Periode2"));
    // The radio buttons' captions are labels of their own.
    m_legendes.Nom(m_periode1, kTextePeriodeComplete);
    m_legendes.Nom(m_periode2, kNomDates);
    // Changing the choice makes both buttons emit, one unchecked and one checked; coche lets the
    // handler run once, when the pair has settled. m_chargement keeps ChargerReglages from writing
    // back what it has just read.
    for (QRadioButton *radio : {m_periode1, m_periode2})
        connect(radio, &QRadioButton::toggled, this, [this](bool coche) {
            if (!coche || m_chargement)
                return;
            m_reglages.PeriodeComplete = m_periode1->isChecked();
            Serveurs_MaintenanceLabel1Click();
        });

    m_dateDebut = new QDateEdit;
    m_dateDebut->setObjectName(QStringLiteral("Serveurs_DateDebutArchiver"));
    m_dateFin = new QDateEdit;
    m_dateFin->setObjectName(QStringLiteral("Serveurs_DateFinArchiver"));
    m_labelDebut = m_legendes.Etiquette(kTexteDu, m_dateDebut);
    m_labelFin = m_legendes.Etiquette(kTexteAu, m_dateFin);
    // The edit that changed is passed on, so that the other end of the period is the one to give
    // way. A press on either edit, caught by eventFilter, also selects the dated period.
    for (QDateEdit *date : {m_dateDebut, m_dateFin}) {
        date->setCalendarPopup(true);
        date->installEventFilter(this);
        connect(date, &QDateEdit::dateChanged, this, [this, date] {
            if (!m_chargement)
                Serveurs_DateDebutArchiverChange(date);
        });
    }
    m_labelDebut->installEventFilter(this);
    m_labelFin->installEventFilter(this);

    m_generer = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_GenererJournal"), {}), kTexteGenerer);
    connect(m_generer, &QPushButton::clicked, this, [this] { Serveurs_GenererJournalClick(); });
    m_vider = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_ViderJournal"), {}), kTexteVider);
    connect(m_vider, &QPushButton::clicked, this, [this] { Serveurs_ViderJournalClick(); });
    m_enregistrer = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_EnregistrerJournal"), {}), kTexteEnregistrer);
    connect(m_enregistrer, &QPushButton::clicked, this, [this] { Serveurs_EnregistrerJournalClick(); });

    m_journal = new QPlainTextEdit;
    m_journal->setObjectName(QStringLiteral("Serveurs_Journal"));
    m_legendes.Nom(m_journal, kTexteJournal);
    m_journal->setReadOnly(true);
    m_journal->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont police(QStringLiteral("Courier New"));
    police.setStyleHint(QFont::Monospace);
    m_journal->setFont(police);
    connect(m_journal, &QPlainTextEdit::textChanged, this, [this] { Serveurs_JournalChange(); });

    auto *choix = new QGridLayout;
    choix->addWidget(m_serveurJournal, 0, 0, 1, 4);
    choix->addWidget(m_periode1, 1, 0);
    choix->addWidget(m_labelPeriodeComplete, 1, 1, 1, 3);
    choix->addWidget(m_periode2, 2, 0);
    choix->addWidget(m_labelDebut, 2, 1);
    choix->addWidget(m_dateDebut, 2, 2);
    choix->addWidget(m_labelFin, 3, 1);
    choix->addWidget(m_dateFin, 3, 2);
    choix->setColumnStretch(3, 1);
    auto *boutons = new QHBoxLayout;
    boutons->addWidget(m_generer);
    boutons->addWidget(m_vider);
    boutons->addWidget(m_enregistrer);
    boutons->addStretch(1);
    auto *disposition = new QVBoxLayout(m_groupeJournal);
    disposition->addLayout(choix);
    disposition->addLayout(boutons);
    disposition->addWidget(m_journal, 1);
    // No text has been set yet, so no textChanged has come: this first call disables the buttons
    // that clear and save.
    Serveurs_JournalChange();
    return m_groupeJournal;
}

// Starts the journal in TStatistiquesAudience; the text comes back through JournalGenere to
// afficherJournal. The button stays disabled meanwhile, and arreterJournal or a refused launch
// enables it again.
void TPageStatistiquesAudience::Serveurs_GenererJournalClick()
{
    // Puts the two dates in order and stores them before they are read below. Passing the start
    // means that an end before it moves up to it.
    Serveurs_DateDebutArchiverChange(m_dateDebut);
    m_statistiques.ArreterJournal();
    m_generer->setEnabled(false);
    TParametresJournal p;
    const int choix = m_serveurJournal->currentIndex();
    // Entry 0, or no entry, leaves p.Serveur at its default. Entry 3 is the server at position 2,
    // and the upper bound holds off an entry past the end of the list.
    if (choix > 0 && choix <= m_listes.Serveurs.elements.size())
        p.Serveur = m_listes.Serveurs.elements.at(choix - 1).Id;
    const qint64 a = unixLocaleJour(m_dateDebut->date());
    // The end day counts whole: for 3 to 5 May the range runs from 3 May at midnight to one less
    // than 6 May at midnight.
    const qint64 b = unixLocaleJour(m_dateFin->date().addDays(1)) - 1;
    p.Debut = std::min(a, b);
    p.Fin = std::max(a, b);
    p.HistoriqueComplet = m_periode1->isChecked();
    if (!m_statistiques.LancerJournal(p))
        m_generer->setEnabled(true);
}

// Receives JournalGenere. Setting the text emits textChanged, through which Serveurs_JournalChange
// updates the clear and save buttons, so the generate button alone is handled here.
void TPageStatistiquesAudience::afficherJournal(const QString &texte)
{
    m_journal->setPlainText(texte);
    m_generer->setEnabled(true);
}

void TPageStatistiquesAudience::Serveurs_ViderJournalClick()
{
    m_journal->clear();
}

void TPageStatistiquesAudience::Serveurs_EnregistrerJournalClick()
{
    TChoixFichier choix;
    choix.nomObjet = QStringLiteral("EnregistrerLOG");
    choix.suffixe = QStringLiteral("LOG");
    choix.filtres = QStringList{QStringLiteral("LOG (*.LOG *.log)"), Texte(121)};
    const QString chemin = ChoisirFichierAEnregistrer(this, choix);
    if (chemin.isEmpty())
        return;
    // QSaveFile writes to a temporary file and puts it in place of the target at commit. A failed
    // open, a short write or a failed commit leaves an existing file as it was, and errorString
    // below gives the reason.
    QSaveFile fichier(chemin);
    const QByteArray octets = OctetsFichierJournal(m_journal->toPlainText());
    if (fichier.open(QIODevice::WriteOnly) && fichier.write(octets) == octets.size() && fichier.commit())
        return;
    montrer(this, QMessageBox::Critical,
            Texte(kTexteErreur) + QStringLiteral("\n") + chemin + QStringLiteral("\n\n")
                + Texte(kTexteErreurEnregistrement) + u'\n' + fichier.errorString());
}

void TPageStatistiquesAudience::Serveurs_JournalChange()
{
    // The state comes from the document itself, so generating, clearing and the first call from
    // construireJournal share one rule: both buttons are on only while there is text.
    const bool plein = !m_journal->document()->isEmpty();
    m_vider->setEnabled(plein);
    m_enregistrer->setEnabled(plein);
}

// Keeps the start no later than the end, by moving the edit that was not changed. With 10 to 20
// May shown, setting the end to 5 May gives 5 to 5 May; setting the start to 25 May gives 25 to 25
// May.
void TPageStatistiquesAudience::Serveurs_DateDebutArchiverChange(QDateEdit *changee)
{
    if (m_dateDebut->date() > m_dateFin->date()) {
        // setDate emits dateChanged, and without the flag the handler would run again inside
        // itself; the rollback restores the former value at the end of the block.
        const QScopedValueRollback garde(m_chargement, true);
        (changee == m_dateFin ? m_dateDebut : m_dateFin)->setDate(changee->date());
    }
    enregistrerDates();
    Serveurs_MaintenanceLabel1Click();
}

// Both days are stored as their midnight. ChargerReglages reads 0 as not set and shows today
// instead.
void TPageStatistiquesAudience::enregistrerDates()
{
    m_reglages.ArchivageStart = unixLocaleJour(m_dateDebut->date());
    m_reglages.ArchivageStop = unixLocaleJour(m_dateFin->date());
}

// Working on a date implies the dated period. Checking the button runs its toggled handler, which
// stores PeriodeComplete as false and refreshes the maintenance line; when it is already checked
// nothing fires.
void TPageStatistiquesAudience::Serveurs_DateDebutArchiverClick()
{
    m_periode2->setChecked(true);
}

void TPageStatistiquesAudience::Serveurs_LabelPeriodeCompleteClick()
{
    m_periode1->setChecked(true);
}

// --- The maintenance ------------------------------------------------------------------------

QWidget *TPageStatistiquesAudience::construireMaintenance()
{
    m_groupeMaintenance = new QGroupBox;
    m_groupeMaintenance->setObjectName(QStringLiteral("GroupeMaintenance"));
    m_legendes.Legende(m_groupeMaintenance, kTexteMaintenance);
    auto *grille = new QGridLayout;
    // The four actions take texts 201 to 204 in order, and the position gives the action's number:
    // i = 2 has text 203, an object name ending in 3, and Action 3 in choixMaintenance.
    for (int i = 0; i < 4; ++i) {
        m_maintenance[i] = new QRadioButton;
        m_maintenance[i]->setObjectName(QStringLiteral("Serveurs_Maintenance%1").arg(i + 1));
        m_legendes.Nom(m_maintenance[i], kTexteMaintenance1 + i);
        // The action chosen, by click, key or the accessibility bus.
        connect(m_maintenance[i], &QRadioButton::toggled, this, [this, i](bool coche) {
            if (coche)
                Serveurs_MaintenanceLabel1Click(m_maintenance[i]);
        });
        m_labelsMaintenance[i] = new TEtiquetteRepliee;
        m_labelsMaintenance[i]->setObjectName(QStringLiteral("Serveurs_MaintenanceLabel%1").arg(i + 1));
        m_legendes.Legende(m_labelsMaintenance[i], kTexteMaintenance1 + i);
        m_labelsMaintenance[i]->installEventFilter(this);
        grille->addWidget(m_maintenance[i], i, 0);
        grille->addWidget(m_labelsMaintenance[i], i, 1);
    }
    grille->setColumnStretch(1, 1);
    m_infoMaintenance = LabelInformation(QStringLiteral("Serveurs_LabelMaintenanceInfo"));
    m_baseVider = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_BaseVider"), {}), kTexteOK);
    m_legendes.Nom(m_baseVider, kTexteMaintenance);
    connect(m_baseVider, &QPushButton::clicked, this, [this] { Serveurs_BaseViderClick(); });

    auto *disposition = new QVBoxLayout(m_groupeMaintenance);
    disposition->addLayout(grille);
    disposition->addWidget(m_infoMaintenance);
    disposition->addStretch(1);
    auto *bas = new QHBoxLayout;
    bas->addStretch(1);
    bas->addWidget(m_baseVider);
    disposition->addLayout(bas);
    return m_groupeMaintenance;
}

// Gathers what the maintenance acts on from the controls of both groups: the action from its own,
// the server and the period from the journal's. With no action checked, Action keeps its default.
TChoixMaintenance TPageStatistiquesAudience::choixMaintenance() const
{
    TChoixMaintenance c;
    for (int i = 0; i < 4; ++i)
        if (m_maintenance[i]->isChecked())
            c.Action = i + 1;
    const QList<TServeur> &serveurs = m_listes.Serveurs.elements;
    const int choix = m_serveurJournal->currentIndex();
    if (choix > 0 && choix <= serveurs.size()) {
        c.Serveur = serveurs.at(choix - 1).Id;
        c.NomServeur = serveurs.at(choix - 1).NomServeur();
    }
    c.PeriodeComplete = m_periode1->isChecked();
    // Unlike the journal's range, both ends are the midnight that opens the day.
    c.Debut = unixLocaleJour(m_dateDebut->date());
    c.Fin = unixLocaleJour(m_dateFin->date());
    for (const TServeur &s : serveurs)
        c.Serveurs.append(s.Id);
    return c;
}

// Refreshes the information line, and is also called without a sender when the server, the period
// or the language changes. A caption as sender first checks its button; the toggled signal then
// calls back with the button, which matches no caption, so the nesting ends there.
void TPageStatistiquesAudience::Serveurs_MaintenanceLabel1Click(QObject *emetteur)
{
    for (int i = 0; i < 4; ++i)
        if (emetteur == m_labelsMaintenance[i])
            m_maintenance[i]->setChecked(true);
    if (const std::optional<QString> texte = TexteInformationMaintenance(choixMaintenance()))
        m_infoMaintenance->setText(TexteEnLignes(*texte));
}

void TPageStatistiquesAudience::Serveurs_BaseViderClick()
{
    // Lets pending repaints through before the work starts. User input is left out, so a second
    // click cannot start another maintenance from inside this call.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const TIssueMaintenance issue = ExecuterMaintenance(
        choixMaintenance(), [this] { return ConfirmerParBoite(this, u'\n' + Texte(kTexteConfirmation)); },
        m_listes.Serveurs.elements);
    switch (issue) {
    case TIssueMaintenance::AucuneDonnee:
        montrer(this, QMessageBox::Information, u'\n' + Texte(kTexteAucuneDonnee));
        return;
    case TIssueMaintenance::Abandon:
        return;
    case TIssueMaintenance::Terminee:
    case TIssueMaintenance::Erreur: {
        // The grids and the server choice are refreshed after an error too, and before the box is
        // shown, so that what stands behind it is current.
        ActualiserAudience();
        const bool erreur = issue == TIssueMaintenance::Erreur;
        montrer(this, erreur ? QMessageBox::Critical : QMessageBox::Information,
                u'\n' + Texte(erreur ? kTexteErreurMaintenance : kTexteTerminee));
        return;
    }
    }
}

} // namespace ondi
