// The downloads engine against real servers started for the test: pyftpdlib
// (plain, without SIZE, explicit and implicit TLS) and openssl s_server for
// HTTPS. The certificates come from an authority made for the run, injected
// as the trusted roots.
#include "media/downloads.h"
#include "support/environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

using namespace ondi;
using namespace ondi::test;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

// The seed fixes the sequence, so a given size and seed yield the same bytes on each run. The
// values span 0 to 255, line ends included, so a transfer that converted text would not compare
// equal to the source.
QByteArray Aleatoire(qsizetype taille, quint32 graine)
{
    QRandomGenerator generateur(graine);
    QByteArray octets(taille, Qt::Uninitialized);
    for (char &c : octets)
        c = char(generateur.bounded(256));
    return octets;
}

// Blocks until the tool ends. A start failure, a wait past 60 s, a crash or a non-zero exit code
// adds a non-fatal test failure carrying the command line and its output, then returns false so
// that the caller can stop its chain.
bool Executer(const QString &programme, const QStringList &arguments)
{
    QProcess p;
    // Tools report errors on standard error; merging the channels lets the single readAll() below
    // pick them up.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programme, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << programme.toStdString() << ' ' << arguments.join(' ').toStdString() << ":\n"
                      << p.readAll().toStdString();
        return false;
    }
    return true;
}

// Both modules are imported because the TLS modes of the server need OpenSSL as well. A failed
// import makes Python exit with a non-zero code, which reads as absent here without adding a test
// failure.
bool PyftpdlibPresent()
{
    QProcess p;
    p.start(kPython, {"-c", "import pyftpdlib, OpenSSL"});
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The test FTP server of tests/support, stopped with the object.
class ServeurFtp final
{
public:
    // The user "u" and password "p" given to the script must match those Telecharger puts in its
    // items. The script prints its port as its first line of output. If it does not start, stays
    // silent for 15 s or prints no number, the port remains 0, and the tests check for that value.
    ServeurFtp(const QString &racine, const QStringList &options)
    {
        m_processus.setStandardErrorFile(QProcess::nullDevice());
        m_processus.start(kPython,
                          QStringList{DossierSources() + "/tests/support/ftp_tls_server.py", racine, "u", "p"} + options);
        if (m_processus.waitForStarted(10000) && m_processus.waitForReadyRead(15000))
            m_port = quint16(m_processus.readLine().trimmed().toUInt());
    }
    ~ServeurFtp()
    {
        // The wait after the kill lets the process be reaped before QProcess is destroyed, so one
        // server is gone before the next case starts another.
        m_processus.kill();
        m_processus.waitForFinished(5000);
    }
    quint16 port() const { return m_port; }

private:
    QProcess m_processus;
    quint16 m_port = 0;
};

// Binding to port 0 makes the system pick an unused port. The listener closes when the function
// returns, which leaves the number free for the child process to bind.
quint16 PortLibre()
{
    QTcpServer serveur;
    serveur.listen(QHostAddress::LocalHost, 0);
    return serveur.serverPort();
}

// openssl s_server serving the files of a folder.
class ServeurHttps final
{
public:
    ServeurHttps(const QString &openssl, const QString &racine, const QString &certificat, const QString &cle)
    {
        m_port = PortLibre();
        // With -WWW, s_server resolves the requested path against its working directory, so /f.bin
        // is served only if the process starts inside the folder that holds it.
        m_processus.setWorkingDirectory(racine);
        m_processus.setStandardOutputFile(QProcess::nullDevice());
        m_processus.setStandardErrorFile(QProcess::nullDevice());
        m_processus.start(openssl,
                          {"s_server", "-WWW", "-accept", QStringLiteral("127.0.0.1:%1").arg(m_port), "-cert",
                           certificat, "-key", cle});
        // A started process may not be listening yet, so short TCP connections are tried until one
        // is accepted, for up to 10 s. A probe closes without a TLS handshake and only shows that
        // the port is open.
        m_pret = m_processus.waitForStarted(10000)
            && Attendre(
                     [this] {
                         QTcpSocket s;
                         s.connectToHost(QHostAddress::LocalHost, m_port);
                         return s.waitForConnected(200);
                     },
                     10000);
    }
    ~ServeurHttps()
    {
        m_processus.kill();
        m_processus.waitForFinished(5000);
    }
    bool pret() const { return m_pret; }
    quint16 port() const { return m_port; }

private:
    QProcess m_processus;
    quint16 m_port = 0;
    bool m_pret = false;
};

} // namespace

// The tool checks and the certificates are made once for the suite, while each test gets its own
// folder and engine. Telecharger drives one attempt, and the connected signals leave behind the
// offsets, the sizes and the number of ends that the tests compare.
class TelechargementsServeurs : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pyftpdlib = PyftpdlibPresent();
        s_openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (s_openssl.isEmpty())
            return;
        s_certificats = std::make_unique<QTemporaryDir>();
        const QString d = s_certificats->path() + '/';
        QFile extensions(d + "local.ext");
        const bool ok = s_certificats->isValid() && extensions.open(QIODevice::WriteOnly)
            && extensions.write("subjectAltName=IP:127.0.0.1\n") > 0 && (extensions.close(), true)
            && Executer(s_openssl,
                        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                         "-keyout", d + "ca.key", "-out", d + "ca.pem", "-days", "2", "-subj",
                         "/CN=Ondivelkaster Test Authority"})
            && Executer(s_openssl,
                        {"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                         "-keyout", d + "local.key", "-out", d + "local.csr", "-subj", "/CN=local"})
            && Executer(s_openssl,
                        {"x509", "-req", "-in", d + "local.csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key",
                         "-CAcreateserial", "-days", "2", "-extfile", d + "local.ext", "-out", d + "local.pem"});
        // RequerirOpenssl looks for an empty path, so a failed step counts the same as a missing
        // tool.
        if (!ok)
            s_openssl.clear();
    }
    static void TearDownTestSuite() { s_certificats.reset(); }

    // Valid only once SetUpTestSuite has found openssl, since the folder pointer is null
    // otherwise.
    static QString Certificat(const QString &nom) { return s_certificats->filePath(nom); }

    void SetUp() override
    {
        ASSERT_TRUE(m_dossier.isValid());
        ASSERT_TRUE(QDir().mkpath(Racine()));
        // Resume offset and size are copied when the work begins, because the item may have
        // changed by the time the test looks at it. One entry is added per start, so the lists
        // also show how many starts took place.
        QObject::connect(&m_moteur, &TIndyDownloads::OnBeginWork, [this](TIndyDownloadableFile *e) {
            m_reprisesAuDebut << e->Reprise;
            m_taillesAuDebut << e->Taille;
        });
        QObject::connect(&m_moteur, &TIndyDownloads::OnSucceeded, [this] { ++m_fins; });
        QObject::connect(&m_moteur, &TIndyDownloads::OnFailed, [this] { ++m_fins; });
    }
    // The authority file is a static setting shared by all engines in the process; without this
    // reset a test would leave its trusted root to the next one.
    void TearDown() override { TIndyDownloads::DefinirFichierAutorites(QString()); }

    void RequerirPyftpdlib()
    {
        if (!s_pyftpdlib)
            GTEST_SKIP() << "python3-pyftpdlib (with python3-openssl) is missing";
    }
    void RequerirOpenssl()
    {
        if (s_openssl.isEmpty())
            GTEST_SKIP() << "the openssl tool is missing (or could not make the test certificates)";
    }

    QString Racine() const { return m_dossier.filePath(QStringLiteral("racine")); }
    QString Cible() const { return m_dossier.filePath(QStringLiteral("recus/cible.bin")); }
    QString Journal() const { return m_dossier.filePath(QStringLiteral("commandes.log")); }

    // Runs one attempt of a new item (a retry: the ".part" is kept) to its
    // end; returns the item.
    TIndyDownloadableFile *Telecharger(const QString &url, int tentatives = 1)
    {
        // Counters and lists restart from empty so that the wait below cannot be satisfied by the
        // end of an earlier download.
        m_fins = 0;
        m_reprisesAuDebut.clear();
        m_taillesAuDebut.clear();
        m_moteur.Vider();
        // The engine takes ownership of the item through the unique_ptr; the returned pointer is
        // borrowed, and the next call empties the engine first.
        TIndyDownloadableFile *e = m_moteur.Ajouter(std::make_unique<TIndyDownloadableFile>(
            m_moteur, url, QStringLiteral("u"), QStringLiteral("p"), Cible(), -1, 0, tentatives, 0, 1500, false, true));
        // The state is set by hand and the attempt launched directly, so one call runs one
        // attempt. Afterwards the tests read state 2 for a success and 1 for a failed attempt.
        e->Etat = 3;
        e->LancerTentative(false);
        // Both conditions are needed: the end signal can be counted while the task is still busy.
        // Processing events in the loop delivers the signals that come from the worker.
        EXPECT_TRUE(Attendre([&] {
            QCoreApplication::processEvents();
            return m_fins > 0 && !e->Tache.Occupe();
        }));
        return e;
    }

    QStringList Commandes() const { return QString::fromUtf8(LireFichier(Journal())).split('\n', Qt::SkipEmptyParts); }

    static inline bool s_pyftpdlib = false;
    static inline QString s_openssl;
    static inline std::unique_ptr<QTemporaryDir> s_certificats;

    // Declared before the engine and therefore destroyed after it, so the folder outlives the code
    // that writes into it.
    QTemporaryDir m_dossier;
    TIndyDownloads m_moteur;
    int m_fins = 0;
    QList<qint64> m_reprisesAuDebut;
    QList<qint64> m_taillesAuDebut;
};

TEST_F(TelechargementsServeurs, FtpResumesByRestInBinaryMode)
{
    RequerirPyftpdlib();
    const QByteArray source = Aleatoire(50000, 5);
    EcrireFichier(Racine() + "/f.bin", source);
    ServeurFtp serveur(Racine(), {"--log", Journal()});
    ASSERT_NE(serveur.port(), 0);
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/f.bin").arg(serveur.port());

    // The ".part" of a cut run, its tail spoilt: only the rewind of 4096
    // bytes gives the source back.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Cible()).absolutePath()));
    // The part file is 5904 + 4096 = 10000 bytes long, so the resume point is 10000 - 4096 = 5904.
    // A resume at 10000 would leave the '!' bytes inside the result.
    EcrireFichier(Cible() + ".part", source.left(5904) + QByteArray(4096, '!'));
    TIndyDownloadableFile *e = Telecharger(url);
    EXPECT_EQ(e->Etat, 2);
    EXPECT_EQ(LireFichier(Cible()), source);
    EXPECT_EQ(m_reprisesAuDebut, QList<qint64>{5904});
    EXPECT_EQ(m_taillesAuDebut, QList<qint64>{50000});
    const QStringList commandes = Commandes();
    EXPECT_TRUE(commandes.contains("REST 5904")) << commandes.join(", ").toStdString();
    EXPECT_TRUE(commandes.contains("RETR f.bin"));
    // pyftpdlib refuses SIZE and REST in ASCII mode: binary comes first.
    const qsizetype binaire = commandes.indexOf("TYPE I");
    // Checked first because a missing "TYPE I" gives index -1, and every position in the loop
    // would then pass as later.
    ASSERT_GE(binaire, 0);
    for (qsizetype i = 0; i < commandes.size(); ++i)
        if (commandes.at(i).startsWith("SIZE") || commandes.at(i).startsWith("REST")) {
            EXPECT_GT(i, binaire) << commandes.at(i).toStdString();
        }

    QFile::remove(Cible());
    // The "REST 5904" of the resumed run must not be left in the log, or the loop below would take
    // it for a command of the fresh run.
    QFile::remove(Journal());
    e = Telecharger(url);
    EXPECT_EQ(e->Etat, 2);
    EXPECT_EQ(LireFichier(Cible()), source);
    EXPECT_EQ(m_reprisesAuDebut, QList<qint64>{0});
    for (const QString &c : Commandes())
        EXPECT_FALSE(c.startsWith("REST") && c != "REST 0") << "a first run starts from zero";
}

TEST_F(TelechargementsServeurs, FtpWithoutSizeFailsTheAttempt)
{
    RequerirPyftpdlib();
    EcrireFichier(Racine() + "/f.bin", Aleatoire(2000, 6));
    ServeurFtp serveur(Racine(), {"--no-size"});
    ASSERT_NE(serveur.port(), 0);
    TIndyDownloadableFile *e = Telecharger(QStringLiteral("ftp://127.0.0.1:%1/f.bin").arg(serveur.port()));
    EXPECT_EQ(e->Etat, 1);
    // The item was created with a count of 1, so one failed attempt brings it to 2.
    EXPECT_EQ(e->Tentatives, 2);
    EXPECT_FALSE(QFile::exists(Cible()));
}

TEST_F(TelechargementsServeurs, TlsSucceedsWithTheTrustedAuthorityOnly)
{
    RequerirOpenssl();
    const QByteArray source = Aleatoire(30000, 7);
    EcrireFichier(Racine() + "/f.bin", source);
    struct Cas
    {
        const char *nom;
        // Any value other than "https" is also passed unchanged to the FTP script as its --tls
        // mode.
        const char *serveur; // "https", "explicit", "implicit"
        const char *schema;
        bool autorite;
        bool reussit;
    };
    // Each trusted case has an untrusted twin that differs only in the authority, apart from the
    // capitals case, which checks the scheme's letter case. The last row trusts the authority, so
    // its failure comes from plain FTP meeting a server that expects TLS at once.
    const Cas cas[] = {
        {"https, trusted", "https", "https", true, true},
        {"https, not trusted", "https", "https", false, false},
        {"ftps: explicit AUTH TLS, trusted", "explicit", "ftps", true, true},
        {"ftps: explicit AUTH TLS, not trusted", "explicit", "ftps", false, false},
        {"sftp: implicit TLS, trusted", "implicit", "sftp", true, true},
        {"SFTP in capitals: implicit TLS", "implicit", "SFTP", true, true},
        {"sftp: implicit TLS, not trusted", "implicit", "sftp", false, false},
        {"ftp on an implicit TLS server", "implicit", "ftp", true, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const bool https = QByteArray(c.serveur) == "https";
        if (!https && !s_pyftpdlib) {
            std::cout << "skipped without pyftpdlib: " << c.nom << '\n';
            continue;
        }
        // Set again for each case, before the attempt starts; an empty path withdraws the test
        // authority that signed local.pem.
        TIndyDownloads::DefinirFichierAutorites(c.autorite ? Certificat("ca.pem") : QString());
        // Both pointers live inside the loop body, so the server of a case is stopped before the
        // next case begins, even when an ASSERT returns early.
        std::unique_ptr<ServeurHttps> serveurHttps;
        std::unique_ptr<ServeurFtp> serveurFtp;
        quint16 port = 0;
        if (https) {
            serveurHttps = std::make_unique<ServeurHttps>(s_openssl, Racine(), Certificat("local.pem"),
                                                          Certificat("local.key"));
            ASSERT_TRUE(serveurHttps->pret());
            port = serveurHttps->port();
        } else {
            serveurFtp = std::make_unique<ServeurFtp>(
                Racine(),
                QStringList{"--tls", c.serveur, "--cert", Certificat("local.pem"), "--key", Certificat("local.key")});
            port = serveurFtp->port();
            ASSERT_NE(port, 0);
        }
        // A success leaves its file behind, and the next case may expect that no file exists.
        QFile::remove(Cible());
        TIndyDownloadableFile *e = Telecharger(
            QStringLiteral("%1://127.0.0.1:%2/f.bin").arg(QLatin1String(c.schema)).arg(port));
        EXPECT_EQ(e->Etat, c.reussit ? 2 : 1);
        if (c.reussit)
            EXPECT_EQ(LireFichier(Cible()), source);
        else
            EXPECT_FALSE(QFile::exists(Cible()));
    }
}
