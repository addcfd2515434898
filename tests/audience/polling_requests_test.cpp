// What each kind of audience server is asked, from this computer and
// through the station's script, and how its answer reads, against a
// scripted peer on loopback.
#include "audience/listener_polling.h"
#include "foundation/http.h"
#include "support/fake_http_peer.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace ondi;

namespace ondi {
// Failures name the figures rather than the bytes.
[[maybe_unused]] static void PrintTo(const TResultatServeur &r, std::ostream *os)
{
    *os << qPrintable(TexteItemResultat(r)) << " (slots " << r.Slots << ", listeners " << r.Auditeurs << ")";
}
} // namespace ondi
using namespace ondi::test;

namespace {

// Builds one server entry; the arguments left out stay empty, which is what the tests use for "not
// filled in".
TServeur serveur(int type, const QString &adresse, const QString &login = {}, const QString &passe = {},
                 const QString &montage = {})
{
    TServeur s;
    s.Id = 1;
    s.TypeServeur = type;
    s.Adresse = adresse;
    s.Login = login;
    s.Passe = passe;
    s.Montage = montage;
    return s;
}

// The values follow the order of TResultatServeur's fields. The figures default to 0, so
// resultat(2) expects not only state 2 but also that a failed poll leaves no figure behind.
TResultatServeur resultat(int etat, int capacite = 0, int auditeurs = 0, int bitrate = 0, int moyenne = 0)
{
    return {etat, capacite, auditeurs, bitrate, moyenne};
}

QString adresse(const PairHttpFactice &pair)
{
    // Host and port without a scheme, the form a user may type; the same text also serves as the
    // audience service's host.
    return QStringLiteral("127.0.0.1:%1").arg(pair.port());
}

// The parts of a multipart/form-data body (name, content), in order.
QList<QPair<QString, QString>> champsFormulaire(const RequeteRecue &requete)
{
    // Names and contents are decoded as UTF-8, so that an accented password is compared as text.
    QList<QPair<QString, QString>> resultat;
    for (const PartieFormulaire &p : PartiesFormulaire(requete))
        resultat.append({QString::fromUtf8(p.nom), QString::fromUtf8(p.contenu)});
    return resultat;
}

// The five figures all differ, so two swapped fields would show. Other tests edit this page: they
// rely on ">5<" occurring once and on the closing tag being its last 18 characters. It has no
// LISTENER elements, because the program reads CURRENTLISTENERS and AVERAGETIME where the script
// counts the list.
const QByteArray kShoutcastEnDirect = "<?xml version=\"1.0\" standalone=\"yes\" ?>\n"
                                      "<SHOUTCASTSERVER><CURRENTLISTENERS>5</CURRENTLISTENERS>"
                                      "<MAXLISTENERS>100</MAXLISTENERS><AVERAGETIME>60</AVERAGETIME>"
                                      "<STREAMSTATUS>1</STREAMSTATUS><BITRATE>128</BITRATE></SHOUTCASTSERVER>";

} // namespace

TEST(RequetesAudience, HoteEtPortDeLAdresse)
{
    struct Cas
    {
        const char *adresse;
        const char *hote;
        // The port is kept as text, the form in which it is posted to the script.
        const char *port;
    } const cas[] = {
        {"radio.example:8000", "radio.example", "8000"},
        {"  HTTP://Radio.Example:8010/status  ", "radio.example", "8010"},
        {"radio.example", "radio.example", "80"},
        {"http://radio.example/", "radio.example", "80"},
        {"", "", "80"},
        {"not a host", "", "80"},
    };
    for (const Cas &c : cas) {
        // Empty input is a row of its own: it must give an empty host, not an error.
        const THotePortAudience hp = HotePortAudience(QString::fromUtf8(c.adresse));
        EXPECT_EQ(hp.Hote, QString::fromUtf8(c.hote)) << c.adresse;
        EXPECT_EQ(hp.Port, QString::fromUtf8(c.port)) << c.adresse;
    }
}

// Every type's request as the server receives it: the path and query (the
// password, login and mount encoded so that "&", "#", "+" and blanks reach
// it intact), Basic authentication with the trimmed login and password, and
// the program's User-Agent.
TEST(RequetesAudience, RequeteDeChaqueType)
{
    // Some rows hold values that need cleaning: " p&ss #1+ " is trimmed, then encoded as
    // p%26ss%20%231%2B; a stream number that is no number becomes sid=0; a mount gets its missing
    // slash, and an empty one becomes "/", sent as %2F.
    struct Cas
    {
        const char *nom;
        int type;
        const char *login;
        const char *passe;
        // Plain Shoutcast must ignore it, which is why that row holds "/ignored" and its target
        // has no trace of it.
        const char *montage;
        QList<QByteArray> cibles; // every request, in order
    } const cas[] = {
        {"shoutcast",
         kTypeAudienceShoutcast,
         "admin",
         " p&ss #1+ ",
         "/ignored",
         {"/admin.cgi?mode=viewxml&pass=p%26ss%20%231%2B"}},
        {"shoutcast 2", kTypeAudienceShoutcast2, "admin", "s=3", " 2 ", {"/admin.cgi?mode=viewxml&sid=2&pass=s%3D3"}},
        {"shoutcast 2, id not a number",
         kTypeAudienceShoutcast2,
         "admin",
         "x",
         "abc",
         {"/admin.cgi?mode=viewxml&sid=0&pass=x"}},
        {"icecast",
         kTypeAudienceIcecast,
         "admin",
         "hack&me",
         "live one",
         {"/admin/stats", "/admin/listclients?mount=%2Flive%20one"}},
        {"icecast, empty mount",
         kTypeAudienceIcecast,
         "admin",
         "x",
         "",
         {"/admin/stats", "/admin/listclients?mount=%2F"}},
        {"steamcast", kTypeAudienceSteamcast, "", "", "/stream", {"/status.xml"}},
        {"audience service", kTypeAudienceService, " r&d ", "", "", {"/currentaudience.cfm?radiouid=r%26d"}},
    };
    // A status page that every type accepts far enough for its requests.
    const QByteArray page = kShoutcastEnDirect.chopped(18)
        + "<source mount=\"/live one\"></source><source mount=\"/\"></source>"
          "<sources><source mount=\"/stream\"></source></sources></SHOUTCASTSERVER>";
    // The page above is the Shoutcast one with its 18-character closing tag cut off, the sources
    // inserted, and the tag put back, so a single reply does for Shoutcast, Icecast and Steamcast.
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        PairHttpFactice pair;
        // The audience service answers with a bare number, not XML, so it needs a reply of its
        // own.
        pair.Ajouter(ReponseScriptee::Statut(200, c.type == kTypeAudienceService ? "12" : page));
        // Taken only by Icecast's second request, the listener list; for the other types it stays
        // unused in the queue.
        pair.Ajouter(ReponseScriptee::Statut(200, "<icestats></icestats>"));
        const TServeur s = serveur(c.type, adresse(pair), QString::fromUtf8(c.login), QString::fromUtf8(c.passe),
                                   QString::fromUtf8(c.montage));
        // The second argument is the audience service's host. It is given for every row so that
        // one call fits all the types, although only the service type needs it.
        const TResultatServeur r = TThreadServeurs::SonderServeur(s, adresse(pair), 2000);
        // The state is checked first: a page that was not accepted could end the poll before
        // Icecast's second request.
        EXPECT_EQ(r.Etat, kEtatAudienceOK);
        const QList<RequeteRecue> requetes = pair.requetes();
        // The number must match before the loop pairs each request with its target by index.
        ASSERT_EQ(requetes.size(), c.cibles.size());
        // Both parts are trimmed before they are joined. With neither filled in, as in the
        // steamcast row, the credentials are ":" alone and the header is still expected.
        const QByteArray identite =
            QString(QString::fromUtf8(c.login).trimmed() + u':' + QString::fromUtf8(c.passe).trimmed()).toUtf8();
        for (int i = 0; i < requetes.size(); ++i) {
            EXPECT_EQ(requetes.at(i).methode, "GET");
            EXPECT_EQ(requetes.at(i).cible, c.cibles.at(i));
            EXPECT_EQ(requetes.at(i).enTete("authorization"), "Basic " + identite.toBase64());
            EXPECT_EQ(requetes.at(i).enTete("user-agent"), QByteArray(kUserAgent));
        }
    }
}

// The answers, as each type reads them. Icecast's second request (the
// listener list) takes the second reply; without one the peer answers 404.
TEST(RequetesAudience, LectureDesReponses)
{
    // Only the listeners of "/live" count, one of them under a capital LISTENER tag: (10 + 11 +
    // 13) / 3 = 11.33, read as 11. Taking in the 900 s of "/other" would give four listeners and a
    // mean above 200.
    const QByteArray listeClients = "<?xml version=\"1.0\"?>\n<icestats><source mount=\"/live\">"
                                    "<Listeners>3</Listeners>"
                                    "<listener><IP>10.0.0.1</IP><Connected>10</Connected></listener>"
                                    "<LISTENER><IP>10.0.0.2</IP><Connected>11</Connected></LISTENER>"
                                    "<listener><IP>10.0.0.3</IP><Connected>13</Connected></listener>"
                                    "</source><source mount=\"/other\"><listener><Connected>900</Connected></listener>"
                                    "</source></icestats>";
    // The DOCTYPE holds an entity with ">" inside it, so the declarations cannot be skipped by
    // stopping at the first ">". The wanted source is in capitals and follows another one, and "/"
    // has figures of its own for the row with an empty mount.
    const QByteArray statsIcecast =
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE icestats [ <!ENTITY a \"<b>\"> <!ELEMENT icestats ANY> ]>\n"
        "<icestats><client_connections>9</client_connections>"
        "<source mount=\"/other\"><bitrate>32</bitrate></source>"
        "<SOURCE MOUNT=\"/LIVE\"><bitrate>64</bitrate><max_listeners>unlimited</max_listeners>"
        "</SOURCE><source mount=\"/\"><bitrate>96</bitrate><max_listeners>20</max_listeners>"
        "</source></icestats>";
    // The "/stray" source stands outside the sources element and must not be found, even by
    // someone asking for that very mount.
    const QByteArray steamcast = "<?xml version=\"1.0\"?><status><source mount=\"/stray\"><nodes>1</nodes></source>"
                                 "<sources><source mount=\"/stream\"><bitrate>64</bitrate><max_nodes>50</max_nodes>"
                                 "<nodes>7</nodes><average_connect_time>30</average_connect_time></source></sources>"
                                 "</status>";
    // 30,000 listeners as Icecast lists them: 180,000 elements and
    // attributes, within what the XML reader takes.
    QByteArray grandeListe = "<?xml version=\"1.0\"?>\n<icestats><source mount=\"/live\"><Listeners>30000</Listeners>";
    // Dividing by 250 keeps every address distinct and within range: the last one, i = 29999,
    // gives 119 and 249, so 203.0.119.249.
    for (int i = 0; i < 30000; ++i) {
        const QByteArray n = QByteArray::number(i);
        grandeListe += "<listener id=\"" + n + "\"><IP>203.0." + QByteArray::number(i / 250) + "."
            + QByteArray::number(i % 250) + "</IP><UserAgent>VLC/3.0.18 LibVLC/3.0.18</UserAgent>"
            + "<Connected>60</Connected><ID>" + n + "</ID></listener>";
    }
    grandeListe += "</source></icestats>";
    // In the expected results, 0 means that the mount is not listed, 1 that something came but
    // cannot be used, and 3 that the figures are good. STREAMSTATUS 0 reads 1 here but "0" through
    // the script, so the two tables do not share their expectations.
    struct Cas
    {
        const char *nom;
        int type;
        const char *montage;
        // The body of the first reply, always sent with status 200: these rows test the reading of
        // the content, and HTTP failures are left to SansReponse.
        QByteArray reponse;
        QByteArray seconde; // empty: none
        // The whole result is compared. A refused listener list still gives state 3 with 0
        // listeners, but a list that arrives and cannot be read gives state 1. Listener counts
        // also have a ceiling: 1000000 passes, while 2147483647 gives state 1 with every figure at
        // 0 rather than a clamped count.
        TResultatServeur attendu;
    } const cas[] = {
        {"shoutcast up", kTypeAudienceShoutcast, "", kShoutcastEnDirect, {}, resultat(3, 100, 5, 128, 60)},
        {"shoutcast without source",
         kTypeAudienceShoutcast,
         "",
         QByteArray(kShoutcastEnDirect).replace("<STREAMSTATUS>1", "<STREAMSTATUS>0"),
         {},
         resultat(1)},
        {"shoutcast status in another case",
         kTypeAudienceShoutcast,
         "",
         QByteArray(kShoutcastEnDirect).replace("STREAMSTATUS", "streamstatus"),
         {},
         resultat(1)},
        {"shoutcast 2, no listener: no average, bad figures read 0",
         kTypeAudienceShoutcast2,
         "1",
         "<SHOUTCASTSERVER><STREAMSTATUS>1</STREAMSTATUS><CURRENTLISTENERS>0</CURRENTLISTENERS>"
         "<AVERAGETIME>77</AVERAGETIME><BITRATE>-5</BITRATE><MAXLISTENERS>many</MAXLISTENERS></SHOUTCASTSERVER>",
         {},
         resultat(3, 0, 0, 0, 0)},
        {"icecast, mount without its slash, other case", kTypeAudienceIcecast, "live", statsIcecast, listeClients,
         resultat(3, 0, 3, 64, 11)},
        {"icecast, empty mount is /", kTypeAudienceIcecast, " ", statsIcecast,
         "<icestats><source mount=\"/\"></source></icestats>", resultat(3, 20, 0, 96, 0)},
        {"icecast, mount missing", kTypeAudienceIcecast, "/gone", statsIcecast, listeClients, resultat(0)},
        {"icecast, listener list refused", kTypeAudienceIcecast, "/live", statsIcecast, {}, resultat(3, 0, 0, 64, 0)},
        {"steamcast", kTypeAudienceSteamcast, "stream", steamcast, {}, resultat(3, 50, 7, 64, 30)},
        {"steamcast, source outside sources", kTypeAudienceSteamcast, "/stray", steamcast, {}, resultat(0)},
        {"service", kTypeAudienceService, "", " 42\r\n", {}, resultat(3, -1, 42, 128, -1)},
        {"service, zero", kTypeAudienceService, "", "0", {}, resultat(3, -1, 0, 128, -1)},
        {"service, negative", kTypeAudienceService, "", "-3", {}, resultat(1)},
        {"service, not a number", kTypeAudienceService, "", "<html>busy</html>", {}, resultat(1)},
        {"service, empty", kTypeAudienceService, "", "", {}, resultat(1)},
        {"not xml", kTypeAudienceShoutcast, "", "Server busy, try later", {}, resultat(1)},
        {"html error page", kTypeAudienceIcecast, "/live", "<html><body>Oops</body></html>", {}, resultat(0)},
        {"cut before any tag", kTypeAudienceShoutcast, "", "<SHOUTCASTSERV", {}, resultat(1)},
        {"cut before the status",
         kTypeAudienceShoutcast,
         "",
         "<SHOUTCASTSERVER><CURRENTLISTENERS>5</CURR",
         {},
         resultat(1)},
        {"only declarations",
         kTypeAudienceSteamcast,
         "/stream",
         "<?xml version=\"1.0\"?><!DOCTYPE x>",
         {},
         resultat(1)},

        // Listener figures that no server can have.
        {"shoutcast at the listener ceiling",
         kTypeAudienceShoutcast,
         "",
         QByteArray(kShoutcastEnDirect).replace(">5<", ">1000000<"),
         {},
         resultat(3, 100, 1000000, 128, 60)},
        {"shoutcast past the listener ceiling",
         kTypeAudienceShoutcast,
         "",
         QByteArray(kShoutcastEnDirect).replace(">5<", ">2147483647<"),
         {},
         resultat(1)},
        {"shoutcast 2, more digits than any integer",
         kTypeAudienceShoutcast2,
         "1",
         QByteArray(kShoutcastEnDirect).replace(">5<", ">99999999999999999999<"),
         {},
         resultat(1)},
        {"steamcast past the listener ceiling",
         kTypeAudienceSteamcast,
         "stream",
         QByteArray(steamcast).replace("<nodes>7", "<nodes>2147483647"),
         {},
         resultat(1)},
        {"service past the listener ceiling", kTypeAudienceService, "", "2147483647", {}, resultat(1)},

        // Pages under the byte limit that would make a tree of gigabytes.
        {"shoutcast page of a million small elements",
         kTypeAudienceShoutcast,
         "",
         QByteArray(kShoutcastEnDirect).replace("</SHOUTCASTSERVER>", QByteArray("<a/>").repeated(1000000)),
         {},
         resultat(1)},
        {"icecast listener list of many small elements", kTypeAudienceIcecast, "/live", statsIcecast,
         "<icestats><source mount=\"/live\">" + QByteArray("<listener/>").repeated(300000), resultat(1)},
        {"icecast listener list without a tag", kTypeAudienceIcecast, "/live", statsIcecast, "Source does not exist",
         resultat(1)},
        {"icecast listener list of a big station", kTypeAudienceIcecast, "/live", statsIcecast, grandeListe,
         resultat(3, 0, 30000, 64, 60)},
    };
    // A new peer for each row, so that a reply left in the queue by one row cannot be served to
    // the next.
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        PairHttpFactice pair;
        pair.Ajouter(ReponseScriptee::Statut(200, c.reponse));
        // An empty second body means that no reply is queued, not that an empty one is sent; the
        // listener list then meets the peer's 404.
        if (!c.seconde.isEmpty())
            pair.Ajouter(ReponseScriptee::Statut(200, c.seconde));
        const TServeur s = serveur(c.type, adresse(pair), QStringLiteral("admin"), QStringLiteral("pw"),
                                   QString::fromUtf8(c.montage));
        // The same login and password serve all rows, since the peer answers without checking
        // them.
        EXPECT_EQ(TThreadServeurs::SonderServeur(s, adresse(pair), 2000), c.attendu);
    }
}

TEST(RequetesAudience, NettoyageDesDeclarations)
{
    // Blanks around the text go, and a comment inside an element is removed without losing what
    // stands before it. The last two rows fix the result for odd input: text before a late
    // declaration is partly lost, and an unfinished declaration leaves nothing.
    const struct
    {
        const char *brut;
        const char *propre;
    } cas[] = {
        {"<?xml version=\"1.0\"?>\n<a>1</a>", "<a>1</a>"},
        {"  <a><!-- note -->1</a>  ", "<a>1</a>"},
        {"<!DOCTYPE a [ <!ENTITY e \"x\"> <!ELEMENT a ANY> ]><a>2</a>", "<a>2</a>"},
        {"<a>3</a>", "<a>3</a>"},
        // A declaration anywhere cuts the text up to the first ">".
        {"<b>x</b><?xml ?>", "x</b><?xml ?>"},
        {"<!unterminated <a>", ""},
    };
    // The raw text is added to the message because the rows have no names.
    for (const auto &c : cas)
        EXPECT_EQ(NettoyerReponseXML(QString::fromUtf8(c.brut)), QString::fromUtf8(c.propre)) << c.brut;
}

// No answer, a refused connection, an HTTP error, an answer cut short by the
// connection's end, an answer without end, and a service host never set all
// read "no answer".
TEST(RequetesAudience, SansReponse)
{
    // This one takes the request and never answers, so it needs a peer apart from the one that
    // serves the other failures by path.
    PairHttpFactice silencieux;
    silencieux.Ajouter(ReponseScriptee::Silence());
    PairHttpFactice pair;
    // The paths keep the failures apart: the type of server polled decides which page is asked
    // for, and so which failure it meets.
    pair.Definir("/admin.cgi", ReponseScriptee::Statut(401, "Unauthorized"));
    // The header announces 500 bytes and only 13 follow. The poll must report no answer (2) and
    // not try to read the fragment, which would give state 1.
    pair.Definir("/status.xml", ReponseScriptee::Brute("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n<status><sour"));
    // A stream port instead of the admin port: audio without end.
    pair.Definir("/admin/stats", ReponseScriptee::Volumineuse(kTailleReponseMax + 1, true));
    const QString adr = adresse(pair);

    // A port is taken by listening on it and given back when the block ends, which leaves a number
    // that was free a moment ago and that nothing listens on.
    quint16 portFerme = 0;
    {
        QTcpServer ecoute;
        ASSERT_TRUE(ecoute.listen(QHostAddress::LocalHost));
        portFerme = ecoute.serverPort();
    }

    // The limit is only 300 ms because this call has to run into it; the others fail before theirs
    // and can have 2000 ms.
    EXPECT_EQ(TThreadServeurs::SonderServeur(serveur(kTypeAudienceShoutcast, adresse(silencieux)), {}, 300),
              resultat(2));
    // The request did arrive, so the failure is the missing answer and not a lost connection, and
    // the timeout did not lead to a second try.
    EXPECT_EQ(silencieux.nombreRequetes(), 1);
    // A 401 counts as no answer, as it does through the script.
    EXPECT_EQ(TThreadServeurs::SonderServeur(serveur(kTypeAudienceShoutcast, adr), {}, 2000), resultat(2));
    EXPECT_EQ(
        TThreadServeurs::SonderServeur(serveur(kTypeAudienceSteamcast, adr, {}, {}, QStringLiteral("/a")), {}, 2000),
        resultat(2));
    EXPECT_EQ(TThreadServeurs::SonderServeur(
                  serveur(kTypeAudienceIcecast, QStringLiteral("127.0.0.1:%1").arg(portFerme)), {}, 2000),
              resultat(2));
    // Icecast asks for /admin/stats, the path with the reply one byte over kTailleReponseMax.
    EXPECT_EQ(TThreadServeurs::SonderServeur(serveur(kTypeAudienceIcecast, adr), {}, 2000), resultat(2));
    // Taken just before the two service polls, because the peer has already counted the requests
    // of the failures above.
    const int avant = pair.nombreRequetes();
    EXPECT_EQ(TThreadServeurs::SonderServeur(serveur(kTypeAudienceService, {}, QStringLiteral("uid")), {}, 2000),
              resultat(2));
    // A host made only of blanks must count as not set, like the empty one in the call before.
    EXPECT_EQ(TThreadServeurs::SonderServeur(serveur(kTypeAudienceService, {}, QStringLiteral("uid")),
                                             QStringLiteral("  "), 2000),
              resultat(2));
    EXPECT_EQ(pair.nombreRequetes(), avant);
}

// The script is asked once with six fields per server (and the shared
// password when there is one); its reply is the result as it came.
TEST(RequetesAudience, ModeScript)
{
    // The peer plays the script itself here; the servers named in the list are never contacted by
    // the program.
    PairHttpFactice pair;
    // The literal is split because "\02" would be read as one octal escape. It holds items for two
    // servers while four are asked about: the text must come back unchanged, since checking the
    // count is left to AnalyserResultat.
    const QByteArray reponse("3|100|5|128|60\0"
                             "2\0\0",
                             19);
    pair.Definir("/phpanalyse.php", ReponseScriptee::Statut(200, reponse));
    // The entries hold values that the form must change: the blanks around the first address go,
    // and for plain Shoutcast the login "dj" becomes "admin" and the mount "/x" is emptied.
    // Icecast's "live" is posted without a slash, as the script adds it.
    const QList<TServeur> serveurs = {
        serveur(kTypeAudienceShoutcast, QStringLiteral(" sc.example:8000 "), QStringLiteral("dj"),
                QStringLiteral("p&1"), QStringLiteral("/x")),
        serveur(kTypeAudienceIcecast, QStringLiteral("http://ice.example/"), QStringLiteral("admin"),
                QStringLiteral("é ü"), QStringLiteral("live")),
        serveur(kTypeAudienceService, {}, QStringLiteral("UID-1")),
        serveur(kTypeAudienceShoutcast2, QStringLiteral("sc2.example:9000"), QStringLiteral("admin"),
                QStringLiteral("q"), QStringLiteral("3")),
    };
    const QString texte = TThreadServeurs::SonderParScript(serveurs, pair.url(QStringLiteral("/phpanalyse.php")),
                                                           QStringLiteral("s3cret"), 2000);
    EXPECT_EQ(texte, QString::fromLatin1(reponse));

    // Four servers, one request: the script does the polling of all of them.
    ASSERT_EQ(pair.nombreRequetes(), 1);
    const RequeteRecue requete = pair.requetes().at(0);
    EXPECT_EQ(requete.methode, "POST");
    // Only the beginning is compared, because the boundary that follows is not fixed.
    EXPECT_TRUE(requete.enTete("content-type").startsWith("multipart/form-data"));
    EXPECT_EQ(requete.enTete("user-agent"), QByteArray(kUserAgent));
    // The servers' logins and passwords travel as form fields, so the script's own address must
    // not receive any credentials in a header.
    EXPECT_FALSE(requete.aEnTete("authorization"));
    // Fields are numbered from 0 by the server's place in the list, and the order is checked as
    // well. The service has no address, so it is posted with an empty host and port 80, its
    // identifier in the login field. The script's password comes last and has no number.
    const QList<QPair<QString, QString>> attendus = {
        {"adresse0", "sc.example"},
        {"port0", "8000"},
        {"type0", "1"},
        {"passe0", "p&1"},
        {"montage0", ""},
        {"login0", "admin"},
        {"adresse1", "ice.example"},
        {"port1", "80"},
        {"type1", "2"},
        {"passe1", "é ü"},
        {"montage1", "live"},
        {"login1", "admin"},
        {"adresse2", ""},
        {"port2", "80"},
        {"type2", "4"},
        {"passe2", ""},
        {"montage2", ""},
        {"login2", "UID-1"},
        {"adresse3", "sc2.example"},
        {"port3", "9000"},
        {"type3", "5"},
        {"passe3", "q"},
        {"montage3", "3"},
        {"login3", "admin"},
        {"motdepasse", "s3cret"},
    };
    EXPECT_EQ(champsFormulaire(requete), attendus);

    // Without a password the field is not sent at all.
    const QList<QPair<QString, QString>> sansMotDePasse = ChampsSondageScript(serveurs.mid(0, 1), {});
    // Six fields ending with "login0" leave no room for a "motdepasse", not even an empty one.
    ASSERT_EQ(sansMotDePasse.size(), 6);
    EXPECT_EQ(sansMotDePasse.last().first, "login0");
}

TEST(RequetesAudience, ModeScriptEnEchec)
{
    PairHttpFactice pair;
    // The body alone would be a valid result for one server; it must be dropped because the status
    // is 500.
    pair.Definir("/erreur.php", ReponseScriptee::Statut(500, QByteArray("2\0\0", 3)));
    pair.Definir("/lent.php", ReponseScriptee::Silence());
    // One ordinary server is enough, as each failure below concerns the script's address and not
    // the servers.
    const QList<TServeur> serveurs = {serveur(kTypeAudienceIcecast, QStringLiteral("ice.example"))};
    // Every failure comes back as an empty text. QString compares null and empty as equal, so the
    // check does not tell the two apart.
    EXPECT_EQ(TThreadServeurs::SonderParScript(serveurs, pair.url(QStringLiteral("/erreur.php")), {}, 2000), QString());
    // The script's silence is bounded by the caller's limit, here 300 ms to keep the test short.
    EXPECT_EQ(TThreadServeurs::SonderParScript(serveurs, pair.url(QStringLiteral("/lent.php")), {}, 300), QString());
    // An address that cannot be used as a URL must end the same way as a failed request, with no
    // exception or special result for the caller to handle.
    EXPECT_EQ(TThreadServeurs::SonderParScript(serveurs, QStringLiteral("not a url"), {}, 300), QString());
}
