// The running program fetches a scheduled download at its minute into its
// folder and leaves no ".part" behind: from an FTP server started for the
// test (pyftpdlib), and over HTTPS from openssl s_server with a certificate
// of an authority made for the run, which the program trusts through
// SSL_CERT_FILE.
#include "foundation/database.h"
#include "foundation/lists.h"
#include "shell/data_folder.h"
#include "support/environment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <csignal>

using namespace ondi;

namespace {

// Puts one file of pseudo-random bytes in a served folder, stores a row pointing at it in the
// program's database, starts the program and compares what lands in the receiving folder. Each
// test brings its server up first, since the download may be due at once, then calls Programmer
// and VerifierReception in that order. The program's process belongs to the fixture, each server
// to its test. Lancer runs the certificate commands and turns a timeout, a crash or a nonzero code
// into a recorded failure.
bool Lancer(const QString &programme, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programme, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << programme.toStdString() << ' ' << arguments.join(' ').toStdString() << ":\n"
                      << p.readAll().toStdString();
        return false;
    }
    return true;
}

class TelechargementPlanifie : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_recus = m_domicile.racine() + "/recus";
        m_racine = m_domicile.racine() + "/serveur";
        ASSERT_TRUE(QDir().mkpath(m_recus));
        ASSERT_TRUE(QDir().mkpath(m_racine));
        m_source.resize(300000);
        // The fixed seed gives the same 300,000 bytes on each run. They range over 0 to 255, so a
        // transfer that altered line ends or stopped at a zero byte would show in the comparison.
        QRandomGenerator generateur(9);
        for (char &c : m_source)
            c = char(generateur.bounded(256));
        test::EcrireFichier(m_racine + "/emission.mp3", m_source);
    }

    void TearDown() override
    {
        // After a complete run VerifierReception has already ended the program; this is for a test
        // that stopped early.
        if (m_programme.state() != QProcess::NotRunning) {
            m_programme.kill();
            m_programme.waitForFinished(5000);
        }
    }

    // Stores a download of url due in the current minute (or the next when
    // this one is nearly over), then starts the program with environnement.
    void Programmer(const QString &url, const QString &login, const QString &passe,
                    const QProcessEnvironment &environnement = QProcessEnvironment::systemEnvironment())
    {
        QDateTime maintenant = QDateTime::currentDateTime();
        if (maintenant.time().second() > 45)
            maintenant = maintenant.addSecs(60);
        // Minutes since midnight: 10:07:20 gives 607, and 10:07:50 moves on to 608. At 23:59:50
        // the added minute passes midnight and gives 0.
        const int heure = maintenant.time().hour() * 60 + maintenant.time().minute();

        const QString binaire = test::CheminBinaire();
        const QString dossier = CalculerDossierDonnees(m_domicile.donnees(), QFileInfo(binaire).absolutePath());
        ASSERT_TRUE(QDir().mkpath(dossier));
        // The path has to be the one the program works out for itself from its own folder and
        // name, or it would start on another database.
        DefinirCheminBDD(dossier + QFileInfo(binaire).completeBaseName() + ".db");
        ASSERT_TRUE(OuvrirBaseDonnees());
        Executer("INSERT INTO telechargements (source, login, passe, repertoire, nom, heure, jours, debit_max, date, "
                 "debut, fin, actif, supprimer, passif) VALUES (?, ?, ?, ?, '', ?, 127, 0, 0, 0, 0, -1, -1, -1)",
                 {url, login, ChiffrerPasseListe(passe), m_recus + '/', heure});
        // Closed before the start, so that the test no longer holds the database when the program
        // opens it.
        FermerBaseDonnees();

        m_programme.setProcessEnvironment(environnement);
        m_programme.setProcessChannelMode(QProcess::MergedChannels);
        m_programme.start(binaire, {"/M"});
        ASSERT_TRUE(m_programme.waitForStarted());
    }

    // The file arrives whole, without its ".part", and the program then
    // ends cleanly.
    void VerifierReception()
    {
        const QString cible = m_recus + "/emission.mp3";
        // A missing file has size 0, so the wait simply goes on. Each poll makes a new QFileInfo
        // because an existing one caches the size; the contents are compared once, afterwards.
        ASSERT_TRUE(test::Attendre([&] { return QFileInfo(cible).size() == m_source.size(); }, 80000))
            << m_programme.readAll().toStdString();
        EXPECT_EQ(test::LireFichier(cible), m_source);
        EXPECT_FALSE(QFile::exists(cible + ".part"));

        ::kill(pid_t(m_programme.processId()), SIGTERM);
        ASSERT_TRUE(m_programme.waitForFinished(30000));
        EXPECT_EQ(m_programme.exitCode(), 0) << m_programme.readAll().toStdString();
    }

    // Declared before m_programme and so destroyed after it: the home outlasts the process that
    // works in it.
    test::DomicileTemporaire m_domicile;
    QString m_racine;
    QString m_recus;
    QByteArray m_source;
    QProcess m_programme;
};

TEST_F(TelechargementPlanifie, FromAnFtpServer)
{
    QProcess sonde;
    sonde.start(QStringLiteral("/usr/bin/python3"), {"-c", "import pyftpdlib"});
    // A missing interpreter fails the wait and a missing module gives a nonzero code; both skip
    // the test.
    if (!sonde.waitForFinished(20000) || sonde.exitStatus() != QProcess::NormalExit || sonde.exitCode() != 0)
        GTEST_SKIP() << "python3-pyftpdlib is missing";

    QProcess serveur;
    serveur.setStandardErrorFile(QProcess::nullDevice());
    serveur.start(QStringLiteral("/usr/bin/python3"),
                  {test::DossierSources() + "/tests/support/ftp_tls_server.py", m_racine, "u", "p"});
    ASSERT_TRUE(serveur.waitForStarted(10000) && serveur.waitForReadyRead(15000));
    // The server's first output line is its port. Text that is no number converts to 0, which the
    // next check refuses.
    const uint port = serveur.readLine().trimmed().toUInt();
    ASSERT_NE(port, 0u);
    // Runs on every later way out of the test, including the return made by a failed ASSERT.
    const auto arretServeur = qScopeGuard([&] {
        serveur.kill();
        serveur.waitForFinished(5000);
    });

    // An ASSERT that fails inside Programmer only leaves Programmer; this wrapper makes the test
    // stop too.
    ASSERT_NO_FATAL_FAILURE(Programmer(QStringLiteral("ftp://127.0.0.1:%1/emission.mp3").arg(port), "u", "p"));
    VerifierReception();
}

TEST_F(TelechargementPlanifie, FromAnHttpsServerItsAuthorityTrusted)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        GTEST_SKIP() << "the openssl tool is missing";

    // An authority of the run and the server's certificate for 127.0.0.1.
    const QString d = m_domicile.racine() + "/pki/";
    ASSERT_TRUE(QDir().mkpath(d));
    // The program connects by address, which the subject name "local" would not match, so the
    // address goes in as an alternative name. It is added at signing, through -extfile.
    test::EcrireFichier(d + "local.ext", "subjectAltName=IP:127.0.0.1\n");
    // With -nodes the keys are written unencrypted, so no command stops to ask for a passphrase.
    ASSERT_TRUE(
        Lancer(openssl,
               {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                d + "ca.key", "-out", d + "ca.pem", "-days", "2", "-subj", "/CN=Ondivelkaster Test Authority"}));
    ASSERT_TRUE(Lancer(openssl,
                       {"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                        d + "local.key", "-out", d + "local.csr", "-subj", "/CN=local"}));
    ASSERT_TRUE(Lancer(openssl,
                       {"x509", "-req", "-in", d + "local.csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key",
                        "-CAcreateserial", "-days", "2", "-extfile", d + "local.ext", "-out", d + "local.pem"}));

    quint16 port = 0;
    {
        // Listening without a port number lets the system pick a free one. The closing brace
        // releases it for s_server, which needs the number on its command line.
        QTcpServer libre;
        ASSERT_TRUE(libre.listen(QHostAddress::LocalHost));
        port = libre.serverPort();
    }
    QProcess serveur;
    // With -WWW, s_server resolves request paths against its working directory, so /emission.mp3
    // is the file written by SetUp.
    serveur.setWorkingDirectory(m_racine);
    serveur.setStandardOutputFile(QProcess::nullDevice());
    serveur.setStandardErrorFile(QProcess::nullDevice());
    serveur.start(openssl,
                  {"s_server", "-WWW", "-accept", QStringLiteral("127.0.0.1:%1").arg(port), "-cert", d + "local.pem",
                   "-key", d + "local.key"});
    ASSERT_TRUE(serveur.waitForStarted(10000));
    const auto arretServeur = qScopeGuard([&] {
        serveur.kill();
        serveur.waitForFinished(5000);
    });
    // A started process is not yet a listening one, and its output is discarded, so readiness is
    // tested by connecting, without a TLS handshake.
    ASSERT_TRUE(test::Attendre(
        [&] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            return s.waitForConnected(200);
        },
        10000));

    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    // Set only in the copy handed to the program. It names the authority's certificate, not the
    // server's, so the download depends on the chain being verified up to it.
    environnement.insert(QStringLiteral("SSL_CERT_FILE"), d + "ca.pem");
    ASSERT_NO_FATAL_FAILURE(
        Programmer(QStringLiteral("https://127.0.0.1:%1/emission.mp3").arg(port), QString(), QString(), environnement));
    VerifierReception();
}

} // namespace
