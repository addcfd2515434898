// The audience statistics without a window: the live grid's texts and sort
// order, the period figures read from a small `statistiques` fixture, the
// outage journal's exact bytes, and the maintenance actions.
#include "audience/listener_polling.h"
#include "audience/live_statistics.h"
#include "audience/outage_journal.h"
#include "audience/period_statistics.h"
#include "audience/statistics_maintenance.h"
#include "audience/audience_settings.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "support/database_fixture.h"
#include "support/failing_commit.h"
#include "support/local_time.h"

#include <QLocale>
#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Short name for the fixture's date builder, so the tables below can write local dates such as
// local(2026, 12, 15, 10, 4) inline. It is bound by reference, so calls may still leave out the
// time, as local(2026, 12, 15) does.
constexpr auto &local = test::UnixLocal;

// The default state is 3, the one the grid and the figures count, so a test names a state only
// when it wants the server left out. Actif is not set here and keeps the default of TServeur; a
// test that needs a disabled server clears it itself.
TServeur serveur(qint64 id, const QString &pseudo, int etat = 3, int auditeurs = 0, int places = 0, int moyenne = 0)
{
    TServeur s;
    s.Id = id;
    s.Pseudo = pseudo;
    s.Adresse = pseudo.toLower() + QStringLiteral(".example:8000");
    s.Etat = etat;
    s.Auditeurs = auditeurs;
    // A value of -1 or 0 is passed through untouched: the grid cases use both as a capacity that
    // is not known and expect "?" for it.
    s.Slots = places;
    s.Moyenne = moyenne;
    return s;
}

// --- The live grid ---------------------------------------------------------------------------

struct CasDirect
{
    const char *nom;
    QList<TServeur> serveurs;
    // Whether the polling tool is running. When false, the figures held by the servers must not
    // show, whatever their state.
    bool outil;
    QStringList totaux;
    // Expected cells of serveurs.first() alone; the other servers of a case show through the
    // totals.
    QStringList premiereLigne;
};

// Both functions give eight cells in the same column order: name, listeners, slots, share in
// percent, bitrate, mean listening time, availability, state. A column moved in one has to move in
// the other, and the indexes 4 to 7 used at the end of this test with it.
TEST(GrilleDirecte, TextesDesLignes)
{
    TServeur coupe = serveur(2, QStringLiteral("B"), 0);
    // The figures are plausible on purpose: if a disabled server were counted, the mixed case
    // would total 13 listeners on 18 slots instead of 4 on 8.
    TServeur inactif = serveur(3, QStringLiteral("C"), 3, 9, 10, 30);
    inactif.Actif = false;
    TServeur disponible = serveur(4, QStringLiteral("D"), 3, 3, 8, 60);
    disponible.Disponibilite = 99.5;
    disponible.Bitrate = 128;
    // The seven cells after the name: six empty ones, then the state. With the tool off, the
    // totals row and the server row differ by their first cell only.
    const QStringList nonTeste = {
        QString(), QString(), QString(), QString(), QString(), QString(), QStringLiteral("Non testé")};
    // Worked through for the last case: 1 + 3 = 4 listeners; the share is 3 / 8 = 37.5, shown as
    // 38, since server A reports no slots and its listener is left out; the mean is (1 * 30 + 3 *
    // 60) / 4 = 52.5 seconds, shown as 52. The share is rounded while the time is truncated.
    const CasDirect cas[] = {
        {"outil arrêté",
         {serveur(1, QStringLiteral("A"), 3, 5, 10, 60)},
         false,
         QStringList{QStringLiteral("Total")} + nonTeste,
         QStringList{QStringLiteral("A")} + nonTeste},
        {"serveur jamais sondé",
         {serveur(1, QStringLiteral("A"), -1, 5, 10, 60)},
         true,
         {QStringLiteral("Total"), QStringLiteral("0"), QString(), QStringLiteral("?"), QString(),
          QStringLiteral("0\""), QString(), QString()},
         {QStringLiteral("A"), QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"),
          QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")}},
        {"capacité nulle",
         {serveur(1, QStringLiteral("A"), 3, 5, 0, 90)},
         true,
         {QStringLiteral("Total"), QStringLiteral("5"), QString(), QStringLiteral("?"), QString(),
          QStringLiteral("1' 30\""), QString(), QString()},
         {QStringLiteral("A"), QStringLiteral("5"), QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("0"),
          QStringLiteral("1' 30\""), QString(), QString()}},
        // The audience service reports no listening time: the mean is 0,
        // not a division by nothing.
        {"seulement des serveurs sans écoute moyenne",
         {serveur(1, QStringLiteral("A"), 3, 5, 10, -1), serveur(2, QStringLiteral("B"), 3, 7, 10, -1)},
         true,
         {QStringLiteral("Total"), QStringLiteral("12"), QStringLiteral("20"), QStringLiteral("60"), QString(),
          QStringLiteral("0\""), QString(), QString()},
         {QStringLiteral("A"), QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("50"), QStringLiteral("0"),
          QStringLiteral("?"), QString(), QString()}},
        // Only the enabled servers in state 3 count; the mean is weighted by
        // listeners; the share counts only servers that report slots.
        {"mélange",
         {serveur(1, QStringLiteral("A"), 3, 1, -1, 30), coupe, inactif, disponible},
         true,
         {QStringLiteral("Total"), QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("38"), QString(),
          QStringLiteral("52\""), QString(), QString()},
         {QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("0"),
          QStringLiteral("30\""), QString(), QString()}},
    };
    for (const CasDirect &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(CellulesTotauxDirects(c.serveurs, c.outil), c.totaux);
        EXPECT_EQ(CellulesServeurDirect(c.serveurs.first(), c.outil), c.premiereLigne);
    }
    // Column 7 is the state. State 0 gives its own text, while a disabled server reads as not
    // tested even though it still holds state 3.
    EXPECT_EQ(CellulesServeurDirect(coupe, true).at(7), QStringLiteral("Coupé"));
    EXPECT_EQ(CellulesServeurDirect(inactif, true).at(7), QStringLiteral("Non testé"));
    // Columns 4 to 6: bitrate, mean time and availability. Exactly 60 seconds checks the step to
    // minutes, with the seconds padded to two digits.
    EXPECT_EQ(CellulesServeurDirect(disponible, true).mid(4, 3),
              (QStringList{QStringLiteral("128"), QStringLiteral("1' 00\""), QStringLiteral("99.5")}));
}

// The expected lists hold positions in serveurs, counted from 0, not server ids: {1, 3, 2, 0}
// reads Alpha, Bravo, charlie, delta. The arguments after the grid are the sorted column and
// whether the order is descending.
TEST(GrilleDirecte, OrdreDesLignes)
{
    const QList<TServeur> serveurs = {
        serveur(1, QStringLiteral("delta"), 3, 4), serveur(2, QStringLiteral("Alpha"), 0, 9),
        serveur(3, QStringLiteral("charlie"), 3, 7), serveur(4, QStringLiteral("Bravo"), 3, 4)};
    // The name ignores case.
    EXPECT_EQ(OrdreLignesGrille(TGrilleAudience::Directe, 0, false, serveurs, true), (QList<int>{1, 3, 2, 0}));
    EXPECT_EQ(OrdreLignesGrille(TGrilleAudience::Directe, 0, true, serveurs, true), (QList<int>{0, 2, 3, 1}));
    // Listeners count only for a server the poll reached; equal keys keep
    // the list order.
    EXPECT_EQ(OrdreLignesGrille(TGrilleAudience::Directe, 1, false, serveurs, true), (QList<int>{1, 0, 3, 2}));
    // Descending order is not the ascending list read backwards: delta and Bravo both have 4
    // listeners, so 0 stays ahead of 3 in both directions. Alpha holds 9 listeners but is in state
    // 0, and so sorts as the lowest.
    EXPECT_EQ(OrdreLignesGrille(TGrilleAudience::Directe, 1, true, serveurs, true), (QList<int>{2, 0, 3, 1}));
    // With the tool off only the names sort.
    EXPECT_EQ(OrdreLignesGrille(TGrilleAudience::Directe, 1, true, serveurs, false), (QList<int>{0, 1, 2, 3}));
}

// --- The period statistics -------------------------------------------------------------------

class StatistiquesPeriode : public test::FixtureBase
{
protected:
    // A fixed end in place of the clock: every record date is counted back from it, so which
    // records fall inside a period does not depend on when the test runs.
    static constexpr qint64 kFin = 1'800'000'000;

    void SetUp() override
    {
        // A fatal failure in the base set-up ends only that function; the macro makes this one
        // return too, so that the inserts are not tried after it.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        for (qint64 id : {1, 2, 3})
            Executer(QStringLiteral("INSERT INTO serveurs (id, pseudo, adresse, type, login, passe, montage) "
                                    "VALUES (?, ?, '', 1, '', '', '')"),
                     {id, QStringLiteral("s%1").arg(id)});
        // The ids must match the rows inserted above, as the figures of a record go to the server
        // with the same id. Tests read the results by position, so new servers are to be appended
        // at the end.
        m_serveurs = {serveur(1, QStringLiteral("s1")), serveur(2, QStringLiteral("s2")),
                      serveur(3, QStringLiteral("s3"))};
    }

    // Sums of the listeners that count, per date: 6 at 100 seconds before the end, 0 at 70, 6 at
    // 50, and 50 at 100000. Server 3 has no record at all, which gives the tests a server whose
    // figures stay 0.
    void remplir()
    {
        // date offset, server, state, listeners
        const struct
        {
            qint64 avant;
            int serveur, etat, auditeurs;
        } lignes[] = {
            {100, 1, 3, 1},     {100, 2, 3, 5}, {70, 1, 3, 0},     {70, 2, 0, 100}, // not in state 3
            {50, 1, 3, 2},      {50, 2, 3, 4},  {100, 9, 3, 1000},                  // server 9 was deleted
            {100000, 1, 3, 50},                                                     // older than a day
        };
        for (const auto &l : lignes)
            Executer(QStringLiteral("INSERT INTO statistiques (date, serveur_id, etat, auditeurs) VALUES (?, ?, ?, ?)"),
                     {kFin - l.avant, l.serveur, l.etat, l.auditeurs});
    }

    // Runs the computation directly, without the worker thread. It works on a copy of m_serveurs,
    // so the figures have to be read from the returned value. An empty arret means that the
    // computation is not interrupted.
    TResultatsStatistiques calculer(int periode, const std::function<bool()> &arret = {})
    {
        TResultatsStatistiques r;
        r.Fin = kFin;
        r.HistoriqueComplet = periode == kPeriodeGlobale;
        // For the whole history -1 stands for a start not yet known; the computation replaces it
        // with the date of the oldest record, or 0 if there is none. The cast comes before the
        // product so that it is done in 64 bits.
        r.Debut = r.HistoriqueComplet ? -1 : kFin - qint64(HeuresPeriode(periode)) * 3600;
        r.Serveurs = m_serveurs;
        CalculerStatistiques(r, arret);
        return r;
    }

    QList<TServeur> m_serveurs;
};

// One period with its expected figures. pic and debut are distances in seconds back from kFin, in
// the same form as the dates in remplir().
struct CasPeriode
{
    int periode;
    int figures[3][3]; // min, mean, max of servers 1 to 3
    int totaux[3];     // min, mean, max
    qint64 pic;        // before the end
    qint64 debut;      // before the end
};

// Server 2 has the records 5 and 4 that count, so its mean 4.5 becomes 4; its 100 listeners in
// state 0 do not enter. The mean of a server is truncated while the mean of the totals is rounded,
// and the second case tells the two apart.
TEST_F(StatistiquesPeriode, FiguresEtRecord)
{
    remplir();
    const CasPeriode cas[] = {
        // Server 1: 1, 0, 2 (the mean 1 truncated); the two dates of total 6:
        // the later one is the peak; the mean of 6, 0, 6 is 4.
        {1, {{0, 1, 2}, {4, 4, 5}, {0, 0, 0}}, {0, 4, 6}, 50, 24 * 3600},
        // 1, 0, 2, 50 give 13 (13.25 truncated); 62 / 4 = 15.5 goes to 16.
        {kPeriodeGlobale, {{0, 13, 50}, {4, 4, 5}, {0, 0, 0}}, {0, 16, 50}, 100000, 100000},
    };
    for (const CasPeriode &c : cas) {
        SCOPED_TRACE(c.periode);
        const TResultatsStatistiques r = calculer(c.periode);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(r.Serveurs.at(i).AuditeursMin, c.figures[i][0]) << i;
            EXPECT_EQ(r.Serveurs.at(i).AuditeursMoyen, c.figures[i][1]) << i;
            EXPECT_EQ(r.Serveurs.at(i).AuditeursMax, c.figures[i][2]) << i;
        }
        EXPECT_EQ(r.Totaux.StatistiquesTotalMin, c.totaux[0]);
        EXPECT_EQ(r.Totaux.StatistiquesTotalMoyen, c.totaux[1]);
        EXPECT_EQ(r.Totaux.StatistiquesTotalMax, c.totaux[2]);
        // In the one-day case the total of 6 is reached at both 100 and 50 seconds before the end,
        // and the later date is expected. Over the whole history the old record of 50 wins.
        EXPECT_EQ(r.DatePic, kFin - c.pic);
        EXPECT_EQ(r.Debut, kFin - c.debut);
    }
}

// With no record the peak date is -1, while the start goes from the -1 passed in to 0. All the
// figures are 0 rather than unset.
TEST_F(StatistiquesPeriode, HistoriqueVide)
{
    const TResultatsStatistiques r = calculer(kPeriodeGlobale);
    EXPECT_EQ(r.Totaux.StatistiquesTotalMin, 0);
    EXPECT_EQ(r.Totaux.StatistiquesTotalMoyen, 0);
    EXPECT_EQ(r.Totaux.StatistiquesTotalMax, 0);
    EXPECT_EQ(r.DatePic, -1);
    EXPECT_EQ(r.Debut, 0);
    EXPECT_EQ(r.Serveurs.at(0).AuditeursMax, 0);
}

// Records far apart (a clock gone wrong, an imported file) cost a query
// each, not one per day in between.
TEST_F(StatistiquesPeriode, DatesTresEloignees)
{
    remplir();
    // Far enough back that a walk one day at a time would need about 46 billion steps, so the test
    // would not end if the gap were not skipped.
    constexpr qint64 kLointain = -4'000'000'000'000'000;
    Executer(QStringLiteral("INSERT INTO statistiques (date, serveur_id, etat, auditeurs) VALUES (?, 3, 3, 8)"),
             {kLointain});
    const TResultatsStatistiques r = calculer(kPeriodeGlobale);
    // A negative date is an ordinary start here and has to come back unchanged, not be taken for a
    // missing one.
    EXPECT_EQ(r.Debut, kLointain);
    EXPECT_EQ(r.Serveurs.at(2).AuditeursMax, 8);
    // The far record stands alone on its date with 8 listeners, so the highest total is still the
    // 50 of server 1.
    EXPECT_EQ(r.Totaux.StatistiquesTotalMax, 50);

    TParametresJournal p;
    p.Serveur = 3;
    // The one record of server 3 is in state 3, so there is no outage to report; the journal too
    // has to get across the gap.
    EXPECT_TRUE(GenererJournal(p).contains(QStringLiteral("Aucun incident")));
}

// Server ids far from the ones the list hands out (negative, past 65535,
// past 32 bits) keep their own figures, apart from the small ids and from
// each other.
TEST_F(StatistiquesPeriode, IdentifiantsLointains)
{
    remplir();
    // One negative id, the two ids on either side of the 16-bit limit, and 2^32 + 1, whose low 32
    // bits are 1.
    const qint64 ids[] = {-4, 65'535, 65'536, 4'294'967'297};
    for (qint64 id : ids)
        Executer(QStringLiteral("INSERT INTO serveurs (id, pseudo, adresse, type, login, passe, montage) "
                                "VALUES (?, ?, '', 1, '', '', '')"),
                 {id, QStringLiteral("s%1").arg(id)});
    // The id 1 and the id 2^32 + 1 would share a slot if the id were cut to
    // 32 bits.
    const struct
    {
        qint64 id;
        int auditeurs[2]; // at 100 and 50 s before the end
    } lignes[] = {{-4, {30, 10}}, {65'535, {7, 9}}, {65'536, {200, 100}}, {4'294'967'297, {40, 60}}};
    // Servers are appended in the order of this table, and the rows of attendus after the first
    // three follow that same order.
    for (const auto &l : lignes) {
        m_serveurs.append(serveur(l.id, QStringLiteral("s%1").arg(l.id)));
        Executer(QStringLiteral("INSERT INTO statistiques (date, serveur_id, etat, auditeurs) VALUES (?, ?, 3, ?)"),
                 {kFin - 100, l.id, l.auditeurs[0]});
        Executer(QStringLiteral("INSERT INTO statistiques (date, serveur_id, etat, auditeurs) VALUES (?, ?, 3, ?)"),
                 {kFin - 50, l.id, l.auditeurs[1]});
    }
    const TResultatsStatistiques r = calculer(1);
    // The first three rows are those of the one-day case in FiguresEtRecord: the added ids must
    // leave them as they were. For the id -4, the records 30 and 10 give 10, 20, 30.
    const int attendus[][3] = {{0, 1, 2}, {4, 4, 5}, {0, 0, 0}, {10, 20, 30}, {7, 8, 9}, {100, 150, 200}, {40, 50, 60}};
    // The size is asserted because it bounds the loop that indexes attendus.
    ASSERT_EQ(r.Serveurs.size(), qsizetype(std::size(attendus)));
    for (qsizetype i = 0; i < r.Serveurs.size(); ++i) {
        SCOPED_TRACE(r.Serveurs.at(i).Id);
        EXPECT_EQ(r.Serveurs.at(i).AuditeursMin, attendus[i][0]);
        EXPECT_EQ(r.Serveurs.at(i).AuditeursMoyen, attendus[i][1]);
        EXPECT_EQ(r.Serveurs.at(i).AuditeursMax, attendus[i][2]);
    }
    // The totals: 1 + 5 + 30 + 7 + 200 + 40 at 100 s, 2 + 4 + 10 + 9 + 100
    // + 60 at 50 s (the record 70 s before reads 0).
    EXPECT_EQ(r.Totaux.StatistiquesTotalMax, 283);
    // 283 listeners at 100 seconds against 185 at 50, so here the earlier date is the peak.
    EXPECT_EQ(r.DatePic, kFin - 100);
}

TEST_F(StatistiquesPeriode, CalculArreteEnRoute)
{
    remplir();
    // A mark that no computed maximum equals: the results are 50, 5 and 0, so a 7 found afterwards
    // shows that the figures of that server were not written.
    for (TServeur &s : m_serveurs)
        s.AuditeursMin = s.AuditeursMoyen = s.AuditeursMax = 7;
    // The whole history is read in three slices (a day, then the next
    // records a day later): the stop is asked before each.
    int questions = 0;
    // The counter only grows from 0, so the answer is never true: the run goes to its end and
    // merely counts how often it was asked.
    calculer(kPeriodeGlobale, [&questions] { return ++questions < 0; });
    // The cases below depend on this count: stops at question 1 or 2 fall inside the run, and one
    // at question 3 comes too late to change it. A change in how the history is cut up changes
    // these numbers.
    ASSERT_EQ(questions, 2);

    struct Cas
    {
        int arretALaQuestion; // 0: never
        int figures[3];       // the maximum of servers 1 to 3
        int totalMax;
    };
    const Cas cas[] = {
        // Stopped on the way: no server has all its records read.
        {1, {7, 7, 7}, 0},
        {2, {7, 7, 7}, 0},
        // Asked after the pass, the stop finds everything computed.
        {3, {50, 5, 0}, 50},
        {0, {50, 5, 0}, 50},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.arretALaQuestion);
        int demandes = 0;
        const TResultatsStatistiques r = calculer(kPeriodeGlobale, [&] {
            ++demandes;
            // Once true, the answer stays true for later questions, as a real stop request would.
            return c.arretALaQuestion > 0 && demandes >= c.arretALaQuestion;
        });
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(r.Serveurs.at(i).AuditeursMax, c.figures[i]) << i;
        EXPECT_EQ(r.Totaux.StatistiquesTotalMax, c.totalMax);
        // A stopped run leaves the peak date at 0, not the -1 of an empty history, and its totals
        // at 0, whereas the servers keep the figures they came with.
        EXPECT_EQ(r.DatePic, c.totalMax ? kFin - 100000 : 0);
    }
}

// The worker's results reach the list on the main thread: a server the copy
// did not hold (added meanwhile) reads -1; the totals go to the core.
TEST_F(StatistiquesPeriode, ResultatsDuTravailleur)
{
    remplir();
    TListesAudience listes;
    listes.Serveurs.elements = m_serveurs;
    TReglagesAudience reglages;
    TSondageAudience sondage(listes, reglages);
    // Stopped so that it cannot fire while the wait below runs the event loop; only the statistics
    // are under test.
    sondage.HorlogeEnvoiServeurs.stop();
    // Ties the period to the end used by remplir(): the last 24 hours then hold the same records
    // as in the direct calls.
    sondage.Maintenant = [] { return kFin; };
    // Connected before the launch, so that no delivery can be missed.
    QSignalSpy resultats(&sondage.Statistiques, &TStatistiquesAudience::ResultatsStatistiques);

    ASSERT_TRUE(sondage.Statistiques.LancerStatistiques(1));
    // Appended after the launch, when the worker already has its copy of three servers. The 12
    // given next makes the -1 checked below a value written by the delivery and not one left over.
    listes.Serveurs.elements.append(serveur(4, QStringLiteral("s4")));
    listes.Serveurs.elements.last().AuditeursMax = 12;
    // The wait runs the event loop of this thread, which the delivery of the results needs; ten
    // seconds is the limit, not the usual time.
    ASSERT_TRUE(resultats.wait(10000));
    // The third argument of the signal is the peak date.
    EXPECT_EQ(resultats.first().at(2).toLongLong(), kFin - 50);
    EXPECT_EQ(listes.Serveurs.elements.at(1).AuditeursMax, 5);
    EXPECT_EQ(listes.Serveurs.elements.at(3).AuditeursMax, -1);
    EXPECT_EQ(sondage.Statistiques.Totaux.StatistiquesTotalMax, 6);

    // A new computation starts from totals of 0, and a stop waits for its
    // delivery.
    ASSERT_TRUE(sondage.Statistiques.LancerStatistiques(kPeriodeGlobale));
    // Checked before anything is delivered: the 6 of the previous run must not stay visible while
    // the new one is computing.
    EXPECT_EQ(sondage.Statistiques.Totaux.StatistiquesTotalMax, 0);
    // No event loop is run by the test after this call, so the second signal and the cleared
    // thread pointer have to be in place by the time it returns.
    sondage.Statistiques.ArreterStatistiques();
    EXPECT_EQ(resultats.count(), 2);
    EXPECT_FALSE(sondage.Statistiques.ThreadGenerationStats);
}

// --- The outage journal ---------------------------------------------------------------------

class JournalIncidents : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        // The default locale belongs to the whole process. It is set so that the texts do not
        // depend on the machine, and TearDown puts the C locale back for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        const struct
        {
            int id;
            const char *pseudo, *adresse;
        } serveurs[] = {{1, "Alpha", "alpha.example:8000"}, {2, "Bêta", "beta.example"}, {3, "Gamma", "gamma.example"}};
        for (const auto &s : serveurs)
            Executer(QStringLiteral("INSERT INTO serveurs (id, pseudo, adresse, type, login, passe, montage) "
                                    "VALUES (?, ?, ?, 1, '', '', '')"),
                     {s.id, QString::fromUtf8(s.pseudo), QString::fromUtf8(s.adresse)});
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        FixtureBase::TearDown();
    }

    // Adds a record on 15 December 2026, the day that journal() covers. Listeners matter little to
    // the journal, hence the default of 1.
    static void ligne(int heure, int minute, int serveur, int etat, int auditeurs = 1)
    {
        Executer(QStringLiteral("INSERT INTO statistiques (date, serveur_id, etat, auditeurs) VALUES (?, ?, ?, ?)"),
                 {local(2026, 12, 15, heure, minute), serveur, etat, auditeurs});
    }

    // The server -1 stands for all of them. Maintenant is fixed at 11:00:00 because it is printed
    // in the first line, and the exact bytes are compared. Debut and Fin span the day to its last
    // second and count when complet is false.
    static QString journal(qint64 serveur, bool complet = true)
    {
        TParametresJournal p;
        p.Serveur = serveur;
        p.HistoriqueComplet = complet;
        p.Debut = local(2026, 12, 15);
        p.Fin = local(2026, 12, 15, 23, 59, 59);
        p.Maintenant = local(2026, 12, 15, 11, 0, 0);
        return GenererJournal(p);
    }

    // Lets the expected texts be written with plain line feeds, while the file is expected to hold
    // a carriage return before each one.
    static QByteArray octets(const char *lignes) { return QByteArray(lignes).replace("\n", "\r\n"); }
};

// An outage runs from the first record out of state 3 to the next record in state 3: Alpha from
// 10:00 to 10:04, its record at 10:02 only prolonging it. One still open ends at the last record:
// Bêta from 10:06 to 10:10. Together they make the total of 8 minutes. Server 77 gets no block.
TEST_F(JournalIncidents, TousLesServeurs)
{
    ligne(10, 0, 1, 0);
    ligne(10, 0, 2, 3);
    ligne(10, 1, 77, 0); // a server that no longer exists
    ligne(10, 2, 1, 0);
    ligne(10, 4, 1, 3);
    ligne(10, 6, 2, 2);
    ligne(10, 10, 1, 3);
    ligne(10, 10, 2, 2); // still unreachable at the last record

    const QString texte = journal(-1);
    // Accented letters are single bytes here, \xE9 and \xEA, not UTF-8. A hex escape takes in
    // every hex digit after it, so the literal is cut before "but" and before the last "e" of the
    // duration; joined together, those letters would become part of the escape.
    const QByteArray attendu = octets("** Log du 15/12/2026 - 11:00:00 **\n"
                                      "----------------------------------\n"
                                      "\n"
                                      "Journal des serveurs\n"
                                      "--------------------\n"
                                      "\n"
                                      "Premier enregistrement : 15/12/2026 - 10:00:00\n"
                                      "\n"
                                      "Serveur : Alpha\n"
                                      "Etat  : Coup\xE9\n"
                                      "D\xE9"
                                      "but : 15/12/2026 - 10:00:00\n"
                                      "Fin   : 15/12/2026 - 10:04:00\n"
                                      "Dur\xE9"
                                      "e : 4' 00\"\n"
                                      "\n"
                                      "Serveur : B\xEAta\n"
                                      "Etat  : Inaccessible\n"
                                      "D\xE9"
                                      "but : 15/12/2026 - 10:06:00\n"
                                      "Fin   : 15/12/2026 - 10:10:00\n"
                                      "Dur\xE9"
                                      "e : 4' 00\"\n"
                                      "\n"
                                      "Total : 8' 00\"\n"
                                      "Dernier enregistrement : 15/12/2026 - 10:10:00\n"
                                      "----------------------------------------------\n");
    EXPECT_EQ(OctetsFichierJournal(texte), attendu);
    // The memo gives its lines back with bare line feeds: the saved file is
    // the same.
    EXPECT_EQ(OctetsFichierJournal(QString(texte).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))), attendu);
}

// Alpha has an outage but the journal asked for is that of Gamma, so nothing of it may appear. For
// a single server the title carries its name and address, and the lines for the first and last
// records are absent when it has none.
TEST_F(JournalIncidents, ServeurSansEnregistrement)
{
    ligne(10, 0, 1, 0);
    EXPECT_EQ(OctetsFichierJournal(journal(3)),
              octets("** Log du 15/12/2026 - 11:00:00 **\n"
                     "----------------------------------\n"
                     "\n"
                     "Journal du serveur : Gamma (gamma.example)\n"
                     "------------------------------------------\n"
                     "\n"
                     "Aucun incident\n"
                     "\n"));
}

// Records no poll writes: a state outside 0..3, negative listeners, a
// server id that was never a server. The journal still reads them.
TEST_F(JournalIncidents, EnregistrementsIncoherents)
{
    Executer(QStringLiteral("INSERT INTO statistiques (date, serveur_id, etat, auditeurs) VALUES (?, 2, 0, 0)"),
             {local(2026, 12, 14, 23, 59, 59)}); // the day before the dates
    // State 7 is reported with the same text as state 2, and the negative listeners change
    // nothing.
    ligne(10, 0, 2, 7, -5);
    // Another server's record between the two of server 2; it must neither end nor split that
    // outage.
    ligne(10, 1, -3, 1);
    ligne(10, 3, 2, 3);
    // Limited to the dates, the journal starts at 10:00:00. Had the record of the day before, one
    // second before the start, been read, the outage would have begun there.
    const QString texte = journal(2, false);
    EXPECT_EQ(OctetsFichierJournal(texte),
              octets("** Log du 15/12/2026 - 11:00:00 **\n"
                     "----------------------------------\n"
                     "\n"
                     "Journal du serveur : B\xEAta (beta.example)\n"
                     "----------------------------------------\n"
                     "\n"
                     "Premier enregistrement : 15/12/2026 - 10:00:00\n"
                     "\n"
                     "Etat  : Inaccessible\n"
                     "D\xE9"
                     "but : 15/12/2026 - 10:00:00\n"
                     "Fin   : 15/12/2026 - 10:03:00\n"
                     "Dur\xE9"
                     "e : 3' 00\"\n"
                     "\n"
                     "Total : 3' 00\"\n"
                     "Dernier enregistrement : 15/12/2026 - 10:03:00\n"
                     "----------------------------------------------\n"));
    // Nothing to follow at all.
    Executer(QStringLiteral("DELETE FROM serveurs"));
    // The records are still in the table but no server is left to attach them to. The text stops
    // right after this line, without the blank line that closes the journal of a single server.
    EXPECT_TRUE(journal(-1).endsWith(QStringLiteral("--------------------\r\n\r\nAucun incident\r\n")));
}

// --- The page's settings ----------------------------------------------------------------------

TEST_F(StatistiquesPeriode, ReglagesDeLaPage)
{
    // Written as text, as the configuration stores it. The grid has eight columns, so 12 lies past
    // the last index, 7, and has to be brought back to it, while 2 is kept as it is.
    EcrireConfiguration(QStringLiteral("Grille colonne"), QStringLiteral("12"));
    EcrireConfiguration(QStringLiteral("GrilleCumul colonne"), QStringLiteral("2"));
    EcrireConfigurationBooleen(QStringLiteral("Grille classement"), false);
    EcrireConfiguration(QStringLiteral("Archivage_Stop"), QStringLiteral("1767225600"));
    TReglagesAudience r;
    // Taken before the keys are read: together with the second call further down it brackets the
    // moment given to a date that is not stored.
    const qint64 avant = MaintenantUnixLocale();
    // Each key carries functions bound to r, so reading them all in turn fills the structure; r
    // has to outlive the list.
    for (const TCleConfiguration &cle : ClesConfigurationAudience(r))
        cle.lire();
    // The sorted column stays inside its grid.
    EXPECT_EQ(r.GrilleColonne, 7);
    EXPECT_EQ(r.GrilleCumulColonne, 2);
    EXPECT_FALSE(r.GrilleClassement);
    // Neither this setting nor the next one was stored, so both show their default.
    EXPECT_TRUE(r.GrilleCumulClassement);
    EXPECT_TRUE(r.PeriodeComplete);
    EXPECT_EQ(r.ArchivageStop, 1767225600);
    // A date never stored is the moment it is read.
    EXPECT_GE(r.ArchivageStart, avant);
    EXPECT_LE(r.ArchivageStart, MaintenantUnixLocale());

    r.ArchivageStart = 1767225600 + 86400;
    // The write function may be empty, and calling it then would fail, hence the test before each
    // call.
    for (const TCleConfiguration &cle : ClesConfigurationAudience(r))
        if (cle.ecrire)
            cle.ecrire();
    // 1767225600 + 86400 = 1767312000, stored as decimal text.
    EXPECT_EQ(LireConfiguration(QStringLiteral("Archivage_Start")), QStringLiteral("1767312000"));
}

// --- The maintenance ------------------------------------------------------------------------

class MaintenanceStatistiques : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        remplir();
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        FixtureBase::TearDown();
    }

    // Called by SetUp and again before each case, so it empties both tables first. Server 3 has
    // records but no row in serveurs, which makes it the obsolete one. The counters 5 and 4 agree
    // with the availability of 80 given to the list.
    void remplir()
    {
        Executer(QStringLiteral("DELETE FROM serveurs"));
        Executer(QStringLiteral("DELETE FROM statistiques"));
        for (qint64 id : {1, 2})
            Executer(QStringLiteral("INSERT INTO serveurs (id, pseudo, adresse, type, login, passe, montage, tests, "
                                    "tests_ok) VALUES (?, ?, '', 1, '', '', '', 5, 4)"),
                     {id, QStringLiteral("s%1").arg(id)});
        // day, server, state
        const int lignes[][3] = {{1, 1, 0}, {1, 1, 3}, {3, 1, 0}, {1, 2, 0}, {1, 3, 3}, {5, 3, 3}};
        // Every record is at noon. The dates chosen in the tests fall at other hours, which shows
        // whether a period is widened to whole days.
        for (const auto &l : lignes)
            Executer(QStringLiteral("INSERT INTO statistiques (date, serveur_id, etat, auditeurs) VALUES (?, ?, ?, 1)"),
                     {local(2026, 12, l[0], 12), l[1], l[2]});
        m_serveurs = {serveur(1, QStringLiteral("s1")), serveur(2, QStringLiteral("s2"))};
        for (TServeur &s : m_serveurs)
            s.Disponibilite = 80.0;
    }

    // The records left, as "day:server:state" in date and server order.
    static QStringList restants()
    {
        QStringList r;
        Requete requete(QStringLiteral("SELECT date, serveur_id, etat FROM statistiques ORDER BY date, serveur_id"));
        while (requete.suivante())
            r << QStringLiteral("%1:%2:%3")
                     .arg(DateHeureDepuisUnixLocale(requete.entier(0)).date().day())
                     .arg(requete.entier(1))
                     .arg(requete.entier(2));
        return r;
    }
    // The counters as "tests/tests_ok" for each server in id order, so "0/0 5/4" means that server
    // 1 alone was reset.
    static QString tests()
    {
        QStringList r;
        Requete requete(QStringLiteral("SELECT tests, tests_ok FROM serveurs ORDER BY id"));
        while (requete.suivante())
            r << QStringLiteral("%1/%2").arg(requete.entier(0)).arg(requete.entier(1));
        return r.join(u' ');
    }

    QList<TServeur> m_serveurs;
};

// One action with its choices, its expected outcome and the records expected to remain. Server -1
// stands for all of them.
struct CasMaintenance
{
    const char *nom;
    int action;
    qint64 serveur;
    int debut, fin; // days of December; 0: the whole history
    TIssueMaintenance issue;
    QStringList restants;
};

TEST_F(MaintenanceStatistiques, Actions)
{
    const QStringList tous = {QStringLiteral("1:1:0"), QStringLiteral("1:1:3"), QStringLiteral("1:2:0"),
                              QStringLiteral("1:3:3"), QStringLiteral("3:1:0"), QStringLiteral("5:3:3")};
    // An incident is a record in state 0. On days 1 and 2 for server 1 this removes 1:1:0 alone:
    // 1:1:3 is not an incident and 3:1:0 is out of the dates. Server 2 has no record on days 3 to
    // 5, so that case finds nothing to do and leaves the table whole.
    const CasMaintenance cas[] = {
        {"aucune action", kMaintenanceAucune, -1, 0, 0, TIssueMaintenance::AucuneDonnee, tous},
        {"incidents d'un serveur sur des dates",
         kMaintenancePurgerIncidents,
         1,
         1,
         2,
         TIssueMaintenance::Terminee,
         {QStringLiteral("1:1:3"), QStringLiteral("1:2:0"), QStringLiteral("1:3:3"), QStringLiteral("3:1:0"),
          QStringLiteral("5:3:3")}},
        {"incidents de tous",
         kMaintenancePurgerIncidents,
         -1,
         0,
         0,
         TIssueMaintenance::Terminee,
         {QStringLiteral("1:1:3"), QStringLiteral("1:3:3"), QStringLiteral("5:3:3")}},
        {"rien à purger", kMaintenancePurgerIncidents, 2, 3, 5, TIssueMaintenance::AucuneDonnee, tous},
        {"tout d'un serveur",
         kMaintenanceSupprimerTout,
         1,
         0,
         0,
         TIssueMaintenance::Terminee,
         {QStringLiteral("1:2:0"), QStringLiteral("1:3:3"), QStringLiteral("5:3:3")}},
        {"tout sur une journée",
         kMaintenanceSupprimerTout,
         -1,
         3,
         3,
         TIssueMaintenance::Terminee,
         {QStringLiteral("1:1:0"), QStringLiteral("1:1:3"), QStringLiteral("1:2:0"), QStringLiteral("1:3:3"),
          QStringLiteral("5:3:3")}},
        // The server choice does not apply to the obsolete servers.
        {"serveurs obsolètes",
         kMaintenanceServeursObsoletes,
         2,
         0,
         0,
         TIssueMaintenance::Terminee,
         {QStringLiteral("1:1:0"), QStringLiteral("1:1:3"), QStringLiteral("1:2:0"), QStringLiteral("3:1:0")}},
        {"uptime d'un serveur", kMaintenanceUptime, 1, 0, 0, TIssueMaintenance::Terminee, tous},
    };
    for (const CasMaintenance &c : cas) {
        SCOPED_TRACE(c.nom);
        remplir();
        TChoixMaintenance choix;
        choix.Action = c.action;
        choix.Serveur = c.serveur;
        choix.PeriodeComplete = c.debut == 0;
        // The start is at 18:00 and the end at 06:00, so for day 3 to day 3 the raw times are
        // reversed and miss the noon record. It is deleted all the same: the action works on whole
        // days. The max keeps the day valid when the case gives 0.
        choix.Debut = local(2026, 12, std::max(c.debut, 1), 18);
        choix.Fin = local(2026, 12, std::max(c.fin, 1), 6);
        // The ids that are not obsolete, taken from this choice.
        choix.Serveurs = {1, 2};
        int questions = 0;
        EXPECT_EQ(ExecuterMaintenance(
                      choix, [&questions] { return ++questions > 0; }, m_serveurs),
                  c.issue);
        // The confirmation is asked once, and only after something to act on has been found.
        EXPECT_EQ(questions, c.issue == TIssueMaintenance::AucuneDonnee ? 0 : 1);
        EXPECT_EQ(restants(), c.restants);
        const bool uptime = c.action == kMaintenanceUptime;
        // Only the uptime action touches the counters; for the others they must stay as remplir()
        // wrote them.
        EXPECT_EQ(tests(), uptime ? QStringLiteral("0/0 5/4") : QStringLiteral("5/4 5/4"));
        // After a reset the availability in memory is -1, meaning not known, and not 0, which
        // would read as a server that never answered.
        EXPECT_EQ(m_serveurs.at(0).Disponibilite, uptime ? -1.0 : 80.0);
        EXPECT_EQ(m_serveurs.at(1).Disponibilite, 80.0);
    }
}

// With an empty list of current servers every record counts as obsolete, even those of servers 1
// and 2, which are still in the table. The dates then limit the deletion to day 1.
TEST_F(MaintenanceStatistiques, ServeursObsoletesSansListe)
{
    TChoixMaintenance choix;
    choix.Action = kMaintenanceServeursObsoletes;
    choix.PeriodeComplete = false;
    // Start and end are the same midnight, yet the noon records of that day go.
    choix.Debut = choix.Fin = local(2026, 12, 1);
    // An empty confirmation function lets the action go ahead without a question.
    EXPECT_EQ(ExecuterMaintenance(choix, {}, m_serveurs), TIssueMaintenance::Terminee);
    EXPECT_EQ(restants(), (QStringList{QStringLiteral("3:1:0"), QStringLiteral("5:3:3")}));
}

// Walks one choice through refusal, a failed commit and success, in that order: each step relies
// on the one before having left the counters at 5/4.
TEST_F(MaintenanceStatistiques, UptimeDeTousRefusEtEchec)
{
    TChoixMaintenance choix;
    choix.Action = kMaintenanceUptime;
    // "No" leaves everything as it was.
    EXPECT_EQ(ExecuterMaintenance(
                  choix, [] { return false; }, m_serveurs),
              TIssueMaintenance::Abandon);
    EXPECT_EQ(tests(), QStringLiteral("5/4 5/4"));
    {
        // Commits fail as long as this object lives; the braces end it before the successful run
        // below.
        test::CommitsEnEchec echec;
        EXPECT_EQ(ExecuterMaintenance(
                      choix, [] { return true; }, m_serveurs),
                  TIssueMaintenance::Erreur);
    }
    EXPECT_EQ(tests(), QStringLiteral("5/4 5/4"));
    // The list in memory changes only once the commit has succeeded, so after an error it still
    // agrees with the database.
    EXPECT_EQ(m_serveurs.at(0).Disponibilite, 80.0);
    EXPECT_EQ(ExecuterMaintenance(
                  choix, [] { return true; }, m_serveurs),
              TIssueMaintenance::Terminee);
    EXPECT_EQ(tests(), QStringLiteral("0/0 0/0"));
    EXPECT_EQ(m_serveurs.at(1).Disponibilite, -1.0);
    // Without any server there is nothing to reset.
    Executer(QStringLiteral("DELETE FROM serveurs"));
    // The list still holds two servers; it is the empty table that decides that there is nothing
    // to do.
    EXPECT_EQ(ExecuterMaintenance(
                  choix, [] { return true; }, m_serveurs),
              TIssueMaintenance::AucuneDonnee);
}

// The text follows the action: the uptime reset names no dates even with a limited period, as it
// has none, and the obsolete servers name no server even when one is chosen.
TEST_F(MaintenanceStatistiques, LigneInformation)
{
    const struct
    {
        int action;
        qint64 serveur;
        bool complete;
        const char *texte; // nullptr: the line stays as it was
    } cas[] = {
        {kMaintenanceAucune, 1, true, nullptr},
        {kMaintenancePurgerIncidents, 1, true, "Ceci concerne uniquement le serveur \"s1\"."},
        {kMaintenancePurgerIncidents, -1, true, "Ceci affectera tous les serveurs."},
        {kMaintenanceSupprimerTout, 1, false,
         "Ceci concerne uniquement le serveur \"s1\"|sur la période du 01/12/2026 (00:00) au 03/12/2026 (23:59)."},
        {kMaintenanceSupprimerTout, -1, false,
         "Ceci affectera tous les serveurs|sur la période du 01/12/2026 (00:00) au 03/12/2026 (23:59)."},
        {kMaintenanceUptime, 1, false, "Ceci concerne uniquement le serveur \"s1\"."},
        {kMaintenanceUptime, -1, false, "Ceci affectera tous les serveurs."},
        {kMaintenanceServeursObsoletes, 1, true, "Ceci concernera toute la période."},
        {kMaintenanceServeursObsoletes, -1, false,
         "Ceci concernera la période du 01/12/2026 (00:00) au 03/12/2026 (23:59)."},
    };
    for (const auto &c : cas) {
        TChoixMaintenance choix;
        choix.Action = c.action;
        choix.Serveur = c.serveur;
        choix.NomServeur = QStringLiteral("s1");
        choix.PeriodeComplete = c.complete;
        // The hours 15:30 and 08:00 must not show: the expected texts say 00:00 and 23:59, the
        // whole days that the actions cover.
        choix.Debut = local(2026, 12, 1, 15, 30);
        choix.Fin = local(2026, 12, 3, 8);
        // An empty optional means leaving the line as it is, which differs from an empty text that
        // would clear it.
        const std::optional<QString> texte = TexteInformationMaintenance(choix);
        SCOPED_TRACE(c.action);
        if (!c.texte)
            EXPECT_FALSE(texte.has_value());
        else
            EXPECT_EQ(texte.value_or(QString()), QString::fromUtf8(c.texte));
    }
}

} // namespace
