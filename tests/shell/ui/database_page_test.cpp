// The database page: snapshots, the copy to a chosen file, and the
// replacements of the database that go through a restart, with every box and
// dialog answered by the test.
#include "foundation/database.h"
#include "foundation/database_backup.h"
#include "foundation/database_snapshots.h"
#include "foundation/files.h"
#include "foundation/texts.h"
#include "foundation/ini_file.h"
#include "shell/data_folder.h"
#include "shell/finalization.h"
#include "shell/settings.h"
#include "shell/ui/database_page.h"
#include "support/database_fixture.h"
#include "support/dialog_capture.h"
#include "support/environment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>

namespace ondi {
namespace {

// Builds the database page alone, without the main window, and checks what its buttons do to the
// files, the settings and the restart request. The callbacks the page would get from the window
// are replaced by lambdas that count or record, and the boxes and choosers are answered from
// fields of the fixture. A test sets those answers, clicks, then reads the counters, the request
// left in the settings file and the global Finalisation. The data folder and Finalisation outlive
// a test, so SetUp redirects or clears them and TearDown puts them back.
class PageBaseDonnees : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only returns from that function; the macro makes this
        // one stop too instead of building a page without its database.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        RetablirTextesFrancais();
        // Read before the folder is redirected to the temporary one, since TearDown needs the
        // former value.
        m_dossierDonneesAvant = DossierDonnees();
        DefinirDossierDonnees(m_donnees.path());
        Finalisation = {};
        page = std::make_unique<TPageBaseDonnees>(reglages);
        page->EnregistrerParametres = [this] {
            ++enregistrements;
            return true;
        };
        // The lambdas capture the fixture, not the value, so a test can change an answer between
        // two clicks on the same page.
        page->PoserQuestionOperationLongues = [this] { return operationsAcceptees; };
        page->ArreterOperationsLongues = [this] { ++arretsOperations; };
        page->FermerDefinitivement = [this] { ++fermetures; };
        page->Redemarrer = [this](const QString &parametres) {
            redemarrages << parametres;
            return true;
        };
        // The boxes tell one another by their buttons: the snapshot's
        // deletion asks Yes/No, the backup offer Yes/No/Cancel, the restart
        // OK/Cancel; the copy's outcome has OK alone.
        dialogues.Repondre = [this](const TBoite &boite) {
            const QString &texte = boite.texte;
            // The whole set of buttons is compared: a Yes/No/Cancel box also holds Yes and No, and
            // a looser check would take it here and never give it the answer Cancel.
            if (boite.boutons == (QMessageBox::Yes | QMessageBox::No)) {
                questions << texte;
                return reponseOuiNon ? QMessageBox::Yes : QMessageBox::No;
            }
            if (boite.boutons == (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
                questions << texte;
                return reponseSauvegarde;
            }
            if (boite.boutons == (QMessageBox::Ok | QMessageBox::Cancel)) {
                questions << texte;
                return reponseOk ? QMessageBox::Ok : QMessageBox::Cancel;
            }
            (boite.icone == QMessageBox::Critical ? erreurs : informations) << texte;
            // Only boxes outside the three sets above get here, so a question never lands among
            // the errors or the informations.
            return QMessageBox::Ok;
        };
        // One callback serves both choosers, told apart by their mode. An empty path stands for a
        // chooser that was cancelled.
        dialogues.CheminChoisi = [this](const TChoixFichier &choix) {
            return choix.mode == TChoixFichier::Mode::Enregistrer ? fichierExport : fichierImport;
        };
    }
    // The page goes first, while the temporary data folder and the test's database are still in
    // place; the base fixture is undone last.
    void TearDown() override
    {
        page.reset();
        Finalisation = {};
        DefinirDossierDonnees(m_dossierDonneesAvant);
        FixtureBase::TearDown();
    }

    // Opens the settings file anew at each call, so it sees what was really written. The value is
    // a path after a restore or an import, "*" after a clear, and empty when no replacement was
    // requested.
    QString requete() const
    {
        return TFichierIni(CheminFichierParametres())
            .LireChaine(QString::fromUtf8(kSectionGeneral), QStringLiteral("Database"));
    }
    // The lookup needs both the type and the object name to match and gives null otherwise, so a
    // control renamed in the page must be renamed in these tests too.
    template<typename T> T *controle(const char *nom) const { return page->findChild<T *>(QString::fromLatin1(nom)); }
    // An empty name gives the temporary folder itself, which the weekly backup test uses as a
    // folder that exists.
    QString dossier(const QString &nom) const { return m_donnees.filePath(nom); }
    // A database of ours beside the test's, with its stored version.
    QString copieBase(const QString &nom, const char *version)
    {
        const QString chemin = dossier(nom);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a string.
        EXPECT_TRUE(CopierBaseDonneesOuverte(chemin));
        sqlite3 *handle = nullptr;
        sqlite3_open(chemin.toUtf8().constData(), &handle);
        const QByteArray sql = QByteArray("UPDATE configuration SET Valeur = '") + version + "' WHERE Cle = 'version'";
        EXPECT_EQ(sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        // Closed before the path is returned, so the test holds no connection to the file when the
        // page examines it.
        sqlite3_close(handle);
        return chemin;
    }

    // The page changes this very object, which is where the weekly backup test reads the effect of
    // the controls. It is declared before the page and so outlives it.
    TReglagesShell reglages;
    std::unique_ptr<TPageBaseDonnees> page;
    int enregistrements = 0;
    int fermetures = 0;
    int arretsOperations = 0; // the long operations stop only when a replacement begins
    bool operationsAcceptees = true;
    bool reponseOuiNon = true;
    QMessageBox::StandardButton reponseSauvegarde = QMessageBox::No;
    bool reponseOk = true;
    QStringList redemarrages, questions, informations, erreurs;
    QString fichierExport, fichierImport;
    test::DialoguesCaptures dialogues;

private:
    // Deleted with its contents when the fixture is destroyed, which comes after TearDown has
    // pointed the data folder elsewhere.
    QTemporaryDir m_donnees;
    QString m_dossierDonneesAvant;
};

TEST_F(PageBaseDonnees, AddTakesOneSnapshotPerChangeAndDeleteAsksFirst)
{
    auto *liste = controle<QComboBox>("Instantane_Liste");
    auto *supprimer = controle<QPushButton>("Instantane_Supprimer");
    auto *restaurer = controle<QPushButton>("Instantane_Restaurer");
    page->ActualiserInstantanes(false);
    EXPECT_EQ(liste->count(), 0);
    EXPECT_FALSE(supprimer->isEnabled());

    controle<QPushButton>("Instantane_Nouveau")->click();
    controle<QPushButton>("Instantane_Nouveau")->click();
    EXPECT_EQ(enregistrements, 2) << "each Add saves the settings first";
    ASSERT_EQ(liste->count(), 1) << "an unchanged database took a second snapshot";
    // The first snapshot bears the number 2, not 1.
    EXPECT_EQ(liste->currentData().toString(), NomInstantane(CheminBDD(), 2));
    EXPECT_TRUE(controle<QPushButton>("Instantane_Nouveau")->isEnabled());
    EXPECT_TRUE(supprimer->isEnabled());
    EXPECT_TRUE(restaurer->isEnabled());

    reponseOuiNon = false;
    supprimer->click();
    // The list holds this question alone, so neither click on Add asked anything. The leading
    // carriage return is part of the text handed to the box.
    EXPECT_EQ(questions, QStringList{u'\r' + Texte(484)});
    EXPECT_TRUE(QFileInfo::exists(NomInstantane(CheminBDD(), 2)));
    reponseOuiNon = true;
    supprimer->click();
    EXPECT_FALSE(QFileInfo::exists(NomInstantane(CheminBDD(), 2)));
    EXPECT_EQ(liste->count(), 0);
    EXPECT_FALSE(restaurer->isEnabled());
}

TEST_F(PageBaseDonnees, F5OnTheListRenumbers)
{
    // The contents are not a database, yet both files are expected in the list: they are found by
    // their names.
    for (int n : {3, 7})
        test::EcrireFichier(NomInstantane(CheminBDD(), n), "x");
    QTest::keyClick(controle<QComboBox>("Instantane_Liste"), Qt::Key_F5);
    // Two entries with number 7 gone mean that its file was renamed to close the gap; a deletion
    // would leave one.
    EXPECT_EQ(controle<QComboBox>("Instantane_Liste")->count(), 2);
    EXPECT_TRUE(QFileInfo::exists(NomInstantane(CheminBDD(), 3)));
    EXPECT_FALSE(QFileInfo::exists(NomInstantane(CheminBDD(), 7)));
}

// Every way the restore can stop writes nothing; the way through writes the
// request and closes for a restart without parameters.
TEST_F(PageBaseDonnees, RestoreAsksThenRequestsTheSnapshotAcrossARestart)
{
    page->Instantane_NouveauClick();
    const QString instantane = NomInstantane(CheminBDD(), 2);
    struct Cas
    {
        const char *nom;
        bool operations;
        QMessageBox::StandardButton sauvegarde;
        QString exportVers; // the backup's dialog answer
        bool ok;
        bool accepte;
    };
    const QString copie = dossier(QStringLiteral("avant.db"));
    // The accepted case must stay last: the request, the counters and Finalisation are not reset
    // between cases, so a refused case placed after it would find its 1 where 0 is expected.
    const std::vector<Cas> cas = {
        {"long operations kept", false, QMessageBox::No, {}, true, false},
        {"cancel at the backup offer", true, QMessageBox::Cancel, {}, true, false},
        {"backup dialog cancelled", true, QMessageBox::Yes, {}, true, false},
        {"backup onto the database", true, QMessageBox::Yes, CheminBDD(), true, false},
        {"cancel at the restart warning", true, QMessageBox::No, {}, false, false},
        {"backup then restart", true, QMessageBox::Yes, copie, true, true},
    };
    for (const Cas &c : cas) {
        operationsAcceptees = c.operations;
        reponseSauvegarde = c.sauvegarde;
        fichierExport = c.exportVers;
        reponseOk = c.ok;
        controle<QPushButton>("Instantane_Restaurer")->click();
        EXPECT_EQ(requete(), c.accepte ? instantane : QString()) << c.nom;
        EXPECT_EQ(fermetures, c.accepte ? 1 : 0) << c.nom;
        EXPECT_EQ(arretsOperations, c.accepte ? 1 : 0) << c.nom;
        EXPECT_EQ(Finalisation.Action, c.accepte ? kFinalisationRedemarrage : kFinalisationAucune) << c.nom;
        EXPECT_EQ(Finalisation.Parametre, QString()) << c.nom;
    }
    EXPECT_TRUE(EstBaseDonneesProgramme(copie));
    // The backup carries the date of the database, not the time at which it was made.
    EXPECT_EQ(DateFichier(copie), DateFichier(CheminBDD()));
    EXPECT_EQ(informations, QStringList{Texte(182)});
    // Both lists cover all six cases: the only error comes from the backup onto the database, the
    // only information from the last case. A cancelled chooser shows neither.
    EXPECT_EQ(erreurs, QStringList{Texte(183)});
}

TEST_F(PageBaseDonnees, ImportRefusesWhatIsNotADatabaseOfOursBeforeWritingAnything)
{
    const QString texte = dossier(QStringLiteral("texte.db"));
    test::EcrireFichier(texte, "pas une base");
    struct Cas
    {
        const char *nom;
        QString fichier;
        bool refuse; // with the error box
    };
    // Two ways to stop: a file that cannot be used raises the error box, while a cancelled chooser
    // or the database itself ends without one.
    const std::vector<Cas> cas = {
        {"a text file", texte, true},
        {"a database of a newer version", copieBase(QStringLiteral("future.db"), "6"), true},
        {"the database itself", CheminBDD(), false},
        {"cancelled", QString(), false},
    };
    for (const Cas &c : cas) {
        erreurs.clear();
        fichierImport = c.fichier;
        page->Options_ImporterClick();
        EXPECT_EQ(requete(), QString()) << c.nom;
        EXPECT_EQ(fermetures, 0) << c.nom;
        EXPECT_EQ(arretsOperations, 0) << c.nom;
        EXPECT_EQ(Finalisation.Action, kFinalisationAucune) << c.nom;
        EXPECT_EQ(erreurs.size(), c.refuse ? 1 : 0) << c.nom;
    }
    EXPECT_TRUE(erreurs.isEmpty() || erreurs.front().contains(QStringLiteral("Ondivelkaster")));

    // Version 5 is accepted where 6 was refused above, so these two literals must move when the
    // program's database version does.
    const QString ancienne = copieBase(QStringLiteral("ancienne.db"), "5");
    fichierImport = ancienne;
    controle<QPushButton>("Options_Importer")->click();
    // The request names the chosen file itself, so that file has to stay in place until the
    // restart.
    EXPECT_EQ(requete(), ancienne);
    EXPECT_EQ(fermetures, 1);
    EXPECT_EQ(arretsOperations, 1);
    EXPECT_EQ(Finalisation.Action, kFinalisationRedemarrage);
    EXPECT_EQ(Finalisation.Parametre, QString());
}

TEST_F(PageBaseDonnees, CompactSavesAndClosesForARebuild)
{
    // The refusal is tried first, while the counters are still at zero: settings are saved and
    // operations stopped only after OK.
    reponseOk = false;
    page->Options_CompacterClick();
    EXPECT_EQ(fermetures, 0);
    EXPECT_EQ(enregistrements, 0);
    EXPECT_EQ(arretsOperations, 0);
    reponseOk = true;
    controle<QPushButton>("Options_Compacter")->click();
    EXPECT_EQ(questions.back(), Texte(207));
    EXPECT_EQ(enregistrements, 1);
    EXPECT_EQ(fermetures, 1);
    EXPECT_EQ(arretsOperations, 1);
    EXPECT_EQ(Finalisation.Action, kFinalisationRedemarrage);
    EXPECT_EQ(Finalisation.Parametre, QStringLiteral("/R"));
    // The rebuild is requested by the restart parameter alone; an entry here would ask for a
    // replacement of the database.
    EXPECT_EQ(requete(), QString());
}

// The database goes anyway: the restart comes at once, without the window's
// close and its settings save.
TEST_F(PageBaseDonnees, ClearRequestsAnEmptyDatabaseAndRestartsAtOnce)
{
    controle<QPushButton>("Options_Vider")->click();
    EXPECT_EQ(requete(), QStringLiteral("*"));
    // One restart with an empty parameter, which differs from an empty list, where no restart was
    // asked.
    EXPECT_EQ(redemarrages, QStringList{QString()});
    EXPECT_EQ(arretsOperations, 1);
    EXPECT_EQ(fermetures, 0);
    EXPECT_EQ(enregistrements, 0);
}

TEST_F(PageBaseDonnees, AnUnwritableSettingsFileRaisesTheWriteError)
{
    const QString fichier = dossier(QStringLiteral("pas-un-dossier"));
    test::EcrireFichier(fichier, "x");
    // With a plain file standing where the folder should be, the settings file cannot be created
    // inside it, even by root, whom permission bits would not stop.
    DefinirDossierDonnees(fichier);
    // Called directly because Qt does not support exceptions thrown through its signal delivery,
    // which a click would go through.
    EXPECT_THROW(page->Options_ViderClick(), EAdminRights);
    // The request is written before the restart is asked, so a failed write leaves the program
    // running.
    EXPECT_TRUE(redemarrages.isEmpty());
}

TEST_F(PageBaseDonnees, ExportRefusesTheDatabaseUnderAnyNameAndAFolderItCannotWrite)
{
    const QString lien = dossier(QStringLiteral("lien.db"));
    ASSERT_TRUE(QFile::link(CheminBDD(), lien));
    const QString bloque = dossier(QStringLiteral("fichier"));
    test::EcrireFichier(bloque, "x");
    const QDateTime date = DateFichier(CheminBDD());
    const QFileInfo bdd(CheminBDD());
    // Four targets, one outcome: the database's own path, a link to it, the same path spelled with
    // "/./", and a path below a plain file. Comparing the strings would catch only the first.
    for (const QString &cible : {CheminBDD(), lien, bdd.absolutePath() + QStringLiteral("/./") + bdd.fileName(),
                                 bloque + QStringLiteral("/copie.db")}) {
        erreurs.clear();
        fichierExport = cible;
        EXPECT_FALSE(page->SauvegarderBaseDonnees()) << qPrintable(cible);
        EXPECT_EQ(erreurs, QStringList{Texte(183)}) << qPrintable(cible);
    }
    // A copy that replaced the link with a regular file would leave the database intact and be
    // noticed only here.
    EXPECT_TRUE(QFileInfo(lien).isSymLink());
    EXPECT_EQ(DateFichier(CheminBDD()), date);
    EXPECT_TRUE(informations.isEmpty());
}

TEST_F(PageBaseDonnees, TheWeeklyBackupBoxFollowsItsFolderAndWritesTheSettings)
{
    auto *option = controle<QCheckBox>("Options_Option4");
    auto *repertoire = controle<QLineEdit>("Options_Option4Repertoire");
    auto *etiquette = controle<QLabel>("Options_Option4Label");
    EXPECT_FALSE(option->isEnabled()) << "no folder typed yet";

    repertoire->setText(dossier(QStringLiteral("absent")));
    EXPECT_FALSE(option->isEnabled());
    EXPECT_FALSE(etiquette->isEnabled());
    // The folder exists this time, and changing the text is enough to enable the box and store the
    // path, with no Return typed.
    repertoire->setText(dossier(QString()));
    EXPECT_TRUE(option->isEnabled());
    EXPECT_TRUE(etiquette->isEnabled());
    EXPECT_EQ(reglages.OptionArchivageRepertoire, dossier(QString()));

    // A click on the label acts as one on the box: it turns the option on, and the click on the
    // box below turns it off again.
    QTest::mouseClick(etiquette, Qt::LeftButton);
    EXPECT_TRUE(reglages.OptionArchivage);
    option->click();
    EXPECT_FALSE(reglages.OptionArchivage);
}

TEST_F(PageBaseDonnees, EveryControlHasAnAccessibleName)
{
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!qobject_cast<QPushButton *>(w) && !qobject_cast<QComboBox *>(w) && !qobject_cast<QCheckBox *>(w)
            && !qobject_cast<QLineEdit *>(w))
            continue;
        // A control placed inside a line edit is skipped; the edit itself is still checked.
        if (qobject_cast<QLineEdit *>(w->parentWidget()))
            continue;
        const auto *bouton = qobject_cast<QPushButton *>(w);
        // Only a push button may lack an accessible name, and only if it shows a text; a nameless
        // combo box, check box or line edit fails.
        EXPECT_FALSE(w->accessibleName().isEmpty() && !(bouton && !bouton->text().isEmpty()))
            << qPrintable(w->objectName());
    }
}

} // namespace
} // namespace ondi
