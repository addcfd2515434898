// Listener polling against the test kit's real Icecast: from this computer
// and through the companion script under PHP's server. The listener test
// feeds a mount of its own and connects its own listeners, so that other
// tests using the same server cannot change the figures.
#include "analysis_script.h"

#include "audience/listener_polling.h"
#include "foundation/http.h"
#include "support/environment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace ondi;
using namespace ondi::test;

namespace {

// The server and accounts given by the test kit, read from its variables by IcecastDuKit().
struct Icecast
{
    QString url;
    QString hotePort; // "127.0.0.1:<port>"
    QString admin;
    QString motDePasse;
    QString motDePasseSource;
    QString montage; // the kit's live mount
};

// Gives nothing unless the address, the admin account and the live mount are all set. The source
// password may be missing: only the test that feeds a mount needs it, and checks it itself.
std::optional<Icecast> IcecastDuKit()
{
    Icecast i;
    i.url = VariableKit("TEST_ICECAST_URL");
    i.admin = VariableKit("TEST_ICECAST_ADMIN_USER");
    i.motDePasse = VariableKit("TEST_ICECAST_ADMIN_PASSWORD");
    i.motDePasseSource = VariableKit("TEST_ICECAST_SOURCE_PASSWORD");
    i.montage = VariableKit("TEST_ICECAST_MOUNT");
    if (i.url.isEmpty() || i.admin.isEmpty() || i.motDePasse.isEmpty() || i.montage.isEmpty())
        return std::nullopt;
    i.hotePort = QString(i.url).remove(QStringLiteral("http://"));
    return i;
}

// Declares the variable in the test's own scope and may return from it, so it stands as a
// statement at the top of a test body and cannot be wrapped in a block.
#define EXIGER_ICECAST(icecast)                                                                                        \
    const std::optional<Icecast> icecast = IcecastDuKit();                                                             \
    if (!icecast)                                                                                                      \
        GTEST_SKIP() << "no Icecast server: TEST_ICECAST_URL and its admin account are set by the test kit "           \
                        "(scripts/test)";

// The password is passed apart from the account, so that a test can give a wrong one.
TServeur ServeurIcecast(const Icecast &icecast, const QString &montage, const QString &motDePasse)
{
    TServeur serveur;
    serveur.Adresse = icecast.hotePort;
    serveur.TypeServeur = kTypeAudienceIcecast;
    serveur.Login = icecast.admin;
    serveur.Passe = motDePasse;
    serveur.Montage = montage;
    return serveur;
}

// Processes started by a test, killed (by their own handles) when it ends.
class Processus final
{
public:
    // Each process is given up to five seconds to end after its kill, so that none still feeds or
    // hears a mount when the next test starts.
    ~Processus()
    {
        for (auto &p : m_liste) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    // QProcess cannot be copied or moved, so the list holds pointers, and the reference returned
    // stays valid as the list grows. start() does not wait: the caller has to watch for the effect
    // it needs. Error output goes to the test's own, ordinary output is dropped.
    QProcess &lancer(const QString &programme, const QStringList &arguments)
    {
        m_liste.push_back(std::make_unique<QProcess>());
        QProcess &p = *m_liste.back();
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(programme, arguments);
        return p;
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_liste;
};

// An admin page of the server, or an empty text when it does not answer.
QString PageAdmin(const Icecast &icecast, const QString &chemin)
{
    TIDHttp http;
    http.ReadTimeout = 3000;
    http.EnTetes.append({"Authorization", "Basic " + (icecast.admin + u':' + icecast.motDePasse).toUtf8().toBase64()});
    try {
        return TexteReponse(http.Get(icecast.url + chemin));
    } catch (const ErreurHttp &) {
        // To the loops that wait on a page, a failed request then looks like a text not there yet,
        // and they simply try again.
        return {};
    }
}

} // namespace

// The steps build on each other: make the sound, feed the mount, wait until it is live, connect
// two listeners, wait until both are counted, then poll directly and through the script. The same
// figures are expected from both ways.
TEST(SondageIcecast, TwoListenersReadDirectlyAndThroughTheScript)
{
    EXIGER_ICECAST(icecast);
    QString raison;
    if (!ScriptAnalyse::Disponible(raison))
        GTEST_SKIP() << raison.toStdString();
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    ASSERT_FALSE(ffmpeg.isEmpty() || curl.isEmpty()) << "ffmpeg and curl feed and hear the test mount (scripts/setup)";
    ASSERT_FALSE(icecast->motDePasseSource.isEmpty());

    // A minute of 64 kbit/s MP3, sent at its own pace with the bitrate header
    // Icecast shows as the mount's bitrate.
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString mp3 = dossier.filePath(QStringLiteral("tone.mp3"));
    // execute() waits for ffmpeg to end, so the file is complete before curl sends it.
    ASSERT_EQ(QProcess::execute(ffmpeg,
                                {"-nostdin", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                 "sine=frequency=440:sample_rate=44100:duration=60", "-ac", "1", "-c:a", "libmp3lame",
                                 "-b:a", "64k", mp3}),
              0);
    const QString montage = QStringLiteral("/peers-%1").arg(QCoreApplication::applicationPid());
    const QString urlMontage = icecast->url + montage;

    // Declared after dossier so that it is destroyed first: the processes are stopped before the
    // folder with the sound file is deleted.
    Processus processus;
    // 64 kbit/s is 8000 bytes a second, and curl's "8k" is 8192, so the file of about 480000 bytes
    // lasts some 58 seconds. The mount is gone after that, so all that follows must fit in this
    // time. The empty "Expect:" keeps curl from waiting for a "100 Continue" before it sends.
    processus.lancer(curl,
                     {"-sS", "-T", mp3, "--limit-rate", "8k", "-H", "Content-Type: audio/mpeg", "-H", "ice-bitrate: 64",
                      "-H", "Expect:", "-u", "source:" + icecast->motDePasseSource, urlMontage});
    // A listener that connects before the mount is live would get an error and end, and nothing
    // starts it again.
    ASSERT_TRUE(Attendre([&] {
        return PageAdmin(*icecast, QStringLiteral("/admin/stats"))
            .contains(QStringLiteral("mount=\"%1\"").arg(montage));
    })) << "the test's own mount did not go live";
    // The time limit ends the listeners by themselves if the test process dies before it can kill
    // them.
    for (int i = 0; i < 2; ++i)
        processus.lancer(curl, {"-s", "-o", "/dev/null", "--max-time", "60", urlMontage});
    ASSERT_TRUE(Attendre([&] {
        // Exactly two can be asked for because no one else knows this mount.
        return PageAdmin(*icecast, "/admin/listclients?mount=" + montage).count(QStringLiteral("<listener>")) == 2;
    })) << "the two listeners did not show";

    // The mount typed without its slash still matches; "unlimited" capacity
    // reads as 0 (uncapped).
    const TServeur serveur = ServeurIcecast(*icecast, montage.mid(1), icecast->motDePasse);
    const TResultatServeur direct = TThreadServeurs::SonderServeur(serveur, {}, 5000);
    EXPECT_EQ(direct.Etat, kEtatAudienceOK);
    EXPECT_EQ(direct.Auditeurs, 2);
    EXPECT_EQ(direct.Bitrate, 64);
    EXPECT_EQ(direct.Slots, 0);
    // The average is not fixed by the setup, so only a range is checked.
    EXPECT_GE(direct.Moyenne, 0);
    EXPECT_LE(direct.Moyenne, 120);

    ScriptAnalyse script;
    ASSERT_TRUE(script.erreur().isEmpty()) << script.erreur().toStdString();
    const QString resultat = TThreadServeurs::SonderParScript({serveur}, script.url(), {}, 30000);
    // The second argument is the number of servers sent, so a reply for any other number is not
    // accepted here.
    const std::optional<QList<TResultatServeur>> lu = AnalyserResultat(resultat, 1);
    ASSERT_TRUE(lu.has_value()) << "reply: " << QString(resultat).replace(QChar(0), u'|').toStdString();
    EXPECT_EQ(lu->at(0).Etat, kEtatAudienceOK);
    EXPECT_EQ(lu->at(0).Auditeurs, 2);
    EXPECT_EQ(lu->at(0).Bitrate, 64);
    EXPECT_EQ(lu->at(0).Slots, 0);
    EXPECT_GE(lu->at(0).Moyenne, 0);
    EXPECT_LE(lu->at(0).Moyenne, 120);
}

// A refused login is no answer (2), a mount the server does not carry is cut
// (0); the live mount beside them still reads (3). Both paths agree.
TEST(SondageIcecast, WrongPasswordAndMissingMount)
{
    EXIGER_ICECAST(icecast);
    // The three entries differ from the good one in a single point at most: a letter added to the
    // password, or a mount that does not exist. The good one comes last, which shows that the
    // failures before it do not stop the rest. The kit's shared mount will do, as only states are
    // compared and no listener figures.
    const QList<TServeur> serveurs = {
        ServeurIcecast(*icecast, icecast->montage, icecast->motDePasse + u'x'),
        ServeurIcecast(*icecast, QStringLiteral("/absent-%1").arg(QCoreApplication::applicationPid()),
                       icecast->motDePasse),
        ServeurIcecast(*icecast, icecast->montage, icecast->motDePasse),
    };
    // Matched to serveurs by position, so the two lists must change together.
    const QList<int> attendus = {kEtatAudienceSansReponse, kEtatAudienceCoupe, kEtatAudienceOK};

    // Done before the PHP server is looked for, so the direct polls are still checked when the
    // script half is skipped.
    for (qsizetype i = 0; i < serveurs.size(); ++i)
        EXPECT_EQ(TThreadServeurs::SonderServeur(serveurs.at(i), {}, 5000).Etat, attendus.at(i)) << "server " << i;

    QString raison;
    if (!ScriptAnalyse::Disponible(raison))
        GTEST_SKIP() << raison.toStdString();
    ScriptAnalyse script;
    ASSERT_TRUE(script.erreur().isEmpty()) << script.erreur().toStdString();
    const QString resultat = TThreadServeurs::SonderParScript(serveurs, script.url(), {}, 30000);
    // The list is empty when the closing NUL pair is missing, so the check on its size also
    // catches a reply that was cut short.
    const QList<QString> items = ItemsResultat(resultat);
    ASSERT_EQ(items.size(), 3) << "reply: " << QString(resultat).replace(QChar(0), u'|').toStdString();
    // A server that gave no figures is its state alone; the live one has "|" and more after its
    // state.
    EXPECT_EQ(items.at(0), QStringLiteral("2"));
    EXPECT_EQ(items.at(1), QStringLiteral("0"));
    EXPECT_TRUE(items.at(2).startsWith(QStringLiteral("3|"))) << items.at(2).toStdString();
    // The raw text checked above now goes through the program's own reader, which must give the
    // same states in the same order.
    const std::optional<QList<TResultatServeur>> lu = AnalyserResultat(resultat, 3);
    ASSERT_TRUE(lu.has_value());
    for (qsizetype i = 0; i < serveurs.size(); ++i)
        EXPECT_EQ(lu->at(i).Etat, attendus.at(i)) << "server " << i;
}
