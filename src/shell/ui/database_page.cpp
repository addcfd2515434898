/*
 * Builds the page's three groups and runs their actions. A replacement passes the same gates in
 * turn: pending edits and long operations, a backup offer except for compaction, a check of the
 * file where one is chosen, then the restart question. Each gate can stop it, and the request is
 * recorded only after the last one. Restore, import and compaction leave their exit action in the
 * global Finalisation and ask the window to close; clearing restarts directly. The archive box and
 * folder write straight into the shared settings as they change.
 */
#include "shell/ui/database_page.h"

#include "foundation/database.h"
#include "foundation/database_copy_worker.h"
#include "foundation/database_snapshots.h"
#include "foundation/files.h"
#include "foundation/platform/program.h"
#include "foundation/restart.h"
#include "foundation/safe_format.h"
#include "foundation/strings.h"
#include "foundation/texts.h"
#include "foundation/ui/database_save.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/list_editor.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/ui/shared_handlers.h"
#include "shell/finalization.h"
#include "shell/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ondi {
namespace {

// Key of the general section that carries the request to the next start: a file's path for restore
// and import, "*" for clearing.
constexpr auto kCleDatabase = "Database";
constexpr int kTexteBasePlusRecente = 1072; // "... créée avec une version plus récente de %s ..."

// Box texts start with a carriage return (a blank line above the text).
QString texteBoite(int numero)
{
    // boite() trims this away again; ConfirmerParBoite receives the text with it.
    return u'\r' + Texte(numero);
}

// The application-starting cursor while a snapshot is taken.
class CurseurAttente final
{
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
    // gives it on every way out of the scope, and the ban on copies prevents a second one.
    CurseurAttente() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~CurseurAttente() { QApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(CurseurAttente)
};

} // namespace

TPageBaseDonnees::TPageBaseDonnees(TReglagesShell &reglages, QWidget *parent)
    : QWidget(parent)
    , m_reglages(reglages)
{
    setObjectName(QStringLiteral("PageBaseDonnees"));
    m_legendes.Legende(this, 257);
    // A button shows a verb; its hint and accessible name say what it acts on.
    const auto legender = [this](QPushButton *bouton, int legende, int bulle) {
        m_legendes.Legende(bouton, legende);
        m_legendes.Bulle(bouton, bulle);
        m_legendes.Nom(bouton, bulle);
        return bouton;
    };

    auto *instantanes = m_legendes.Legende(new QGroupBox(this), 209);
    m_liste = new QComboBox(instantanes);
    m_legendes.Nom(m_liste, 209);
    m_liste->setObjectName(QStringLiteral("Instantane_Liste"));
    // For F5, which rereads the snapshots; see eventFilter().
    m_liste->installEventFilter(this);
    m_nouveau = legender(Bouton(QStringLiteral("Instantane_Nouveau"), QString()), 993, 984);
    m_supprimer = legender(Bouton(QStringLiteral("Instantane_Supprimer"), QString()), 994, 985);
    m_restaurer = legender(Bouton(QStringLiteral("Instantane_Restaurer"), QString()), 995, 986);
    auto *grilleInstantanes = new QHBoxLayout(instantanes);
    grilleInstantanes->addWidget(m_liste, 1);
    // Adding a widget to a group box's layout also makes the box its parent, so the buttons need
    // no explicit one.
    for (QPushButton *bouton : {m_nouveau, m_supprimer, m_restaurer})
        grilleInstantanes->addWidget(bouton);
    connect(m_nouveau, &QPushButton::clicked, this, &TPageBaseDonnees::Instantane_NouveauClick);
    connect(m_supprimer, &QPushButton::clicked, this, &TPageBaseDonnees::Instantane_SupprimerClick);
    connect(m_restaurer, &QPushButton::clicked, this, &TPageBaseDonnees::Instantane_RestaurerClick);

    auto *base = m_legendes.Legende(new QGroupBox(this), 257);
    auto *exporter = legender(Bouton(QStringLiteral("Options_Exporter"), QString()), 996, 398);
    auto *importer = legender(Bouton(QStringLiteral("Options_Importer"), QString()), 997, 399);
    auto *compacter = legender(Bouton(QStringLiteral("Options_Compacter"), QString()), 998, 205);
    auto *vider = legender(Bouton(QStringLiteral("Options_Vider"), QString()), 999, 397);
    auto *grilleBase = new QHBoxLayout(base);
    for (QPushButton *bouton : {exporter, importer, compacter, vider})
        grilleBase->addWidget(bouton);
    grilleBase->addStretch();
    connect(exporter, &QPushButton::clicked, this, &TPageBaseDonnees::Options_ExporterClick);
    connect(importer, &QPushButton::clicked, this, &TPageBaseDonnees::Options_ImporterClick);
    connect(compacter, &QPushButton::clicked, this, &TPageBaseDonnees::Options_CompacterClick);
    connect(vider, &QPushButton::clicked, this, &TPageBaseDonnees::Options_ViderClick);

    auto *archivage = m_legendes.Legende(new QGroupBox(this), 1000);
    m_option4 = new QCheckBox(archivage);
    m_option4->setObjectName(QStringLiteral("Options_Option4"));
    m_legendes.Nom(m_option4, 377);
    m_option4Label = m_legendes.Legende(new QLabel(archivage), 377);
    m_option4Label->setObjectName(QStringLiteral("Options_Option4Label"));
    // A QLabel has no clicked signal; the filter turns a release on it into a click on the box
    // beside it.
    m_option4Label->installEventFilter(this);
    m_option4Repertoire = EditionNommee(QStringLiteral("Options_Option4Repertoire"));
    auto *grilleArchivage = new QGridLayout(archivage);
    grilleArchivage->addWidget(m_option4, 0, 0);
    grilleArchivage->addWidget(m_option4Label, 0, 1);
    QLabel *labelDossier = m_legendes.Etiquette(988, m_option4Repertoire);
    m_legendes.Nom(m_option4Repertoire, 987);
    // Browsing and opening are the window's shared folder buttons.
    auto *choisirDossier = Bouton(QStringLiteral("Options_Option4Repertoire2"), QStringLiteral("..."));
    m_legendes.Bulle(choisirDossier, 1001);
    m_legendes.Nom(choisirDossier, 1001);
    grilleArchivage->addWidget(labelDossier, 1, 0, 1, 2);
    grilleArchivage->addWidget(m_option4Repertoire, 2, 0, 1, 2);
    grilleArchivage->addWidget(choisirDossier, 2, 2);
    grilleArchivage->addWidget(BoutonOuvrirDossier(m_option4Repertoire->objectName()), 2, 3);
    grilleArchivage->setColumnStretch(1, 1);

    // Both values are set before the signals are connected, so loading them does not count as a
    // change by the user. That is why the folder handler is called by hand afterwards: it gives
    // the box its first enabled state.
    m_option4->setChecked(m_reglages.OptionArchivage);
    m_option4Repertoire->setText(m_reglages.OptionArchivageRepertoire);
    Options_Option4RepertoireChange();
    connect(m_option4, &QCheckBox::toggled, this, [this](bool coche) { m_reglages.OptionArchivage = coche; });
    connect(m_option4Repertoire, &QLineEdit::textChanged, this, &TPageBaseDonnees::Options_Option4RepertoireChange);

    auto *disposition = new QVBoxLayout(this);
    disposition->addWidget(instantanes);
    disposition->addWidget(base);
    disposition->addWidget(archivage);
    disposition->addStretch();

    // The list is still empty; ActualiserInstantanes() enables both once there is something to act
    // on.
    m_supprimer->setEnabled(false);
    m_restaurer->setEnabled(false);

    m_legendes.Inscrire(this);
}

void TPageBaseDonnees::ActualiserInstantanes(bool avecNouveau)
{
    // Taken before the list is cleared, and kept as a path because positions shift. With B
    // selected in A, B, C, a new entry N in front gives N, A, B, C and B is found again at index
    // 2; if B is gone, findData() gives -1 and index 0 is chosen. An empty list gets -1, no
    // selection.
    const QString selection = m_liste->currentData().toString();
    // The copy runs in a worker: the window goes on painting meanwhile.
    const TListeInstantanes liste = ondi::ActualiserInstantanes(CheminBDD(), avecNouveau, [](const QString &copie) {
        return CopierBaseDonneesEnTravail(EmplacementCopieBase(), copie, true);
    });
    m_liste->clear();
    for (qsizetype i = 0; i < liste.Chemins.size(); ++i)
        m_liste->addItem(liste.Textes[i], liste.Chemins[i]);
    // The selection follows its file when it is still there; else the newest.
    const int index = m_liste->findData(selection);
    m_liste->setCurrentIndex(index >= 0 ? index : (m_liste->count() > 0 ? 0 : -1));
    const bool existent = m_liste->count() > 0;
    m_supprimer->setEnabled(existent);
    m_restaurer->setEnabled(existent);
}

bool TPageBaseDonnees::SauvegarderBaseDonnees()
{
    TSauvegardeBaseDonnees sauvegarde;
    sauvegarde.Parent = this;
    sauvegarde.Dossier = m_option4Repertoire->text();
    sauvegarde.EnregistrerParametres = EnregistrerParametres;
    // The qualifier is needed: inside the class the bare name finds this method and hides the free
    // function. The same holds in ActualiserInstantanes().
    return ondi::SauvegarderBaseDonnees(sauvegarde);
}

void TPageBaseDonnees::Instantane_NouveauClick()
{
    // The window stays alive during the copy, so a second click could otherwise start another
    // snapshot action in the middle of this one.
    for (QPushButton *bouton : {m_nouveau, m_supprimer, m_restaurer})
        bouton->setEnabled(false);
    // Lets the disabled buttons be painted before the work starts.
    QApplication::processEvents();
    {
        CurseurAttente curseur;
        // The settings are saved into the database, so they must be written before it is copied
        // for the snapshot to hold them.
        if (EnregistrerParametres)
            EnregistrerParametres();
        ActualiserInstantanes(true);
    }
    // Only this button is left to enable: ActualiserInstantanes() has already set the other two
    // according to the list.
    m_nouveau->setEnabled(true);
}

void TPageBaseDonnees::Instantane_SupprimerClick()
{
    const QString chemin = m_liste->currentData().toString();
    // Without a current entry the data is an invalid QVariant, which reads as an empty string.
    if (chemin.isEmpty())
        return;
    const QString texte = texteBoite(484);
    if (!ConfirmerParBoite(this, texte))
        return;
    SupprimerFichier(chemin);
    ActualiserInstantanes(false);
}

void TPageBaseDonnees::Instantane_RestaurerClick()
{
    const QString chemin = m_liste->currentData().toString();
    // The list may be older than the folder's contents, so the file is looked up again before any
    // question is asked.
    if (chemin.isEmpty() || !QFileInfo(chemin).isFile())
        return;
    if (!preparerRemplacement(true))
        return;
    // The order of the tests counts, since the last two open boxes: the current database itself is
    // passed over silently, an unsuitable file gets its error box, and the restart is asked about
    // only for a file that passed both.
    if (EstFichierBase(chemin, CheminBDD()) || !fichierAccepte(chemin) || !confirmerRedemarrage())
        return;
    demanderRemplacement(chemin);
}

void TPageBaseDonnees::Options_ExporterClick()
{
    SauvegarderBaseDonnees();
}

void TPageBaseDonnees::Options_ImporterClick()
{
    if (!preparerRemplacement(true))
        return;
    const QString dossier = m_option4Repertoire->text();
    const QString chemin = ChoisirFichierAOuvrir(this, Texte(262), dossier, FiltreBaseDonnees());
    if (chemin.isEmpty() || EstFichierBase(chemin, CheminBDD()))
        return;
    if (!fichierAccepte(chemin) || !confirmerRedemarrage())
        return;
    demanderRemplacement(chemin);
}

void TPageBaseDonnees::Options_CompacterClick()
{
    // The database is rebuilt from itself, so no backup is offered and there is no file to check.
    if (!preparerRemplacement(false) || !confirmerRedemarrage())
        return;
    arreterOperationsLongues();
    QApplication::processEvents();
    // Unlike clearing, compaction keeps the contents, so the latest settings are saved first.
    if (EnregistrerParametres)
        EnregistrerParametres();
    // The request travels as the restart parameter, not through the settings file. It must be set
    // before the close, because ExecuterFinalisation() reads it once the event loop has ended.
    Finalisation = {kFinalisationRedemarrage, QStringLiteral("/R")};
    if (FermerDefinitivement)
        FermerDefinitivement();
}

void TPageBaseDonnees::Options_ViderClick()
{
    if (!preparerRemplacement(true) || !confirmerRedemarrage())
        return;
    arreterOperationsLongues();
    EcrireFichierParametres(QString::fromUtf8(kSectionGeneral), QLatin1String(kCleDatabase), QStringLiteral("*"));
    // At once, without closing the window: its close step would save the
    // settings into a database that goes anyway.
    if (Redemarrer)
        Redemarrer(QString());
    else
        RedemarrerProgramme(QString());
}

void TPageBaseDonnees::Options_Option4RepertoireChange()
{
    const QString dossier = m_option4Repertoire->text();
    // Runs at each change of the text: on the way to "/data/backup", "/data/back" disables the box
    // unless such a folder exists. Disabling leaves the tick as it is, so it shows again unchanged
    // when the folder is valid.
    const bool existe = !dossier.trimmed().isEmpty() && QFileInfo(dossier).isDir();
    m_option4->setEnabled(existe);
    m_option4Label->setEnabled(existe);
    m_reglages.OptionArchivageRepertoire = dossier;
}

void TPageBaseDonnees::Options_Option4LabelClick()
{
    // toggle() also works on a disabled box, hence the test. The toggled signal then updates the
    // setting, as for a click on the box itself.
    if (m_option4->isEnabled())
        m_option4->toggle();
}

bool TPageBaseDonnees::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == m_option4Label && evenement->type() == QEvent::MouseButtonRelease)
        Options_Option4LabelClick();
    else if (objet == m_liste && evenement->type() == QEvent::KeyPress
             && static_cast<QKeyEvent *>(evenement)->key() == Qt::Key_F5) {
        ActualiserInstantanes(false);
        // F5 ends here and does not reach the list; a release on the label goes on to normal
        // handling.
        return true;
    }
    return QWidget::eventFilter(objet, evenement);
}

QMessageBox::StandardButton TPageBaseDonnees::boite(QMessageBox::Icon icone, const QString &texte,
                                                    QMessageBox::StandardButtons boutons)
{
    return Dialogues().Montrer(this, {icone, QApplication::applicationName(), texte.trimmed(), boutons});
}

bool TPageBaseDonnees::preparerRemplacement(bool offrirSauvegarde)
{
    // The restart ends the run: a list page's edit not yet validated is
    // asked about first, so that a Yes also goes into the copy offered next.
    if (!ProposerEnregistrementListes())
        return false;
    // A callback that is not set counts as consent.
    if (PoserQuestionOperationLongues && !PoserQuestionOperationLongues())
        return false;
    if (!offrirSauvegarde)
        return true;
    const QString texte = texteBoite(260);
    const QMessageBox::StandardButton reponse = boite(QMessageBox::Warning, texte,
                                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (reponse == QMessageBox::Cancel)
        return false;
    // No goes on without a copy. Yes goes on only if the copy was made: a cancelled file chooser
    // or a failed save stops the replacement too.
    return reponse != QMessageBox::Yes || SauvegarderBaseDonnees();
}

bool TPageBaseDonnees::fichierAccepte(const QString &chemin)
{
    QString texte;
    switch (EtatBaseDonneesImportable(chemin)) {
    case TBaseImportable::Importable:
        return true;
    case TBaseImportable::Etrangere:
        texte = RemplacerTout(QStringLiteral("%"), QLatin1String(kNomProduit), Texte(151));
        break;
    case TBaseImportable::PlusRecente:
        // This text holds "%s", so it is formatted; replacing "%" alone, as for text 151, would
        // leave the "s" behind the product's name.
        texte = FormaterSansErreur(TexteEnLignes(Texte(kTexteBasePlusRecente)), {QLatin1String(kNomProduit)});
        break;
    }
    boite(QMessageBox::Critical, texte, QMessageBox::Ok);
    return false;
}

bool TPageBaseDonnees::confirmerRedemarrage()
{
    // The last gate: on Cancel nothing has been written to the settings file and the long
    // operations still run.
    const QString texte = texteBoite(207);
    return boite(QMessageBox::Warning, texte, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void TPageBaseDonnees::arreterOperationsLongues()
{
    if (ArreterOperationsLongues)
        ArreterOperationsLongues();
}

void TPageBaseDonnees::demanderRemplacement(const QString &chemin)
{
    arreterOperationsLongues();
    // The request and the exit action both come before the close, which leads to the end of the
    // run. The empty parameter means a plain restart; the path is found through the settings file.
    EcrireFichierParametres(QString::fromUtf8(kSectionGeneral), QLatin1String(kCleDatabase), chemin);
    Finalisation = {kFinalisationRedemarrage, QString()};
    if (FermerDefinitivement)
        FermerDefinitivement();
}

} // namespace ondi
