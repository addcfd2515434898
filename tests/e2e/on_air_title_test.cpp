// The running program reads the title now on air from a local title file
// and writes it, each time it changes, to the on-air title file of its data
// folder.
#include "foundation/database.h"
#include "foundation/platform/instance.h"
#include "shell/data_folder.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>

using namespace ondi;

namespace {

} // namespace

// The program started shown on a private home whose database has one title
// source, the local file "titres", as the station's default source.
class TitreALAntenne : public ::testing::Test
{
protected:
    test::DomicileTemporaire domicile;
    QString binaire = test::CheminBinaire();
    QString dossier;
    QString nom;
    QString titres;
    QString antenne;
    QProcess programme;

    // preparer runs on the new database before the start.
    void demarrer(const QByteArray &premierTitre, const std::function<void()> &preparer = {})
    {
        dossier = CalculerDossierDonnees(domicile.donnees(), QFileInfo(binaire).absolutePath());
        ASSERT_TRUE(QDir().mkpath(dossier));
        nom = QFileInfo(binaire).completeBaseName();
        titres = domicile.racine() + "/playout.txt";
        antenne = dossier + nom + ".txt";
        test::EcrireFichier(titres, premierTitre);
        DefinirCheminBDD(dossier + nom + ".db");
        ASSERT_TRUE(OuvrirBaseDonnees());
        test::InscrireSourcePlayout(titres);
        if (preparer)
            preparer();
        FermerBaseDonnees();

        programme.setProcessChannelMode(QProcess::MergedChannels);
        programme.start(binaire, {"/M"});
        ASSERT_TRUE(programme.waitForStarted());
    }
    void TearDown() override
    {
        if (programme.state() != QProcess::NotRunning) {
            programme.kill();
            programme.waitForFinished(5000);
        }
    }
};

TEST_F(TitreALAntenne, ALocalTitleFileReachesTheOnAirFile)
{
    ASSERT_NO_FATAL_FAILURE(demarrer("Artiste - Chanson \xC3\xA9t\xC3\xA9\r\nligne suivante\r\n"));
    EXPECT_TRUE(test::Attendre(
        [&] { return test::LireFichier(antenne) == QByteArray("Artiste - Chanson \xE9t\xE9\r\n"); }, 20000))
        << test::LireFichier(antenne).toStdString() << programme.readAll().toStdString();

    test::EcrireFichier(titres, "Autre - Titre\n");
    EXPECT_TRUE(test::Attendre([&] { return test::LireFichier(antenne) == QByteArray("Autre - Titre\r\n"); }, 20000))
        << test::LireFichier(antenne).toStdString();

    EXPECT_TRUE(EnvoyerRequete("CLOSE", 15000, binaire).remise);
    EXPECT_TRUE(programme.waitForFinished(15000));
    EXPECT_EQ(programme.exitCode(), 0);
}

TEST_F(TitreALAntenne, EndOfSessionSavesTheSettingsAndLeavesTheDatabaseIntact)
{
    ASSERT_NO_FATAL_FAILURE(demarrer("Premier\n"));
    ASSERT_TRUE(test::Attendre([&] { return test::LireFichier(antenne) == QByteArray("Premier\r\n"); }, 20000));

    // The file is read and the title written each second (a few seconds of
    // margin: the tests run side by side on a loaded machine).
    test::EcrireFichier(titres, "Second\n");
    EXPECT_TRUE(test::Attendre([&] { return test::LireFichier(antenne) == QByteArray("Second\r\n"); }, 6000))
        << test::LireFichier(antenne).toStdString();

    // The desktop session ends.
    ::kill(pid_t(programme.processId()), SIGTERM);
    ASSERT_TRUE(programme.waitForFinished(20000));
    EXPECT_EQ(programme.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(programme.exitCode(), 0) << programme.readAll().toStdString();

    DefinirCheminBDD(dossier + nom + ".db");
    ASSERT_TRUE(OuvrirBaseDonnees());
    EXPECT_EQ(ValeurUnique("PRAGMA integrity_check").toString(), QString("ok"));
    // The settings were saved on the way out (the file held none of them).
    EXPECT_EQ(ValeurUnique("SELECT Valeur FROM configuration WHERE Cle = 'Emission prioritaire'").toString(),
              QString("0"));
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM titrage_sources").toInt(), 1);
    FermerBaseDonnees();
}

// A named pipe as the title file: its reads must neither freeze the program
// nor keep it from ending when the session does.
TEST_F(TitreALAntenne, ANamedPipeAsTheTitleFileDoesNotKeepTheProgramFromEnding)
{
    ASSERT_NO_FATAL_FAILURE(demarrer("", [&] {
        ASSERT_TRUE(QFile::remove(titres));
        ASSERT_EQ(::mkfifo(QFile::encodeName(titres).constData(), 0600), 0);
    }));
    // A few title cycles go by, each of them reading the pipe.
    ASSERT_FALSE(programme.waitForFinished(4000)) << programme.readAll().toStdString();

    ::kill(pid_t(programme.processId()), SIGTERM);
    // The bound of the wait, not a speed check: a frozen program never ends.
    ASSERT_TRUE(programme.waitForFinished(5000)) << "SIGTERM did not end the program";
    EXPECT_EQ(programme.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(programme.exitCode(), 0) << programme.readAll().toStdString();
}

TEST_F(TitreALAntenne, TitleChangesAreRecordedInTheHistoryAndItsArchive)
{
    // The history archive on, one file a day.
    const QString archives = domicile.racine() + "/archives";
    ASSERT_TRUE(QDir().mkpath(archives));
    const auto archive = [&] {
        const QStringList fichiers = QDir(archives).entryList(QDir::Files);
        return fichiers.size() == 1 ? test::LireFichier(archives + "/" + fichiers[0]) : QByteArray();
    };
    ASSERT_NO_FATAL_FAILURE(demarrer("Zaz - Je veux\n", [&] {
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Playlist historique archivage dossier', ?)",
                 {archives});
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Playlist historique archivage fréquence', '1')");
    }));

    // Each change is followed through the archive, which every new row reaches.
    const QList<QByteArray> suite{"Zaz - Je veux\n", "Кино - Группа крови\n", "O'Brien - Il a dit \"oui\"\n"};
    for (qsizetype i = 0; i < suite.size(); ++i) {
        test::EcrireFichier(titres, suite[i]);
        EXPECT_TRUE(test::Attendre([&] { return archive().count('\n') == i + 1; }, 20000))
            << suite[i].toStdString() << programme.readAll().toStdString();
    }
    ::kill(pid_t(programme.processId()), SIGTERM);
    ASSERT_TRUE(programme.waitForFinished(20000));
    EXPECT_EQ(programme.exitCode(), 0) << programme.readAll().toStdString();

    ASSERT_TRUE(OuvrirBaseDonnees());
    QStringList lus;
    {
        Requete r("SELECT a.artiste || ' | ' || t.titre FROM diffusion_historique h "
                  "JOIN diffusion_playlist_titres t ON t.id = h.titre_id "
                  "JOIN diffusion_playlist_artistes a ON a.id = t.artiste_id ORDER BY h.id");
        while (r.suivante())
            lus << r.texte(0);
    }
    EXPECT_EQ(lus, (QStringList{"Zaz | Je veux", "Кино | Группа крови", "O'Brien | Il a dit \"oui\""}));
    // The run ended within 60 s of the last change: no end marker then.
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM diffusion_historique WHERE titre_id < 1").toInt(), 0);
    FermerBaseDonnees();

    const QList<QByteArray> lignes = archive().split('\n');
    ASSERT_EQ(lignes.size(), 4);
    EXPECT_TRUE(lignes[0].endsWith("\tZaz\tJe veux\r"));
    EXPECT_TRUE(lignes[1].endsWith("\t????\t?????? ?????\r")) << lignes[1].toStdString();
    EXPECT_TRUE(lignes[2].endsWith("\tO'Brien\tIl a dit \"oui\"\r"));
}

TEST_F(TitreALAntenne, TheHistoryRecordsTheListenersOfTheAudienceServers)
{
    // Two audience servers polled from this computer: one counts 7
    // listeners, the other closes every connection unanswered.
    test::PairHttpFactice serveur;
    serveur.Definir(
        "/admin.cgi",
        test::ReponseScriptee::Statut(200,
                                      "<?xml version=\"1.0\" standalone=\"yes\" ?><SHOUTCASTSERVER><CURRENTLISTENERS>7"
                                      "</CURRENTLISTENERS><MAXLISTENERS>50</MAXLISTENERS><BITRATE>128</BITRATE>"
                                      "<STREAMSTATUS>1</STREAMSTATUS><AVERAGETIME>90</AVERAGETIME></SHOUTCASTSERVER>"));
    test::PairHttpFactice muet;
    for (int i = 0; i < 5; ++i)
        muet.Ajouter(test::ReponseScriptee::FermerSansReponse());
    const QString archives = domicile.racine() + "/archives";
    ASSERT_TRUE(QDir().mkpath(archives));
    const auto lignesArchive = [&] {
        const QStringList fichiers = QDir(archives).entryList(QDir::Files);
        return fichiers.size() == 1 ? test::LireFichier(archives + "/" + fichiers[0]).count('\n') : 0;
    };
    ASSERT_NO_FATAL_FAILURE(demarrer("Zaz - Je veux\n", [&] {
        Executer("INSERT INTO serveurs (id, pseudo, adresse, type, login, passe, montage, actif) "
                 "VALUES (1, 'Principal', ?, 0, 'admin', '', '', -1)",
                 {QStringLiteral("127.0.0.1:%1").arg(serveur.port())});
        Executer("INSERT INTO serveurs (id, pseudo, adresse, type, login, passe, montage, actif) "
                 "VALUES (2, 'Secours', ?, 0, 'admin', '', '', -1)",
                 {QStringLiteral("127.0.0.1:%1").arg(muet.port())});
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('index_serveurs', '2')");
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Serveurs_Actif', '-1')");
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Serveurs_ScriptPHP', '0')");
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Playlist historique archivage dossier', ?)",
                 {archives});
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Playlist historique archivage fréquence', '1')");
    }));

    // The first poll comes a second after the start; its results are stored
    // as soon as the second server has failed. A title changed after that
    // carries the poll's total.
    ASSERT_TRUE(test::Attendre([&] { return lignesArchive() == 1; }, 20000)) << programme.readAll().toStdString();
    ASSERT_TRUE(test::Attendre([&] { return serveur.nombreRequetes() > 0 && muet.nombreConnexions() > 0; }, 20000))
        << programme.readAll().toStdString();
    QThread::msleep(1500);
    test::EcrireFichier(titres, "Kino - Gruppa krovi\n");
    ASSERT_TRUE(test::Attendre([&] { return lignesArchive() == 2; }, 20000)) << programme.readAll().toStdString();
    ::kill(pid_t(programme.processId()), SIGTERM);
    ASSERT_TRUE(programme.waitForFinished(20000));
    EXPECT_EQ(programme.exitCode(), 0) << programme.readAll().toStdString();

    ASSERT_TRUE(OuvrirBaseDonnees());
    {
        Requete etats("SELECT serveur_id, etat, auditeurs FROM statistiques ORDER BY date, serveur_id");
        ASSERT_TRUE(etats.suivante());
        EXPECT_EQ(etats.entier(0), 1);
        EXPECT_EQ(etats.entier(1), 3);
        EXPECT_EQ(etats.entier(2), 7);
        ASSERT_TRUE(etats.suivante());
        EXPECT_EQ(etats.entier(0), 2);
        EXPECT_EQ(etats.entier(1), 2);
    }
    EXPECT_EQ(ValeurUnique("SELECT tests_ok FROM serveurs WHERE id=1").toInt(), 1);
    EXPECT_EQ(ValeurUnique("SELECT Valeur FROM configuration WHERE Cle='record_auditeurs'").toInt(), 7);
    // The title on air before the first poll had no figure; the next one has.
    EXPECT_EQ(ValeurUnique("SELECT auditeurs FROM diffusion_historique ORDER BY id DESC LIMIT 1").toInt(), 7);
    FermerBaseDonnees();
}
