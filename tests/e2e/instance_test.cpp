// The real program, started twice and more: one instance per executable, the
// hand-over of a later start's request, a copy elsewhere running on its own,
// and a restart that waits for the old process to end.
#include "foundation/platform/instance.h"
#include "foundation/platform/processes.h"
#include "support/environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace ondi;
using ondi::test::CheminBinaire;
using ondi::test::DomicileTemporaire;

namespace {

bool vivant(qint64 pid)
{
    return test::ProcessusVivant(pid);
}

// One started copy of the program, its output gathered as it comes.
class Programme
{
public:
    Programme(const QString &executable, const QStringList &arguments, const QString &dossierCourant = {})
        : m_executable(executable)
    {
        m_processus.setProcessChannelMode(QProcess::MergedChannels);
        if (!dossierCourant.isEmpty())
            m_processus.setWorkingDirectory(dossierCourant);
        m_processus.start(executable, arguments);
        m_processus.waitForStarted(10000);
    }
    ~Programme()
    {
        if (m_processus.state() != QProcess::NotRunning) {
            m_processus.kill();
            m_processus.waitForFinished(5000);
        }
    }

    qint64 pid() const { return m_processus.processId(); }
    bool fini(int delaiMs) { return m_processus.waitForFinished(delaiMs); }
    int codeSortie() const { return m_processus.exitCode(); }
    bool enCours() const { return m_processus.state() == QProcess::Running; }
    QString sortie()
    {
        m_sortie += QString::fromUtf8(m_processus.readAll());
        return m_sortie;
    }
    // Waits until the instance answers on its channel.
    bool pret()
    {
        return test::Attendre([this] { return TrouverInstance(m_executable) == pid(); });
    }
    // Waits until the output holds the text (at least n times).
    bool attendreSortie(const QString &texte, int n = 1)
    {
        return test::Attendre([&] {
            m_processus.waitForReadyRead(20);
            return sortie().count(texte) >= n;
        });
    }

private:
    QString m_executable;
    QProcess m_processus;
    QString m_sortie;
};

class Instance : public ::testing::Test
{
protected:
    DomicileTemporaire domicile;
    QString binaire = CheminBinaire();

    void SetUp() override { ASSERT_TRUE(QFile::exists(binaire)) << binaire.toStdString(); }
    QString dossierDonneesRacine() const { return domicile.donnees() + "/Ondivelkaster"; }
};

} // namespace

TEST_F(Instance, LaterStartsHandTheirRequestToTheRunningInstance)
{
    Programme premier(binaire, {});
    ASSERT_TRUE(premier.pret()) << premier.sortie().toStdString();

    // The data folder is created by the first start.
    const QStringList dossiers = QDir(dossierDonneesRacine()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(dossiers.size(), 1);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}$").match(dossiers.first()).hasMatch());

    {
        Programme second(binaire, {});
        ASSERT_TRUE(second.fini(15000));
        EXPECT_EQ(second.codeSortie(), 0);
        EXPECT_TRUE(premier.attendreSortie("request received: OK"));
    }
    {
        // Started with the session while an instance runs: nothing is handed over.
        Programme second(binaire, {"/P"});
        ASSERT_TRUE(second.fini(15000));
        EXPECT_EQ(second.codeSortie(), 0);
    }
    {
        // A relative title file in upper case arrives as an absolute path.
        QDir(domicile.racine()).mkpath("titres/sub");
        Programme second(binaire, {"sub/nouveau.ODK"}, domicile.racine() + "/titres");
        ASSERT_TRUE(second.fini(15000));
        const QString attendu = domicile.racine() + "/titres/sub/nouveau.ODK";
        EXPECT_TRUE(premier.attendreSortie("request received: " + attendu)) << premier.sortie().toStdString();
        EXPECT_TRUE(premier.attendreSortie("title file to import: " + attendu));
    }
    {
        // A rebuild start is handed over as a plain "OK": no rebuild runs.
        Programme second(binaire, {"/R"});
        ASSERT_TRUE(second.fini(15000));
        EXPECT_TRUE(premier.attendreSortie("request received: OK", 2));
    }
    // Exactly one request per start that had one to give: "/P" gave none.
    EXPECT_EQ(premier.sortie().count("request received:"), 3) << premier.sortie().toStdString();
    EXPECT_TRUE(premier.enCours());
    EXPECT_EQ(TrouverInstance(binaire), premier.pid());

    // "CLOSE" runs the quit command: the instance ends normally.
    const ResultatRequete fermeture = EnvoyerRequete("CLOSE", 15000, binaire);
    EXPECT_TRUE(fermeture.remise);
    EXPECT_EQ(fermeture.reponse, QString("FERMETURE"));
    ASSERT_TRUE(premier.fini(15000));
    EXPECT_EQ(premier.codeSortie(), 0);
}

TEST_F(Instance, ACopyInAnotherFolderIsAnInstanceOfItsOwn)
{
    const QString ailleurs = domicile.racine() + "/autre/bin";
    ASSERT_TRUE(QDir().mkpath(ailleurs));
    const QString copie = ailleurs + "/ondivelkaster";
    ASSERT_TRUE(QFile::copy(binaire, copie));

    Programme premier(binaire, {});
    ASSERT_TRUE(premier.pret());
    Programme second(copie, {});
    ASSERT_TRUE(second.pret()) << second.sortie().toStdString();
    EXPECT_FALSE(second.fini(500));
    EXPECT_TRUE(premier.enCours());
    EXPECT_EQ(QDir(dossierDonneesRacine()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
    // Neither received anything from the other.
    EXPECT_FALSE(premier.sortie().contains("request received"));
    EXPECT_FALSE(second.sortie().contains("request received"));
}

TEST_F(Instance, RestartWaitsForTheOldProcessToEnd)
{
    auto premier = std::make_unique<Programme>(binaire, QStringList{});
    ASSERT_TRUE(premier->pret());
    const qint64 ancien = premier->pid();

    // What the exit action "restart" starts: the new start waits for this
    // process, so it cannot find the dying instance and hand it "OK".
    ASSERT_TRUE(LancerApresFin(ancien, binaire, {"/M"}));
    QThread::msleep(700);
    EXPECT_EQ(TrouverInstance(binaire), ancien);
    EXPECT_FALSE(premier->sortie().contains("request received: OK"));

    EXPECT_TRUE(EnvoyerRequete("CLOSE", 15000, binaire).remise);
    ASSERT_TRUE(premier->fini(15000));
    EXPECT_FALSE(premier->sortie().contains("request received: OK")) << premier->sortie().toStdString();
    premier.reset();

    std::optional<qint64> nouveau;
    ASSERT_TRUE(test::Attendre([&] {
        nouveau = TrouverInstance(binaire);
        return nouveau.has_value();
    }));
    EXPECT_NE(*nouveau, ancien);
    // The new start became the instance and stays.
    QThread::msleep(300);
    EXPECT_TRUE(vivant(*nouveau));
    EXPECT_TRUE(EnvoyerRequete("CLOSE", 15000, binaire).remise);
    EXPECT_TRUE(test::Attendre([&] { return !vivant(*nouveau); }));
    if (vivant(*nouveau))
        ::kill(pid_t(*nouveau), SIGKILL);
}

TEST_F(Instance, UninstallWithoutConfirmationLeavesTheInstanceRunning)
{
    Programme premier(binaire, {});
    ASSERT_TRUE(premier.pret());
    Programme desinstallation(binaire, {"/U"});
    ASSERT_TRUE(desinstallation.fini(15000));
    EXPECT_EQ(desinstallation.codeSortie(), 0);
    QThread::msleep(300);
    EXPECT_TRUE(premier.enCours()) << premier.sortie().toStdString() << premier.codeSortie();
    EXPECT_FALSE(premier.sortie().contains("request received"));
}

TEST_F(Instance, WithoutAdministrationRightsTheProgramEndsSilently)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to start the program as another user";
    const QString runuser = QStandardPaths::findExecutable("runuser");
    if (runuser.isEmpty())
        GTEST_SKIP() << "runuser is not installed";
    // The program must be reachable by that user for the test to mean anything.
    if (QProcess::execute(runuser, {"-u", "nobody", "--", "test", "-x", binaire}) != 0)
        GTEST_SKIP() << "the user nobody cannot run " << binaire.toStdString();

    QProcess processus;
    processus.setProcessChannelMode(QProcess::MergedChannels);
    processus.start(runuser, {"-u", "nobody", "--", binaire});
    ASSERT_TRUE(processus.waitForFinished(15000));
    EXPECT_EQ(processus.exitCode(), 0);
    EXPECT_TRUE(processus.readAll().isEmpty());
    EXPECT_FALSE(QDir(dossierDonneesRacine()).exists());
}
