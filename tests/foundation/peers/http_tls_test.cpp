// HTTPS through the client: the server's certificate and name are checked
// against the trusted roots, and TLS older than 1.2 is refused. The
// authority and certificates are made for the run with the openssl tool,
// which also plays the server.
#include "foundation/http.h"
#include "support/environment.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace ondi;
using namespace ondi::test;

namespace {

// Path of the openssl tool, and also the flag for the whole suite: when it is empty, SetUp skips
// the test.
QString g_openssl;
// Holds the keys, requests and certificates. TearDownTestSuite deletes it explicitly instead of
// leaving it to the end of the program.
std::unique_ptr<QTemporaryDir> g_dossier;

// Needs g_dossier to be set, which SetUpTestSuite does before its first call.
QString Chemin(const QString &nom)
{
    return g_dossier->filePath(nom);
}

bool Openssl(const QStringList &arguments)
{
    // Both output channels are merged so that the failure message carries what the tool wrote to
    // its error output.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(g_openssl, arguments);
    // waitForFinished is false on a timeout of 60 seconds and also when the tool could not start.
    // The exit status is tested before the code because the code means nothing after a crash.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "openssl " << arguments.join(' ').toStdString() << ":\n" << p.readAll().toStdString();
        return false;
    }
    return true;
}

// A key and a certificate signed by the test authority, for that
// subjectAltName.
bool Certificat(const QString &nom, const QString &nomAlternatif)
{
    QFile extensions(Chemin(nom + QStringLiteral(".ext")));
    if (!extensions.open(QIODevice::WriteOnly))
        return false;
    extensions.write("subjectAltName=" + nomAlternatif.toUtf8() + "\n");
    // Closing writes out the buffered line; openssl opens this file by name just below and would
    // otherwise find it empty.
    extensions.close();
    // Two steps, the second run only if the first succeeds: a new key with its signing request,
    // then the request signed by the test authority. The alternative name is given at the signing
    // step, through the extension file.
    return Openssl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                    Chemin(nom + ".key"), "-out", Chemin(nom + ".csr"), "-subj", "/CN=" + nom})
        && Openssl({"x509", "-req", "-in", Chemin(nom + ".csr"), "-CA", Chemin("ca.pem"), "-CAkey", Chemin("ca.key"),
                    "-CAcreateserial", "-days", "2", "-extfile", extensions.fileName(), "-out", Chemin(nom + ".pem")});
}

// Asks the system for a free port by binding to port 0. The port is released when the local server
// is destroyed on return, which is what lets s_server bind it afterwards.
quint16 PortLibre()
{
    QTcpServer serveur;
    serveur.listen(QHostAddress::LocalHost, 0);
    return serveur.serverPort();
}

// openssl s_server answering every request with a status page.
class ServeurTls final
{
public:
    ServeurTls(const QString &certificat, const QStringList &options)
    {
        m_port = PortLibre();
        // The output goes to the null device, so nothing has to read it while the server runs.
        m_processus.setStandardOutputFile(QProcess::nullDevice());
        m_processus.setStandardErrorFile(QProcess::nullDevice());
        m_processus.start(g_openssl,
                          QStringList{"s_server", "-www", "-accept", QStringLiteral("127.0.0.1:%1").arg(m_port),
                                      "-cert", Chemin(certificat + ".pem"), "-key", Chemin(certificat + ".key")}
                              + options);
        // A started process may not be listening yet, so being ready also requires a TCP
        // connection to the port to succeed. The probe sends nothing and is closed at once.
        m_pret = m_processus.waitForStarted(10000)
            && Attendre(
                     [this] {
                         QTcpSocket s;
                         s.connectToHost(QHostAddress::LocalHost, m_port);
                         return s.waitForConnected(200);
                     },
                     10000);
    }
    ~ServeurTls()
    {
        // s_server runs until it is stopped. Waiting after the kill lets the process end before
        // the QProcess member is destroyed.
        m_processus.kill();
        m_processus.waitForFinished(5000);
    }

    bool pret() const { return m_pret; }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1/").arg(m_port); }

private:
    QProcess m_processus;
    quint16 m_port = 0;
    bool m_pret = false;
};

} // namespace

class HttpTls : public ::testing::Test
{
protected:
    // Runs once for the suite, since making keys and certificates is slow compared with the tests.
    // The authority comes first because both certificates are signed with its key.
    static void SetUpTestSuite()
    {
        g_openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (g_openssl.isEmpty())
            return;
        g_dossier = std::make_unique<QTemporaryDir>();
        const bool ok = g_dossier->isValid()
            && Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", Chemin("ca.key"), "-out", Chemin("ca.pem"), "-days", "2", "-subj",
                        "/CN=Ondivelkaster Test Authority"})
            && Certificat(QStringLiteral("local"), QStringLiteral("IP:127.0.0.1"))
            && Certificat(QStringLiteral("other"), QStringLiteral("DNS:other.example"));
        // From here on an empty path stands for "tool missing" and "certificates not made" alike.
        if (!ok)
            g_openssl.clear();
    }
    static void TearDownTestSuite() { g_dossier.reset(); }

    void SetUp() override
    {
        if (g_openssl.isEmpty())
            GTEST_SKIP() << "the openssl tool is missing (or could not make the test certificates)";
    }
    // The authority file is set on the class, not on a client, so it would outlast the test. It is
    // reset here because TearDown also runs after an ASSERT has left the test early.
    void TearDown() override { TIDHttp::DefinirFichierAutorites(QString()); }
};

TEST_F(HttpTls, CertificateAndVersionDecideTheOutcome)
{
    struct Cas
    {
        const char *nom;
        const char *certificat;
        // Whether the client is told to trust the test authority for this row.
        bool autoriteInjectee;
        QStringList options;
        std::optional<int> codeCurl; // none: succeeds
    };
    const Cas cas[] = {
        {"trusted authority, right address", "local", true, {}, std::nullopt},
        {"TLS 1.2 only", "local", true, {"-tls1_2"}, std::nullopt},
        {"TLS 1.3 only", "local", true, {"-tls1_3"}, std::nullopt},
        {"certificate for another name", "other", true, {}, CURLE_PEER_FAILED_VERIFICATION},
        {"authority not trusted", "local", false, {}, CURLE_PEER_FAILED_VERIFICATION},
        // Debian's OpenSSL policy refuses TLS 1.1 on its own as well; this
        // row holds the outcome, whichever of the two refuses first.
        {"TLS 1.1 only", "local", true, {"-tls1_1", "-cipher", "DEFAULT:@SECLEVEL=0"}, CURLE_SSL_CONNECT_ERROR},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // One server per row, as the protocol options are fixed when it starts. It is stopped at
        // the end of the pass.
        ServeurTls serveur(QString::fromLatin1(c.certificat), c.options);
        ASSERT_TRUE(serveur.pret());
        // Set on every pass, to an empty path if need be, so that a row without the authority does
        // not inherit it from the row before.
        TIDHttp::DefinirFichierAutorites(c.autoriteInjectee ? Chemin("ca.pem") : QString());
        TIDHttp http;
        try {
            const QByteArray corps = http.Get(serveur.url());
            // Reached only when Get returned: a row that expects a curl error fails here.
            EXPECT_FALSE(c.codeCurl) << "succeeded";
            EXPECT_EQ(http.CodeReponse(), 200);
            EXPECT_FALSE(corps.isEmpty());
        } catch (const ErreurHttp &e) {
            // Must be an ASSERT: it leaves the test when the row expected success, before the next
            // line dereferences an empty optional.
            ASSERT_TRUE(c.codeCurl) << e.what();
            EXPECT_EQ(e.codeCurl(), *c.codeCurl) << e.what();
        }
    }
}
