// The cron call against a peer that counts the GETs, driven by the main
// clock on a fake time: when the calls come and what the countdown says,
// what a reply or a failure leaves in the journal, and how long the journal
// gets.
#include "foundation/configuration.h"
#include "foundation/texts.h"
#include "foundation/workers.h"
#include "media/cron_task.h"
#include "shell/main_clock.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <set>

using namespace ondi;
using namespace ondi::test;

namespace {

// Waits with the event loop running, so that the worker's last call on the
// main thread goes through.
bool AttendreAvecEvenements(const std::function<bool()> &condition, int delaiMs = 15000)
{
    // Events are processed before the condition is tested on each poll. Without that, a result
    // posted to the main thread would stay queued and the wait would run to its limit.
    return Attendre(
        [&] {
            QCoreApplication::processEvents();
            return condition();
        },
        delaiMs);
}

// The expected countdown label: text 106 with its % replaced by the seconds left.
QString Compte(int secondes)
{
    return Texte(106).replace(u'%', QString::number(secondes));
}

// A fixed moment makes the end of the journal header predictable: 14:05:09.
const QDateTime kMoment(QDate(2026, 3, 2), QTime(14, 5, 9));

// The tool wired to the main clock as the program wires them.
struct CronSurHorloge
{
    // The callbacks set in the constructor capture this object, so it has to stay in place while
    // the clock is in use.
    TTacheCron cron;
    THorlogePrincipale horloge;
    QStringList labels; // one per tick

    CronSurHorloge()
    {
        cron.Reglages.Actif = true;
        cron.Maintenant = [] { return kMoment; };
        // Settings are fetched through callbacks when the clock asks for them, so a test can
        // change the period and the address after construction.
        horloge.CronActif = [this] { return cron.Reglages.Actif; };
        horloge.PeriodeCron = [this] { return cron.Reglages.Secondes; };
        horloge.UrlCron = [this] { return cron.Reglages.URL; };
        horloge.LancerAppelCron = [this] { cron.LancerAppelCron(); };
        // Labels are collected even when empty, so that position n - 1 in the list belongs to tick
        // n.
        QObject::connect(&horloge, &THorlogePrincipale::AfficherLabelAppel,
                         [this](const QString &texte) { labels << texte; });
    }
};

// Drops the header line, which the tests check separately because it contains the date and time.
QStringList SousEnTete(const QStringList &journal)
{
    return journal.mid(1);
}

} // namespace

TEST(TacheCron, CallsAtTheFirstTickThenEveryPeriodWithACountdownForPlainHttpOnly)
{
    struct Cas
    {
        const char *nom;
        bool https;
        int periode;
        std::set<int> ticksAppel;
        bool compteARebours;
    };
    const Cas cas[] = {
        {"period 120", false, 120, {1, 121, 241}, true},
        {"period 4: too short to call", false, 4, {}, false},
        {"https: called, no countdown", true, 120, {1, 121, 241}, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        PairHttpFactice pair;
        pair.Definir("/cron.php", ReponseScriptee::Statut(200, "ok"));
        CronSurHorloge e;
        e.cron.Reglages.Secondes = c.periode;
        // The test peer speaks plain HTTP: an https call reaches it as a
        // connection whose handshake never ends (the next call stops it).
        e.cron.Reglages.URL = u' ' + pair.url(QStringLiteral("/cron.php")) + u' ';
        if (c.https)
            e.cron.Reglages.URL.replace(QStringLiteral("http://"), QStringLiteral("https://"));
        // An https call does not get as far as an HTTP request on this peer, so it is counted by
        // connections instead of requests.
        const auto appelsRecus = [&] { return c.https ? pair.nombreConnexions() : pair.nombreRequetes(); };

        int attendus = 0;
        for (int tick = 1; tick <= 250; ++tick) {
            // The fake time moves on by one per tick and no real second passes: 250 ticks cover
            // two full periods of 120 and the start of a third.
            e.horloge.HorlogeTimer(1'000'000 + tick);
            if (!c.ticksAppel.count(tick))
                continue;
            ++attendus;
            // Calls run on a worker, so the loop waits for this one to reach the peer before
            // moving the clock on.
            ASSERT_TRUE(AttendreAvecEvenements([&] { return appelsRecus() == attendus; }))
                << "tick " << tick << ": " << appelsRecus() << " calls";
            if (!c.https) {
                // The reply must be in the journal before the ticks go on. They run much faster
                // than real time, and the next call would stop one still pending.
                ASSERT_TRUE(
                    AttendreAvecEvenements([&] { return e.cron.Journal().count(QStringLiteral("ok")) == attendus; }));
            }
        }
        // Nothing came in between or is still on its way.
        AttendreAvecEvenements([] { return false; }, 300);
        // The wait just above has a condition that is never true: it lets 300 ms go by with events
        // running, so a surplus call has time to arrive and be counted.
        EXPECT_EQ(appelsRecus(), attendus);
        if (!c.https) {
            for (const RequeteRecue &r : pair.requetes()) {
                EXPECT_EQ(r.methode, "GET");
                EXPECT_EQ(r.cible, "/cron.php") << "the address is called trimmed";
            }
        }

        ASSERT_EQ(e.labels.size(), 250);
        for (int tick = 1; tick <= 250; ++tick) {
            // The countdown shows the full period on the tick of a call and 1 on the tick before
            // the next. With 120, tick 1 gives 120 - 0 = 120, tick 120 gives 120 - 119 = 1 and
            // tick 121 gives 120 again.
            const QString attendu = c.compteARebours ? Compte(c.periode - (tick - 1) % c.periode) : QString();
            ASSERT_EQ(e.labels.at(tick - 1), attendu) << "tick " << tick;
        }
        if (c.compteARebours) {
            // Written-out values around the restart check the formula above independently.
            EXPECT_EQ(e.labels.at(0), Compte(120));
            EXPECT_EQ(e.labels.at(119), Compte(1));
            EXPECT_EQ(e.labels.at(120), Compte(120));
        }
    }
}

TEST(TacheCron, EachReplyGoesOnTopUnderItsHeaderAndEveryFailureLeavesTheErrorMark)
{
    // The line that marks a failed call. The entry holds it between two empty lines, without the
    // body or status the peer sent.
    const QString erreur = QStringLiteral("-- ") + Texte(99) + QStringLiteral(" --");
    struct Cas
    {
        const char *nom;
        ReponseScriptee reponse;
        // Line breaks and br tags both split the reply, and a final LF leaves an empty last line:
        // "a<br>b" plus LF gives a, b and an empty string. The accented letter is two bytes in
        // UTF-8, so it becomes two question marks.
        QStringList lignes; // under the header
    };
    const Cas cas[] = {
        {"a word, <br>, a word and LF", ReponseScriptee::Statut(200, "a<br>b\n"), {"a", "b", ""}},
        {"CR LF and <br/>", ReponseScriptee::Statut(200, "a\r\nb<br/>c"), {"a", "b", "c"}},
        {"bytes above 127 read as ASCII", ReponseScriptee::Statut(200, "caf\xc3\xa9"), {"caf??"}},
        {"an empty page", ReponseScriptee::Vide(), {""}},
        {"a reply after the 5 s time-out", ReponseScriptee::Statut(200, "late").Delai(6000), {"", erreur, ""}},
        {"an HTTP error", ReponseScriptee::Statut(500, "oops"), {"", erreur, ""}},
        {"a redirect, not followed", ReponseScriptee::Redirection("/ailleurs"), {"", erreur, ""}},
        {"a connection closed without a reply", ReponseScriptee::FermerSansReponse(), {"", erreur, ""}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        PairHttpFactice pair;
        pair.Ajouter(c.reponse);
        // The redirect target answers normally, so following it would put "followed" in the
        // journal and raise the request count to 2.
        pair.Definir("/ailleurs", ReponseScriptee::Statut(200, "followed"));
        TTacheCron cron;
        cron.Maintenant = [] { return kMoment; };
        cron.Reglages.URL = pair.url(QStringLiteral("/cron.php"));
        cron.Reglages.Secondes = 120;
        cron.LancerAppelCron();
        // Holds without a race: the end of the call is handled on the main thread, which has not
        // processed events since the launch.
        EXPECT_TRUE(cron.AppelEnCours());
        // The default limit of 15 s leaves room for the case that has to run into the 5 s
        // time-out.
        ASSERT_TRUE(AttendreAvecEvenements([&] { return !cron.Journal().isEmpty(); }));
        EXPECT_FALSE(cron.AppelEnCours());
        EXPECT_EQ(SousEnTete(cron.Journal()), c.lignes);
        // Using value instead of an index gives an empty string if the line is missing, so the
        // checks below fail cleanly.
        const QString entete = cron.Journal().value(0);
        EXPECT_TRUE(entete.startsWith(QStringLiteral("** Log du "))) << entete.toStdString();
        EXPECT_TRUE(entete.endsWith(QStringLiteral("14:05:09 **"))) << entete.toStdString();
        EXPECT_EQ(pair.nombreRequetes(), 1) << "one GET, the redirect not followed";
    }
}

TEST(TacheCron, TheNewestEntryComesFirstAndTheOldestLinesGoPastAThousand)
{
    QStringList journal;
    // With the three new lines there are 1005, so the five at the end go: 997 to 1001. The last
    // one kept is 996, at index 999.
    for (int i = 0; i < 1002; ++i)
        journal << QStringLiteral("ancienne %1").arg(i);
    // Three lines more: header, the reply and the empty line that ends it.
    const QStringList apres = AjouterReponseJournal(journal, QStringLiteral("nouvelle\n"), kMoment);
    ASSERT_EQ(apres.size(), 1000);
    EXPECT_TRUE(apres.at(0).startsWith(QStringLiteral("** Log du ")));
    EXPECT_EQ(apres.mid(1, 2), QStringList({"nouvelle", ""}));
    EXPECT_EQ(apres.at(3), QStringLiteral("ancienne 0"));
    EXPECT_EQ(apres.last(), QStringLiteral("ancienne 996"));
}

TEST(TacheCron, NoCallWithoutAnHttpAddressOrWithAShortPeriod)
{
    PairHttpFactice pair;
    struct Cas
    {
        QString url;
        int secondes;
    };
    // All the addresses lead to the running peer, so a call made by mistake would be counted
    // instead of failing unnoticed. A period of 4 is one below the shortest accepted.
    const Cas cas[] = {
        {QStringLiteral("127.0.0.1:%1/cron.php").arg(pair.port()), 120},
        {QStringLiteral("ftp://127.0.0.1:%1/cron.php").arg(pair.port()), 120},
        {pair.url(QStringLiteral("/cron.php")), 4},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.url.toStdString());
        TTacheCron cron;
        cron.Reglages.URL = c.url;
        cron.Reglages.Secondes = c.secondes;
        cron.LancerAppelCron();
        // No worker is even created, which is why the connection count after the loop needs no
        // waiting time.
        EXPECT_FALSE(cron.ThreadCrontab);
        EXPECT_FALSE(cron.AppelEnCours());
    }
    EXPECT_EQ(pair.nombreConnexions(), 0);
}

TEST(TacheCron, ANewCallStopsThePendingOneAtOnce)
{
    PairHttpFactice pair;
    // The first request is received but not answered, which keeps the call pending until something
    // stops it.
    pair.Ajouter(ReponseScriptee::Silence());
    pair.Ajouter(ReponseScriptee::Statut(200, "second"));
    TTacheCron cron;
    cron.Reglages.URL = pair.url(QStringLiteral("/cron.php"));
    cron.LancerAppelCron();
    // The first call must have reached the peer before the second starts; otherwise it could be
    // stopped before sending anything and the count of 2 would not hold.
    ASSERT_TRUE(AttendreAvecEvenements([&] { return pair.nombreRequetes() == 1; }));
    QElapsedTimer chrono;
    chrono.start();
    cron.LancerAppelCron();
    // The limit is well below the 5 s time-out, so passing it means the pending call was
    // interrupted and did not merely expire.
    EXPECT_LT(chrono.elapsed(), 2000) << "the silent call was not interrupted";
    ASSERT_TRUE(AttendreAvecEvenements([&] { return cron.Journal().contains(QStringLiteral("second")); }));
    EXPECT_EQ(pair.nombreRequetes(), 2);
}

TEST(TacheCron, StoredSettingsReadBackWithThePeriodBroughtIntoItsRange)
{
    struct Cas
    {
        const char *secondesStockees; // nullptr: the key is missing
        int secondesLues;
    };
    // Stored periods are brought into 5 to 3600: 2 becomes 5 and 9999 becomes 3600, while 45 is
    // kept. A missing key or a text that is not a number gives the default of 120.
    const Cas cas[] = {{nullptr, 120}, {"2", 5}, {"9999", 3600}, {"45", 45}, {"abc", 120}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.secondesStockees ? c.secondesStockees : "missing");
        // A new database for each case, so the values written at the end of one do not reach the
        // next.
        BaseTemporaire base;
        ASSERT_TRUE(base.ouvrir());
        if (c.secondesStockees)
            EcrireConfiguration(QStringLiteral("Cron_Secondes"), QString::fromLatin1(c.secondesStockees));
        TReglagesCron lus;
        // The keys are bound to the structure they were made from: lire fills its fields from the
        // database and ecrire stores them, so the structure must outlive the keys.
        for (const TCleConfiguration &cle : ClesConfigurationCron(lus))
            cle.lire();
        EXPECT_EQ(lus.Secondes, c.secondesLues);
        EXPECT_FALSE(lus.Actif);

        // All three values differ from what lus holds at this point, so the second reading shows
        // that each key was written and read back into its own field.
        TReglagesCron ecrits{true, QStringLiteral("http://radio.example/cron.php"), 300};
        for (const TCleConfiguration &cle : ClesConfigurationCron(ecrits))
            cle.ecrire();
        for (const TCleConfiguration &cle : ClesConfigurationCron(lus))
            cle.lire();
        EXPECT_TRUE(lus.Actif);
        EXPECT_EQ(lus.URL, ecrits.URL);
        EXPECT_EQ(lus.Secondes, 300);
    }
}
