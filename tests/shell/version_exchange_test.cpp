// The version question put to the publisher's server, against a scripted
// server behind a TLS front whose certificate comes from an authority made
// for the run: the form sent, what each reply leaves (notice, balloon,
// caption, next check), the size cap, one exchange at a time, the links the
// notice may open, and no request at all without a server.
#include "foundation/http.h"
#include "foundation/texts.h"
#include "foundation/workers.h"
#include "shell/version_exchange.h"
#include "shell/window_title.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;
using test::PairHttpFactice;
using test::ReponseScriptee;

namespace {

// The updater's clock is frozen at this value through Maintenant, so the time of the next check
// can be compared exactly instead of within a margin.
constexpr qint64 kMaintenant = 1700000000;

// HTTPS in front of the scripted peer: each TLS connection is relayed to
// the peer's plain port. Runs on the main thread's event loop, which the
// waits above turn.
class FrontTls final : public QObject
{
public:
    // Port 0 lets the system pick a free port. The result of listen is not looked at here: port()
    // gives 0 when the server is not listening, and the fixture's SetUp asserts on that.
    FrontTls(const QSslConfiguration &configuration, quint16 cible)
        : m_cible(cible)
    {
        m_serveur.setSslConfiguration(configuration);
        // QSslServer queues a connection only once its TLS handshake is done, so accepter handles
        // sockets that already carry decrypted data.
        connect(&m_serveur, &QSslServer::pendingConnectionAvailable, this, &FrontTls::accepter);
        m_serveur.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_serveur.serverPort(); }

private:
    void accepter()
    {
        // One signal may stand for several queued connections, so the queue is emptied until it
        // gives null.
        while (QTcpSocket *client = m_serveur.nextPendingConnection()) {
            // The upstream socket is a child of the client socket and dies with it; nothing else
            // has to free it.
            auto *amont = new QTcpSocket(client);
            amont->connectToHost(QHostAddress::LocalHost, m_cible);
            // The receiver named in each connect ties the lambda to that socket's life. Bytes
            // written while the upstream is still connecting wait in Qt's buffer.
            connect(client, &QTcpSocket::readyRead, amont, [client, amont] { amont->write(client->readAll()); });
            connect(amont, &QTcpSocket::readyRead, client, [client, amont] { client->write(amont->readAll()); });
            // When the peer closes, what it sent last is passed on first; disconnectFromHost then
            // waits for pending writes before closing. A reply ended by closing the connection,
            // without a length, thus arrives complete.
            connect(amont, &QTcpSocket::disconnected, client, [client, amont] {
                client->write(amont->readAll());
                client->disconnectFromHost();
            });
            // A client that leaves early, as one refusing an oversized reply may, cuts the
            // upstream at once. deleteLater is needed because this runs inside a signal of the
            // very socket being deleted.
            connect(client, &QTcpSocket::disconnected, client, [client, amont] {
                amont->abort();
                client->deleteLater();
            });
        }
    }

    QSslServer m_serveur;
    // The plain HTTP port of the scripted peer, on the local host.
    quint16 m_cible;
};

// Path of the openssl tool. Empty means the exchange tests cannot run: SetUpTestSuite clears it
// again when the certificates could not be made, and SetUp skips on it.
QString g_openssl;
// Holds the keys and certificates shared by the whole suite. A pointer, so that the directory is
// made only when needed and removed in TearDownTestSuite rather than at program exit.
std::unique_ptr<QTemporaryDir> g_dossier;

// Runs the tool to its end and returns whether it succeeded. A tool that does not start, takes
// over a minute, crashes or exits with another code than 0 is recorded as a test failure with its
// output.
bool Openssl(const QStringList &arguments)
{
    QProcess p;
    // openssl writes its errors to stderr; merged, they are part of what readAll puts in the
    // failure message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(g_openssl, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "openssl " << arguments.join(' ').toStdString() << ":\n" << p.readAll().toStdString();
        return false;
    }
    return true;
}

// Needs g_dossier to exist, so it may be called only after SetUpTestSuite has created the
// directory.
QString chemin(const char *nom)
{
    return g_dossier->filePath(QLatin1String(nom));
}

// Builds a reply whose first section holds a decoy, Version=0.1: a reader that ignored section
// names would take it for the answer.
QByteArray reponseVersion(const QByteArray &version, const QByteArray &lien = "https://example.org/odk.exe")
{
    // The literal is split after \xA9 because a hex escape runs on as long as hex digits follow,
    // and the "c" of "cutable" is one.
    return "[Autre]\r\nVersion=0.1\r\n[Version]\r\nVersion=" + version
        + "\r\nEx\xC3\xA9"
          "cutable="
        + lien + "\r\n";
}

} // namespace

// Each test queues replies on pair, runs an exchange with echanger and reads the outcome from
// mise. The updater talks TLS to m_front, which relays to pair, so the requests recorded are the
// decrypted ones.
class EchangeVersion : public ::testing::Test
{
protected:
    // Makes the certificates once for the suite: a self-signed authority, a signing request for
    // the local server, then its certificate signed by that authority. The chain of && stops at
    // the first step that fails.
    static void SetUpTestSuite()
    {
        g_openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (g_openssl.isEmpty() || !QSslSocket::supportsSsl())
            return;
        g_dossier = std::make_unique<QTemporaryDir>();
        QFile extensions(chemin("local.ext"));
        // The client connects to an IP address, which is checked against subjectAltName and not
        // against the name "local", hence the extension file. It is closed inside the condition so
        // that its content is on disk before openssl reads it.
        const bool ok = g_dossier->isValid() && extensions.open(QIODevice::WriteOnly)
            && extensions.write("subjectAltName=IP:127.0.0.1\n") > 0 && (extensions.close(), true)
            && Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", chemin("ca.key"), "-out", chemin("ca.pem"), "-days", "2", "-subj",
                        "/CN=Ondivelkaster Test Authority"})
            && Openssl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                        chemin("local.key"), "-out", chemin("local.csr"), "-subj", "/CN=local"})
            && Openssl({"x509", "-req", "-in", chemin("local.csr"), "-CA", chemin("ca.pem"), "-CAkey", chemin("ca.key"),
                        "-CAcreateserial", "-days", "2", "-extfile", chemin("local.ext"), "-out", chemin("local.pem")});
        if (!ok)
            g_openssl.clear();
    }
    static void TearDownTestSuite() { g_dossier.reset(); }

    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, but TearDown still runs, with m_front null and mise not
        // set up.
        if (g_openssl.isEmpty())
            GTEST_SKIP() << "the openssl tool or Qt's TLS backend is missing";
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(test::LireFichier(chemin("local.pem"))));
        configuration.setPrivateKey(QSslKey(test::LireFichier(chemin("local.key")), QSsl::Ec));
        // The front asks its clients for no certificate. This leaves the client's own check of the
        // front untouched.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_front = std::make_unique<FrontTls>(configuration, pair.port());
        ASSERT_NE(m_front->port(), 0);
        // A static setting, shared beyond this object: it names the authority that signed the
        // front's certificate, and TearDown sets it again.
        TIDHttp::DefinirFichierAutorites(chemin("ca.pem"));

        mise.Hote = QStringLiteral("127.0.0.1:%1").arg(m_front->port());
        // Replies are judged against this version, whatever the version of the program under test.
        mise.VersionReference = QStringLiteral("1.2.3.4");
        mise.Maintenant = [] { return kMaintenant; };
        mise.NomRadio = [] { return QStringLiteral("Radio Sud"); };
        // Reads the member at each call, so a test can change visible between two exchanges.
        mise.FenetreVisible = [this] { return visible; };
        // Links are recorded instead of being opened, so no browser starts.
        mise.OuvrirLien = [this](const QString &url) { ouverts.append(url); };
    }
    void TearDown() override
    {
        // The updater is stopped first, while the front and the peer it may still be talking to
        // exist.
        mise.Arreter();
        m_front.reset();
        TIDHttp::DefinirFichierAutorites(QString());
    }

    // One tick of the check timer, then the wait for the reply's handling.
    bool echanger()
    {
        // The slot is called directly, so no test waits for the timer's interval.
        mise.HorlogeMisesAJourTimer();
        // The timer is off during an exchange and on again once the reply is handled, which makes
        // it the end mark. A tick that is not due leaves it on, and this would return true with
        // nothing asked: before a second exchange, set ProchaineVerification to 0.
        return test::AttendreEnServant([this] { return mise.HorlogeMisesAJour.isActive(); });
    }

    // Declared before mise and so destroyed after it.
    PairHttpFactice pair;
    TMiseAJourInfos mise;
    bool visible = true;
    QStringList ouverts;

private:
    std::unique_ptr<FrontTls> m_front;
};

TEST_F(EchangeVersion, PostsTheFourFieldsInOrderToTheScript)
{
    pair.Ajouter(ReponseScriptee::Statut(200, reponseVersion("1.2.3.4")));
    ASSERT_TRUE(echanger());
    ASSERT_EQ(pair.nombreRequetes(), 1);
    const test::RequeteRecue requete = pair.requetes().at(0);
    EXPECT_EQ(requete.methode, "POST");
    EXPECT_EQ(requete.chemin, "/odk.php");
    EXPECT_EQ(requete.enTete("user-agent"), QByteArray(kUserAgent));
    const QList<test::PartieFormulaire> parties = test::PartiesFormulaire(requete);
    ASSERT_EQ(parties.size(), 4);
    EXPECT_EQ(parties.at(0).nom, "type");
    EXPECT_EQ(parties.at(0).contenu, "odk");
    EXPECT_EQ(parties.at(1).nom, "nom");
    EXPECT_EQ(parties.at(1).contenu, "Radio Sud");
    EXPECT_EQ(parties.at(2).nom, "version");
    // The version sent is the program's own, not the VersionReference set by the fixture.
    EXPECT_EQ(parties.at(2).contenu, VersionProgramme(4).toUtf8());
    EXPECT_EQ(parties.at(3).nom, "ram");
    bool nombre = false;
    // toLongLong gives 0 for text that is not a number, so the flag checked next tells a bad
    // format from a zero.
    EXPECT_GT(parties.at(3).contenu.toLongLong(&nombre), 0);
    EXPECT_TRUE(nombre) << parties.at(3).contenu.constData();
    for (const auto &partie : parties)
        EXPECT_TRUE(partie.enTetes.toLower().contains("charset=utf-8")) << partie.nom.constData();
}

TEST_F(EchangeVersion, NewerVersionBlinksAndAnnouncesWhileHidden)
{
    for (const bool fenetreVisible : {true, false}) {
        SCOPED_TRACE(fenetreVisible ? "window shown" : "window hidden");
        visible = fenetreVisible;
        // The first pass leaves the next check 36000 past a clock that does not move; without this
        // reset the second pass would ask nothing.
        mise.ProchaineVerification = 0;
        pair.Ajouter(ReponseScriptee::Statut(200, reponseVersion("99.0", "https://example.org/nouvelle.exe")));
        // A new spy for each pass, so the counts do not add up.
        QSignalSpy bulles(&mise, &TMiseAJourInfos::Bulle);
        ASSERT_TRUE(echanger());
        EXPECT_EQ(mise.NouvelleVersion, QStringLiteral("99.0"));
        EXPECT_EQ(mise.LienNouvelleVersion, QStringLiteral("https://example.org/nouvelle.exe"));
        EXPECT_TRUE(mise.HorlogeClignoteMiseAJour.isActive());
        EXPECT_EQ(mise.ProchaineVerification, kMaintenant + 36000);
        if (fenetreVisible) {
            EXPECT_EQ(bulles.count(), 0);
        } else {
            ASSERT_EQ(bulles.count(), 1);
            EXPECT_EQ(bulles.at(0).at(0).toString(), QStringLiteral("Ondivelkaster 99.0"));
            EXPECT_EQ(bulles.at(0).at(1).toString(), Texte(119));
        }
    }
    // The click opens the link kept from the last reply.
    mise.LabelMiseAJourClick();
    EXPECT_EQ(ouverts, QStringList{QStringLiteral("https://example.org/nouvelle.exe")});
}

TEST_F(EchangeVersion, EachReplyDecidesTheNextCheck)
{
    struct Cas
    {
        const char *nom;
        ReponseScriptee reponse;
        // Added to kMaintenant: 36000 after a version that could be read, 3600 after anything
        // else.
        qint64 delai;
    };
    const Cas cas[] = {
        {"same three first numbers", ReponseScriptee::Statut(200, reponseVersion("1.2.3.5")), 36000},
        {"older", ReponseScriptee::Statut(200, reponseVersion("1.0")), 36000},
        {"not a version", ReponseScriptee::Statut(200, reponseVersion("abc")), 3600},
        {"no [Version] section", ReponseScriptee::Statut(200, "[Autre]\r\nVersion=99.0\r\n"), 3600},
        {"empty", ReponseScriptee::Vide(), 3600},
        {"HTTP error", ReponseScriptee::Statut(500, reponseVersion("99.0")), 3600},
        {"20000 bytes announced", ReponseScriptee::Volumineuse(20000), 3600},
        {"endless, no length", ReponseScriptee::Volumineuse(qint64(1) << 32, true), 3600},
        {"connection closed", ReponseScriptee::FermerSansReponse(), 3600},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        mise.ProchaineVerification = 0;
        pair.Ajouter(c.reponse);
        QSignalSpy bulles(&mise, &TMiseAJourInfos::Bulle);
        ASSERT_TRUE(echanger());
        EXPECT_EQ(mise.ProchaineVerification, kMaintenant + c.delai);
        EXPECT_FALSE(mise.HorlogeClignoteMiseAJour.isActive());
        EXPECT_FALSE(mise.NoticeVisible());
        EXPECT_TRUE(mise.NouvelleVersion.isEmpty());
        EXPECT_EQ(bulles.count(), 0);
    }
}

TEST_F(EchangeVersion, OneExchangeAtATime)
{
    // The delay keeps the exchange open long enough to see the timer off.
    pair.Ajouter(ReponseScriptee::Statut(200, reponseVersion("1.2.3.4")).Delai(800));
    mise.Demarrer();
    mise.HorlogeMisesAJourTimer();
    // The timer stays off while the worker waits for its reply.
    EXPECT_FALSE(mise.HorlogeMisesAJour.isActive());
    ASSERT_TRUE(test::AttendreEnServant([this] { return mise.HorlogeMisesAJour.isActive(); }));
    EXPECT_EQ(pair.nombreConnexions(), 1);
    // Not due yet: the next tick asks nothing.
    mise.HorlogeMisesAJourTimer();
    EXPECT_TRUE(mise.HorlogeMisesAJour.isActive());
    // The condition is never true, so this just turns the event loop for the whole 300, giving an
    // unwanted connection time to show up.
    test::AttendreEnServant([] { return false; }, 300);
    EXPECT_EQ(pair.nombreConnexions(), 1);
}

TEST_F(EchangeVersion, TheBlinkStopsWithTheCaptionRestored)
{
    pair.Ajouter(ReponseScriptee::Statut(200, reponseVersion("99.0")));
    ASSERT_TRUE(echanger());
    QSignalSpy titres(&mise, &TMiseAJourInfos::TitreChange);
    // Called by hand, the blink goes through its two halves: the first shows the message and the
    // window title, the second a bare line break and an empty title.
    mise.HorlogeClignoteMiseAJourTimer();
    EXPECT_TRUE(mise.NoticeVisible());
    EXPECT_EQ(mise.TexteNotice(),
              QStringLiteral("Mise à jour version 99.0 en ligne !\nCliquez ici pour la télécharger."));
    mise.HorlogeClignoteMiseAJourTimer();
    EXPECT_TRUE(mise.NoticeVisible());
    EXPECT_EQ(mise.TexteNotice(), QStringLiteral("\n"));
    // Exact, since the event loop has not turned since the spy was made; after the next exchange
    // only a lower bound holds.
    ASSERT_EQ(titres.count(), 2);
    EXPECT_EQ(titres.at(0).at(0).toString(), TitreFenetre(0, QStringLiteral("Radio Sud")));
    EXPECT_EQ(titres.at(1).at(0).toString(), QString());

    mise.ProchaineVerification = 0;
    pair.Ajouter(ReponseScriptee::Statut(200, reponseVersion("1.2.3.4")));
    ASSERT_TRUE(echanger());
    EXPECT_FALSE(mise.HorlogeClignoteMiseAJour.isActive());
    EXPECT_FALSE(mise.NoticeVisible());
    EXPECT_TRUE(mise.TexteNotice().isEmpty());
    // The blink timer may have ticked during the wait; the last word is the caption.
    ASSERT_GE(titres.count(), 3);
    EXPECT_EQ(titres.constLast().at(0).toString(), TitreFenetre(0, QStringLiteral("Radio Sud")));
}

TEST_F(EchangeVersion, OnlyWebLinksAreOpened)
{
    struct Cas
    {
        const char *lien;
        bool ouvert;
    };
    const Cas cas[] = {
        {"https://example.org/odk.exe", true},
        {"HTTP://example.org/odk.exe", true},
        {"file:///bin/sh", false},
        {"/bin/sh", false},
        {"javascript:alert(1)", false},
        {"smb://serveur/partage/odk.exe", false},
        {"", false},
    };
    for (const Cas &c : cas) {
        ouverts.clear();
        // Set directly, so the click is tested without an exchange. The upper-case scheme must
        // pass, as schemes do not depend on case.
        mise.LienNouvelleVersion = QString::fromUtf8(c.lien);
        mise.LabelMiseAJourClick();
        EXPECT_EQ(ouverts.size(), c.ouvert ? 1 : 0) << c.lien;
    }
}

TEST_F(EchangeVersion, WithoutAServerNothingIsAskedAndTheLogSaysSoOnce)
{
    // Static because a Qt message handler is a plain function pointer, which a lambda with
    // captures cannot become. It is set to 0 again for runs that repeat the test in one process.
    static int s_lignes = 0;
    s_lignes = 0;
    const QtMessageHandler precedent = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &contexte, const QString &) {
            if (QByteArray(contexte.category) == "ondivelkaster.shell.version")
                ++s_lignes;
        });
    mise.Hote.clear();
    mise.Demarrer();
    mise.HorlogeMisesAJourTimer();
    mise.HorlogeMisesAJourTimer();
    // Restored before the checks, so that the handler does not outlive the test.
    qInstallMessageHandler(precedent);
    EXPECT_FALSE(mise.ThreadMiseAJourInfos);
    EXPECT_FALSE(mise.HorlogeMisesAJour.isActive());
    EXPECT_EQ(s_lignes, 1);
    // Lets a connection already on its way reach the peer before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(pair.nombreConnexions(), 0);
}

// Uses no fixture, so it also runs where the openssl tool is missing.
TEST(ReponseMiseAJour, ReadsTheVersionSectionInEitherEncoding)
{
    struct Cas
    {
        const char *nom;
        QByteArray corps;
        // Tells whether there was a body to read, not whether a version was found: a single blank
        // line counts as read, an empty body does not.
        bool lue;
        const char *version;
        const char *executable;
    };
    // The accented letter is C3 A9 in UTF-8 and the single byte C9, in upper case, in
    // Windows-1252, so key matching must ignore case beyond ASCII too. Spaces around the key and
    // the value are dropped.
    const Cas cas[] = {
        {"UTF-8",
         "[Version]\nVersion=2.0\nEx\xC3\xA9"
         "cutable=https://a/b\n",
         true, "2.0", "https://a/b"},
        {"Windows-1252",
         "[version]\r\nVERSION = 2.1 \r\nEX\xC9"
         "CUTABLE=https://a/c\r\n",
         true, "2.1", "https://a/c"},
        {"BOM and first key wins", "\xEF\xBB\xBF[Version]\nVersion=3\nVersion=4\n", true, "3", ""},
        {"another section only", "[Infos]\nVersion=5\n", true, "", ""},
        {"empty", "", false, "", ""},
        {"one blank line", "\r\n", true, "", ""},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const TReponseMiseAJour r = LireReponseMiseAJour(c.corps);
        EXPECT_EQ(r.Lue, c.lue);
        EXPECT_EQ(r.Version, QString::fromUtf8(c.version));
        EXPECT_EQ(r.Executable, QString::fromUtf8(c.executable));
    }
}

TEST(MemoireUtilisee, ResidentSizeInRoundedKiB)
{
    EXPECT_GT(MemoireUtilisee(), 0);
    // Bytes, then the KiB expected. Exact halves go to the even neighbour: 512 is 0.5 and gives 0,
    // 1536 is 1.5 and gives 2, 2560 is 2.5 and gives 2, while one byte more, 2561, gives 3.
    const qint64 cas[][2] = {{0, 0}, {511, 0}, {512, 0}, {513, 1}, {1536, 2}, {2560, 2}, {2561, 3}, {1024, 1}};
    for (const auto &c : cas)
        EXPECT_EQ(KioArrondis(c[0]), c[1]) << c[0];
}
