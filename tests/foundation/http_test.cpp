// The HTTP client against a scripted peer of our own: what it sends, how it
// treats redirections, caps, silence, stop requests and odd replies, and the
// multipart form posts to the station's scripts.
#include "foundation/encodings.h"
#include "foundation/http.h"
#include "foundation/workers.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace ondi;
using namespace ondi::test;

namespace {

// Runs the request and returns the error it raised, if any.
std::optional<ErreurHttp> Echec(const std::function<void()> &requete)
{
    try {
        requete();
    } catch (const ErreurHttp &e) {
        return e;
    }
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------------------
// Text helpers

TEST(EncoderURL, EncodesEveryByteButLettersDigitsAndBlanks)
{
    struct Cas
    {
        QString texte;
        QString attendu;
    };
    const Cas cas[] = {
        {QStringLiteral("Rock & Roll n°1"), QStringLiteral("Rock+%26+Roll+n%B01")},
        {QStringLiteral("a.b-c_d~e"), QStringLiteral("a%2Eb%2Dc%5Fd%7Ee")},
        {QStringLiteral("AZaz09"), QStringLiteral("AZaz09")},
        {QStringLiteral("é€"), QStringLiteral("%E9%80")}, // Windows-1252 bytes, not Latin-1
        {QStringLiteral("x=1&y=/?#"), QStringLiteral("x%3D1%26y%3D%2F%3F%23")},
        {QStringLiteral("  "), QStringLiteral("++")},
        {QString(), QString()},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(EncoderURL(c.texte), c.attendu) << c.texte.toStdString();
}

TEST(EncoderURL, OverUtf8BytesWhenTheCallerChoosesThem)
{
    EXPECT_EQ(EncoderURLOctets(QStringLiteral("é").toUtf8()), QStringLiteral("%C3%A9"));
    EXPECT_EQ(EncoderURLOctets(QByteArray("a\0b", 3)), QStringLiteral("a%00b"));
}

TEST(TexteReponse, FoldsBytesAbove127ToQuestionMarks)
{
    EXPECT_EQ(TexteReponse(QByteArray("ok\xE9")), QStringLiteral("ok?"));
    EXPECT_EQ(TexteReponse(QStringLiteral("é").toUtf8()), QStringLiteral("??"));
    EXPECT_EQ(TexteReponse(QByteArray("line\r\n\t~\x7F")), QStringLiteral("line\r\n\t~\x7F"));
}

// ---------------------------------------------------------------------------
// Requests against the scripted peer

class Http : public ::testing::Test
{
protected:
    PairHttpFactice pair;
    TIDHttp http;
};

TEST_F(Http, SendsTheUserAgentAndTheCallersHeadersAndReturnsTheBody)
{
    pair.Definir("/page", ReponseScriptee::Statut(206, "partial", {{"X-Marque", "oui"}}));
    http.EnTetes = {{"Range", "bytes=40000-70720"}};

    EXPECT_EQ(http.Get(pair.url("/page?a=1")), QByteArray("partial"));
    EXPECT_EQ(http.CodeReponse(), 206);
    EXPECT_TRUE(http.EnTetesReponse().contains("X-Marque: oui"));

    ASSERT_EQ(pair.nombreRequetes(), 1);
    const RequeteRecue r = pair.requetes().at(0);
    EXPECT_EQ(r.methode, "GET");
    EXPECT_EQ(r.cible, "/page?a=1");
    EXPECT_EQ(r.enTete("User-Agent"),
              "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:109.0) Gecko/20100101 Firefox/116.0");
    EXPECT_EQ(r.enTete("Range"), "bytes=40000-70720");
}

TEST_F(Http, FollowsRedirectionsUpToTheLimitOnly)
{
    struct Cas
    {
        const char *nom;
        bool suivre;
        int maximum;
        int chaine;
        bool reussit;
        int requetes; // reaching the peer
    };
    const Cas cas[] = {
        {"two followed of two", true, 2, 2, true, 3},
        {"three of two", true, 2, 3, false, 3},
        {"one of one", true, 1, 1, true, 2},
        {"two of one", true, 1, 2, false, 2},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        PairHttpFactice p;
        const QByteArray debut = p.DefinirChaineRedirections("/r", c.chaine, ReponseScriptee::Statut(200, "end"));
        TIDHttp h;
        h.HandleRedirects = c.suivre;
        h.RedirectMaximum = c.maximum;
        const auto erreur = Echec([&] { EXPECT_EQ(h.Get(p.url(QString::fromLatin1(debut))), "end"); });
        EXPECT_EQ(!erreur.has_value(), c.reussit);
        if (erreur) {
            EXPECT_EQ(erreur->codeCurl(), CURLE_TOO_MANY_REDIRECTS);
        }
        EXPECT_EQ(p.nombreRequetes(), c.requetes);
    }
}

TEST_F(Http, RedirectionNotFollowedIsTheReplyItself)
{
    pair.DefinirChaineRedirections("/r", 1, ReponseScriptee::Statut(200, "end"));
    http.HandleRedirects = false;
    EXPECT_EQ(http.Get(pair.url("/r1")), QByteArray());
    EXPECT_EQ(http.CodeReponse(), 302);
    EXPECT_EQ(pair.nombreRequetes(), 1);
}

TEST_F(Http, RedirectionToAnotherProtocolFails)
{
    for (const QByteArray &cible : {QByteArray("file:///etc/passwd"), QByteArray("ftp://127.0.0.1/x")}) {
        PairHttpFactice p;
        p.Definir("/r", ReponseScriptee::Redirection(cible));
        TIDHttp h;
        h.HandleRedirects = true;
        h.RedirectMaximum = 2;
        const auto erreur = Echec([&] { h.Get(p.url("/r")); });
        ASSERT_TRUE(erreur) << cible.constData();
        EXPECT_EQ(erreur->codeCurl(), CURLE_UNSUPPORTED_PROTOCOL) << cible.constData();
    }
}

TEST_F(Http, ReplyOverTheCapFailsWithoutWaitingForTheRest)
{
    struct Cas
    {
        const char *nom;
        qint64 taille;
        bool sansLongueur;
        qint64 cap;
        bool reussit;
    };
    const Cas cas[] = {
        {"200 KiB, cap 64 KiB", 200 * 1024, false, 64 * 1024, false},
        {"200 KiB without length, cap 64 KiB", 200 * 1024, true, 64 * 1024, false},
        {"exactly the cap", 200 * 1024, false, 200 * 1024, true},
        {"no cap", 200 * 1024, true, -1, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        PairHttpFactice p;
        // The peer would keep streaming for a minute after the cap if the
        // client went on reading.
        p.Ajouter(ReponseScriptee::Volumineuse(c.taille, c.sansLongueur));
        TIDHttp h;
        h.TailleMaximale = c.cap;
        h.ReadTimeout = 60000;
        QElapsedTimer chrono;
        chrono.start();
        QByteArray corps;
        const auto erreur = Echec([&] { corps = h.Get(p.url("/gros")); });
        EXPECT_LT(chrono.elapsed(), 30000);
        EXPECT_EQ(!erreur.has_value(), c.reussit);
        if (c.reussit) {
            EXPECT_EQ(corps.size(), c.taille);
        } else if (erreur) {
            EXPECT_EQ(erreur->codeCurl(), CURLE_WRITE_ERROR);
        }
    }
}

// A peer that never stops sending: cut by the cap (failing, or returned cut
// for a caller that shows it), and a client whose caller set nothing is
// bounded all the same.
TEST_F(Http, AnEndlessOrLongReplyEndsAtTheCapFailingOrCut)
{
    struct Cas
    {
        const char *nom;
        ReponseScriptee reponse;
        qint64 cap; // 0: the client's default
        bool couper;
        qint64 tailleRendue; // -1: the request fails
        bool coupee;
    };
    const Cas cas[] = {
        {"endless, default cap", ReponseScriptee::SansFin(), 0, false, -1, false},
        {"endless, cut at 8 KiB", ReponseScriptee::SansFin(), 8 * 1024, true, 8 * 1024, true},
        {"announced past the cap, cut", ReponseScriptee::Volumineuse(200 * 1024), 64 * 1024, true, 64 * 1024, true},
        {"under the cap, whole", ReponseScriptee::Statut(200, "OK"), 8 * 1024, true, 2, false},
        {"error page past the cap", ReponseScriptee::Statut(404, QByteArray(20000, 'e')), 8 * 1024, true, -1, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        PairHttpFactice p;
        p.Ajouter(c.reponse);
        TIDHttp h;
        EXPECT_EQ(h.TailleMaximale, kTailleMaximaleDefaut);
        EXPECT_EQ(h.DelaiMaximal, kDelaiMaximalDefautMs);
        if (c.cap > 0)
            h.TailleMaximale = c.cap;
        h.CouperReponse = c.couper;
        QByteArray corps;
        const auto erreur = Echec([&] { corps = h.Get(p.url("/flux")); });
        if (c.tailleRendue < 0) {
            ASSERT_TRUE(erreur);
            EXPECT_NE(erreur->codeCurl(), CURLE_OPERATION_TIMEDOUT) << "ended by the cap, not by a clock";
        } else {
            ASSERT_FALSE(erreur) << erreur->what();
            EXPECT_EQ(corps.size(), c.tailleRendue);
        }
        EXPECT_EQ(h.ReponseCoupee(), c.coupee);
        // The client left: the peer's endless loop ends, having sent no more
        // than the socket buffers took beyond the cap.
        ASSERT_TRUE(Attendre([&] { return p.nombreConnexionsTerminees() == 1; }));
        EXPECT_LT(p.octetsEnvoyes(), 32 * 1024 * 1024);
    }
}

// The total deadline ends what the read time-out cannot: a peer that sends a
// byte now and then, or one slower than the deadline; a reply within it
// goes through.
TEST_F(Http, TheTotalDeadlineEndsARequestWhateverThePeerSends)
{
    struct Cas
    {
        const char *nom;
        ReponseScriptee reponse;
        int delaiLecture;
        int delaiMaximal;
        bool reussit;
    };
    const Cas cas[] = {
        {"a byte every 100 ms", ReponseScriptee::Filet(100), 1000, 1500, false},
        {"silent, read time-out longer", ReponseScriptee::Silence(), 30000, 1000, false},
        {"a late reply within the deadline", ReponseScriptee::Statut(200, "late").Delai(300), 5000, 5000, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        PairHttpFactice p;
        p.Ajouter(c.reponse);
        TIDHttp h;
        h.ReadTimeout = c.delaiLecture;
        h.DelaiMaximal = c.delaiMaximal;
        QElapsedTimer chrono;
        chrono.start();
        const auto erreur = Echec([&] { h.Get(p.url("/lent")); });
        const qint64 duree = chrono.elapsed();
        EXPECT_EQ(!erreur.has_value(), c.reussit);
        if (erreur) {
            EXPECT_EQ(erreur->codeCurl(), CURLE_OPERATION_TIMEDOUT);
            EXPECT_FALSE(erreur->arrete());
            EXPECT_TRUE(QString::fromStdString(erreur->what()).contains(QString::number(c.delaiMaximal)))
                << erreur->what();
            EXPECT_GE(duree, c.delaiMaximal - 100);
            // Not a speed check: without the deadline the trickle never ends.
            EXPECT_LT(duree, c.delaiMaximal + 10000);
        }
    }
}

TEST_F(Http, SilentPeerFailsAfterTheReadTimeOut)
{
    pair.Ajouter(ReponseScriptee::Silence());
    http.ReadTimeout = 1000;
    QElapsedTimer chrono;
    chrono.start();
    const auto erreur = Echec([&] { http.Get(pair.url("/muet")); });
    const qint64 duree = chrono.elapsed();
    ASSERT_TRUE(erreur);
    EXPECT_EQ(erreur->codeCurl(), CURLE_OPERATION_TIMEDOUT);
    EXPECT_FALSE(erreur->arrete());
    EXPECT_GE(duree, 900);
    EXPECT_LT(duree, 10000);
}

TEST_F(Http, SilentPeerWakesTheTransferOnlyForTheReadTimeOut)
{
    // Two seconds of silence: a poll every 100 ms would make about twenty
    // wake-ups; the transfer must sleep until the time-out falls due.
    pair.Ajouter(ReponseScriptee::Silence());
    http.ReadTimeout = 2000;
    const quint64 avant = ReveilsExecuterCurl();
    const auto erreur = Echec([&] { http.Get(pair.url("/muet")); });
    ASSERT_TRUE(erreur);
    EXPECT_EQ(erreur->codeCurl(), CURLE_OPERATION_TIMEDOUT);
    EXPECT_LE(ReveilsExecuterCurl() - avant, 6u);
}

TEST_F(Http, ReplyWithinTheReadTimeOutSucceeds)
{
    pair.Ajouter(ReponseScriptee::Statut(200, "late").Delai(700));
    http.ReadTimeout = 3000;
    EXPECT_EQ(http.Get(pair.url("/lent")), "late");
}

namespace {

class TravailRequete final : public TThreadTravail
{
public:
    TravailRequete(QString url, std::function<void(const ErreurHttp &)> fin)
        : m_url(std::move(url))
        , m_fin(std::move(fin))
    {
    }

protected:
    void Executer() override
    {
        TIDHttp h;
        h.ReadTimeout = 60000;
        try {
            h.Get(m_url);
        } catch (const ErreurHttp &e) {
            m_fin(e);
            throw;
        }
    }

private:
    QString m_url;
    std::function<void(const ErreurHttp &)> m_fin;
};

} // namespace

TEST_F(Http, StopRequestEndsABlockedRequestLongBeforeItsTimeOut)
{
    pair.Ajouter(ReponseScriptee::Silence());
    std::atomic<bool> arrete = false;
    std::atomic<bool> fini = false;
    EmplacementThread<TravailRequete> slot;
    ASSERT_NE(DemarrerThread(slot, pair.url("/muet"),
                             [&](const ErreurHttp &e) {
                                 arrete = e.arrete();
                                 fini = true;
                             }),
              nullptr);
    ASSERT_TRUE(Attendre([&] { return pair.nombreRequetes() == 1; }));
    // Past libcurl's own early timers (happy eyeballs, 200 ms), into the
    // silent wait that only the stop request can end.
    QThread::msleep(500);

    QElapsedTimer chrono;
    chrono.start();
    ArreterThread(slot, true);
    EXPECT_FALSE(slot);
    EXPECT_LT(chrono.elapsed(), 10000) << "the 60 s read time-out must not be waited out";
    EXPECT_TRUE(fini);
    EXPECT_TRUE(arrete);
}

TEST_F(Http, ErrorStatusFailsAndTheMessageHoldsNoAddress)
{
    for (const int statut : {400, 401, 404, 500, 503}) {
        PairHttpFactice p;
        p.Ajouter(ReponseScriptee::Statut(statut, "nope"));
        TIDHttp h;
        const QString url = QStringLiteral("http://user:secret@127.0.0.1:%1/private/path?pass=secret").arg(p.port());
        const auto erreur = Echec([&] { h.Get(url); });
        ASSERT_TRUE(erreur) << statut;
        EXPECT_EQ(erreur->statutHttp(), statut);
        EXPECT_EQ(h.CodeReponse(), statut);
        const QString message = QString::fromStdString(erreur->what());
        EXPECT_TRUE(message.contains(QString::number(statut))) << message.toStdString();
        for (const char *morceau : {"secret", "user", "private", "127.0.0.1"})
            EXPECT_FALSE(message.contains(QLatin1String(morceau))) << message.toStdString();
        // The credentials went where they belong: the request's authorization.
        ASSERT_EQ(p.nombreRequetes(), 1);
        EXPECT_EQ(p.requetes().at(0).enTete("Authorization"), "Basic " + QByteArray("user:secret").toBase64());
    }
}

TEST_F(Http, ConnectionErrorsFailWithoutTheAddressInTheMessage)
{
    struct Cas
    {
        const char *nom;
        std::optional<ReponseScriptee> reponse; // none: nobody listens
        int codeCurl;
    };
    const Cas cas[] = {
        {"closed without a reply", ReponseScriptee::FermerSansReponse(), CURLE_GOT_NOTHING},
        {"garbage instead of a status line", ReponseScriptee::Brute("what?\r\n\r\n"), CURLE_UNSUPPORTED_PROTOCOL},
        {"refused", std::nullopt, CURLE_COULDNT_CONNECT},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        QString url;
        std::optional<ErreurHttp> erreur;
        if (c.reponse) {
            PairHttpFactice p;
            p.Ajouter(*c.reponse);
            url = QStringLiteral("http://user:secret@127.0.0.1:%1/x").arg(p.port());
            erreur = Echec([&] { TIDHttp().Get(url); });
        } else {
            quint16 port;
            {
                PairHttpFactice p; // a port that was free a moment ago, now closed
                port = p.port();
            }
            url = QStringLiteral("http://user:secret@127.0.0.1:%1/x").arg(port);
            erreur = Echec([&] { TIDHttp().Get(url); });
        }
        ASSERT_TRUE(erreur);
        EXPECT_EQ(erreur->codeCurl(), c.codeCurl) << erreur->what();
        EXPECT_FALSE(QString::fromStdString(erreur->what()).contains(QLatin1String("secret"))) << erreur->what();
    }
}

TEST_F(Http, OddButValidReplies)
{
    struct Cas
    {
        const char *nom;
        ReponseScriptee reponse;
        QByteArray corps;
        int code;
    };
    const Cas cas[] = {
        {"empty 200", ReponseScriptee::Vide(), QByteArray(), 200},
        {"ICY status line",
         ReponseScriptee::Brute(
             "ICY 200 OK\r\nicy-name: Radio\r\nContent-Type: text/html\r\n\r\n<html>7 listeners</html>"),
         "<html>7 listeners</html>", 200},
        {"HTTP/1.0 close-delimited", ReponseScriptee::Brute("HTTP/1.0 200 OK\r\n\r\nuntil the end"), "until the end",
         200},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        PairHttpFactice p;
        p.Ajouter(c.reponse);
        TIDHttp h;
        QByteArray corps;
        const auto erreur = Echec([&] { corps = h.Get(p.url("/7.html")); });
        ASSERT_FALSE(erreur) << erreur->what();
        EXPECT_EQ(corps, c.corps);
        EXPECT_EQ(h.CodeReponse(), c.code);
    }
}

// ---------------------------------------------------------------------------
// Multipart form posts

TEST_F(Http, MultipartPostCarriesTextFilesAndStreamsAsTheScriptsExpect)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("onair.zip"));
    QByteArray zip("PK\x03\x04", 4);
    zip += QByteArray("\0\r\n--\xFF binary", 14).repeated(500);
    {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(zip);
    }
    const QByteArray bdd = QByteArray("bdd\0zip", 7).repeated(100);

    TIdMultiPartFormDataStreamEx formulaire;
    formulaire.AddFormField(QStringLiteral("titre"), QStringLiteral("Café \"noir\" n°1"));
    formulaire.AddFile(QStringLiteral("data"), chemin, QStringLiteral("application/zip"));
    const qint64 taille = formulaire.AddFormFieldStream(QStringLiteral("bdd"), QStringLiteral("bdd.zip"), bdd,
                                                        QStringLiteral("application/octet-stream"));
    EXPECT_EQ(taille, formulaire.Size());

    pair.Ajouter(ReponseScriptee::Statut(200, "OK\xE9"));
    EXPECT_EQ(TexteReponse(http.Post(pair.url("/upload.php"), formulaire)), QStringLiteral("OK?"));

    ASSERT_EQ(pair.nombreRequetes(), 1);
    const RequeteRecue r = pair.requetes().at(0);
    EXPECT_EQ(r.methode, "POST");
    EXPECT_TRUE(r.enTete("Content-Type").startsWith("multipart/form-data; boundary="));
    EXPECT_EQ(r.enTete("User-Agent"), QByteArray(kUserAgent));
    EXPECT_EQ(r.corps.size(), formulaire.Size()) << "the announced size is the size sent";

    const QList<PartieFormulaire> parties = PartiesFormulaire(r);
    ASSERT_EQ(parties.size(), 3) << r.corps.left(2000).constData();

    EXPECT_TRUE(parties[0].enTetes.contains("Content-Disposition: form-data; name=\"titre\"\r\n"));
    EXPECT_TRUE(parties[0].enTetes.contains("Content-Type: text/plain; charset=utf-8\r\n"));
    EXPECT_TRUE(parties[0].enTetes.contains("Content-Transfer-Encoding: 8bit\r\n"));
    EXPECT_EQ(parties[0].contenu, QStringLiteral("Café \"noir\" n°1").toUtf8());

    EXPECT_TRUE(
        parties[1].enTetes.contains("Content-Disposition: form-data; name=\"data\"; filename=\"onair.zip\"\r\n"));
    EXPECT_TRUE(parties[1].enTetes.contains("Content-Type: application/zip\r\n"));
    EXPECT_FALSE(parties[1].enTetes.contains("Content-Transfer-Encoding"));
    EXPECT_EQ(parties[1].contenu, zip);

    EXPECT_TRUE(parties[2].enTetes.contains("Content-Disposition: form-data; name=\"bdd\"; filename=\"bdd.zip\"\r\n"));
    EXPECT_TRUE(parties[2].enTetes.contains("Content-Type: application/octet-stream\r\n"));
    EXPECT_EQ(parties[2].contenu, bdd);
}

TEST_F(Http, PostOfAMissingFileFails)
{
    TIdMultiPartFormDataStreamEx formulaire;
    formulaire.AddFile(QStringLiteral("data"), QStringLiteral("/nonexistent/onair.zip"),
                       QStringLiteral("application/zip"));
    pair.Ajouter(ReponseScriptee::Vide());
    const auto erreur = Echec([&] { http.Post(pair.url("/upload.php"), formulaire); });
    ASSERT_TRUE(erreur);
    EXPECT_EQ(erreur->codeCurl(), CURLE_READ_ERROR) << erreur->what();
    EXPECT_EQ(pair.nombreRequetes(), 0);
}
