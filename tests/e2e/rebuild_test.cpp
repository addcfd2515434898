// A rebuild start compacts the database of its data folder, then the program
// starts again with "/M" as a full instance.
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/platform/instance.h"
#include "shell/data_folder.h"
#include "support/environment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

using namespace ondi;

// Fills a database, empties it again, runs the binary with "/R" and looks at what remains: a file
// under a quarter of its former size, an instance answering for the same binary, and the one row
// that was kept. The test has the database open only before the first start and after the
// restarted process has gone, which is why the path is set and opened twice.
TEST(Reconstruction, CompactsTheDatabaseThenStartsAgainShown)
{
    test::DomicileTemporaire domicile;
    const QString binaire = test::CheminBinaire();
    const QString dossier = CalculerDossierDonnees(domicile.donnees(), QFileInfo(binaire).absolutePath());
    ASSERT_TRUE(QDir().mkpath(dossier));
    const QString chemin = dossier + QFileInfo(binaire).completeBaseName() + ".db";

    // A database with many free pages.
    DefinirCheminBDD(chemin);
    ASSERT_TRUE(OuvrirBaseDonnees());
    {
        // The values alone come to 3000 x 200 = 600,000 characters, written in one transaction
        // rather than one commit per row.
        Transaction t;
        for (int i = 0; i < 3000; ++i)
            EcrireConfiguration(QString("cle %1").arg(i), QString(200, u'x'));
        ASSERT_TRUE(t.valider());
    }
    Executer("DELETE FROM configuration WHERE Cle LIKE 'cle %'");
    EcrireConfiguration("garde", "oui");
    FermerBaseDonnees();
    const qint64 avant = QFileInfo(chemin).size();

    QProcess reconstruction;
    reconstruction.setProcessChannelMode(QProcess::MergedChannels);
    reconstruction.start(binaire, {"/R"});
    ASSERT_TRUE(reconstruction.waitForFinished(30000)) << reconstruction.readAll().toStdString();
    EXPECT_EQ(reconstruction.exitCode(), 0);

    std::optional<qint64> relance;
    ASSERT_TRUE(test::Attendre(
        [&] {
            relance = TrouverInstance(binaire);
            return relance.has_value();
        },
        20000))
        << "no instance started again after the rebuild";
    EXPECT_NE(*relance, reconstruction.processId());

    EXPECT_LT(QFileInfo(chemin).size(), avant / 4);
    // The restarted process is no child of this test, so no QProcess can wait for it: it is asked
    // to close over its channel, then polled by its process number before the database is opened
    // again.
    EXPECT_TRUE(EnvoyerRequete("CLOSE", 15000, binaire).remise);
    EXPECT_TRUE(test::Attendre([&] { return !test::ProcessusVivant(*relance); }));

    DefinirCheminBDD(chemin);
    ASSERT_TRUE(OuvrirBaseDonnees());
    EXPECT_EQ(LireConfiguration("garde"), QString("oui"));
    FermerBaseDonnees();
}
