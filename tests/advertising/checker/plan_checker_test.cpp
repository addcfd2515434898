// The checker against hand-made plans: one clean Monday plan that must pass,
// and the same plan broken in one way at a time, which it must catch under
// the right rule.
#include "plan_checker.h"

#include "foundation/database.h"
#include "support/database_fixture.h"
#include "support/local_time.h"
#include "titling/weekly_planning.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ondi;
using namespace ondi::verif;

namespace {

// Monday 2026-07-06 00:00:00, local Unix seconds.
const qint64 kLundi = test::UnixLocal(2026, 7, 6);

// Offsets are plain seconds from Monday's midnight, so h may run past 23 to reach later days:
// lundi(34, 0) and lundi(24 + 10, 0) both give Tuesday 10:00.
qint64 lundi(int h, int m)
{
    return kLundi + h * 3600 + m * 60;
}
// Sets bit h for each hour listed, the layout TCampagneVerif::Heures uses: {10, 11, 12} gives 1024
// + 2048 + 4096 = 7168. An empty list gives 0, no hour at all.
int heures(std::initializer_list<int> liste)
{
    int masque = 0;
    for (int h : liste)
        masque |= 1 << h;
    return masque;
}

// Bounds are minutes of the day, and only index 0, Monday, gets a range; the other days stay
// value-initialised. 11 * 60 to 11 * 60 + 30 encodes 660 to 690, and the checker counts the end
// minute as covered, since a break at 11:30 is expected to break "sans-pub".
QString planningLundi(int debut, int fin)
{
    TJoursPlanning jours{};
    jours[0] = TPlageJour{1, debut, fin};
    return EncoderPlanning(jours);
}

// Maximum 5 with one self-promotion per advertiser spot (table 0,1,2,2: at
// most 3 advertiser spots). Re-planned: Monday from 10:00 (the clock reads
// 09:59:30); ad minutes 00 and 30; a broadcast without ads blocks 11:00 and
// 11:30. Campaign 1 aired once this morning, so it still wants 2 spots.
struct Plan
{
    TReglagesPlan reglages;
    TEtatPub avant;
    QList<TLigneDiffusion> apres;
    // Rows written by the run are numbered from 100 while those stored before it use 1 to 5. The
    // tests that rebuild the plan rely on this gap, dropping the run's rows with Id >= 100.
    qint64 prochainId = 100;

    // The order of the steps matters. Maintenant must be set before spot() and erreurEcran(),
    // which stamp it as the entry date, and the advertisers and campaigns must be filled before
    // ancienne() and spot(), which look up the names there.
    Plan()
    {
        reglages.Maximum = 5;
        reglages.Ratio = 1;
        reglages.Minutes = {0, 30};
        reglages.Periodes = {{lundi(10, 0), kLundi + 86399}};
        // The horizon is the end of Monday + 3 days, Thursday 23:59:59. The case
        // "LigneApresHorizon" writes on Friday at 10:00, just past it.
        reglages.JoursAPlanifier = 3;
        reglages.Masque = 127;
        reglages.Maintenant = lundi(9, 59) + 30;

        const qint64 debut = kLundi - 10 * 86400;
        const qint64 fin = kLundi + 30 * 86400;
        avant.Annonceurs = {{1, QStringLiteral("Martin SA")}, {2, QStringLiteral("Fournil")}};
        // Campaign 1 wants 3 spots and has aired 1, so 2 remain for hours 10 and 12, hour 11 being
        // blocked. Self-promotions 2 and 4 may air only in hour 10, which leaves none for the
        // breaks of hour 12. Campaign 5 would fit everywhere but is suspended.
        avant.Campagnes = {
            {1, QStringLiteral("Garage Martin"), 1, true, 127, heures({10, 11, 12}), 3, 0, debut, fin},
            {2, QStringLiteral("Promo matin"), 0, true, 127, heures({10}), 0, 0, debut, fin},
            {3, QStringLiteral("Boulangerie"), 2, true, 127, heures({12}), 1, -10, debut, fin},
            {4, QStringLiteral("Jingle station"), 0, true, 127, heures({10}), 0, 0, debut, fin},
            {5, QStringLiteral("Suspendue"), 1, false, 127, 0xFFFFFF, 5, 0, debut, fin},
        };
        // Both broadcasts cover ad minutes, but only the first disables ads. The second, from
        // 12:00 to 12:30, shows that a broadcast alone does not block the breaks it covers.
        avant.Emissions = {{planningLundi(11 * 60, 11 * 60 + 30), true}, {planningLundi(12 * 60, 12 * 60 + 30), false}};
        avant.Diffusions = {
            ancienne(1, lundi(9, 30), 1, 1, 12, 1),      // aired this morning
            ancienne(2, lundi(14, 0), 1, 1, -2, 0),      // planned, re-planned away
            ancienne(3, lundi(24 + 10, 0), 1, 1, -2, 0), // Tuesday, outside the period
            ancienne(4, lundi(9, 0), 1, 2, -2, 0),       // before the re-planned start
        };

        // Row 2, Monday 14:00, is the only stored row that is both planned and inside the
        // re-planned period, so it alone disappears; the three others must come through unchanged.
        for (const TLigneDiffusion &l : avant.Diffusions)
            if (l.Id != 2)
                apres.append(l);
        // One advertiser spot calls for one self-promotion, and a break of two follows the pattern
        // "AP", so self-promotion 2 takes rank 1 and campaign 1 rank 2.
        spot(lundi(10, 0), 1, 2);
        spot(lundi(10, 0), 2, 1);
        // Campaign 1 has its spot of hour 10 already, so this break holds a self-promotion alone.
        // It is campaign 4's turn, campaign 2 having played at 10:00.
        spot(lundi(10, 30), 1, 4);
        spot(lundi(12, 0), 1, 3);
        // Campaign 3 calls for a self-promotion that no campaign can provide in hour 12, so the
        // break carries an error row with bit 2. The same holds at 12:30.
        erreurEcran(lundi(12, 0), 2);
        spot(lundi(12, 30), 1, 1);
        erreurEcran(lundi(12, 30), 2);
    }

    // Builds a row stored by an earlier run: its entry date is three days before Monday, and
    // Erreur keeps its default of 0. An auditeurs of -2 leaves the row planned; 12 or 0 makes it
    // an aired one.
    TLigneDiffusion ancienne(qint64 id, qint64 date, qint64 rang, qint64 campagne, qint64 auditeurs, qint64 transmis)
    {
        TLigneDiffusion l;
        l.Id = id;
        l.Date = date;
        l.DateEntree = kLundi - 3 * 86400;
        l.Rang = rang;
        l.IdCampagne = campagne;
        l.Auditeurs = auditeurs;
        l.Transmis = transmis;
        nommer(l);
        return l;
    }

    // Copies the names as the planner should store them. A row whose campaign is not in avant,
    // such as a break error row with campaign 0, is left untouched, so its names stay unset.
    void nommer(TLigneDiffusion &l) const
    {
        for (const TCampagneVerif &c : avant.Campagnes)
            if (c.Id == l.IdCampagne) {
                l.NomCampagne = c.Nom;
                // Set before the search so that a self-promotion, whose advertiser id 0 matches
                // nobody, ends with a null string held in the optional. That differs from the
                // unset optional of a break error row, and it also clears the old name when a row
                // is renamed.
                l.NomAnnonceur = QString();
                for (const TAnnonceurVerif &a : avant.Annonceurs)
                    if (a.Id == c.IdAnnonceur)
                        l.NomAnnonceur = a.Nom;
            }
    }

    // Auditeurs and Transmis keep their defaults, -2 and 0, which a newly planned row must have.
    // The returned reference points into apres and must not be kept across another append, which
    // may move the rows.
    TLigneDiffusion &spot(qint64 date, qint64 rang, qint64 campagne, qint64 erreur = 0)
    {
        TLigneDiffusion l;
        l.Id = prochainId++;
        l.Date = date;
        l.DateEntree = reglages.Maintenant;
        l.Rang = rang;
        l.IdCampagne = campagne;
        l.Erreur = erreur;
        nommer(l);
        apres.append(l);
        return apres.last();
    }

    // Rang and IdCampagne stay 0 and the names unset, which is what distinguishes the error row of
    // a break from a spot. ligne() and retirer() therefore find it under campaign 0.
    void erreurEcran(qint64 date, qint64 bits)
    {
        TLigneDiffusion l;
        l.Id = prochainId++;
        l.Date = date;
        l.DateEntree = reglages.Maintenant;
        l.Erreur = bits;
        apres.append(l);
    }

    // Returns the first match, or null when there is none. The fault cases dereference the result
    // directly, so they must name a row that the plan holds at that moment, including after an
    // earlier step has moved its date.
    TLigneDiffusion *ligne(qint64 date, qint64 campagne)
    {
        for (TLigneDiffusion &l : apres)
            if (l.Date == date && l.IdCampagne == campagne)
                return &l;
        return nullptr;
    }

    void retirer(qint64 date, qint64 campagne)
    {
        apres.removeIf([&](const TLigneDiffusion &l) { return l.Date == date && l.IdCampagne == campagne; });
    }

    // Gives access to the campaign as it stood before the run; changing it does not touch the rows
    // already written. An unknown id throws, so a mistyped case fails instead of passing
    // unnoticed.
    TCampagneVerif &campagne(qint64 id)
    {
        for (TCampagneVerif &c : avant.Campagnes)
            if (c.Id == id)
                return c;
        throw std::logic_error("no such campaign");
    }

    // Judges the present state of the three members at each call, so a test can alter the plan and
    // check it again.
    QList<TViolation> verifier() const { return VerifierPlan(reglages, avant, apres); }
};

// Keeps the order and the repetitions, so comparing the joined text also checks how many
// violations were found.
QStringList regles(const QList<TViolation> &violations)
{
    QStringList r;
    for (const TViolation &v : violations)
        r << v.Regle;
    return r;
}

// The fault cases rest on this one: as the untouched plan yields no violation, whatever they
// report comes from the change they make.
TEST(VerificateurPlan, PlanPropreAccepte)
{
    const Plan plan;
    const QList<TViolation> violations = plan.verifier();
    EXPECT_TRUE(violations.isEmpty()) << qPrintable(TexteViolations(violations));
}

// One way to break the plan. nom becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores, and regle must match a TViolation::Regle exactly.
struct CasFaute
{
    const char *nom;
    QString regle;
    std::function<void(Plan &)> casser;
};

class FauteDetectee : public ::testing::TestWithParam<CasFaute>
{
};

// Looks for the expected rule among those reported instead of requiring it alone, because a single
// change can break several rules at once.
TEST_P(FauteDetectee, SousSaRegle)
{
    Plan plan;
    GetParam().casser(plan);
    const QList<TViolation> violations = plan.verifier();
    EXPECT_TRUE(regles(violations).contains(GetParam().regle))
        << "expected [" << qPrintable(GetParam().regle) << "], got:\n"
        << qPrintable(TexteViolations(violations));
}

// Each case receives a fresh Plan, so cases do not affect one another and their order is free.
// Where a change would disturb ranks, names or error rows as a side effect, the case usually
// repairs them to keep the fault narrow.
const CasFaute kFautes[] = {
    // What lies outside the re-planned times.
    {"LigneAutreJourSupprimee", "conservation", [](Plan &p) { p.retirer(lundi(34, 0), 1); }},
    {"SpotDiffuseModifie", "conservation", [](Plan &p) { p.ligne(lundi(9, 30), 1)->Auditeurs = -2; }},
    {"LigneAvantLeDebutSupprimee", "conservation", [](Plan &p) { p.retirer(lundi(9, 0), 2); }},
    {"AncienneLigneGardee", "suppression", [](Plan &p) { p.apres.append(p.avant.Diffusions[1]); }},
    {"LigneApresHorizon", "horizon", [](Plan &p) { p.spot(kLundi + 4 * 86400 + 10 * 3600, 1, 1); }},
    {"LigneJourNonReplanifie", "hors-plan", [](Plan &p) { p.spot(lundi(24 + 10, 30), 1, 1); }},
    {"JourHorsMasque", "hors-plan",
     [](Plan &p) {
         // Clears bit 0, leaving 126. Row 2 goes back because an unplanned day must keep its
         // stored rows; the rows the run wrote on Monday are then the fault.
         p.reglages.Masque = 127 & ~1; // Monday not asked for: the day stays as stored
         p.apres.append(p.avant.Diffusions[1]);
     }},
    // Break times.
    {"MinuteNonPublicitaire", "minute",
     [](Plan &p) {
         // The whole break moves from 12:30 to 12:15, error row included. Campaign 1 still stands
         // in hour 12, so the minute is what is wrong.
         p.retirer(lundi(12, 30), 1);
         p.retirer(lundi(12, 30), 0);
         p.spot(lundi(12, 15), 1, 1);
         p.erreurEcran(lundi(12, 15), 2);
     }},
    {"EcranDansEmissionSansPub", "sans-pub",
     [](Plan &p) {
         // 11:30 is an ad minute and hour 11 is permitted to campaign 1, so the broadcast without
         // ads is the only obstacle there.
         p.ligne(lundi(12, 30), 1)->Date = lundi(11, 30);
         p.ligne(lundi(12, 30), 0)->Date = lundi(11, 30);
     }},
    {"EcranDansEmissionSansPubFinieApresMinuit", "sans-pub",
     [](Plan &p) {
         // An imported row ending "at 25:00" holds the evening up to 23:59.
         p.avant.Emissions.append({QStringLiteral("1*1380$1500|"), true});
         // 23:30 is minute 1410, inside 1380 to 1500. Hour 23 is also closed to campaign 1, so
         // "heure" may be reported beside the expected rule.
         p.ligne(lundi(12, 30), 1)->Date = lundi(23, 30);
         p.ligne(lundi(12, 30), 0)->Date = lundi(23, 30);
     }},
    {"EcranManquant", "ecran-manquant", [](Plan &p) { p.retirer(lundi(10, 30), 4); }},
    // Campaign rules.
    {"HeureNonPermise", "heure",
     [](Plan &p) {
         // 13:00 is an ad minute that no broadcast blocks, but campaign 3 has only bit 12 set. Its
         // error row follows it so that the break stays complete.
         p.ligne(lundi(12, 0), 3)->Date = lundi(13, 0);
         p.ligne(lundi(12, 0), 0)->Date = lundi(13, 0);
     }},
    {"HorsPeriodeCampagne", "periode", [](Plan &p) { p.campagne(3).Fin = lundi(11, 59) + 59; }},
    {"JourNonPermis", "jour", [](Plan &p) { p.campagne(3).Jours = 127 & ~1; }},
    {"CampagneSuspendue", "eligibilite", [](Plan &p) { p.campagne(3).Actif = false; }},
    {"CampagneInconnue", "eligibilite", [](Plan &p) { p.ligne(lundi(12, 0), 3)->IdCampagne = 77; }},
    {"QuantiteDejaDiffusee", "eligibilite",
     [](Plan &p) {
         // Campaign 3 (one spot a day) already aired at 08:00: nothing left to plan today.
         p.avant.Diffusions.append(p.ancienne(5, lundi(8, 0), 1, 3, 0, 0));
         // The aired row is added on both sides, otherwise "conservation" would be broken as well.
         // With 1 spot wanted and 1 aired, the spot at 12:00 has no quantity left to draw on.
         p.apres.append(p.avant.Diffusions.last());
     }},
    {"QuantiteDepassee", "quantite", [](Plan &p) { p.spot(lundi(12, 0), 2, 1); }},
    {"QuantiteManqueeSansRaison", "quantite",
     [](Plan &p) {
         // Campaign 1 is left with 1 spot of the 2 it wants, and the remaining one duly carries
         // the quantity error. It is still a fault, since 12:30 was open to it and had room.
         p.retirer(lundi(12, 30), 1);
         p.retirer(lundi(12, 30), 0);
         p.ligne(lundi(10, 0), 1)->Erreur = 1;
     }},
    {"ErreurQuantiteSansRaison", "quantite", [](Plan &p) { p.ligne(lundi(12, 30), 1)->Erreur = 1; }},
    {"ErreurQuantiteAutopromotion", "quantite", [](Plan &p) { p.ligne(lundi(10, 30), 4)->Erreur = 1; }},
    {"RepartitionInegale", "repartition",
     [](Plan &p) {
         // Both of campaign 1's spots in hour 10, none in hour 12.
         p.retirer(lundi(12, 30), 1);
         p.retirer(lundi(12, 30), 0);
         // Self-promotion then campaign 1 respects the pattern "AP", and the quantity of 2 is
         // still met, so what remains wrong is the spread over the hours.
         p.ligne(lundi(10, 30), 4)->Rang = 1;
         p.spot(lundi(10, 30), 2, 1);
     }},
    // Break contents.
    {"TropDeSpots", "maximum", [](Plan &p) { p.reglages.Maximum = 1; }},
    {"AutopromotionManquante", "autopromotion",
     [](Plan &p) {
         // The remaining spot moves to rank 1 so that the ranks stay without a gap and the missing
         // self-promotion is what shows.
         p.retirer(lundi(10, 0), 2);
         p.ligne(lundi(10, 0), 1)->Rang = 1;
     }},
    {"AutopromotionEnTrop", "autopromotion",
     [](Plan &p) {
         // Makes room at rank 2, giving ranks 1, 2 and 3 with two self-promotions, where one
         // advertiser spot calls for only one.
         p.ligne(lundi(10, 0), 1)->Rang = 3;
         p.spot(lundi(10, 0), 2, 4);
     }},
    {"ErreurEcranOubliee", "erreur-ecran", [](Plan &p) { p.retirer(lundi(12, 0), 0); }},
    {"ErreurEcranDeTrop", "erreur-ecran", [](Plan &p) { p.erreurEcran(lundi(10, 30), 2); }},
    {"ErreurMaximumSansCoupe", "erreur-ecran", [](Plan &p) { p.ligne(lundi(12, 0), 0)->Erreur = 6; }},
    {"RotationAutopromotions", "rotation",
     [](Plan &p) {
         // Self-promotion 2 would play at 10:00 and again at 10:30 while 4 never plays. The row is
         // looked up under its new id and renamed, so that its names agree with it.
         p.ligne(lundi(10, 30), 4)->IdCampagne = 2;
         p.nommer(*p.ligne(lundi(10, 30), 2));
     }},
    {"AutopromotionMalPlacee", "ordre",
     [](Plan &p) {
         // Swapping the ranks turns the expected "AP" into "PA".
         p.ligne(lundi(10, 0), 1)->Rang = 1;
         p.ligne(lundi(10, 0), 2)->Rang = 2;
     }},
    {"DegreDecroissant", "ordre",
     [](Plan &p) {
         // In playing order the degrees at 10:00 become 9, for campaign 2 at rank 1, then 7, for
         // campaign 1 at rank 2, while they must not decrease within a break.
         p.campagne(1).Degre = 7;
         p.campagne(2).Degre = 9;
     }},
    {"RangsTroues", "rangs", [](Plan &p) { p.ligne(lundi(10, 0), 1)->Rang = 3; }},
    {"CampagneDeuxFois", "doublon", [](Plan &p) { p.spot(lundi(10, 30), 2, 4); }},
    // Column values.
    {"NouvelleLigneDejaDiffusee", "colonnes", [](Plan &p) { p.ligne(lundi(10, 30), 4)->Auditeurs = -1; }},
    {"NouvelleLigneTransmise", "colonnes", [](Plan &p) { p.ligne(lundi(10, 30), 4)->Transmis = 1; }},
    {"DateEntreeAncienne", "colonnes", [](Plan &p) { p.ligne(lundi(10, 30), 4)->DateEntree = kLundi - 86400; }},
    {"ErreurSpotInvalide", "colonnes", [](Plan &p) { p.ligne(lundi(12, 30), 1)->Erreur = 3; }},
    {"LigneNiSpotNiErreur", "colonnes", [](Plan &p) { p.ligne(lundi(12, 30), 0)->Rang = 2; }},
    {"NomCampagneFaux", "noms", [](Plan &p) { p.ligne(lundi(12, 0), 3)->NomCampagne = QStringLiteral("Autre"); }},
    {"NomAnnonceurAutopromotion", "noms",
     [](Plan &p) { p.ligne(lundi(10, 30), 4)->NomAnnonceur = QStringLiteral("Martin SA"); }},
};

INSTANTIATE_TEST_SUITE_P(VerificateurPlan, FauteDetectee, ::testing::ValuesIn(kFautes),
                         [](const auto &info) { return std::string(info.param.nom); });

// The corrected readings of two rules. One spot per break: campaigns 1 and 3
// both want every break they may stand in, so at 12:00 and 12:30 the cap
// must cut one of them, leaving it short, and marks the break.
TEST(VerificateurPlan, LecturesCorrigees)
{
    Plan plan;
    plan.reglages.Maximum = 1;
    plan.campagne(1).Quantite = 5; // 4 left after this morning's
    plan.campagne(3).Quantite = 2;
    plan.campagne(3).Fin = kLundi + 30 * 86400;
    // Drops what the run wrote and keeps the stored rows, including the morning's aired spot that
    // the quantities count.
    plan.apres.removeIf([](const TLigneDiffusion &l) { return l.Id >= 100; });
    // Campaign 1 gets 3 of its 4 spots and campaign 3 gets 1 of its 2, so every spot of both
    // carries the quantity error. A single spot fills a break, leaving no place for a
    // self-promotion, so the error rows hold 4 and not 2.
    plan.spot(lundi(10, 0), 1, 1, 1);
    plan.spot(lundi(10, 30), 1, 1, 1);
    plan.spot(lundi(12, 0), 1, 1, 1);
    plan.erreurEcran(lundi(12, 0), 4);
    plan.spot(lundi(12, 30), 1, 3, 1);
    plan.erreurEcran(lundi(12, 30), 4);

    // Under the literal rule no break may carry bit 4, so each of the two marks is a violation.
    plan.reglages.ErreurMaximumSurCoupe = false;
    EXPECT_EQ(regles(plan.verifier()).join(' '), QStringLiteral("erreur-ecran erreur-ecran"));
    plan.reglages.ErreurMaximumSurCoupe = true;
    EXPECT_TRUE(plan.verifier().isEmpty()) << qPrintable(TexteViolations(plan.verifier()));

    // Unmarked cut: campaign 1 short with no break marked where it is missing.
    plan.retirer(lundi(12, 30), 0);
    EXPECT_EQ(regles(plan.verifier()).join(' '), QStringLiteral("erreur-ecran"));
    // Mark where no campaign had to be cut.
    plan.erreurEcran(lundi(12, 30), 4);
    // 12:30 is marked again, which settles the previous fault. At 10:00 campaign 1 is the only
    // advertiser allowed and it has its spot, so this mark is the single violation.
    plan.erreurEcran(lundi(10, 0), 4);
    EXPECT_EQ(regles(plan.verifier()).join(' '), QStringLiteral("erreur-ecran"));

    // Short of its quantity while holding every full break: no cut explains it.
    Plan court;
    court.reglages.ErreurMaximumSurCoupe = false;
    court.reglages.Maximum = 1;
    court.campagne(1).Quantite = 5;
    court.campagne(3).Quantite = 2;
    court.campagne(3).Fin = kLundi + 30 * 86400;
    court.apres.removeIf([](const TLigneDiffusion &l) { return l.Id >= 100; });
    for (const qint64 t : {lundi(10, 0), lundi(12, 0), lundi(12, 30)})
        court.spot(t, 1, 1, 1);
    // 10:30 holds a self-promotion although campaign 1 could have stood there, and it has 3 spots
    // of the 4 it wants. Campaign 3 gets nothing, but both its breaks are full, which explains its
    // shortage and leaves one violation.
    court.spot(lundi(10, 30), 1, 4);
    const QList<TViolation> violations = court.verifier();
    EXPECT_EQ(regles(violations).join(' '), QStringLiteral("quantite")) << qPrintable(TexteViolations(violations));
    EXPECT_EQ(violations.value(0).IdCampagne, 1);

    // A self-promotion wanting more than its breaks: as written its spots
    // carry the quantity error, corrected they never do.
    Plan autopromo;
    // Campaign 4 may use only the two breaks of hour 10, so a quantity of 3 cannot be met. The
    // literal reading then requires an error that its spot at 10:30 does not carry.
    autopromo.campagne(4).Quantite = 3;
    autopromo.reglages.ErreurQuantiteAutopromotions = true;
    EXPECT_EQ(regles(autopromo.verifier()).join(' '), QStringLiteral("quantite"));
    autopromo.reglages.ErreurQuantiteAutopromotions = false;
    EXPECT_TRUE(autopromo.verifier().isEmpty());
    autopromo.ligne(lundi(10, 30), 4)->Erreur = 1;
    EXPECT_EQ(regles(autopromo.verifier()).join(' '), QStringLiteral("quantite"));
}

// With no ad minute no day is planned; when the last period reaches the
// horizon the planned rows after its start go, a row exactly at the start
// stays.
TEST(VerificateurPlan, SansMinuteEffaceJusquALHorizon)
{
    Plan plan;
    plan.reglages.Minutes.clear();
    // The last second of Monday + 3 days, matching JoursAPlanifier. The rows below stand on each
    // side of both bounds: the start is excluded from the clearing, the horizon second is
    // included, and the next second is outside.
    const qint64 horizon = kLundi + 3 * 86400 + 86399;
    plan.reglages.Periodes = {{lundi(10, 0), horizon}};
    plan.avant.Diffusions = {
        plan.ancienne(1, lundi(10, 0), 1, 1, -2, 0),
        plan.ancienne(2, lundi(10, 30), 1, 1, -2, 0),
        plan.ancienne(3, horizon, 1, 1, -2, 0),
        plan.ancienne(4, horizon + 1, 1, 1, -2, 0),
    };
    plan.apres = {plan.avant.Diffusions[0], plan.avant.Diffusions[3]};
    EXPECT_TRUE(plan.verifier().isEmpty()) << qPrintable(TexteViolations(plan.verifier()));

    // The 10:30 row falls inside the cleared span, so its return is a fault.
    plan.apres.append(plan.avant.Diffusions[1]);
    EXPECT_EQ(regles(plan.verifier()).join(' '), QStringLiteral("suppression"));

    // The row at exactly 10:00 is now missing, although it had to stay.
    plan.apres = {plan.avant.Diffusions[3]};
    EXPECT_EQ(regles(plan.verifier()).join(' '), QStringLiteral("conservation"));
}

// The plan read back from a database gives the same verdict, NULL names of
// break error rows included.
TEST(VerificateurPlan, LectureDeLaBase)
{
    test::BaseTemporaire base;
    ASSERT_TRUE(base.ouvrir());
    const Plan plan;
    for (const TAnnonceurVerif &a : plan.avant.Annonceurs)
        Executer(
            QStringLiteral("INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe) VALUES (?, ?, '', '', '')"),
            {a.Id, a.Nom});
    for (const TCampagneVerif &c : plan.avant.Campagnes)
        Executer(QStringLiteral(
                     "INSERT INTO pub_campagnes (id, nom, repertoire_source, id_annonceur, actif, diffusion_jours, "
                     "diffusion_heures, diffusion_quantite, degre, periode_debut, periode_fin, commentaire) "
                     "VALUES (?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, '')"),
                 {c.Id, c.Nom, c.IdAnnonceur, int(c.Actif), c.Jours, c.Heures, c.Quantite, c.Degre, c.Debut, c.Fin});
    for (const TEmissionVerif &e : plan.avant.Emissions)
        Executer(QStringLiteral(
                     "INSERT INTO emissions (message, parametres, repertoire, nom, podcast_repertoire, podcast_nom, "
                     "pub_desactivee) VALUES ('', ?, '', '', '', '', ?)"),
                 {e.Parametres, int(e.PubDesactivee)});
    // Replaces the whole table, so the same connection can hold the state before the run and then
    // the state after it. An unset name is bound as an invalid QVariant, stored as NULL, which
    // must read back as unset and not as an empty string.
    const auto ecrire = [](const QList<TLigneDiffusion> &lignes) {
        Executer(QStringLiteral("DELETE FROM pub_diffusions"));
        for (const TLigneDiffusion &l : lignes)
            Executer(QStringLiteral(
                         "INSERT INTO pub_diffusions (id, date, date_entree, rang, id_campagne, auditeurs, erreur, "
                         "transmis, nom_campagne, nom_annonceur) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {l.Id, l.Date, l.DateEntree, l.Rang, l.IdCampagne, l.Auditeurs, l.Erreur, l.Transmis,
                      l.NomCampagne ? QVariant(*l.NomCampagne) : QVariant(),
                      l.NomAnnonceur ? QVariant(*l.NomAnnonceur) : QVariant()});
    };
    ecrire(plan.avant.Diffusions);
    // The earlier state has to be read before the next write erases its rows.
    const TEtatPub avant = LireEtatPub();
    ecrire(plan.apres);
    const QList<TLigneDiffusion> apres = LireDiffusions();
    FermerBaseDonnees();

    ASSERT_EQ(avant.Campagnes.size(), plan.avant.Campagnes.size());
    EXPECT_EQ(avant.Emissions.size(), 2);
    EXPECT_TRUE(avant.Emissions[0].PubDesactivee);
    // Compares every column and the order of the rows; plan.apres lists its rows by ascending id.
    EXPECT_EQ(apres, plan.apres);
    const QList<TViolation> violations = VerifierPlan(plan.reglages, avant, apres);
    EXPECT_TRUE(violations.isEmpty()) << qPrintable(TexteViolations(violations));
}

// The pattern and the self-promotion table the checker expects breaks to follow.
TEST(VerificateurPlan, SchemaEtTable)
{
    // Here n counts all spots of the break. With 3 advertiser spots per self-promotion, one spot
    // in four is an "A": n / 4 gives 0 up to n = 3, 1 from 4 to 7 and 2 at 8.
    const QStringList ratio3 = {"P", "PP", "PPP", "PAPP", "PPAPP", "PPAPPP", "PPPAPPP", "PPAPPAPP"};
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(Schema(n, n / 4), ratio3[n - 1]) << n;
    const QStringList ratio1 = {"P", "AP", "PAP", "PAAP", "PAPAP"};
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(Schema(n, n / 2), ratio1[n - 1]) << n;
    EXPECT_EQ(Schema(5, 2), QStringLiteral("PAPAP"));

    // The index counts advertiser spots, and index plus entry may not exceed the maximum. With
    // ratio 1 and maximum 5, 3 advertiser spots would call for 3 self-promotions but only 2 fit,
    // and 4 are not allowed. With ratio 3 and maximum 20, the last entry gives 15 + 5 = 20.
    const struct
    {
        int ratio, maximum;
        QList<int> table;
    } tables[] = {
        {3, 5, {0, 0, 0, 1, 1}},
        {3, 20, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5}},
        {1, 5, {0, 1, 2, 2}},
        {2, 5, {0, 0, 1, 1, 1}},
        {3, 0, {0}},
    };
    for (const auto &cas : tables)
        EXPECT_EQ(TableAutopromotions(cas.ratio, cas.maximum), cas.table) << cas.ratio << " " << cas.maximum;
}

} // namespace
