// The companion script "phpanalyse.php" under PHP's own server, asking small
// fake streaming servers for their status: what it asks each kind of server,
// how it reads the answers, the result text it gives back, and what it
// refuses to do for whoever posts to it.
#include "analysis_script.h"

#include "audience/listener_polling.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

using namespace ondi;
using namespace ondi::test;

namespace {

// This has to be a macro: GTEST_SKIP returns from the function it is expanded in, so a helper
// function would leave only itself and the test would run on without a usable script. Disponible
// fills raison with the text shown for the skip, and the do/while wrapper makes the expansion a
// single statement that still takes its semicolon.
#define EXIGER_SCRIPT()                                                                                                \
    do {                                                                                                               \
        QString raison;                                                                                                \
        if (!ScriptAnalyse::Disponible(raison))                                                                        \
            GTEST_SKIP() << raison.toStdString();                                                                      \
    } while (false)

// The script's requests are held to this text, while those the program sends itself are held to
// kUserAgent in polling_requests_test.cpp. A change to the script's User-Agent has to be made here
// too.
const QByteArray kAgentScript = "Mozilla/4.0 (compatible; MSIE 5.01; Windows NT 5.0)";

// A Shoutcast status page as the DNAS writes it: a DOCTYPE with an internal
// subset, a title in undeclared Latin-1, the listener list.
QByteArray ViewXml(const QByteArray &statut, const QList<int> &connexions, const QByteArray &sansStatut = {})
{
    // The bytes \xe9 and \xe8 are not valid UTF-8 here and \x01 is not allowed in XML 1.0, so a
    // strict parser would reject the page as it stands; the tests expect figures from it all the
    // same. CURRENTLISTENERS (7) and AVERAGETIME (99) match the count and mean of no listener list
    // used below, so a script that read them instead of the LISTENER elements would give a
    // different item.
    QByteArray xml = "<?xml version=\"1.0\" standalone=\"yes\" ?>\n"
                     "<!DOCTYPE SHOUTCASTSERVER [<!ELEMENT SHOUTCASTSERVER (CURRENTLISTENERS,STREAMSTATUS)>"
                     "<!ELEMENT CURRENTLISTENERS (#PCDATA)>]>\n"
                     "<SHOUTCASTSERVER><CURRENTLISTENERS>7</CURRENTLISTENERS><PEAKLISTENERS>9</PEAKLISTENERS>"
                     "<MAXLISTENERS>100</MAXLISTENERS><AVERAGETIME>99</AVERAGETIME>"
                     "<SERVERGENRE>Vari\xe9t\xe9s</SERVERGENRE><SONGTITLE>Caf\xe9 \x01 cr\xe8me</SONGTITLE>";
    // sansStatut is only a flag: any non-empty value leaves the STREAMSTATUS element out, and
    // statut is then not used. An empty statut alone would still write the element, with nothing
    // in it.
    if (sansStatut.isEmpty())
        xml += "<STREAMSTATUS>" + statut + "</STREAMSTATUS>";
    xml += "<BITRATE>128</BITRATE><LISTENERS>";
    int n = 0;
    for (int secondes : connexions)
        xml += "<LISTENER><HOSTNAME>10.0.0." + QByteArray::number(++n) + "</HOSTNAME><CONNECTTIME>"
            + QByteArray::number(secondes) + "</CONNECTTIME></LISTENER>";
    return xml + "</LISTENERS></SHOUTCASTSERVER>";
}

QByteArray Steamcast(const QByteArray &montage)
{
    // The mount is written unescaped into the attribute and the element, so it must hold no quote,
    // "&" or "<". The bitrate 128.5 is expected back as 128, and a matching mount gives the item
    // "3|100|5|128|60".
    return "<?xml version=\"1.0\"?>\n<steamcast><sources><source mount=\"" + montage + "\"><mount>" + montage
        + "</mount><meta_song>x</meta_song><bitrate>128.5</bitrate><nodes>5</nodes><max_nodes>100</max_nodes>"
          "<average_connect_time>60</average_connect_time></source></sources></steamcast>";
}

// One server of the first test: how it is described to the script, what it replies, and what must
// come out on both sides, the item in the result and the requests at the server.
struct Cas
{
    // Shown through SCOPED_TRACE, since the checks run in one loop and a failure would not
    // otherwise tell its row.
    const char *nom;
    int type;
    // For plain Shoutcast this value must have no effect: the requests are expected to carry
    // "admin" whatever stands here.
    QString login;
    QString passe;
    // A mount for Icecast and Steamcast, with or without its leading slash; for Shoutcast 2 it is
    // the stream number sent as sid.
    QString montage;
    // Replies by path; none: nothing listens on the server's port.
    std::vector<std::pair<QByteArray, ReponseScriptee>> reponses;
    // The expected item: state, slots, listeners, bitrate and average connection time, joined by
    // "|". State 3 comes with its figures, while states 0, 1 and 2 stand alone.
    QString item;
    QList<QByteArray> cibles; // the requests the script must make, in order
    QByteArray identite;      // "login:password" of the Basic authentication
};

} // namespace

TEST(ScriptAnalyseServeurs, AsksEachKindOfServerAndReadsItsAnswer)
{
    // Every row is sent to the script in a single post and found again by its index, so the table,
    // the peers, the servers and the items must keep the same order.
    EXIGER_SCRIPT();
    // The wanted source comes second and in capitals: "live" must find "/LIVE", and taking the
    // first source would show a bitrate of 32 instead of 64. The word "unlimited" is not a number
    // and is expected to read as 0 slots.
    const QByteArray icecastStats = "<?xml version=\"1.0\"?>\n<icestats><source mount=\"/other\"><bitrate>32"
                                    "</bitrate></source><source mount=\"/LIVE\"><bitrate>64</bitrate>"
                                    "<max_listeners>unlimited</max_listeners></source></icestats>";
    // Connection times of 10, 20 and 31 s add up to 61, and 61 / 3 = 20.33 gives the expected
    // average of 20. The three listener elements agree with the Listeners figure.
    const QByteArray icecastClients = "<?xml version=\"1.0\"?>\n<icestats><source mount=\"/live\"><Listeners>3"
                                      "</Listeners><listener><IP>10.0.0.1</IP><Connected>10</Connected></listener>"
                                      "<listener><IP>10.0.0.2</IP><Connected>20</Connected></listener>"
                                      "<listener><IP>10.0.0.3</IP><Connected>31</Connected></listener>"
                                      "</source></icestats>";
    // Only the path: the peer finds the reply by it, although the requests arrive with a query
    // behind it.
    const QByteArray adminCgi = "/admin.cgi";
    // States in the expected items: 3 on the air, 0 when the stream is off or the mount is not
    // listed, 1 when a page came but gives no status, 2 when no usable page came (401, connection
    // closed or refused). A refused listener list costs Icecast only its listener count and
    // average. The script writes pass before sid, the reverse of the program's own request, so
    // targets cannot be copied between the two test files.
    const std::vector<Cas> cas = {
        // The mean of 10 and 11 s goes to the even neighbour; the listeners
        // are the LISTENER elements, not CURRENTLISTENERS.
        {"shoutcast",
         kTypeAudienceShoutcast,
         "ignored",
         "p&ss w",
         "ignored",
         {{adminCgi, ReponseScriptee::Statut(200, ViewXml("1", {10, 11}))}},
         "3|100|2|128|10",
         {"/admin.cgi?mode=viewxml&pass=p%26ss%20w"},
         "admin:p&ss w"},
        {"shoutcast off the air",
         kTypeAudienceShoutcast,
         {},
         "pw",
         {},
         {{adminCgi, ReponseScriptee::Statut(200, ViewXml("0", {}))}},
         "0",
         {"/admin.cgi?mode=viewxml&pass=pw"},
         "admin:pw"},
        {"shoutcast without a status",
         kTypeAudienceShoutcast,
         {},
         "pw",
         {},
         {{adminCgi, ReponseScriptee::Statut(200, ViewXml({}, {}, "none"))}},
         "1",
         {"/admin.cgi?mode=viewxml&pass=pw"},
         "admin:pw"},
        {"shoutcast answering ICY",
         kTypeAudienceShoutcast,
         {},
         "pw",
         {},
         {{adminCgi, ReponseScriptee::Brute("ICY 200 OK\r\nicy-name: x\r\n\r\n" + ViewXml("1", {}))}},
         "3|100|0|128|0",
         {"/admin.cgi?mode=viewxml&pass=pw"},
         "admin:pw"},
        {"shoutcast 2",
         kTypeAudienceShoutcast2,
         "dj",
         "pw",
         "2",
         {{adminCgi, ReponseScriptee::Statut(200, ViewXml("1", {30}))}},
         "3|100|1|128|30",
         {"/admin.cgi?mode=viewxml&pass=pw&sid=2"},
         "dj:pw"},
        {"steamcast, mount without its slash",
         kTypeAudienceSteamcast,
         "dj",
         "pw",
         "live",
         {{"/status.xml", ReponseScriptee::Statut(200, Steamcast("/live"))}},
         "3|100|5|128|60",
         {"/status.xml"},
         "dj:pw"},
        {"steamcast, mount not there",
         kTypeAudienceSteamcast,
         "dj",
         "pw",
         "/live",
         {{"/status.xml", ReponseScriptee::Statut(200, Steamcast("/other"))}},
         "0",
         {"/status.xml"},
         "dj:pw"},
        {"icecast",
         kTypeAudienceIcecast,
         "admin",
         "pw",
         "live",
         {{"/admin/stats", ReponseScriptee::Statut(200, icecastStats)},
          {"/admin/listclients", ReponseScriptee::Statut(200, icecastClients)}},
         "3|0|3|64|20",
         {"/admin/stats", "/admin/listclients?mount=%2Flive"},
         "admin:pw"},
        {"icecast without its listener list",
         kTypeAudienceIcecast,
         "admin",
         "pw",
         "/live",
         {{"/admin/stats", ReponseScriptee::Statut(200, icecastStats)},
          {"/admin/listclients", ReponseScriptee::Statut(400, "Source does not exist")}},
         "3|0|0|64|0",
         {"/admin/stats", "/admin/listclients?mount=%2Flive"},
         "admin:pw"},
        {"malformed answer",
         kTypeAudienceShoutcast,
         {},
         "pw",
         {},
         {{adminCgi, ReponseScriptee::Statut(200, "<html><body>Shoutcast Administrator")}},
         "1",
         {"/admin.cgi?mode=viewxml&pass=pw"},
         "admin:pw"},
        {"wrong password",
         kTypeAudienceIcecast,
         "admin",
         "bad",
         "/live",
         {{"/admin/stats", ReponseScriptee::Statut(401, "You need to authenticate")}},
         "2",
         {"/admin/stats"},
         "admin:bad"},
        {"closed without a reply",
         kTypeAudienceSteamcast,
         "dj",
         "pw",
         "/live",
         {{"/status.xml", ReponseScriptee::FermerSansReponse()}},
         "2",
         {"/status.xml"},
         "dj:pw"},
        {"connection refused", kTypeAudienceIcecast, "admin", "pw", "/live", {}, "2", {}, {}},
    };

    // Held by pointer so that the peers stay up until the script has asked them and their recorded
    // requests have been read. An entry is null for the row where nothing listens.
    std::vector<std::unique_ptr<PairHttpFactice>> pairs;
    QList<TServeur> serveurs;
    for (const Cas &c : cas) {
        auto pair = std::make_unique<PairHttpFactice>();
        for (const auto &[chemin, reponse] : c.reponses)
            pair->Definir(chemin, reponse);
        TServeur serveur;
        // The port has to be read while the peer exists; for the row without replies the peer is
        // destroyed a few lines further on.
        serveur.Adresse = QStringLiteral("127.0.0.1:%1").arg(pair->port());
        serveur.TypeServeur = c.type;
        serveur.Login = c.login;
        serveur.Passe = c.passe;
        serveur.Montage = c.montage;
        serveurs.append(serveur);
        // An empty reply list means "connection refused". The null pointer is still added to the
        // list, which keeps pairs in step with cas.
        if (c.reponses.empty())
            pair.reset(); // its port is now closed
        pairs.push_back(std::move(pair));
    }

    // An empty erreur() is the condition for using the script's URL, hence an ASSERT: the checks
    // below would mean nothing without a running script.
    ScriptAnalyse script;
    ASSERT_TRUE(script.erreur().isEmpty()) << script.erreur().toStdString();
    // The empty third argument means that no script password is sent. The 30 s limit covers the
    // whole batch, including the servers that fail.
    const QString resultat = TThreadServeurs::SonderParScript(serveurs, script.url(), {}, 30000);

    // Each item ends with a NUL and one more NUL ends the reply, so a reply cut short can be told
    // from a full one; complet carries that answer. The failure message turns the NULs into "|" to
    // keep them visible.
    bool complet = false;
    const QList<QString> items = ItemsResultat(resultat, &complet);
    ASSERT_TRUE(complet) << "reply: " << QString(resultat).replace(QChar(0), u'|').toStdString();
    ASSERT_EQ(size_t(items.size()), cas.size());
    for (size_t i = 0; i < cas.size(); ++i) {
        const Cas &c = cas.at(i);
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(items.at(qsizetype(i)), c.item);
        // The refused row has no peer to question, so only its item is checked.
        if (!pairs.at(i))
            continue;
        const QList<RequeteRecue> requetes = pairs.at(i)->requetes();
        QList<QByteArray> cibles;
        for (const RequeteRecue &r : requetes) {
            cibles.append(r.cible);
            EXPECT_EQ(r.methode, "GET");
            EXPECT_EQ(r.enTete("user-agent"), kAgentScript);
            // The credentials hold the password as it was typed, "admin:p&ss w" in the first row,
            // whereas the query of the same request holds it percent-encoded as p%26ss%20w.
            EXPECT_EQ(r.enTete("authorization"), "Basic " + c.identite.toBase64());
        }
        // Comparing whole lists also catches an extra or repeated request. After the 401, for
        // instance, the script must stop at /admin/stats and not go on to the listener list.
        EXPECT_EQ(cibles, c.cibles);
    }
    // The program reads the reply as it is.
    const std::optional<QList<TResultatServeur>> lu = AnalyserResultat(resultat, int(cas.size()));
    ASSERT_TRUE(lu.has_value());
    // The first item, "3|100|2|128|10", read back field by field: this ties the script's text to
    // the order of the program's structure.
    EXPECT_EQ(lu->at(0), (TResultatServeur{kEtatAudienceOK, 100, 2, 128, 10}));
    EXPECT_EQ(lu->at(1).Etat, kEtatAudienceCoupe);
}

TEST(ScriptAnalyseServeurs, AudienceServiceIsAskedOnlyOnTheHostSetInTheScript)
{
    EXIGER_SCRIPT();
    // Replies added with Ajouter are served in turn, whatever the path, which is how three
    // identical requests get three different answers.
    PairHttpFactice service;
    service.Ajouter(ReponseScriptee::Statut(200, " 42\r\n"));
    service.Ajouter(ReponseScriptee::Statut(200, "unknown radio"));
    service.Ajouter(ReponseScriptee::Statut(200, "99999999999999999999"));

    TServeur serveur;
    serveur.TypeServeur = kTypeAudienceService;
    // The blank and the "&" are there to show the encoding: the identifier must arrive as
    // uid%201%262, otherwise "&2" would start a parameter of its own.
    serveur.Login = QStringLiteral("uid 1&2");
    serveur.Passe = QStringLiteral("unused");
    serveur.Adresse = QStringLiteral("127.0.0.1:%1").arg(service.port()); // not where the service is asked
    // The same radio three times, once for each queued reply.
    const QList<TServeur> serveurs{serveur, serveur, serveur};

    {
        // With no service host set in the script, each entry reads "2" and the service sees no
        // connection, even though Adresse points straight at it. The inner block stops this script
        // before the next one is started.
        ScriptAnalyse sansService;
        ASSERT_TRUE(sansService.erreur().isEmpty()) << sansService.erreur().toStdString();
        // The length is given because the text holds NULs, which would otherwise end it at the
        // first one: 2 + 2 + 3 = 7 characters. The literal is split after each item because "\02"
        // in one piece would be read as a single octal escape.
        EXPECT_EQ(TThreadServeurs::SonderParScript(serveurs, sansService.url(), {}, 30000),
                  QString::fromUtf8("2\0"
                                    "2\0"
                                    "2\0\0",
                                    7));
        EXPECT_EQ(service.nombreConnexions(), 0);
    }

    // The host comes from a setting of the script and not from the posted fields, so whoever posts
    // cannot choose where this request goes.
    ScriptAnalyse script({{QStringLiteral("ondi_hote_audience"), QStringLiteral("127.0.0.1:%1").arg(service.port())}});
    ASSERT_TRUE(script.erreur().isEmpty()) << script.erreur().toStdString();
    // The service returns a bare count, so the items below have -1 for slots and average and a
    // fixed bitrate of 128. A text that is no number gives "0" here, where the program asking by
    // itself reads state 1.
    const QString resultat = TThreadServeurs::SonderParScript(serveurs, script.url(), {}, 30000);
    // A count beyond the program's integers is held at their largest.
    EXPECT_EQ(ItemsResultat(resultat),
              (QList<QString>{QStringLiteral("3|-1|42|128|-1"), QStringLiteral("0"),
                              QStringLiteral("3|-1|2147483647|128|-1")}));
    const QList<RequeteRecue> requetes = service.requetes();
    // An ASSERT, since the lines below index into the list.
    ASSERT_EQ(requetes.size(), 3);
    EXPECT_EQ(requetes.at(0).cible, "/currentaudience.cfm?radiouid=uid%201%262");
    // The radio's identifier is no account: no credentials go to the service.
    EXPECT_FALSE(requetes.at(0).aEnTete("authorization"));
}

// Whoever reaches the script may post anything: it must ask nothing but the
// status page of a plain host and port, and answer "2" for the rest.
TEST(ScriptAnalyseServeurs, HostileServerFieldsMakeNoRequest)
{
    EXIGER_SCRIPT();
    PairHttpFactice pair;
    // The peer would give a good page to anyone, so a refused entry that reached it would show as
    // "3|100|5|128|60" and not as "2".
    pair.Definir("/status.xml", ReponseScriptee::Statut(200, Steamcast("/live")));
    const QString p = QString::number(pair.port());

    // Each entry: adresse, port, type. Every hostile host names the fake
    // peer, so that a request that slipped through would be seen there.
    const QList<std::array<QString, 3>> hostiles = {
        {"127.0.0.1:" + p + "/evil?x=", p, "3"},
        {"user@127.0.0.1:" + p, p, "3"},
        {"x:y@127.0.0.1", p, "3"},
        {"127.0.0.1:" + p, p, "3"},
        {"127.0.0.1:" + p + "#", "", "3"},
        {"127.0.0.1 127.0.0.1", p, "3"},
        {"127.0.0.1\\@127.0.0.1", p, "3"},
        {"127.0.0.1%2F", p, "3"},
        {"", p, "3"},
        {"127.0.0.1", p + "/x", "3"},
        {"127.0.0.1", "0", "3"},
        {"127.0.0.1", "70000", "3"},
        {"127.0.0.1", "-" + p, "3"},
        {"127.0.0.1", p, "9"},
        {"127.0.0.1", p, ""},
        {"127.0.0.1", p, "03"},
    };
    // The fields are written by hand rather than with ChampsSondageScript: a TServeur has one
    // address and an integer type, so it could not carry a separate port such as "-1" or the type
    // "03".
    QList<QPair<QString, QString>> champs;
    auto ajouter = [&](const QString &adresse, const QString &port, const QString &type) {
        // The server's number is worked out from the fields already added, six for each server:
        // with 12 fields in the list the next server is number 2. It must be taken before the
        // appends, and a seventh field would need the divisor changed.
        const QString n = QString::number(champs.size() / 6);
        champs.append({"adresse" + n, adresse});
        champs.append({"port" + n, port});
        champs.append({"type" + n, type});
        champs.append({"passe" + n, QStringLiteral("pw")});
        champs.append({"montage" + n, QStringLiteral("/live")});
        champs.append({"login" + n, QStringLiteral("dj")});
    };
    for (const auto &[adresse, port, type] : hostiles)
        ajouter(adresse, port, type);
    // A sound server after them still gets its answer.
    ajouter(QStringLiteral("127.0.0.1"), p, QStringLiteral("3"));

    ScriptAnalyse script;
    ASSERT_TRUE(script.erreur().isEmpty()) << script.erreur().toStdString();
    // No password is set in this script, so the post itself is accepted with 200 and the refusals
    // show item by item.
    const ScriptAnalyse::Reponse reponse = script.Poster(champs);
    ASSERT_EQ(reponse.statut, 200) << reponse.corps.toStdString();
    const QList<QString> items = ItemsResultat(reponse.corps);
    // One item for each entry, refused ones included: the program matches items to servers by
    // position, so a skipped entry would shift all those after it.
    ASSERT_EQ(items.size(), hostiles.size() + 1) << QString(reponse.corps).replace(QChar(0), u'|').toStdString();
    for (qsizetype i = 0; i < hostiles.size(); ++i)
        EXPECT_EQ(items.at(i), QStringLiteral("2"))
            << "adresse=" << hostiles.at(i)[0].toStdString() << " port=" << hostiles.at(i)[1].toStdString()
            << " type=" << hostiles.at(i)[2].toStdString();
    // The valid server was posted last, so its figures show that the refusals before it did not
    // stop the loop.
    EXPECT_EQ(items.last(), QStringLiteral("3|100|5|128|60"));
    const QList<RequeteRecue> requetes = pair.requetes();
    // The single request belongs to the valid server; a second one would mean that a refused entry
    // had been asked after all.
    ASSERT_EQ(requetes.size(), 1);
    EXPECT_EQ(requetes.at(0).cible, "/status.xml");
}

TEST(ScriptAnalyseServeurs, AnswersOnlyPostsCarryingItsPassword)
{
    EXIGER_SCRIPT();
    PairHttpFactice pair;
    pair.Definir("/status.xml", ReponseScriptee::Statut(200, Steamcast("/live")));
    TServeur serveur;
    serveur.Adresse = QStringLiteral("127.0.0.1:%1").arg(pair.port());
    serveur.TypeServeur = kTypeAudienceSteamcast;
    serveur.Montage = QStringLiteral("/live");
    const QList<TServeur> serveurs{serveur};
    // The quote, the backslash and the accented letter must come through both the script's setting
    // and the posted form unchanged, or the right password would be refused at the end of the
    // test.
    const QString motDePasse = QStringLiteral("s3cr'et \\é");

    ScriptAnalyse script({{QStringLiteral("ondi_motdepasse"), motDePasse}});
    ASSERT_TRUE(script.erreur().isEmpty()) << script.erreur().toStdString();

    // An empty password is what the program sends when none is set: no field.
    const QList<QString> refuses = {QString(), QStringLiteral("s3cr'et \\e"), QStringLiteral("S3CR'ET \\é"),
                                    motDePasse + u'x', u' ' + motDePasse.left(4)};
    // The refused values are, in order: none, the accent dropped, capitals, one character too
    // many, and a blank with only the first four characters. Together they require an exact
    // comparison, with no folding, trimming or matching of a prefix.
    for (const QString &envoye : refuses) {
        SCOPED_TRACE(envoye.toStdString());
        // A refusal must not read as a result for one server; AnalyserResultat then returns no
        // value.
        EXPECT_FALSE(
            AnalyserResultat(TThreadServeurs::SonderParScript(serveurs, script.url(), envoye, 30000), 1).has_value());
    }
    // The field present but empty.
    QList<QPair<QString, QString>> champs = ChampsSondageScript(serveurs, {});
    // ChampsSondageScript leaves the field out when the password is empty, so the empty field has
    // to be added by hand.
    champs.append({QStringLiteral("motdepasse"), QString()});
    const ScriptAnalyse::Reponse vide = script.Poster(champs);
    EXPECT_EQ(vide.statut, 403);
    EXPECT_FALSE(AnalyserResultat(vide.corps, 1).has_value());
    // This covers every refused post so far. It counts connections rather than requests, so one
    // opened and dropped without a request would show too.
    EXPECT_EQ(pair.nombreConnexions(), 0) << "a refused post made the script ask a server";

    // The same script and server with the right password: without this, the refusals above could
    // come from a script that answers nobody.
    const std::optional<QList<TResultatServeur>> lu = AnalyserResultat(
        TThreadServeurs::SonderParScript(serveurs, script.url(), motDePasse, 30000), 1);
    ASSERT_TRUE(lu.has_value());
    EXPECT_EQ(lu->at(0), (TResultatServeur{kEtatAudienceOK, 100, 5, 128, 60}));
    EXPECT_EQ(pair.nombreRequetes(), 1);
}

// The optional head count: distinct listener addresses over the servers that
// list them, written beside the script.
TEST(ScriptAnalyseServeurs, WritesTheDistinctListenerCountWhenAsked)
{
    EXIGER_SCRIPT();
    // Declared before the script, so the folder is removed only after the script has been stopped.
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    PairHttpFactice shoutcast, shoutcast2;
    shoutcast.Definir("/admin.cgi", ReponseScriptee::Statut(200, ViewXml("1", {5, 6, 7}))); // 10.0.0.1 to .3
    shoutcast2.Definir("/admin.cgi", ReponseScriptee::Statut(200, ViewXml("1", {8, 9})));   // 10.0.0.1, .2
    // The first entry keeps the default type, and its expected result relies on that default
    // asking /admin.cgi as Shoutcast does.
    QList<TServeur> serveurs(2);
    serveurs[0].Adresse = QStringLiteral("127.0.0.1:%1").arg(shoutcast.port());
    serveurs[1].Adresse = QStringLiteral("127.0.0.1:%1").arg(shoutcast2.port());
    serveurs[1].TypeServeur = kTypeAudienceShoutcast2;
    // For Shoutcast 2 this is the stream number, not a mount.
    serveurs[1].Montage = QStringLiteral("1");

    // One setting turns the head count on and the other gives the folder in which audience.txt is
    // written.
    ScriptAnalyse script({{QStringLiteral("ondi_fichier_audience"), QStringLiteral("1")},
                          {QStringLiteral("ondi_dossier"), dossier.path()}});
    ASSERT_TRUE(script.erreur().isEmpty()) << script.erreur().toStdString();
    // The averages are (5 + 6 + 7) / 3 = 6 and (8 + 9) / 2 = 8.5, which goes to the even neighbour
    // 8.
    EXPECT_EQ(ItemsResultat(TThreadServeurs::SonderParScript(serveurs, script.url(), {}, 30000)),
              (QList<QString>{QStringLiteral("3|100|3|128|6"), QStringLiteral("3|100|2|128|8")}));
    QFile fichier(QDir(dossier.path()).filePath(QStringLiteral("audience.txt")));
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    // There are 3 + 2 = 5 connections but only three different addresses. The comparison is exact,
    // so the file must hold the bare number with no line end.
    EXPECT_EQ(fichier.readAll(), "3");
}

// A web host without PHP's curl gets a message its administrator can act on
// (PHP run without its extensions stands for such a host).
TEST(ScriptAnalyseServeurs, TellsTheAdministratorWhenCurlIsMissing)
{
    // PHP is run directly on the script here, without its web server, so the test checks for the
    // executable itself instead of using EXIGER_SCRIPT.
    const QString php = QStandardPaths::findExecutable(QStringLiteral("php"));
    if (php.isEmpty())
        GTEST_SKIP() << "php (php-cli) is not installed: scripts/setup installs it";
    QProcess processus;
    // The -n option makes PHP ignore php.ini, and so the extensions that are loaded through it.
    processus.start(php,
                    {QStringLiteral("-n"), DossierSources() + QStringLiteral("/resources/scripts/phpanalyse.php")});
    // This is false if PHP could not be started as well as when it is still running after 30 s.
    ASSERT_TRUE(processus.waitForFinished(30000));
    // The whole output is compared, so a PHP warning printed on it before the message would fail
    // the test.
    EXPECT_EQ(processus.readAllStandardOutput(), "CURL not installed. Contact your system administrator.");
}
