// What the program prints on Qt's offscreen platform (scripts/run's choice
// where there is no display): its own messages, without the platform's
// warnings about window calls it cannot carry out.
#include "foundation/platform/instance.h"
#include "support/environment.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace ondi;

TEST(SortieHorsEcran, SansAvertissementsDeLaPlateforme)
{
    test::DomicileTemporaire domicile;
    const QString binaire = test::CheminBinaire();
    ASSERT_TRUE(QFile::exists(binaire)) << binaire.toStdString();

    QProcess programme;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    programme.setProcessEnvironment(environnement);
    programme.setProcessChannelMode(QProcess::MergedChannels);
    programme.start(binaire, {});
    ASSERT_TRUE(programme.waitForStarted(10000));
    const auto arreter = qScopeGuard([&] {
        if (programme.state() != QProcess::NotRunning) {
            programme.kill();
            programme.waitForFinished(5000);
        }
    });

    // An answered request means the start sequence is over and its windows
    // were shown: whatever the platform had to say about them is out.
    ASSERT_TRUE(test::Attendre([&] { return TrouverInstance(binaire) == programme.processId(); }));
    EXPECT_TRUE(EnvoyerRequete(QStringLiteral("OK"), 15000, binaire).remise);
    EXPECT_TRUE(EnvoyerRequete(QStringLiteral("CLOSE"), 15000, binaire).remise);
    ASSERT_TRUE(programme.waitForFinished(15000));

    const QString sortie = QString::fromUtf8(programme.readAll());
    EXPECT_TRUE(sortie.contains(QStringLiteral("request received: OK"))) << sortie.toStdString();
    EXPECT_FALSE(sortie.contains(QStringLiteral("This plugin does not support"))) << sortie.toStdString();
}
