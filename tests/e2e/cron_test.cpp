// The running program calls the station's cron address at its first tick
// when the saved settings switch the cron tool on, and again after its period.
#include "foundation/database.h"
#include "foundation/platform/instance.h"
#include "shell/data_folder.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace ondi;

TEST(TacheCronProgramme, TheSavedToolCallsTheAddressAtTheFirstTickThenAtItsPeriod)
{
    test::DomicileTemporaire domicile;
    const QString binaire = test::CheminBinaire();
    // Declared before the process, the peer is destroyed after it, so it can still answer for as
    // long as the program runs.
    test::PairHttpFactice pair;
    // The answer is registered under the path alone, while the configured address adds a query;
    // the loop below checks that the query arrives too.
    pair.Definir("/cron.php", test::ReponseScriptee::Statut(200, "ok"));

    const QString dossier = CalculerDossierDonnees(domicile.donnees(), QFileInfo(binaire).absolutePath());
    ASSERT_TRUE(QDir().mkpath(dossier));
    DefinirCheminBDD(dossier + QFileInfo(binaire).completeBaseName() + ".db");
    ASSERT_TRUE(OuvrirBaseDonnees());
    Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Cron_Actif', '-1')");
    Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Cron_URL', ?)", {pair.url("/cron.php?job=1")});
    Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Cron_Secondes', '5')");
    FermerBaseDonnees();

    QProcess programme;
    programme.setProcessChannelMode(QProcess::MergedChannels);
    programme.start(binaire, {"/M"});
    ASSERT_TRUE(programme.waitForStarted());

    // A wait that times out is recorded without leaving the test, so the closing steps below still
    // run.
    EXPECT_TRUE(test::Attendre([&] { return pair.nombreRequetes() >= 1; }, 20000)) << programme.readAll().toStdString();
    // The period (5 s) brings the next one.
    EXPECT_TRUE(test::Attendre([&] { return pair.nombreRequetes() >= 2; }, 20000));
    // More than two calls may have come in by now, so the loop checks every one returned instead
    // of expecting an exact count.
    for (const test::RequeteRecue &r : pair.requetes()) {
        EXPECT_EQ(r.methode, "GET");
        EXPECT_EQ(r.cible, "/cron.php?job=1");
    }

    // The request finds the running instance by its executable path, and remise tells whether it
    // was handed over.
    EXPECT_TRUE(EnvoyerRequete("CLOSE", 15000, binaire).remise);
    EXPECT_TRUE(programme.waitForFinished(15000));
    EXPECT_EQ(programme.exitCode(), 0) << programme.readAll().toStdString();
    // The expectations above do not stop the test, so a program that ignored the request is still
    // running here and has to be killed.
    if (programme.state() != QProcess::NotRunning) {
        programme.kill();
        programme.waitForFinished(5000);
    }
}
