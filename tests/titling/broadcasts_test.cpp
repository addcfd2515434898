// Broadcasts and custom messages: the planning text both ways, the week map
// built by its worker, the running occurrence over midnight, the next
// broadcast, the overlap check, the advertising days to plan again, and the
// storage with its deferred save against a real database.
#include "foundation/database.h"
#include "foundation/dates.h"
#include "titling/titling_lists.h"
#include "support/database_fixture.h"
#include "support/local_time.h"
#include "support/failing_commit.h"
#include "titling/broadcasts.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace ondi;

namespace {

// Local Unix seconds of a wall-clock reading. 2026-07-06 is a Monday.
qint64 T(int jour, int heure, int minute, int seconde = 0, int mois = 7, int annee = 2026)
{
    return test::UnixLocal(annee, mois, jour, heure, minute, seconde);
}
// Days of July 2026 to hand to T, not weekday indexes: Monday the 6th, Tuesday the 7th, Wednesday
// the 8th. Sums such as kLundi + 7 therefore give the same weekday a week later.
constexpr int kLundi = 6, kMardi = 7, kMercredi = 8;

// Weekday indexes, Monday first, for an item's Jours and for the first index of the week map.
constexpr int kLun = 0, kMar = 1, kMer = 2, kDim = 6;

// Times are minutes since midnight with both ends included, so P(600, 660) runs from 10:00 to
// 11:00:59 and lasts 61 minutes. A time of -1 is not set.
TPlageJour P(int debut, int fin, int actif = 1)
{
    return {actif, debut, fin};
}

// An item that was never saved, so its Id stays at the default. Days not listed stay disabled
// without times, and sansPub makes the broadcast ad-free.
TEvenementPodcastable E(const QString &nom, std::initializer_list<std::pair<int, TPlageJour>> jours,
                        bool sansPub = false)
{
    TEvenementPodcastable e;
    e.Nom = nom;
    for (const auto &[jour, plage] : jours)
        e.Jours[std::size_t(jour)] = plage;
    e.PubDesactivee = sansPub;
    return e;
}

// Fills the map directly, without the worker or its signal. The copy keeps the list's order, since
// each filled cell holds an index that the tests use on the original list.
TPlanningSemaine Carte(const QList<TEvenementPodcastable> &emissions)
{
    QList<TEvenement> copie;
    for (const auto &e : emissions)
        copie << TEvenement{e.Id, e.Nom, e.Jours};
    TPlanningSemaine planning;
    RemplirPlanning(planning, copie);
    return planning;
}

// Readable form of a week for failure messages: each day as enabled, start, end, for instance
// "1,360,539 ".
std::string Decrire(const TJoursPlanning &jours)
{
    std::string s;
    for (const auto &p : jours)
        s += std::to_string(p.Actif) + "," + std::to_string(p.Debut) + "," + std::to_string(p.Fin) + " ";
    return s;
}

// Pumps the event loop (which serves the workers' synchronous calls) until
// the spy has seen n signals.
bool AttendreSignaux(QSignalSpy &spy, int n)
{
    // The count is checked before each wait, because a signal that has already arrived would not
    // end a new one. n is the total since the spy was made, and the 10 seconds limit each wait,
    // not the whole loop.
    while (spy.count() < n) {
        if (!spy.wait(10000))
            return false;
    }
    return true;
}

} // namespace

// --- Planning text ----------------------------------------------------------

TEST(PlanningTexte, DecodesWhatTheEditorWroteAndSurvivesMalformedText)
{
    const TPlageJour off{0, -1, -1};
    struct Cas
    {
        const char *texte;
        TPlageJour lundi, mardi, mercredi;
    };
    // Items are read by position, Monday first, each as enabled*start$end. An empty item still
    // uses up its day, which is why "||1*5$6|" sets Wednesday. A broken item costs only its own
    // day or time, never the rest of the text.
    const Cas cas[] = {
        {"1*360$539|0*-1$-1|", P(360, 539), off, off},
        {"", off, off, off},
        {"1*360$539", P(360, 539), off, off},                         // cut before its "|"
        {"||1*5$6|", off, off, P(5, 6)},                              // empty items
        {"2*0$1439|", P(0, 1439), off, off},                          // any digit but 0 enables
        {"0*10$20|", P(10, 20, 0), off, off},                         // disabled keeps its times
        {"-1*10$20|", P(10, 20, 0), off, off},                        // not a digit first
        {"1*abc$x|", P(-1, -1), off, off},                            // not numbers
        {"1*1500$20|1*10$99999999999|", P(-1, 20), P(10, 1439), off}, // outside the day (see below)
        {"1*360|", P(-1, -1), off, off},                              // no "$"
        {"1$5*7|", P(-1, -1), off, off},                              // "$" before "*"
        {"x|y|z|w|v|u|t|1*1$2|", off, off, off},                      // an eighth item is ignored
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.texte);
        const TJoursPlanning jours = DecoderPlanning(QString::fromUtf8(c.texte));
        EXPECT_EQ(jours[0], c.lundi);
        EXPECT_EQ(jours[1], c.mardi);
        EXPECT_EQ(jours[2], c.mercredi);
        // Thursday to Sunday must stay off in each case, which also shows that extra or broken
        // items do not spill into later days.
        for (int j = 3; j < 7; ++j)
            EXPECT_EQ(jours[std::size_t(j)], off) << j;
    }
}

// Imported or hand-edited rows: the day keeps its share of a range that runs
// outside it, so an ad-free broadcast ending "at 25:00" still blocks its
// evening, and a range that misses the day entirely gives nothing of it.
TEST(PlanningTexte, MinutesOutsideTheDayKeepTheDaysShareOfTheRange)
{
    struct Cas
    {
        const char *texte;
        TPlageJour lundi;
        bool valide;
    };
    // An end past the day becomes 1439 and a start before it becomes 0, except that -1 keeps its
    // meaning of not set. A start after the day or an end before it becomes -1, so 1500 to 1600
    // gives -1 and 1439 and the range is unusable.
    const Cas cas[] = {
        {"1*1380$1500|", P(1380, 1439), true},
        {"1*1380$99999|", P(1380, 1439), true},
        {"1*-5$600|", P(0, 600), true},
        {"1*-50$3000|", P(0, 1439), true},
        {"0*1380$1500|", P(1380, 1439, 0), false}, // a disabled day keeps its times
        {"1*-1$1500|", P(-1, 1439), false},        // an unset start stays unset
        {"1*1500$1600|", P(-1, 1439), false},      // starts after the day
        {"1*0$-5|", P(0, -1), false},              // ends before the day
        {"1*1380$abc|", P(1380, -1), false},
        {"1*x1$1500|", P(-1, 1439), false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.texte);
        const TJoursPlanning jours = DecoderPlanning(QString::fromUtf8(c.texte));
        EXPECT_EQ(jours[0], c.lundi) << Decrire(jours);
        // Being valid takes more than two usable times: the disabled day in the list above has
        // 1380 and 1439 and is still refused.
        EXPECT_EQ(PlageValide(jours[0]), c.valide);
    }

    // What the title cycle and the recording see of such a broadcast: on air
    // to the end of the day, not past it.
    TEvenementPodcastable e = E("Nuit", {});
    // 1380 is 23:00 and 1500 would be 25:00; the end is cut to 1439, the minute 23:59. The
    // broadcast is thus still found at 23:59:59, is gone at midnight, and its last second is
    // 23:59:59.
    e.Jours = DecoderPlanning("1*1380$1500|");
    const QList<TEvenementPodcastable> liste{e};
    EXPECT_EQ(IndexEmissionEnCours(liste, T(kLundi, 23, 59, 59)), 0);
    EXPECT_EQ(IndexEmissionEnCours(liste, T(kMardi, 0, 0)), -1);
    EXPECT_EQ(FinOccurrence(e.Jours, T(kLundi, 23, 30)), T(kLundi, 23, 59, 59));
}

TEST(PlanningTexte, EncodesSevenItemsAndComesBack)
{
    TJoursPlanning jours{};
    jours[0] = P(360, 539, -1); // "-1 enabled" is written as 1
    jours[2] = P(0, 1439);
    jours[6] = P(600, 660, 0);
    const QString texte = EncoderPlanning(jours);
    // The text has seven items whatever the days hold: an unset day is written with -1 times, and
    // a disabled one keeps its times, as Sunday does here.
    EXPECT_EQ(texte, "1*360$539|0*-1$-1|1*0$1439|0*-1$-1|0*-1$-1|0*-1$-1|0*600$660|");
    // Reading the text back gives 1, not the -1 that was encoded, so the expected value is brought
    // to that form before the comparison.
    jours[0].Actif = 1;
    EXPECT_EQ(DecoderPlanning(texte), jours) << Decrire(DecoderPlanning(texte));
    EXPECT_EQ(EncoderPlanning(DecoderPlanning(texte)), texte);
}

// --- Week map ---------------------------------------------------------------

TEST(PlanningSemaine, FirstItemInListOrderWinsAndUnusableDaysStayEmpty)
{
    // A and B overlap on Monday from 630 to 660. B's Tuesday is disabled and C's Wednesday has no
    // start, so neither may fill a cell.
    const QList<TEvenementPodcastable> liste = {
        E("A", {{kLun, P(600, 660)}}),
        E("B", {{kLun, P(630, 720)}, {kMar, P(0, 10, 0)}}),
        E("C", {{kMer, P(-1, 500)}, {kDim, P(1430, 1439)}}),
    };
    const TPlanningSemaine planning = Carte(liste);
    // Checked on both sides of each edge: A holds its last minute, 660, although B covers it too;
    // B begins at 661, and 721 is the first minute after it.
    const std::pair<int, int> attendus[] = {{599, -1}, {600, 0}, {660, 0}, {661, 1}, {720, 1}, {721, -1}};
    for (const auto &[minute, index] : attendus)
        EXPECT_EQ(planning[kLun][std::size_t(minute)], index) << minute;
    EXPECT_EQ(planning[kMar][5], -1); // disabled day
    EXPECT_EQ(planning[kMer][0], -1); // start not set
    EXPECT_EQ(planning[kDim][1439], 2);
    // The seconds are dropped: Monday 10:59:59 is minute 659, which belongs to A.
    EXPECT_EQ(CellulePlanning(planning, T(kLundi, 10, 59, 59)), 0);
    EXPECT_EQ(CellulePlanning(planning, T(kMardi, 10, 59)), -1);
}

TEST(PlanningSemaine, TheWorkerRebuildsTheMapAndItsText)
{
    TEmissions emissions;
    emissions.Emissions = {E("A", {{kLun, P(600, 660)}}), E("B", {{kLun, P(630, 720)}})};
    // Made before the worker is started, so that its signal cannot be missed.
    QSignalSpy spy(&emissions, &TEmissions::PlanningRecalcule);
    emissions.LancerCalculPlanning(kTypeEmissions);
    ASSERT_TRUE(AttendreSignaux(spy, 1));
    EXPECT_EQ(spy.at(0).at(0).toInt(), kTypeEmissions);
    EXPECT_EQ(emissions.PlanningEmissions[kLun][600], 0);
    EXPECT_EQ(emissions.PlanningEmissions[kLun][661], 1);
    // The text follows the map, not the times as entered: B is planned from 10:30 but shows 11:01,
    // the first minute that A leaves free.
    EXPECT_TRUE(emissions.TextePlanningEmissions().startsWith(
        "Lundi\n-----\n10:00 - 11:00 : A\n11:01 - 12:00 : B\n\nMardi\n-----\n(Aucune)\n\nMercredi\n"));
    EXPECT_TRUE(emissions.TextePlanningEmissions().endsWith("Dimanche\n--------\n(Aucune)"));

    // A newer list replaces the map; the messages have their own.
    emissions.Emissions.removeFirst();
    emissions.Evenements = {TEvenement{0, "Pub", {}}};
    // A range whose two ends are equal lasts one minute, here 00:00 on Tuesday.
    emissions.Evenements[0].Jours[kMar] = P(0, 0);
    emissions.LancerCalculPlanning(kTypeEmissions);
    emissions.LancerCalculPlanning(kTypeEvenements);
    // Three in all: the first calculation above, then one for each type just started.
    ASSERT_TRUE(AttendreSignaux(spy, 3));
    EXPECT_EQ(emissions.PlanningEmissions[kLun][600], -1);
    EXPECT_EQ(emissions.PlanningEmissions[kLun][661], 0);
    EXPECT_EQ(emissions.PlanningEvenements[kMar][0], 0);
    EXPECT_TRUE(
        emissions.TextePlanningEvenements().startsWith("Lundi\n-----\n(Aucun)\n\nMardi\n-----\n00:00 - 00:00 : Pub\n"));
}

// --- The occurrence running now ---------------------------------------------

TEST(EmissionEnCours, FoundByTodaysEntryAndWalkedOverMidnight)
{
    struct Cas
    {
        const char *nom;
        TEvenementPodcastable emission;
        qint64 maintenant;
        qint64 debut, fin; // -1: not running today
    };
    // An occurrence is joined to the day before only if that day is enabled and ends at 1439 while
    // today starts at 0; the day after follows the same rule. One missing minute, such as a start
    // at 1, cuts it. The end is the last second of the last minute, so an end at 60 gives
    // 01:00:59. With all seven days full, the walk stops six days away on either side, from 2 to
    // 14 July around Wednesday the 8th.
    const Cas cas[] = {
        {"evening into the night, seen after midnight", E("x", {{kLun, P(1320, 1439)}, {kMar, P(0, 60)}}),
         T(kMardi, 0, 30, 42), T(kLundi, 22, 0), T(kMardi, 1, 0, 59)},
        {"evening into the night, seen before midnight", E("x", {{kLun, P(1320, 1439)}, {kMar, P(0, 60)}}),
         T(kLundi, 23, 0), T(kLundi, 22, 0), T(kMardi, 1, 0, 59)},
        {"a whole day in between", E("x", {{kDim, P(1380, 1439)}, {kLun, P(0, 1439)}, {kMar, P(0, 60)}}),
         T(kLundi, 12, 0), T(kLundi - 1, 23, 0), T(kMardi, 1, 0, 59)},
        {"the day before ends early: no walk", E("x", {{kDim, P(1200, 1320)}, {kLun, P(0, 120)}}), T(kLundi, 1, 0),
         T(kLundi, 0, 0), T(kLundi, 2, 0, 59)},
        {"the day before is disabled", E("x", {{kDim, P(1380, 1439, 0)}, {kLun, P(0, 120)}}), T(kLundi, 1, 0),
         T(kLundi, 0, 0), T(kLundi, 2, 0, 59)},
        {"the day after starts late: no walk", E("x", {{kLun, P(1380, 1439)}, {kMar, P(1, 60)}}), T(kLundi, 23, 30),
         T(kLundi, 23, 0), T(kLundi, 23, 59, 59)},
        {"every day all day: never back to today",
         E("x",
           {{0, P(0, 1439)},
            {1, P(0, 1439)},
            {2, P(0, 1439)},
            {3, P(0, 1439)},
            {4, P(0, 1439)},
            {5, P(0, 1439)},
            {6, P(0, 1439)}}),
         T(kMercredi, 12, 0), T(kMercredi - 6, 0, 0), T(kMercredi + 6, 23, 59, 59)},
        {"not enabled today", E("x", {{kMar, P(0, 60)}}), T(kLundi, 0, 30), -1, -1},
        {"enabled today without times", E("x", {{kLun, P(-1, -1)}}), T(kLundi, 0, 30), -1, -1},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const QList<TEvenementPodcastable> liste = {c.emission};
        EXPECT_EQ(DebutEmissionEnCours(liste, 0, c.maintenant), c.debut);
        EXPECT_EQ(FinEmissionEnCours(liste, 0, c.maintenant), c.fin);
        // The index search must agree with the bounds: an item without a start for now is not on
        // air either.
        EXPECT_EQ(IndexEmissionEnCours(liste, c.maintenant), c.debut < 0 ? -1 : 0);
    }
    const QList<TEvenementPodcastable> liste = {E("x", {{kLun, P(600, 660)}})};
    // An index past the list, or -1 for no broadcast, gives -1 instead of reading an item.
    EXPECT_EQ(DebutEmissionEnCours(liste, 1, T(kLundi, 10, 0)), -1);
    EXPECT_EQ(FinEmissionEnCours(liste, -1, T(kLundi, 10, 0)), -1);
}

TEST(EmissionEnCours, FirstInListOrderAndBoundsIncluded)
{
    // Both start at 10:00, so list order decides: A is reported up to 11:00:59, and B only from
    // 11:01, though it has been on since 10:00.
    const QList<TEvenementPodcastable> liste = {E("A", {{kLun, P(600, 660)}}), E("B", {{kLun, P(600, 700)}})};
    EXPECT_EQ(IndexEmissionEnCours(liste, T(kLundi, 9, 59, 59)), -1);
    EXPECT_EQ(IndexEmissionEnCours(liste, T(kLundi, 10, 0)), 0);
    EXPECT_EQ(IndexEmissionEnCours(liste, T(kLundi, 11, 0, 59)), 0);
    EXPECT_EQ(IndexEmissionEnCours(liste, T(kLundi, 11, 1)), 1);
    EXPECT_EQ(IndexEmissionEnCours(liste, T(kMardi, 10, 30)), -1);
}

TEST(EmissionEnCours, NameRecordsTheStartOnlyAtTheOccurrencesFirstMinute)
{
    TEmissions emissions;
    qint64 maintenant = 0;
    QStringList historique;
    // The object's clock is replaced by a variable, so that each case can set the time to the
    // second.
    emissions.Maintenant = [&] { return maintenant; };
    QObject::connect(&emissions, &TEmissions::MettreAJourHistorique, [&](const QString &t) { historique << t; });
    emissions.Emissions = {E("Nuit", {{kLun, P(1320, 1439)}, {kMar, P(0, 60)}}), E("Matin", {{kMar, P(0, 60)}})};

    // Each case gives the time, the index asked for and the number of history signals expected. At
    // Tuesday 00:00:05 both items are on air, but the first began on Monday at 22:00, so only the
    // second is at its first minute.
    const std::tuple<qint64, int, int> cas[] = {
        {T(kLundi, 22, 0, 30), 0, 1},                             // start minute, any second
        {T(kLundi, 22, 1), 0, 0},     {T(kMardi, 0, 0, 5), 0, 0}, // 00:00 continues Monday's occurrence
        {T(kMardi, 0, 0, 5), 1, 1},                               // but starts this one
        {T(kMardi, 0, 0, 5), -1, 0},
    };
    for (const auto &[quand, index, appels] : cas) {
        // Emptied for each case, so that the size counts the signals of this one call.
        historique.clear();
        maintenant = quand;
        const QString nom = emissions.NomEmission(index);
        EXPECT_EQ(nom, index < 0 ? QString() : emissions.Emissions[index].Nom);
        ASSERT_EQ(historique.size(), appels) << quand << " " << index;
        if (appels) {
            // The signal carries a string of one null character, which is not the same as an empty
            // string.
            EXPECT_EQ(historique[0], QString(QChar(u'\0')));
        }
    }
}

// --- The next broadcast -----------------------------------------------------

TEST(ProchaineEmission, LabelsAcrossTheWeek)
{
    const QList<TEvenementPodcastable> seule = {E("A", {{kLun, P(600, 660)}})};
    const QList<TEvenementPodcastable> suite = {E("A", {{kLun, P(600, 660)}}), E("B", {{kLun, P(661, 720)}})};
    // C is a single occurrence from Monday 22:00 to Tuesday 01:00, stored as two days; D follows
    // on Tuesday at 02:00.
    const QList<TEvenementPodcastable> nuit = {E("C", {{kLun, P(1320, 1439)}, {kMar, P(0, 60)}}),
                                               E("D", {{kMar, P(120, 180)}})};
    const QList<TEvenementPodcastable> vide = {E("Z", {})};
    struct Cas
    {
        const char *nom;
        QList<TEvenementPodcastable> liste;
        qint64 maintenant;
        QString attenduNom, attenduQuand;
    };
    // The search steps over what is left of the running occurrence, then goes on through the week
    // and round to its start. On Monday at 10:30, A alone is found again at 10:00 next Monday, so
    // the label names the day instead of saying today. With C running at 23:00, its Tuesday part
    // is skipped too and D is next.
    const Cas cas[] = {
        {"no broadcast", {}, T(kLundi, 9, 0), "(Aucune)", "Prochaine émission :"},
        {"nothing planned", vide, T(kLundi, 9, 0), "(Aucune)", "Prochaine émission :"},
        {"later today", seule, T(kLundi, 9, 0, 30), "A", "Prochaine émission aujourd'hui à 10:00 :"},
        {"another day", seule, T(kMardi, 9, 0), "A", "Prochaine émission lundi à 10:00 :"},
        {"after the running one", suite, T(kLundi, 10, 30), "B", "Prochaine émission aujourd'hui à 11:01 :"},
        {"the running one again next week is not today", seule, T(kLundi, 10, 30), "A",
         "Prochaine émission lundi à 10:00 :"},
        {"the running one goes on past midnight", nuit, T(kLundi, 23, 0), "D", "Prochaine émission mardi à 02:00 :"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The map and the list must come from the same items in the same order, as the name is
        // looked up by the index in the cell.
        const TProchainEvenement p = ProchaineEmission(Carte(c.liste), c.liste, c.maintenant);
        EXPECT_EQ(p.Nom, c.attenduNom);
        EXPECT_EQ(p.Quand, c.attenduQuand);
    }
}

TEST(ProchaineEmission, ForTheXmlInUtcWithTheWholeDuration)
{
    const QList<TEvenementPodcastable> liste = {E("A", {{kLun, P(600, 660)}}),
                                                E("C", {{kLun, P(1320, 1439)}, {kMar, P(0, 60)}})};
    const TPlanningSemaine planning = Carte(liste);

    TProchainEvenementEntier p = ProchaineEmissionEntier(planning, liste, T(kLundi, 9, 0, 30));
    EXPECT_EQ(p.Nom, "A");
    EXPECT_EQ(p.Debut, UnixLocaleVersUTC(T(kLundi, 10, 0)));
    EXPECT_EQ(p.Debut, T(kLundi, 8, 0)); // Paris in summer is UTC+2
    // Both ends count: 660 - 600 + 1 = 61 minutes.
    EXPECT_EQ(p.Duree, 61);

    p = ProchaineEmissionEntier(planning, liste, T(kLundi, 20, 0));
    EXPECT_EQ(p.Nom, "C");
    // The two days of C are added up: 1320 to 1439 is 120 minutes and 0 to 60 is 61, so 181 in
    // all.
    EXPECT_EQ(p.Duree, 120 + 61);

    // The map still holds indexes 0 and 1 while the list is empty, so no cell leads to an item.
    // The result is an empty name, a start of -1 and no duration, not the "(Aucune)" of the label.
    p = ProchaineEmissionEntier(planning, {}, T(kLundi, 9, 0));
    EXPECT_EQ(p.Nom, QString());
    EXPECT_EQ(p.Debut, -1);
    EXPECT_EQ(p.Duree, 0);

    // A map not yet rebuilt after a deletion names an index past the list.
    const QList<TEvenementPodcastable> raccourcie = {liste[0]};
    TPlanningSemaine retard = planning;
    // Minute 700 is 11:40, the first filled cell after the 11:30 asked about. Neither index 5 nor
    // C's old index 1 exists in the shortened list, so both are passed over and the answer is A on
    // the following Monday.
    retard[kLun][700] = 5;
    p = ProchaineEmissionEntier(retard, raccourcie, T(kLundi, 11, 30));
    EXPECT_EQ(p.Nom, "A");
    EXPECT_EQ(p.Debut, UnixLocaleVersUTC(T(kLundi + 7, 10, 0)));
}

// --- Overlap check ----------------------------------------------------------

TEST(Chevauchement, SharedMinutesOfEnabledValidRanges)
{
    TEmissions emissions;
    // On Monday A and C overlap, which shows that the first in the list is returned. The last item
    // plays the one being edited: enabled on Monday without times yet, disabled on Wednesday.
    emissions.Emissions = {
        E("A", {{kLun, P(600, 660)}}),
        E("B", {{kLun, P(840, 840)}, {kMer, P(600, 660)}}),
        E("C", {{kMar, P(600, 660, 0)}, {kLun, P(600, 700)}}),
        E("Affichée", {{kLun, P(-1, -1)}, {kMer, P(-1, -1, 0)}}),
    };
    struct Cas
    {
        const char *nom;
        int exclu, jour, debut, fin, attendu;
    };
    // exclu is the item shown: it is never compared with itself, and its day must be enabled for
    // any overlap to count. With A left out, 630 to 645 meets C, index 2; on Wednesday B covers
    // the same times, but the shown item is off, so the result is -1. With exclu at -1 there is no
    // such item and only the others' days matter.
    const Cas cas[] = {
        {"inside the first", 3, kLun, 630, 645, 0},
        {"sharing the end minute", 3, kLun, 660, 720, 0},
        {"the minute after", 3, kLun, 701, 720, -1},
        {"two one-minute ranges at the same minute", 3, kLun, 840, 840, 1},
        {"the other is disabled that day", -1, kMar, 600, 660, -1},
        {"the shown one is disabled that day", 3, kMer, 600, 660, -1},
        {"the shown one is left out", 0, kLun, 630, 645, 2},
        {"no broadcast shown", -1, kMer, 650, 650, 1},
        {"end before start", 3, kLun, 700, 600, -1},
        {"start not set", 3, kLun, -1, 630, -1},
        {"weekday out of range", 3, 7, 600, 660, -1},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(IndexChevauchement(emissions.Emissions, c.exclu, c.jour, c.debut, c.fin), c.attendu);
        // The method takes the item to leave out from EmissionAffichee, so it must be set before
        // the call. Its text is empty exactly when the index search finds nothing.
        emissions.EmissionAffichee = c.exclu;
        EXPECT_EQ(emissions.ChevauchementEmission(c.jour, c.debut, c.fin).isEmpty(), c.attendu < 0);
    }
    emissions.EmissionAffichee = 3;
    EXPECT_EQ(emissions.ChevauchementEmission(kLun, 840, 840), "Horaire non validé : chevauchement avec\n\"B\"");
}

// --- Advertising days -------------------------------------------------------

TEST(RecalculPublicites, DaysWhoseAdFreeTimesChanged)
{
    // Tuesday has times but is disabled, so it must add nothing to the masks until a case enables
    // it.
    const TEvenementPodcastable lunMer = E("x", {{kLun, P(600, 660)}, {kMer, P(600, 660)}, {kMar, P(1, 2, 0)}});
    // The item is taken by value, so each case changes its own copy and the shared ones stay as
    // they were.
    auto avec = [](TEvenementPodcastable e, auto changement) {
        changement(e);
        return e;
    };
    const auto lunMerSansPub = avec(lunMer, [](auto &e) { e.PubDesactivee = true; });
    struct Cas
    {
        const char *nom;
        std::optional<TEvenementPodcastable> ancien, nouveau;
        int masque;
    };
    // Bit 0 of the mask is Monday, so Monday and Wednesday give 1 + 4 = 5 and Tuesday alone gives
    // 2. Only times without advertising count: moving Monday's end matters when ads are off and
    // gives 0 when they are on. A deletion frees all the ad-free days of the broadcast.
    const Cas cas[] = {
        {"ads switched off on Monday and Wednesday", lunMer, lunMerSansPub, 5},
        {"ads switched back on", lunMerSansPub, lunMer, 5},
        {"nothing changed", lunMerSansPub, lunMerSansPub, 0},
        {"times moved on Monday, ads off", lunMerSansPub, avec(lunMerSansPub, [](auto &e) { e.Jours[kLun].Fin = 700; }),
         1},
        {"times moved on Monday, ads on", lunMer, avec(lunMer, [](auto &e) { e.Jours[kLun].Fin = 700; }), 0},
        {"Tuesday enabled, ads off", lunMerSansPub, avec(lunMerSansPub, [](auto &e) { e.Jours[kMar] = P(1, 2); }), 2},
        {"Monday disabled, ads off", lunMerSansPub, avec(lunMerSansPub, [](auto &e) { e.Jours[kLun].Actif = 0; }), 1},
        {"renamed only", lunMerSansPub, avec(lunMerSansPub, [](auto &e) { e.Nom = "y"; }), 0},
        {"an ad-free broadcast deleted", lunMerSansPub, std::nullopt, 5},
        {"a broadcast added", std::nullopt, lunMer, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // A null pointer stands for a broadcast that did not exist before or no longer exists
        // after.
        EXPECT_EQ(MasqueRecalculPublicites(c.ancien ? &*c.ancien : nullptr, c.nouveau ? &*c.nouveau : nullptr),
                  c.masque);
    }
}

// --- Storage ----------------------------------------------------------------

namespace {

// Gives each test its own TEmissions on the base fixture's database, and records the advertising
// requests instead of carrying them out.
class Stockage : public test::FixtureBase
{
protected:
    std::unique_ptr<TEmissions> emissions;
    // In the order of the callback's arguments: start, end, mask of weekdays, delay.
    QList<std::tuple<qint64, qint64, int, int>> demandes;

    void SetUp() override
    {
        // A failed ASSERT in the base only leaves the base's SetUp; the macro makes this one
        // return as well, before the object is created.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        emissions = std::make_unique<TEmissions>();
        emissions->DemanderRecalculPublicites = [this](qint64 d, qint64 f, int j, int delai) {
            demandes << std::make_tuple(d, f, j, delai);
        };
    }
    void TearDown() override
    {
        // Destroyed first, so the object is gone before the base takes down what it set up.
        emissions.reset();
        FixtureBase::TearDown();
    }
    // Values are read as text, so numbers are compared as "0" or "-1". A null column gives an
    // invalid QVariant, which keeps it apart from an empty text.
    QList<QVariantList> lignes(const QString &sql)
    {
        QList<QVariantList> resultat;
        Requete r(sql);
        while (r.suivante()) {
            QVariantList ligne;
            for (int c = 0; c < r.nombreColonnes(); ++c)
                ligne << (r.estNul(c) ? QVariant() : QVariant(r.texte(c)));
            resultat << ligne;
        }
        return resultat;
    }
};

} // namespace

TEST_F(Stockage, SaveInsertsUpdatesDeletesAndAsksAdvertisingWhatChanged)
{
    QSignalSpy cartes(emissions.get(), &TEmissions::PlanningRecalcule);
    auto matinale = E("Matinale é", {{kLun, P(360, 539)}, {kMer, P(360, 539)}}, true);
    matinale.SourceTitrage = 7;
    emissions->Emissions = {matinale, E("Soirée", {{kMar, P(1200, 1320)}})};
    emissions->SauvegarderEvenements(kTypeEmissions);

    // New rows start from the new-broadcast values, whatever the item holds.
    const qint64 id1 = emissions->Emissions[0].Id, id2 = emissions->Emissions[1].Id;
    // The save writes the new row ids back into the list, and inserts in list order, so the second
    // id is the higher one.
    ASSERT_GT(id1, 0);
    ASSERT_GT(id2, id1);
    EXPECT_EQ(lignes("SELECT id, message, parametres, enregistrement, source, repertoire, nom, podcast, "
                     "podcast_repertoire, podcast_nom, podcast_delai, source_titrage, pub_desactivee "
                     "FROM emissions ORDER BY id")
                  .at(0),
              (QVariantList{QString::number(id1), "Matinale é",
                            "1*360$539|0*-1$-1|1*360$539|0*-1$-1|0*-1$-1|0*-1$-1|0*-1$-1|", "0", "0", "", "", "0", "",
                            "", "5", "-1", "0"}));
    // Compared with nothing before, the ad-free broadcast frees Monday and Wednesday.
    ASSERT_EQ(demandes.size(), 1);
    // One request only: the mask 5 comes from Monday and Wednesday of the first broadcast, and the
    // second one, which keeps its ads, asks for nothing.
    EXPECT_EQ(demandes[0], std::make_tuple(qint64(-1), qint64(-1), 5, 2));
    ASSERT_TRUE(AttendreSignaux(cartes, 1));
    EXPECT_EQ(emissions->PlanningEmissions[kMar][1200], 1);

    // The second save updates what this page owns and asks nothing: nothing changed.
    demandes.clear();
    emissions->SauvegarderEvenements(kTypeEmissions);
    // The row now takes the item's own values, with true stored as -1, where the insert had left 0
    // and -1.
    EXPECT_EQ(lignes("SELECT pub_desactivee, source_titrage FROM emissions WHERE id = " + QString::number(id1)),
              (QList<QVariantList>{{"-1", "7"}}));
    EXPECT_TRUE(demandes.isEmpty());

    // A row this list never read (written meanwhile by someone else) survives.
    Executer("INSERT INTO emissions (message, parametres, repertoire, nom, podcast_repertoire, podcast_nom) "
             "VALUES ('Autre', '', '', '', '', '')");
    const qint64 idAutre = DernierIdInsere();

    // Deleting the first shifts the second into its place: it must not be
    // compared with the first.
    emissions->Emissions.removeFirst();
    emissions->Emissions[0].PubDesactivee = true;
    emissions->Emissions[0].Nom = "Soirée longue";
    emissions->SauvegarderEvenements(kTypeEmissions);
    EXPECT_EQ(
        lignes("SELECT id, message, pub_desactivee FROM emissions ORDER BY id"),
        (QList<QVariantList>{{QString::number(id2), "Soirée longue", "-1"}, {QString::number(idAutre), "Autre", "0"}}));
    // Tuesday, mask 2, comes from the second broadcast becoming ad-free, and Monday with
    // Wednesday, mask 5, from the deleted one. Comparing by position instead of by id would mix
    // the two.
    EXPECT_EQ(demandes, (QList<std::tuple<qint64, qint64, int, int>>{{-1, -1, 2, 2}, {-1, -1, 5, 2}}));
    // Holds what this list saved, without the foreign row; that row is thus not taken for a
    // deleted item.
    EXPECT_EQ(emissions->EmissionsEnregistrees.size(), 1);
    EXPECT_EQ(emissions->EmissionsEnregistrees[0].Nom, "Soirée longue");
}

TEST_F(Stockage, LoadReadsEveryColumnAndRebuildsTheMap)
{
    // Longer than the 255 characters that loading keeps.
    const QString longNom(300, u'n');
    Executer("INSERT INTO emissions (message, parametres, enregistrement, source, repertoire, nom, podcast, "
             "podcast_repertoire, podcast_nom, podcast_delai, source_titrage, pub_desactivee) "
             "VALUES (?, ?, -1, 1, '/rec', 'n_%d', -1, '/ftp', 'f_%d', 12, 4, -1)",
             {"Matinale é", "1*360$539|0*-1$-1|"});
    // The planning text is unreadable and must give a week with nothing set, without losing the
    // row. The titling source is left out, so that its -1 is checked as well.
    Executer("INSERT INTO emissions (message, parametres, repertoire, nom, podcast_repertoire, podcast_nom) "
             "VALUES (?, ?, '', '', '', '')",
             {longNom, "n'importe quoi"});
    Executer("INSERT INTO evenements (message, parametres) VALUES ('Jingle', '0*0$0|1*10$20|')");

    QSignalSpy cartes(emissions.get(), &TEmissions::PlanningRecalcule);
    emissions->ChargerEmissions();
    emissions->ChargerEvenements();
    ASSERT_EQ(emissions->Emissions.size(), 2);
    const TEvenementPodcastable &e = emissions->Emissions[0];
    EXPECT_EQ(e.Nom, "Matinale é");
    EXPECT_EQ(e.Jours[kLun], P(360, 539));
    EXPECT_TRUE(e.Enregistrement);
    EXPECT_EQ(e.Source, 1);
    EXPECT_EQ(e.Repertoire, "/rec");
    EXPECT_EQ(e.NomFichier, "n_%d");
    EXPECT_TRUE(e.Podcast);
    EXPECT_EQ(e.RepertoireFTP, "/ftp");
    EXPECT_EQ(e.NomFTP, "f_%d");
    EXPECT_EQ(e.DelaiPodcast, 12);
    EXPECT_EQ(e.SourceTitrage, 4);
    EXPECT_TRUE(e.PubDesactivee);
    EXPECT_FALSE(e.EchecEnregistrement);
    EXPECT_EQ(emissions->Emissions[1].Nom, longNom.left(255));
    EXPECT_EQ(emissions->Emissions[1].SourceTitrage, -1);
    EXPECT_EQ(emissions->Emissions[1].Jours, TJoursPlanning{});
    // Loading also fills the list that the next save compares with, so that unchanged broadcasts
    // are not taken for new ones.
    ASSERT_EQ(emissions->EmissionsEnregistrees.size(), 2);
    EXPECT_EQ(emissions->EmissionsEnregistrees[0].Nom, e.Nom);
    ASSERT_EQ(emissions->Evenements.size(), 1);
    EXPECT_EQ(emissions->Evenements[0].Jours[kMar], P(10, 20));

    // One signal for each of the two loads; the maps may only be read after both.
    ASSERT_TRUE(AttendreSignaux(cartes, 2));
    EXPECT_EQ(emissions->PlanningEmissions[kLun][360], 0);
    EXPECT_EQ(emissions->PlanningEvenements[kMar][15], 0);

    // The messages' own round trip: updated, inserted, deleted.
    emissions->Evenements[0].Nom = "Jingle 2";
    // An Id of 0 marks an item to insert; the save then replaces it with the id of its row.
    emissions->Evenements << TEvenement{0, "Nouveau", {}};
    emissions->SauvegarderEvenements(kTypeEvenements);
    EXPECT_GT(emissions->Evenements[1].Id, emissions->Evenements[0].Id);
    emissions->Evenements.removeFirst();
    emissions->SauvegarderEvenements(kTypeEvenements);
    EXPECT_EQ(lignes("SELECT message, parametres FROM evenements"),
              (QList<QVariantList>{{"Nouveau", "0*-1$-1|0*-1$-1|0*-1$-1|0*-1$-1|0*-1$-1|0*-1$-1|0*-1$-1|"}}));
    // Neither loading nor saving messages touches the advertising, which depends on broadcasts
    // alone.
    EXPECT_TRUE(demandes.isEmpty());
}

TEST_F(Stockage, WithoutADatabaseTheSaveEndsQuietly)
{
    FermerBaseDonnees();
    emissions->Emissions = {E("A", {{kLun, P(600, 660)}}, true)};
    QSignalSpy cartes(emissions.get(), &TEmissions::PlanningRecalcule);
    emissions->SauvegarderEvenements(kTypeEmissions);
    // The Id stays 0, so the item still counts as new and a later save will insert it.
    EXPECT_EQ(emissions->Emissions[0].Id, 0);
    EXPECT_TRUE(emissions->EmissionsEnregistrees.isEmpty()); // compared again at the next save
    EXPECT_TRUE(demandes.isEmpty());
    // The map is built from the list in memory, so it is rebuilt even when nothing could be
    // stored.
    ASSERT_TRUE(AttendreSignaux(cartes, 1));
    // Leaves the database open again, as the test found it.
    ASSERT_TRUE(OuvrirBaseDonnees());
}

TEST_F(Stockage, SaveInsideACallersTransactionRebuildsTheMapAfterIt)
{
    QSignalSpy cartes(emissions.get(), &TEmissions::PlanningRecalcule);
    emissions->Emissions = {E("A", {{kLun, P(600, 660)}})};
    {
        Transaction t;
        emissions->SauvegarderEvenements(kTypeEmissions);
        // No worker may be running while the caller's transaction is open; the rebuild is held
        // back until its commit.
        EXPECT_FALSE(emissions->ThreadsEvenement[0]);
        ASSERT_TRUE(t.valider());
    }
    ASSERT_TRUE(AttendreSignaux(cartes, 1));
    EXPECT_EQ(emissions->PlanningEmissions[kLun][600], 0);
}

// A save whose commit fails stores nothing, be it its own commit or that of
// the caller's transaction it runs in; the list is put back as before the
// save, so that the next one does it all: the broadcast removed is deleted
// then, the new one inserted.
TEST_F(Stockage, AFailedCommitStoresNothingAndTheNextSaveDoesItAll)
{
    struct Cas
    {
        const char *nom;
        std::function<void()> sauvegarder;
    };
    const Cas cas[] = {
        {"its own commit",
         [this] {
             test::CommitsEnEchec echec;
             emissions->SauvegarderEvenements(kTypeEmissions);
             // Shows that the planned failure was really met by the save's own commit; otherwise
             // the case would prove nothing.
             EXPECT_EQ(echec.restants(), 0);
         }},
        {"the caller's commit",
         [this] {
             Transaction t;
             emissions->SauvegarderEvenements(kTypeEmissions);
             // Made after the save, so that the failure falls on the caller's commit and not on
             // anything the save does.
             test::CommitsEnEchec echec;
             EXPECT_FALSE(t.valider());
         }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Both cases use the same object and database. Emptying the table and loading it again
        // also empties the list of saved items, so the second case starts like the first.
        Executer("DELETE FROM emissions");
        emissions->ChargerEmissions();
        emissions->Emissions = {E("Ancienne", {{kLun, P(600, 660)}}, true), E("Gardée", {{kMer, P(600, 660)}})};
        emissions->SauvegarderEvenements(kTypeEmissions);
        const QList<QVariantList> avant = lignes("SELECT id, message FROM emissions ORDER BY id");
        ASSERT_EQ(avant.size(), 2);
        demandes.clear();

        // One change of each kind: a deletion, a row kept and an insertion. The new item ends up
        // at index 1, behind the one that is kept.
        emissions->Emissions.removeFirst();
        emissions->Emissions << E("Nouvelle", {{kMar, P(600, 660)}}, true);
        c.sauvegarder();
        EXPECT_EQ(lignes("SELECT id, message FROM emissions ORDER BY id"), avant);
        // Back to 0: an id kept from the undone insert would make the next save update a row that
        // does not exist.
        EXPECT_EQ(emissions->Emissions[1].Id, 0);
        ASSERT_EQ(emissions->EmissionsEnregistrees.size(), 2);
        // The removed broadcast must still be listed as saved, since that is how the next save
        // knows it has a row to delete.
        EXPECT_EQ(emissions->EmissionsEnregistrees[0].Nom, "Ancienne");

        emissions->SauvegarderEvenements(kTypeEmissions);
        EXPECT_EQ(lignes("SELECT message FROM emissions ORDER BY id"), (QList<QVariantList>{{"Gardée"}, {"Nouvelle"}}));
        EXPECT_GT(emissions->Emissions[1].Id, 0);
        EXPECT_FALSE(demandes.isEmpty());
    }
}

TEST_F(Stockage, DeferredSaveRunsOnceAfterTheLastChange)
{
    emissions->Emissions = {E("A", {{kLun, P(600, 660)}})};
    emissions->SauvegarderEvenements(kTypeEmissions);
    // Connected after the save: it sees the save done when the timer fires.
    QSignalSpy sauvegardes(&emissions->HorlogeSauvegardeEmissions(), &QTimer::timeout);

    emissions->Emissions[0].Jours[kLun].Fin = 670;
    emissions->ProgrammerSauvegardeDifferee(kTypeEmissions);
    QTest::qWait(1500);
    EXPECT_EQ(sauvegardes.count(), 0);
    // The first ten characters are Monday's item, which still has the old end, 660: the change to
    // 670 is only in memory.
    EXPECT_EQ(ValeurUnique("SELECT parametres FROM emissions").toString().left(10), "1*600$660|");
    // Remaining times are loose: a coarse timer may fire up to 5 % late.
    EXPECT_LT(emissions->HorlogeSauvegardeEmissions().remainingTime(), 2000);

    emissions->Emissions[0].Jours[kLun].Fin = 680;
    emissions->ProgrammerSauvegardeDifferee(kTypeEmissions);
    EXPECT_GT(emissions->HorlogeSauvegardeEmissions().remainingTime(), 2500); // restarted
    ASSERT_TRUE(AttendreSignaux(sauvegardes, 1));
    EXPECT_FALSE(emissions->HorlogeSauvegardeEmissions().isActive());
    // Only the last value is stored: the second change restarted the timer before 670 could be
    // written.
    EXPECT_EQ(ValeurUnique("SELECT parametres FROM emissions").toString().left(10), "1*600$680|");
    // Leaves time for a second timeout, which would show that the timer repeats instead of firing
    // once.
    QTest::qWait(50);
    EXPECT_EQ(sauvegardes.count(), 1);

    // A save made at once takes the pending one with it.
    emissions->ProgrammerSauvegardeDifferee(kTypeEvenements);
    emissions->SauvegarderEvenements(kTypeEvenements);
    EXPECT_FALSE(emissions->HorlogeSauvegardeEvenements().isActive());
}
