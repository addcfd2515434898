// The real program on a private home whose database is large, ended by
// SIGTERM as a desktop session or a service manager ends it: idle, while the
// title changes keep its history workers writing, and during and after the
// compaction of a rebuild start ("/R", which then starts the program again).
// Each case runs on the offscreen platform, and where the test kit's X
// display and a D-Bus daemon are at hand, again in a window with Qt's
// accessibility bridge on (a session bus of its own, the accessibility bus
// it starts, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1). The process ends well
// within its shutdown's bounds and leaves a sound database that lost none
// of its rows.
#include <csignal>
#include <functional>
#include <memory>

#include <unistd.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/platform/instance.h"
#include "shell/data_folder.h"
#include "support/environment.h"
#include "support/large_database.h"
#include "support/session_bus.h"

using namespace ondi;

namespace {

// Not a speed target: only what tells a stop that ends from one that hangs.
constexpr int kGardeArretMs = 15000;

struct Cas
{
    const char *nom;
    bool accessibilite;
};

class ArretReel : public ::testing::TestWithParam<Cas>
{
protected:
    test::DomicileTemporaire domicile;
    test::TGrandeBase grande;
    QString binaire = test::CheminBinaire();
    QString base;
    QString titres;
    QString antenne; // the on-air title file, written once the clock runs
    std::unique_ptr<test::BusSession> bus;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();

    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(binaire)) << binaire.toStdString();
        if (GetParam().accessibilite) {
            const QString affichage = test::VariableKit("TEST_X_DISPLAY");
            if (affichage.isEmpty())
                GTEST_SKIP() << "no X display: run through the test kit (TEST_X_DISPLAY)";
            bus = std::make_unique<test::BusSession>();
            if (bus->adresse().isEmpty())
                GTEST_SKIP() << "no D-Bus session bus could be started (dbus-daemon)";
            if (!bus->busAccessibilite())
                GTEST_SKIP() << "no accessibility bus on the session bus (at-spi2-core, dbus-send)";
            environnement.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environnement.insert(QStringLiteral("DISPLAY"), affichage);
            environnement.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->adresse());
            environnement.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        } else {
            environnement.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            environnement.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
        }
        for (const char *nom : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
            environnement.insert(QLatin1String(nom), qEnvironmentVariable(nom));

        const QString dossier = CalculerDossierDonnees(domicile.donnees(), QFileInfo(binaire).absolutePath());
        ASSERT_TRUE(QDir().mkpath(dossier));
        base = dossier + QFileInfo(binaire).completeBaseName() + ".db";
        antenne = dossier + QFileInfo(binaire).completeBaseName() + ".txt";
        titres = domicile.racine() + "/playout.txt";
        test::EcrireFichier(titres, "Artiste Un - Premier\n");
        grande.DernierePassage = MaintenantUnixLocale() - 3600;
        DefinirCheminBDD(base);
        ASSERT_TRUE(OuvrirBaseDonnees());
        ASSERT_NO_THROW(test::RemplirGrandeBase(grande));
        test::InscrireSourcePlayout(titres);
        FermerBaseDonnees();
    }

    void TearDown() override
    {
        for (QProcess *p : {&programme, &reconstruction}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        // A start made by the rebuild's restart is no child of ours.
        if (const auto pid = TrouverInstance(binaire); pid && *pid != programme.processId())
            ::kill(pid_t(*pid), SIGKILL);
    }

    void demarrer(QProcess &processus, const QStringList &arguments)
    {
        processus.setProcessEnvironment(environnement);
        processus.setProcessChannelMode(QProcess::MergedChannels);
        processus.start(binaire, arguments);
        ASSERT_TRUE(processus.waitForStarted(10000));
    }

    bool attendreSortie(QProcess &processus, const QString &texte, int delaiMs = 60000)
    {
        return test::Attendre(
                   [&] {
                       processus.waitForReadyRead(20);
                       sortie += QString::fromUtf8(processus.readAll());
                       return sortie.contains(texte) || processus.state() == QProcess::NotRunning;
                   },
                   delaiMs)
            && sortie.contains(texte);
    }

    // SIGTERM, and how long the process took to end (-1: it did not end).
    static qint64 terminer(qint64 pid, const std::function<bool(int)> &fini)
    {
        QElapsedTimer chrono;
        chrono.start();
        ::kill(pid_t(pid), SIGTERM);
        return fini(kGardeArretMs * 2) ? chrono.elapsed() : -1;
    }

    void verifierBase()
    {
        const test::TEtatBase etat = test::LireEtatBase(base);
        EXPECT_EQ(etat.Integrite, QString("ok"));
        EXPECT_GE(etat.Titres, grande.Titres);
        EXPECT_EQ(etat.Artistes >= grande.Artistes, true);
        DefinirCheminBDD(base);
        ASSERT_TRUE(OuvrirBaseDonnees());
        EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM diffusion_historique WHERE date <= ?", {grande.DernierePassage})
                      .toLongLong(),
                  grande.Diffusions);
        FermerBaseDonnees();
    }

    // The start that a rebuild start makes once its compaction is over is no
    // child of ours: found on its channel, it is ended by SIGTERM once its
    // clock has written the title on air.
    void terminerRelance()
    {
        qint64 relance = 0;
        ASSERT_TRUE(test::Attendre(
            [&] {
                relance = TrouverInstance(binaire).value_or(0);
                return relance > 0;
            },
            60000))
            << "the program did not start again after the compaction";
        EXPECT_TRUE(test::Attendre([&] { return QFileInfo(antenne).size() > 0; }, 60000));
        QThread::msleep(500);
        const qint64 apres = terminer(
            relance, [&](int ms) { return test::Attendre([&] { return !test::ProcessusVivant(relance); }, ms); });
        ASSERT_GE(apres, 0) << "SIGTERM did not end the start that followed the compaction";
        EXPECT_LT(apres, kGardeArretMs);
        // The next start writes its own.
        QFile::remove(antenne);
    }

    void verifierAccessibilite()
    {
        // The bus starts its registry on the program's first call, which a
        // loaded machine may answer a few seconds late.
        if (bus) {
            EXPECT_TRUE(test::Attendre([&] { return bus->processusLance(QStringLiteral("at-spi2-registryd")); }))
                << "the accessibility bridge never registered on its bus";
        }
    }

    QProcess programme;
    QProcess reconstruction;
    QString sortie;
};

} // namespace

TEST_P(ArretReel, IdleAndDuringTitleChanges)
{
    ASSERT_NO_FATAL_FAILURE(demarrer(programme, {"/M"}));
    ASSERT_TRUE(attendreSortie(programme, "main window shown")) << sortie.toStdString();
    verifierAccessibilite();

    // The title changes each half second: the history workers write while
    // the stop comes.
    int numero = 0;
    QElapsedTimer chrono;
    chrono.start();
    while (chrono.elapsed() < 3000) {
        test::EcrireFichier(titres, QStringLiteral("Artiste %1 - Titre %1\n").arg(++numero).toUtf8());
        QThread::msleep(500);
    }
    const qint64 duree = terminer(programme.processId(), [&](int ms) { return programme.waitForFinished(ms); });
    sortie += QString::fromUtf8(programme.readAll());
    ASSERT_GE(duree, 0) << "SIGTERM did not end the program\n" << sortie.toStdString();
    EXPECT_LT(duree, kGardeArretMs) << sortie.toStdString();
    EXPECT_EQ(programme.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(programme.exitCode(), 0);
    verifierBase();
}

TEST_P(ArretReel, DuringAndAfterTheCompaction)
{
    // During: the rebuild start compacts the large database. Its channel
    // answers from its event loop, which runs only once the compaction's
    // worker has been started: the stop comes right then.
    ASSERT_NO_FATAL_FAILURE(demarrer(reconstruction, {"/R"}));
    ASSERT_TRUE(test::Attendre(
        [&] {
            return TrouverInstance(binaire) == reconstruction.processId()
                || reconstruction.state() == QProcess::NotRunning;
        },
        60000))
        << "the rebuild start never answered on its channel";
    const qint64 pendant = terminer(reconstruction.processId(),
                                    [&](int ms) { return reconstruction.waitForFinished(ms); });
    ASSERT_GE(pendant, 0) << "SIGTERM did not end the rebuild start";
    EXPECT_LT(pendant, kGardeArretMs);
    // A compaction quicker than the stop ends on its own and starts the
    // program again, as it must; that start would write while the file is
    // read, so it is ended first, as the one after the compaction below.
    if (reconstruction.exitStatus() == QProcess::NormalExit) {
        ASSERT_NO_FATAL_FAILURE(terminerRelance());
    }
    verifierBase();

    // After: the compaction runs to its end, and the program starts again
    // on its own; that start is ended in turn.
    ASSERT_NO_FATAL_FAILURE(demarrer(reconstruction, {"/R"}));
    ASSERT_TRUE(reconstruction.waitForFinished(60000)) << "the compaction did not end";
    ASSERT_NO_FATAL_FAILURE(terminerRelance());
    verifierBase();
}

INSTANTIATE_TEST_SUITE_P(Plateformes, ArretReel,
                         ::testing::Values(Cas{"Offscreen", false}, Cas{"AccessibilityBridge", true}),
                         [](const ::testing::TestParamInfo<Cas> &info) { return std::string(info.param.nom); });

namespace {

struct SignalFin
{
    const char *nom;
    int numero;
};

class FinParSignal : public ::testing::TestWithParam<SignalFin>
{
};

} // namespace

// A first start as `scripts/run` makes it in a terminal (offscreen, no window
// to quit from), ended by what ends it there: Ctrl+C (SIGINT), the terminal
// closed (SIGHUP), or a plain "kill" (SIGTERM). Each ends it in its order
// with code 0, and the end's save has stored the settings the start alone
// never writes.
TEST_P(FinParSignal, AFirstStartEndedByTheSignalEndsInItsOrderAndKeepsItsSettings)
{
    test::DomicileTemporaire domicile;
    const QString binaire = test::CheminBinaire();
    ASSERT_TRUE(QFile::exists(binaire)) << binaire.toStdString();
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char *nom : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
        environnement.insert(QLatin1String(nom), qEnvironmentVariable(nom));

    QProcess programme;
    programme.setProcessEnvironment(environnement);
    programme.setProcessChannelMode(QProcess::MergedChannels);
    // A terminal's start: neither signal ignored, whatever started the test.
    programme.setChildProcessModifier([] {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGHUP, SIG_DFL);
    });
    programme.start(binaire, {});
    ASSERT_TRUE(programme.waitForStarted(10000));
    QString sortie;
    const auto attendre = [&](const QString &texte) {
        return test::Attendre(
                   [&] {
                       programme.waitForReadyRead(20);
                       sortie += QString::fromUtf8(programme.readAll());
                       return sortie.contains(texte) || programme.state() == QProcess::NotRunning;
                   },
                   60000)
            && sortie.contains(texte);
    };
    ASSERT_TRUE(attendre(QStringLiteral("main window shown"))) << sortie.toStdString();

    ::kill(pid_t(programme.processId()), GetParam().numero);
    const bool fini = programme.waitForFinished(kGardeArretMs * 2);
    sortie += QString::fromUtf8(programme.readAll());
    if (!fini) {
        programme.kill();
        programme.waitForFinished(5000);
    }
    ASSERT_TRUE(fini) << "the signal did not end the program\n" << sortie.toStdString();
    EXPECT_EQ(programme.exitStatus(), QProcess::NormalExit) << sortie.toStdString();
    EXPECT_EQ(programme.exitCode(), 0);

    const QString dossier = CalculerDossierDonnees(domicile.donnees(), QFileInfo(binaire).absolutePath());
    DefinirCheminBDD(dossier + QFileInfo(binaire).completeBaseName() + ".db");
    ASSERT_TRUE(OuvrirBaseDonnees());
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM configuration WHERE Cle IN ('Option SHIFT', 'Overlap')").toInt(), 2);
    RecordProperty("settings_rows", ValeurUnique("SELECT COUNT(*) FROM configuration").toString().toStdString());
    FermerBaseDonnees();
}

INSTANTIATE_TEST_SUITE_P(Signaux, FinParSignal,
                         ::testing::Values(SignalFin{"Sigterm", SIGTERM}, SignalFin{"Sigint", SIGINT},
                                           SignalFin{"Sighup", SIGHUP}),
                         [](const ::testing::TestParamInfo<SignalFin> &info) { return std::string(info.param.nom); });
