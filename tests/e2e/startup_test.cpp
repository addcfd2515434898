// The real program started from a folder of its own in an empty private
// home: what the first run sets up and takes over from the program folder,
// what the next runs leave alone, a start with the session, the plug-in, a
// title file named on the command line.
#include "foundation/database.h"
#include "foundation/configuration.h"
#include "foundation/ini_file.h"
#include "foundation/platform/instance.h"
#include "foundation/platform/association.h"
#include "foundation/platform/registry.h"
#include "shell/data_folder.h"
#include "shell/installation.h"
#include "support/environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace ondi;

namespace {

class DemarrageReel : public ::testing::Test
{
protected:
    test::DomicileTemporaire domicile;
    QString dossierProgramme;
    QString executable;
    QString nom;
    QString donnees;

    void SetUp() override
    {
        const QString binaire = test::CheminBinaire();
        ASSERT_TRUE(QFile::exists(binaire)) << binaire.toStdString();
        dossierProgramme = domicile.racine() + "/programme/";
        ASSERT_TRUE(QDir().mkpath(dossierProgramme));
        nom = QFileInfo(binaire).completeBaseName();
        executable = dossierProgramme + QFileInfo(binaire).fileName();
        ASSERT_TRUE(QFile::copy(binaire, executable));
        donnees = CalculerDossierDonnees(domicile.donnees(), dossierProgramme);
    }

    // A database of the program holding one value.
    void creerBase(const QString &chemin, const QString &valeur)
    {
        DefinirCheminBDD(chemin);
        ASSERT_TRUE(OuvrirBaseDonnees());
        EcrireConfiguration("garde", valeur);
        FermerBaseDonnees();
    }

    // Starts the copy and waits until its output holds attendu; gives the output.
    QString demarrer(QProcess &processus, const QStringList &arguments, const QString &attendu)
    {
        processus.setProcessChannelMode(QProcess::MergedChannels);
        processus.start(executable, arguments);
        QString sortie;
        test::Attendre(
            [&] {
                processus.waitForReadyRead(50);
                sortie += QString::fromUtf8(processus.readAll());
                return sortie.contains(attendu) || processus.state() == QProcess::NotRunning;
            },
            60000);
        return sortie;
    }

    void fermer(QProcess &processus)
    {
        EXPECT_TRUE(EnvoyerRequete("CLOSE", 30000, executable).remise);
        EXPECT_TRUE(processus.waitForFinished(30000));
    }
};

bool entreeValide(const QString &entree)
{
    QProcess validation;
    validation.setProcessChannelMode(QProcess::MergedChannels);
    validation.start("desktop-file-validate", {entree});
    const bool fini = validation.waitForFinished(20000);
    const QByteArray sortie = validation.readAll();
    EXPECT_TRUE(sortie.trimmed().isEmpty()) << sortie.toStdString();
    return fini && validation.exitStatus() == QProcess::NormalExit && validation.exitCode() == 0;
}

} // namespace

TEST_F(DemarrageReel, TheFirstRunSetsUpTheDataFolderAndTakesOverWhatLayBesideTheProgram)
{
    // What an older version left beside the executable: the database and
    // two snapshots with a gap between them.
    ASSERT_NO_FATAL_FAILURE(creerBase(dossierProgramme + nom + ".db", "base"));
    ASSERT_NO_FATAL_FAILURE(creerBase(dossierProgramme + nom + " (2).db", "deux"));
    ASSERT_NO_FATAL_FAILURE(creerBase(dossierProgramme + nom + " (5).db", "cinq"));

    QProcess premier;
    const QString sortie = demarrer(premier, {}, "main window shown");
    ASSERT_TRUE(sortie.contains("main window shown")) << sortie.toStdString();
    fermer(premier);

    EXPECT_EQ(QDir(dossierProgramme).entryList(QDir::Files), QStringList{QFileInfo(executable).fileName()})
        << "every file of the program folder moved";
    const QString lng = donnees + nom + ".lng";
    EXPECT_EQ(TFichierIni(lng).LireChaine("Français", "STRING1"), QString("Lundi"));
    EXPECT_EQ(TFichierIni(donnees + nom + ".ini").LireChaine("Général", "Langue"), QString("Français"));
    const auto garde = [](const QString &chemin) {
        DefinirCheminBDD(chemin);
        if (!OuvrirBaseDonnees())
            return QString("(illisible)");
        const QString valeur = LireConfiguration("garde");
        FermerBaseDonnees();
        return valeur;
    };
    // The snapshots keep their order, renumbered without the gap.
    EXPECT_EQ(garde(donnees + nom + " (2).db"), QString("deux"));
    EXPECT_EQ(garde(donnees + nom + " (3).db"), QString("cinq"));
    EXPECT_FALSE(QFile::exists(donnees + nom + " (5).db"));
    EXPECT_EQ(garde(donnees + nom + ".db"), QString("base"));
    DefinirCheminBDD(donnees + nom + ".db");
    ASSERT_TRUE(OuvrirBaseDonnees());
    EXPECT_EQ(
        ValeurUnique("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'").toInt(),
        17);
    FermerBaseDonnees();

    // Started with the session from now on, and in the applications menu.
    const QString session = domicile.configuration() + "/autostart/Ondivelkaster.desktop";
    const QString menu = domicile.donnees() + "/applications/Ondivelkaster.desktop";
    ASSERT_TRUE(QFile::exists(session));
    ASSERT_TRUE(QFile::exists(menu));
    EXPECT_TRUE(entreeValide(session));
    EXPECT_TRUE(entreeValide(menu));
    EXPECT_TRUE(QString::fromUtf8(test::LireFichier(session)).contains("/P"))
        << test::LireFichier(session).toStdString();

    // The next run finds its settings file: the entries the operator removed stay removed.
    QFile::remove(session);
    QFile::remove(menu);
    QProcess second;
    ASSERT_TRUE(demarrer(second, {}, "main window shown").contains("main window shown"));
    fermer(second);
    EXPECT_FALSE(QFile::exists(session));
    EXPECT_FALSE(QFile::exists(menu));
}

// A database an older version kept its title source in (a single key) starts
// with that source as a list item, and without the older keys.
TEST_F(DemarrageReel, TheOlderTitleSourceKeysBecomeAStoredSource)
{
    const QString base = dossierProgramme + nom + ".db";
    const QString fichierTitre = domicile.racine() + "/playout.txt";
    test::EcrireFichier(fichierTitre, "Zaz - Je veux\n");
    DefinirCheminBDD(base);
    ASSERT_TRUE(OuvrirBaseDonnees());
    EcrireConfiguration("Source", fichierTitre);
    EcrireConfiguration("Bouton", "1");
    FermerBaseDonnees();

    QProcess processus;
    const QString sortie = demarrer(processus, {}, "main window shown");
    ASSERT_TRUE(sortie.contains("main window shown")) << sortie.toStdString();
    fermer(processus);

    DefinirCheminBDD(donnees + nom + ".db");
    ASSERT_TRUE(OuvrirBaseDonnees());
    EXPECT_EQ(ValeurUnique("SELECT group_concat(lien || '|' || defaut || '|' || type || '|' || duree) "
                           "FROM titrage_sources")
                  .toString(),
              fichierTitre + "|-1|0|1");
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM configuration WHERE Cle IN ('Source', 'Bouton')").toInt(), 0);
    FermerBaseDonnees();
}

TEST_F(DemarrageReel, AStartWithTheSessionStaysOutOfSightAndThePluginGoesWithTheRun)
{
    QProcess premier;
    ASSERT_TRUE(demarrer(premier, {}, "main window shown").contains("main window shown"));
    fermer(premier);
    TFichierIni ini(donnees + nom + ".ini");
    ini.EcrireChaine("Options", "Plugin", "sleep 600");
    ASSERT_TRUE(ini.Enregistrer());

    // Offscreen there is no notification area to hide in: the window is
    // only minimised, so it can be brought back.
    QProcess session;
    const QString sortie = demarrer(session, {"/P"}, "main window minimised");
    ASSERT_TRUE(sortie.contains("main window minimised: started with the session")) << sortie.toStdString();
    EXPECT_FALSE(sortie.contains("main window shown"));
    const QRegularExpressionMatch plugin = QRegularExpression("plug-in started: \\S+ process (\\d+)").match(sortie);
    ASSERT_TRUE(plugin.hasMatch()) << sortie.toStdString();
    const pid_t pid = pid_t(plugin.captured(1).toLongLong());
    EXPECT_EQ(::getpgid(pid), pid) << "the plug-in leads a group of its own";
    EXPECT_NE(::getpgid(pid), ::getpgid(pid_t(session.processId())));
    fermer(session);
    EXPECT_TRUE(test::Attendre([&] { return !test::ProcessusVivant(pid); }));

    // A title file named on the command line is imported at the end of the
    // start, found from the folder the start was made in.
    QProcess fichier;
    fichier.setWorkingDirectory(domicile.racine());
    const QString importe = demarrer(fichier, {"titres/nouveau.ODK"}, "title file to import");
    EXPECT_TRUE(importe.contains("title file to import: " + domicile.racine() + "/titres/nouveau.ODK"))
        << importe.toStdString();
    fermer(fichier);
}

TEST_F(DemarrageReel, AStartAfterAnInstallationRecordsItAndTakesTheTitleFiles)
{
    QProcess processus;
    const QString sortie = demarrer(processus, {"/N"}, "main window shown");
    ASSERT_TRUE(sortie.contains("main window shown")) << sortie.toStdString();
    fermer(processus);

    const QString cle = CleDesinstallation(NomSommeInstallation(dossierProgramme));
    const QString chemin = QFileInfo(executable).canonicalFilePath();
    EXPECT_EQ(LireValeurRegistre(RacineRegistre::LocalMachine, cle, "UninstallString").value_or("<none>"),
              '"' + chemin + "\" /U");
    EXPECT_EQ(LireValeurRegistre(RacineRegistre::LocalMachine, cle, "InstallLocation").value_or("<none>"),
              QFileInfo(chemin).path() + '/');
    EXPECT_EQ(LireValeurRegistre(RacineRegistre::LocalMachine, cle, "Publisher").value_or("<none>"),
              QString("BRUNDA-KEL"));
    if (QStandardPaths::findExecutable("xdg-mime").isEmpty())
        GTEST_SKIP() << "xdg-mime is not installed";
    QProcess requete;
    requete.start("xdg-mime", {"query", "default", TypeMimeExtension(".odk")});
    ASSERT_TRUE(requete.waitForFinished(30000));
    EXPECT_EQ(requete.readAllStandardOutput().trimmed(), EntreeAssociation(".odk").toUtf8());
}
