// The title push to the broadcast servers: the request of each kind of
// server and its acceptance rule on a scripted peer, and the push cycle of
// the core. The real thing on the test kit's Icecast is in peers/.
#include "titling/title_push.h"

#include "foundation/http.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>

using namespace ondi;
using ondi::test::PairHttpFactice;
using ondi::test::ReponseScriptee;

namespace {

// The push is checked in three layers: the functions that encode, address and judge without any
// network, then PousserServeur on one server against a scripted local peer, then
// TPousseeServeursDiffusion, which counts ticks and pushes from a worker. Ping and clock come in
// through TOutilsPoussee, so a test can replace them and needs no outside host. Outcomes land in
// the server's Etat, DernierTitre and dated reply. In the cycle tests the worker must have
// finished before the list or the replies are read, hence the wait after a tick that pushes.
const QByteArray kIcecastAccepte = "<?xml version=\"1.0\"?>\n<iceresponse><message>Metadata update successful</message>"
                                   "<return>1</return></iceresponse>";

// Gives an enabled server with a login, so a case changes only what it is about. Id is 1 each
// time: a list of several servers must set its own, since replies are looked up by Id.
TServeurDiffusion Serveur(const QString &adresse, int type, const QString &montage = QStringLiteral("/live"))
{
    TServeurDiffusion s;
    s.Id = 1;
    s.Adresse = adresse;
    s.TypeServeur = type;
    s.Login = QStringLiteral("admin");
    // "&" and "+" have a meaning in a query string, so a password sent without escaping would
    // reach the peer cut or altered.
    s.Passe = QStringLiteral("s3cr&t+x");
    s.Montage = montage;
    s.Actif = true;
    return s;
}

// The peer's address as an operator types it: "IP:Port", no scheme.
QString AdresseTapee(const PairHttpFactice &pair)
{
    return QStringLiteral("127.0.0.1:%1").arg(pair.port());
}

// Every host answers; the pinged hosts and ports are noted.
struct PingNote
{
    // The ping hook keeps a pointer to this object, so it must outlive each push that uses its
    // tools.
    QStringList hotes;
    TOutilsPoussee outils()
    {
        TOutilsPoussee o;
        o.Pinger = [this](const QString &hote, int delaiMs, int port) {
            hotes << QStringLiteral("%1:%2/%3").arg(hote).arg(port).arg(delaiMs);
            return true;
        };
        // A fixed clock keeps the date in front of the reply the same on each run.
        o.Maintenant = [] { return QDateTime(QDate(2026, 12, 15), QTime(10, 0, 3)); };
        return o;
    }
};

// Works on a copy of the server: the outcome is in the returned value and the caller's own server
// stays unchanged.
TServeurPousse Pousser(const TServeurDiffusion &serveur, const QString &titre, bool force = false)
{
    PingNote ping;
    TServeurPousse p{serveur, {}, false};
    PousserServeur(p, titre, force, ping.outils());
    return p;
}

// Events of this thread are processed while waiting, so that what the worker posts here can be
// delivered. The caller must assert the result, because a push still running would make later
// checks read a half-done state.
bool AttendreFin(TPousseeServeursDiffusion &poussee)
{
    return test::Attendre([&] {
        QCoreApplication::processEvents();
        return !poussee.ThreadServeursDiffusion.Occupe();
    });
}

} // namespace

// --- Pure parts ------------------------------------------------------------------------

TEST(PousseeTitre, SongTextIsEncodedInTheServersCodePage)
{
    struct Cas
    {
        const char *titre;
        int encodage;
        const char *attendu;
    };
    // Letters and digits stay, and the other bytes are percent-encoded, even "-", "_", "." and
    // "~", which URLs allow as they are. "é" is one byte in the first encoding, %E9, and two in
    // UTF-8, %C3%A9. kEncodageLatin1 stands for Windows-1252: "€" gives %80, a byte that Latin-1
    // proper does not use for it.
    const Cas cas[] = {
        {"Café & Co", kEncodageLatin1, "Caf%E9%20%26%20Co"},
        {"Café & Co", kEncodageUTF8, "Caf%C3%A9%20%26%20Co"},
        {"A-B_C.d~", kEncodageLatin1, "A%2DB%5FC%2Ed%7E"},
        {"A-B_C.d~", kEncodageUTF8, "A%2DB%5FC%2Ed%7E"},
        {"1+1 = 2", kEncodageLatin1, "1%2B1%20%3D%202"},
        {"Prix 5 €", kEncodageLatin1, "Prix%205%20%80"},
        {"Prix 5 €", kEncodageUTF8, "Prix%205%20%E2%82%AC"},
        {"日本", kEncodageLatin1, "%3F%3F"}, // no Windows-1252 byte: "?"
        {"", kEncodageUTF8, ""},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(TexteChanson(QString::fromUtf8(c.titre), c.encodage), QString::fromLatin1(c.attendu))
            << c.titre << " / " << c.encodage;
}

TEST(PousseeTitre, BaseAddressAndPingedHost)
{
    struct Cas
    {
        const char *adresse;
        const char *base;
        const char *hote;
        int port;
    };
    const Cas cas[] = {
        {"127.0.0.1:8000", "http://127.0.0.1:8000/", "127.0.0.1", 8000},
        {"  Radio.Example:8000  ", "http://radio.example:8000/", "radio.example", 8000},
        {"localhost:8000/", "http://localhost:8000/", "localhost", 8000},
        {"HTTP://Radio.Example:8010/", "http://radio.example:8010/", "radio.example", 8010},
        {"http://radio.example", "http://radio.example/", "radio.example", 80},
        {"https://radio.example/flux", "https://radio.example/flux/", "radio.example", 443},
        {"https://radio.example:8443", "https://radio.example:8443/", "radio.example", 8443},
    };
    for (const Cas &c : cas) {
        const QString adresse = QString::fromUtf8(c.adresse);
        EXPECT_EQ(AdresseBaseServeur(adresse), QString::fromUtf8(c.base)) << c.adresse;
        const THoteServeur hote = HoteServeur(adresse);
        EXPECT_EQ(hote.Hote, QString::fromUtf8(c.hote)) << c.adresse;
        EXPECT_EQ(hote.Port, c.port) << c.adresse;
    }
}

TEST(PousseeTitre, AcceptanceRulesOnTheReplyAlone)
{
    using I = TIssueRequete;
    struct Cas
    {
        int type;
        I issue;
        QByteArray corps;
        bool accepte;
    };
    // Shoutcast accepts by closing without a reply, so even a success text counts as a refusal.
    // Radionomy must send its exact sentence, ignoring case and surrounding blanks. Shoutcast 2
    // must answer with an empty body, where a single space already fails. Icecast is judged on its
    // first message element, which must be closed and hold the success text exactly, apart from
    // case: a refusal followed by a success is still a refusal.
    const Cas cas[] = {
        {kServeurShoutcast, I::FermeeSansReponse, {}, true},
        {kServeurShoutcast, I::Reponse, {}, false},
        {kServeurShoutcast, I::Reponse, "Metadata update successful", false},
        {kServeurRadionomy, I::Reponse, " \r\nupdated METADATAS for mount /\t ", true},
        {kServeurRadionomy, I::Reponse, "Updated metadatas for mount /live", false},
        {kServeurRadionomy, I::Erreur, {}, false},
        {kServeurShoutcast2, I::Reponse, {}, true},
        {kServeurShoutcast2, I::Reponse, " ", false},
        {kServeurShoutcast2, I::FermeeSansReponse, {}, false},
        {kServeurSteamcast, I::Reponse, {}, true},
        {kServeurSteamcast, I::Erreur, {}, false},
        {kServeurIcecast, I::Reponse, kIcecastAccepte, true},
        {kServeurIcecast, I::Reponse, "<message>METADATA UPDATE SUCCESSFUL</message>", true},
        {kServeurIcecast, I::Reponse, "<message> Metadata update successful</message>", false},
        {kServeurIcecast, I::Reponse, "<message>Metadata update successful", false},
        {kServeurIcecast, I::Reponse, "Metadata update successful", false},
        {kServeurIcecast, I::Reponse,
         "<message>Mountpoint will not accept URL updates</message>"
         "<message>Metadata update successful</message>",
         false},
        {kServeurIcecast, I::Erreur, kIcecastAccepte, false},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(ReponseAcceptee(c.type, c.issue, c.corps), c.accepte)
            << "type " << c.type << " issue " << int(c.issue) << " body " << c.corps.toStdString();
}

TEST(PousseeTitre, ReplyIsDatedAndLosesItsLineFeeds)
{
    // Only "\n" is removed and "\r" stays: "ligne 1\r\nligne 2\n" becomes "ligne 1\rligne 2".
    const QString r = ReponseDatee(QStringLiteral("ligne 1\r\nligne 2\n"),
                                   QDateTime(QDate(2026, 12, 15), QTime(10, 0, 3)));
    EXPECT_TRUE(r.startsWith(u'(')) << r.toStdString();
    // Only the day, the time and the lack of a year are checked, which leaves the wording of the
    // rest of the date open.
    EXPECT_TRUE(r.contains(QStringLiteral("15"))) << r.toStdString();
    EXPECT_FALSE(r.contains(QStringLiteral("2026"))) << r.toStdString();
    EXPECT_TRUE(r.endsWith(QStringLiteral(" - 10:00:03) ligne 1\rligne 2"))) << r.toStdString();
}

// --- One server against the scripted peer ------------------------------------------------

TEST(PousseeTitre, RequestOfEachKindOfServer)
{
    // chemin is the path the peer is told to answer on, cible the whole request target it should
    // receive, query included.
    struct Cas
    {
        int type;
        int encodage;
        const char *montage;
        QByteArray chemin;
        QByteArray cible;
        // True for the kinds that send login and password in a Basic header. The others put the
        // password in the query and must send no such header.
        bool authentifie;
    };
    // The password "s3cr&t+x" and the mount reach the server intact.
    const Cas cas[] = {
        {kServeurShoutcast, kEncodageLatin1, "/live", "/admin.cgi",
         "/admin.cgi?pass=s3cr%26t%2Bx&mode=updinfo&song=Caf%E9%20%26%20Co", false},
        {kServeurRadionomy, kEncodageUTF8, "/live", "/admin.cgi",
         "/admin.cgi?pass=s3cr%26t%2Bx&mode=updinfo&song=Caf%C3%A9%20%26%20Co", false},
        {kServeurShoutcast2, kEncodageLatin1, "1", "/admin.cgi",
         "/admin.cgi?pass=s3cr%26t%2Bx&mode=updinfo&song=Caf%E9%20%26%20Co&sid=1", false},
        {kServeurIcecast, kEncodageUTF8, "/live", "/admin/metadata",
         "/admin/metadata?mount=%2Flive&mode=updinfo&song=Caf%C3%A9%20%26%20Co", true},
        {kServeurSteamcast, kEncodageLatin1, "/radio 1", "/admin/metadata",
         "/admin/metadata?mount=%2Fradio%201&mode=updinfo&song=Caf%E9%20%26%20Co", true},
    };
    for (const Cas &c : cas) {
        PairHttpFactice pair;
        // The same empty reply serves all kinds, since this test looks only at the request.
        // Whether the reply is accepted is left to the next test.
        pair.Definir(c.chemin, ReponseScriptee::Vide());
        TServeurDiffusion s = Serveur(AdresseTapee(pair), c.type, QString::fromUtf8(c.montage));
        s.Encodage = c.encodage;

        PingNote ping;
        // The braces give the server to push, its kept reply, and a flag that tells the write-back
        // whether the worker reached this server.
        TServeurPousse p{s, {}, false};
        PousserServeur(p, QStringLiteral("Café & Co"), false, ping.outils());

        // Exactly one ping, to the same host and port as the request, with a limit of 750 ms.
        EXPECT_EQ(ping.hotes, QStringList{QStringLiteral("127.0.0.1:%1/750").arg(pair.port())}) << c.type;
        ASSERT_EQ(pair.nombreRequetes(), 1) << c.type;
        const auto requete = pair.requetes().at(0);
        EXPECT_EQ(requete.methode, "GET") << c.type;
        EXPECT_EQ(requete.cible, c.cible) << c.type;
        EXPECT_EQ(requete.enTete("user-agent"), QByteArray(kUserAgent)) << c.type;
        // The header carries the password as typed, in base64 only. The percent-encoding of the
        // query must not be applied here.
        if (c.authentifie)
            EXPECT_EQ(requete.enTete("authorization"), "Basic " + QByteArray("admin:s3cr&t+x").toBase64()) << c.type;
        else
            EXPECT_FALSE(requete.aEnTete("authorization")) << c.type;
        // RequetePoussee builds the request without sending it, so its URL can be compared with
        // what the peer really received.
        EXPECT_EQ(RequetePoussee(s, QStringLiteral("Café & Co")).Url,
                  QStringLiteral("http://127.0.0.1:%1").arg(pair.port()) + QString::fromLatin1(c.cible));
    }
}

TEST(PousseeTitre, AcceptanceOfEachKindOfServerOnThePeer)
{
    struct Cas
    {
        const char *nom;
        int type;
        ReponseScriptee reponse;
        int etat;
        // An empty text means nothing may follow the date. Null means some error message must
        // follow, whose wording is not checked.
        const char *texte; // what the kept reply holds after its date
    };
    // The replies pass through the real HTTP client here, which adds cases the pure rules do not
    // show: an "ICY 200 OK" status line still gives its body, "ok", and an HTTP error status fails
    // and leaves a message. Radionomy also accepts a silent close, as Shoutcast does, while
    // Shoutcast 2 refuses it. Line feeds leave the kept text, so "<html>\nOK</html>" is kept as
    // "<html>OK</html>".
    const Cas cas[] = {
        {"shoutcast silent", kServeurShoutcast, ReponseScriptee::FermerSansReponse(), kEtatServeurAccepte, ""},
        {"shoutcast page", kServeurShoutcast, ReponseScriptee::Statut(200, "<html>\nOK</html>"), kEtatServeurEchec,
         "<html>OK</html>"},
        {"shoutcast icy", kServeurShoutcast, ReponseScriptee::Brute("ICY 200 OK\r\n\r\nok"), kEtatServeurEchec, "ok"},
        {"radionomy text", kServeurRadionomy, ReponseScriptee::Statut(200, "  UPDATED METADATAS FOR MOUNT /  "),
         kEtatServeurAccepte, "  UPDATED METADATAS FOR MOUNT /  "},
        {"radionomy silent", kServeurRadionomy, ReponseScriptee::FermerSansReponse(), kEtatServeurAccepte, ""},
        {"radionomy other", kServeurRadionomy, ReponseScriptee::Statut(200, "Bad uid"), kEtatServeurEchec, "Bad uid"},
        {"shoutcast 2 empty", kServeurShoutcast2, ReponseScriptee::Vide(), kEtatServeurAccepte, ""},
        {"shoutcast 2 text", kServeurShoutcast2, ReponseScriptee::Statut(200, "x"), kEtatServeurEchec, "x"},
        {"shoutcast 2 silent", kServeurShoutcast2, ReponseScriptee::FermerSansReponse(), kEtatServeurEchec, nullptr},
        {"icecast ok", kServeurIcecast, ReponseScriptee::Statut(200, kIcecastAccepte), kEtatServeurAccepte,
         "<?xml version=\"1.0\"?><iceresponse><message>Metadata update successful</message><return>1</return>"
         "</iceresponse>"},
        {"icecast refused", kServeurIcecast,
         ReponseScriptee::Statut(200,
                                 "<iceresponse><message>Mountpoint will not accept URL updates</message>"
                                 "<return>1</return></iceresponse>"),
         kEtatServeurEchec, nullptr},
        {"icecast 401", kServeurIcecast, ReponseScriptee::Statut(401, "You need to authenticate"), kEtatServeurEchec,
         nullptr},
        {"steamcast empty", kServeurSteamcast, ReponseScriptee::Vide(), kEtatServeurAccepte, ""},
        {"steamcast text", kServeurSteamcast, ReponseScriptee::Statut(200, "no"), kEtatServeurEchec, "no"},
        {"shoutcast 500", kServeurShoutcast, ReponseScriptee::Statut(500, "boom"), kEtatServeurEchec, nullptr},
    };
    for (const Cas &c : cas) {
        PairHttpFactice pair;
        pair.Ajouter(c.reponse);
        // For Shoutcast 2 the mount field is sent as the stream number, sid, so it gets "1" and
        // not a path.
        TServeurDiffusion s = Serveur(AdresseTapee(pair), c.type, c.type == kServeurShoutcast2 ? "1" : "/live");
        // An earlier title shows that a refused push leaves DernierTitre alone. Were it
        // overwritten, the server would seem to have a title it never took.
        s.DernierTitre = QStringLiteral("avant");
        const TServeurPousse p = Pousser(s, QStringLiteral("Titre"));

        EXPECT_EQ(pair.nombreRequetes(), 1) << c.nom;
        EXPECT_EQ(p.Serveur.Etat, c.etat) << c.nom << ": " << p.Reponse.toStdString();
        EXPECT_EQ(p.Serveur.DernierTitre, c.etat == kEtatServeurAccepte ? "Titre" : "avant") << c.nom;
        ASSERT_TRUE(p.Reponse.startsWith(u'(')) << c.nom;
        // Skips the date by cutting after the first ") ": "(... - 10:00:03) no" leaves "no".
        const QString apresDate = p.Reponse.mid(p.Reponse.indexOf(QStringLiteral(") ")) + 2);
        if (c.texte)
            EXPECT_EQ(apresDate, QString::fromUtf8(c.texte)) << c.nom;
        else
            EXPECT_FALSE(apresDate.isEmpty()) << c.nom << ": an error keeps its message";
        // A network error message can quote the URL, and the Shoutcast kinds carry the password in
        // it, so neither the password nor the address may reach the kept reply.
        EXPECT_FALSE(p.Reponse.contains(QStringLiteral("s3cr"))) << c.nom << ": " << p.Reponse.toStdString();
        EXPECT_FALSE(p.Reponse.contains(QStringLiteral("127.0.0.1"))) << c.nom << ": " << p.Reponse.toStdString();
    }
}

TEST(PousseeTitre, NoRequestWithoutLoginOrPingReplyAndNoneToDisabledServers)
{
    struct Cas
    {
        const char *nom;
        int type;
        QString login;
        bool actif;
        bool pingRepond;
        int etat;
        bool pinge;
    };
    // A missing login stops the push only after the ping. A disabled server is not even pinged,
    // but its state still goes back to kEtatServeurNonEssaye.
    const Cas cas[] = {
        {"icecast without login", kServeurIcecast, {}, true, true, kEtatServeurEchec, true},
        {"steamcast without login", kServeurSteamcast, {}, true, true, kEtatServeurEchec, true},
        {"no ping reply", kServeurShoutcast, QStringLiteral("admin"), true, false, kEtatServeurEchec, true},
        {"disabled", kServeurIcecast, QStringLiteral("admin"), false, true, kEtatServeurNonEssaye, false},
    };
    for (const Cas &c : cas) {
        PairHttpFactice pair;
        // The peer would accept an Icecast push, so a failure here cannot come from its reply.
        pair.Ajouter(ReponseScriptee::Statut(200, kIcecastAccepte));
        TServeurDiffusion s = Serveur(AdresseTapee(pair), c.type);
        s.Login = c.login;
        s.Actif = c.actif;
        // Starts from a state that no case expects, so the check proves PousserServeur set a new
        // one.
        s.Etat = kEtatServeurAccepte;
        int pings = 0;
        // Only the ping is replaced; the other tools stay the default ones.
        TOutilsPoussee outils = OutilsPousseeParDefaut();
        outils.Pinger = [&](const QString &, int, int) {
            ++pings;
            return c.pingRepond;
        };
        TServeurPousse p{s, QStringLiteral("ancienne"), false};
        // Forced on purpose: forcing must not get past a missing login, a silent host or a
        // disabled server.
        PousserServeur(p, QStringLiteral("Titre"), true, outils);
        // Connections are counted, not requests, so that opening a socket without sending anything
        // would fail too.
        EXPECT_EQ(pair.nombreConnexions(), 0) << c.nom;
        EXPECT_EQ(p.Serveur.Etat, c.etat) << c.nom;
        EXPECT_EQ(pings > 0, c.pinge) << c.nom;
        EXPECT_TRUE(p.Serveur.DernierTitre.isEmpty()) << c.nom;
        // When tried, the server's old reply gives way to a bare date with no text after it. When
        // disabled, the old reply is kept as it was.
        if (c.actif)
            EXPECT_TRUE(p.Reponse.endsWith(QStringLiteral(") "))) << c.nom << ": " << p.Reponse.toStdString();
        else
            EXPECT_EQ(p.Reponse, QStringLiteral("ancienne")) << c.nom;
    }
}

TEST(PousseeTitre, RealPingLetsThePushThroughToAnAddressTypedWithoutScheme)
{
    // A host that does not answer is covered through the ping hook above:
    // whether an address answers depends on the machine's network.
    PairHttpFactice pair;
    pair.Ajouter(ReponseScriptee::FermerSansReponse());
    TServeurPousse joignable{Serveur(AdresseTapee(pair), kServeurShoutcast), {}, false};
    PousserServeur(joignable, QStringLiteral("Titre"), false, OutilsPousseeParDefaut());
    EXPECT_EQ(joignable.Serveur.Etat, kEtatServeurAccepte) << joignable.Reponse.toStdString();
    // Requests are counted here and not connections, so a connection opened by the real ping would
    // not upset the check.
    EXPECT_EQ(pair.nombreRequetes(), 1);
}

// --- Writing back and the push cycle -------------------------------------------------------

TEST(PousseeTitre, OutcomeGoesBackToServersWithTheSameAddressAndMount)
{
    // Fills only the fields that identify a server; the state stays at its default,
    // kEtatServeurNonEssaye, so a write by mistake would show.
    auto serveur = [](qint64 id, const char *adresse, int type, const char *montage) {
        TServeurDiffusion s;
        s.Id = id;
        s.Adresse = QString::fromUtf8(adresse);
        s.TypeServeur = type;
        s.Montage = QString::fromUtf8(montage);
        return s;
    };
    QList<TServeurDiffusion> liste = {
        serveur(1, "Radio.example:8000", kServeurIcecast, "/LIVE"),  // same server, other case
        serveur(2, "radio.example:8000", kServeurIcecast, "/autre"), // other mount
        serveur(3, "radio.example:8002", kServeurShoutcast, "/x"),   // Shoutcast: mount not compared
        serveur(4, "radio.example:8003", kServeurShoutcast, "/"),    // not in the copy
    };
    QList<TServeurPousse> copie;
    // The copies have Ids 10 to 12 and the list 1 to 4, so a match can come only from address and
    // mount, both compared without regard to case.
    TServeurPousse a{serveur(10, "radio.example:8000", kServeurIcecast, "/live"), QStringLiteral("(a) ok"), true};
    a.Serveur.Etat = kEtatServeurAccepte;
    a.Serveur.DernierTitre = QStringLiteral("T");
    // Mount "/y" against "/x" in the list: for Shoutcast the outcome must be written back all the
    // same.
    TServeurPousse b{serveur(11, "RADIO.EXAMPLE:8002", kServeurShoutcast, "/y"), QStringLiteral("(b) page"), true};
    b.Serveur.Etat = kEtatServeurEchec;
    // The flag is false although the state says accepted. The flag alone decides, so neither state
    // nor reply may be copied.
    TServeurPousse pasFait{serveur(12, "radio.example:8003", kServeurShoutcast, "/"), QStringLiteral("(c)"), false};
    pasFait.Serveur.Etat = kEtatServeurAccepte;
    copie << a << b << pasFait;

    QHash<qint64, QString> reponses;
    // Replies are stored under the Id of the list's server, not the copy's: "(a) ok" is found
    // under 1, not 10.
    ReporterServeursDiffusion(liste, reponses, copie);

    EXPECT_EQ(liste[0].Etat, kEtatServeurAccepte);
    EXPECT_EQ(liste[0].DernierTitre, "T");
    EXPECT_EQ(reponses.value(1), "(a) ok");
    EXPECT_EQ(liste[1].Etat, kEtatServeurNonEssaye);
    EXPECT_FALSE(reponses.contains(2));
    EXPECT_EQ(liste[2].Etat, kEtatServeurEchec);
    EXPECT_EQ(reponses.value(3), "(b) page");
    EXPECT_EQ(liste[3].Etat, kEtatServeurNonEssaye) << "a server the worker did not reach stays as it was";
    EXPECT_FALSE(reponses.contains(4));
}

TEST(PousseeTitre, SkipsServersThatHaveTheTitleUntilForced)
{
    PairHttpFactice pair;
    pair.Definir("/admin/metadata", ReponseScriptee::Statut(200, kIcecastAccepte));
    TListe<TServeurDiffusion> liste;
    // This server already holds "T" and accepted it, so an ordinary push of "T" has to pass it by.
    TServeurDiffusion a = Serveur(AdresseTapee(pair), kServeurIcecast, "/a");
    a.Id = 1;
    a.DernierTitre = QStringLiteral("T");
    a.Etat = kEtatServeurAccepte;
    TServeurDiffusion b = Serveur(AdresseTapee(pair), kServeurIcecast, "/b");
    b.Id = 2;
    TServeurDiffusion c = Serveur(AdresseTapee(pair), kServeurIcecast, "/c");
    c.Id = 3;
    c.Actif = false;
    // A disabled server with a leftover failure shows that the cycle clears its state even though
    // nothing is sent.
    c.Etat = kEtatServeurEchec;
    liste.elements << a << b << c;

    // The cycle writes its outcomes into this very list, so the list must outlive it.
    TPousseeServeursDiffusion poussee(liste);
    PingNote ping;
    poussee.Outils = ping.outils();
    // Counted in calls to TopHorloge, not in measured time, so the test sets the pace itself.
    poussee.DelaiEnvoiServeurs = 5;
    int misAJour = 0;
    QObject contexte; // the listener goes with this test's locals
    QObject::connect(&poussee, &TPousseeServeursDiffusion::ServeursMisAJour, &contexte, [&] { ++misAJour; });
    EXPECT_EQ(poussee.ServeursActifs(), 2);

    // The first tick pushes at once, without waiting for the delay to run out.
    poussee.TopHorloge(QStringLiteral("T"));
    ASSERT_TRUE(AttendreFin(poussee));
    ASSERT_EQ(pair.nombreRequetes(), 1);
    // The closing "&" makes sure the mount is exactly "/b" and not just a name that starts that
    // way.
    EXPECT_TRUE(pair.requetes().at(0).cible.startsWith("/admin/metadata?mount=%2Fb&"));
    EXPECT_EQ(liste.elements[0].Etat, kEtatServeurAccepte);
    EXPECT_TRUE(poussee.Reponse(1).isEmpty()) << "a server left alone keeps its reply";
    EXPECT_EQ(liste.elements[1].Etat, kEtatServeurAccepte);
    EXPECT_EQ(liste.elements[1].DernierTitre, "T");
    EXPECT_TRUE(poussee.Reponse(2).contains(QStringLiteral("Metadata update successful")));
    EXPECT_EQ(liste.elements[2].Etat, kEtatServeurNonEssaye);
    // One signal for the whole push, not one for each server.
    EXPECT_EQ(misAJour, 1);

    // Forcing only sets a flag and sends nothing by itself. Counting the first push as tick 0, the
    // loop runs ticks 1 to 4, and the call after it is tick 5, when the next push is due.
    poussee.ForcerMiseAJour();
    for (int i = 1; i < 5; ++i)
        poussee.TopHorloge(QStringLiteral("T"));
    EXPECT_EQ(poussee.ThreadServeursDiffusion.Occupe(), false);
    EXPECT_EQ(pair.nombreRequetes(), 1) << "nothing between two pushes";
    poussee.TopHorloge(QStringLiteral("T"));
    ASSERT_TRUE(AttendreFin(poussee));
    // One request from the first push plus two from the forced one. The disabled server gets none
    // even then.
    EXPECT_EQ(pair.nombreRequetes(), 3) << "a forced push goes to every enabled server";
    // The flag is used up by the push that honours it, so the next push skips up-to-date servers
    // again.
    EXPECT_FALSE(poussee.PousseeForcee());
    EXPECT_TRUE(poussee.Reponse(1).contains(QStringLiteral("Metadata update successful")));
}

TEST(PousseeTitre, PushesEveryDelayTicksAndNeverAnEmptyTitle)
{
    PairHttpFactice pair;
    pair.Definir("/admin/metadata", ReponseScriptee::Statut(200, kIcecastAccepte));
    TListe<TServeurDiffusion> liste;
    liste.elements << Serveur(AdresseTapee(pair), kServeurIcecast);
    TPousseeServeursDiffusion poussee(liste);
    PingNote ping;
    poussee.Outils = ping.outils();
    poussee.DelaiEnvoiServeurs = 10;

    // The title for the air at each tick, from the start.
    QStringList pousses;
    QList<int> ticksAvecPoussee;
    // Due ticks are 0, 10, 20 and 30, so 31 turns are needed to include the last one.
    for (int tick = 0; tick < 31; ++tick) {
        const QString titre = tick < 3 ? QStringLiteral("A")
            : tick < 15                ? QStringLiteral("B")
            : tick < 25                ? QString()
                                       : QStringLiteral("C");
        const int avant = pair.nombreRequetes();
        poussee.TopHorloge(titre);
        // Waiting on each tick keeps one push from running into the next and makes sure a new
        // request is counted on the tick that caused it.
        ASSERT_TRUE(AttendreFin(poussee));
        if (pair.nombreRequetes() > avant) {
            ticksAvecPoussee << tick;
            const QByteArray cible = pair.requetes().constLast().cible;
            // The song is the last parameter of an Icecast request, so all that follows "song=",
            // five characters long, is the title.
            pousses << QString::fromLatin1(cible.mid(cible.indexOf("song=") + 5));
        }
    }
    // The change at tick 3 goes out at tick 10; the empty title at tick 20
    // misses its turn, and tick 30 sends the next one.
    EXPECT_EQ(ticksAvecPoussee, (QList<int>{0, 10, 30}));
    EXPECT_EQ(pousses, (QStringList{"A", "B", "C"}));
}

TEST(PousseeTitre, ForcedPressDuringAPushHoldsForTheNextOne)
{
    PairHttpFactice pair;
    // The delay keeps the first push under way long enough for the forced press to fall inside it.
    pair.Definir("/admin.cgi", ReponseScriptee::FermerSansReponse().Delai(400));
    TListe<TServeurDiffusion> liste;
    liste.elements << Serveur(AdresseTapee(pair), kServeurShoutcast);
    TPousseeServeursDiffusion poussee(liste);
    PingNote ping;
    poussee.Outils = ping.outils();
    poussee.DelaiEnvoiServeurs = 5;

    poussee.TopHorloge(QStringLiteral("T"));
    poussee.ForcerMiseAJour(); // while the push is under way
    ASSERT_TRUE(AttendreFin(poussee));
    EXPECT_EQ(liste.elements[0].Etat, kEtatServeurAccepte);
    // The running push must leave a press made after its start in place; clearing the flag when it
    // ends would lose the operator's request.
    EXPECT_TRUE(poussee.PousseeForcee());

    // The first push was tick 0, so the fifth call is the one that is due and the first four send
    // nothing.
    for (int i = 0; i < 5; ++i)
        poussee.TopHorloge(QStringLiteral("T"));
    ASSERT_TRUE(AttendreFin(poussee));
    // The server accepted "T" in the first push, so an ordinary push would have skipped it: the
    // second request can come only from the kept flag.
    EXPECT_EQ(pair.nombreRequetes(), 2) << "the forced push resends the title the server has";
    EXPECT_FALSE(poussee.PousseeForcee());
}
