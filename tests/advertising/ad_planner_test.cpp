// The planner on a temporary database: a small plan checked row by row, the
// quantities, caps and self-promotions of a break, aired spots, ad-free
// broadcasts, and what a failure leaves behind.
#include "advertising/ad_planning_core.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "support/database_fixture.h"
#include "support/local_time.h"
#include "support/failing_commit.h"
#include "titling/weekly_planning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace ondi;

namespace {

constexpr auto &local = test::UnixLocal;

const qint64 kDimanche = local(2027, 1, 3, 12, 0, 0);
const qint64 kLundi = local(2027, 1, 4);
const qint64 kMardi = local(2027, 1, 5);
const qint64 kMercredi = local(2027, 1, 6);
const qint64 kJour = 86400;

int heures(std::initializer_list<int> liste)
{
    int masque = 0;
    for (int h : liste)
        masque |= 1 << h;
    return masque;
}

TAleatoire zero()
{
    return [](int) { return 0; };
}

TAleatoire graine(unsigned valeur)
{
    auto generateur = std::make_shared<std::mt19937>(valeur);
    return [generateur](int m) { return int(std::uniform_int_distribution<int>(0, m - 1)(*generateur)); };
}

struct TLigne
{
    qint64 date;
    int rang;
    qint64 campagne;
    int erreur;
    QString nomCampagne;
    QString nomAnnonceur;
    int auditeurs;
};

class PubPlanificateur : public test::FixtureBase
{
protected:
    // A run planning Monday and Wednesday that fails in its second period:
    // Monday is planned anew, Wednesday reported unwritten with its old row
    // alone.
    void verifierLundiEcritMercrediIntact()
    {
        const TBilanCalculPublicites bilan = planifier();
        EXPECT_FALSE(bilan.Reussi);
        EXPECT_EQ(bilan.PeriodesNonEcrites, (THoraires{{kMercredi, kMercredi + kJour - 1}}));

        const QList<TLigne> lundi = lignes(kLundi, kLundi + kJour - 1);
        ASSERT_FALSE(lundi.isEmpty());
        for (const TLigne &l : lundi)
            EXPECT_NE(l.nomCampagne, QStringLiteral("ancien"));
        const QList<TLigne> mercredi = lignes(kMercredi, kMercredi + kJour - 1);
        ASSERT_EQ(mercredi.size(), 1);
        EXPECT_EQ(mercredi[0].nomCampagne, QStringLiteral("ancien"));
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        m_reglages.Maximum = 5;
        m_reglages.Ratio = 3;
        m_reglages.Minutes = {0, 30};
        m_reglages.JoursAPlanifier = 7;
        m_reglages.Masque = 127;
        m_reglages.Periodes = {{kLundi, kLundi + kJour - 1}};
    }
    static qint64 annonceur(const QString &nom)
    {
        Executer(QStringLiteral("INSERT INTO pub_annonceurs (nom, commentaire, login, passe) VALUES (?, '', '', '')"),
                 {nom});
        return DernierIdInsere();
    }
    static qint64 campagne(const QString &nom, qint64 idAnnonceur, int quantite, int heuresPermises, int degre = 0,
                           qint64 debut = 0, qint64 fin = 2000000000)
    {
        Executer(QStringLiteral("INSERT INTO pub_campagnes (nom, repertoire_source, id_annonceur, actif, "
                                "diffusion_jours, diffusion_heures, diffusion_quantite, degre, periode_debut, "
                                "periode_fin, commentaire) VALUES (?, '', ?, 1, 127, ?, ?, ?, ?, ?, '')"),
                 {nom, idAnnonceur, heuresPermises, quantite, degre, debut, fin});
        return DernierIdInsere();
    }
    static void ligneExistante(qint64 date, qint64 idCampagne, int auditeurs = kAuditeursPlanifie, int rang = 1)
    {
        Executer(QStringLiteral("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, auditeurs, "
                                "nom_campagne, nom_annonceur) VALUES (?, 1, ?, ?, ?, 'ancien', 'ancien')"),
                 {date, rang, idCampagne, auditeurs});
    }
    static void emissionSansPub(const TJoursPlanning &jours)
    {
        Executer(QStringLiteral("INSERT INTO emissions (message, parametres, repertoire, nom, podcast_repertoire, "
                                "podcast_nom, pub_desactivee) VALUES ('', ?, '', '', '', '', 1)"),
                 {EncoderPlanning(jours)});
    }
    // A row as an import or a hand edit may leave it.
    static void emissionSansPub(const QString &planning)
    {
        Executer(QStringLiteral("INSERT INTO emissions (message, parametres, repertoire, nom, podcast_repertoire, "
                                "podcast_nom, pub_desactivee) VALUES ('', ?, '', '', '', '', 1)"),
                 {planning});
    }

    static QList<TLigne> lignes(qint64 de = 0, qint64 a = 4000000000LL)
    {
        QList<TLigne> resultat;
        Requete r(QStringLiteral("SELECT date, rang, id_campagne, erreur, nom_campagne, nom_annonceur, auditeurs "
                                 "FROM pub_diffusions WHERE date>=? AND date<=? ORDER BY date, rang"));
        r.lier(1, de).lier(2, a);
        while (r.suivante())
            resultat.append({r.entier(0), int(r.entier(1)), r.entier(2), int(r.entier(3)), r.texte(4), r.texte(5),
                             int(r.entier(6))});
        return resultat;
    }
    // The spot rows of a campaign.
    static QList<TLigne> spots(qint64 idCampagne)
    {
        QList<TLigne> resultat;
        for (const TLigne &l : lignes())
            if (l.campagne == idCampagne)
                resultat.append(l);
        return resultat;
    }

    TBilanCalculPublicites planifier(const TAleatoire &aleatoire = zero())
    {
        TContexteCalculPublicites contexte;
        contexte.Maintenant = [this] { return m_maintenant; };
        contexte.Aleatoire = aleatoire;
        contexte.EcransPrepares = m_ecransPrepares;
        return CalculerPublicites(m_reglages, contexte);
    }

    TReglagesCalculPublicites m_reglages;
    qint64 m_maintenant = kDimanche;
    qint64 m_ecransPrepares = 0;
};

} // namespace

// One day worked by hand: "Pain" wants 2 of its 4 places (8:00-9:30),
// "Croissant" 1 of 2 (8:00, 8:30), the station's own spot may stand in the
// 8 o'clock breaks. With a random source that always answers 0 the thinning
// drops the later break of each hour first.
TEST_F(PubPlanificateur, PetitPlanVerifieALaMain)
{
    const qint64 boulangerie = annonceur(QStringLiteral("Boulangerie"));
    const qint64 pain = campagne(QStringLiteral("Pain"), boulangerie, 2, heures({8, 9}), 0);
    const qint64 croissant = campagne(QStringLiteral("Croissant"), boulangerie, 1, heures({8}), -10);
    const qint64 station = campagne(QStringLiteral("Station"), kIdAutopromotion, 0, heures({8}), 0);
    ligneExistante(kLundi + 12 * 3600, pain); // replaced
    ligneExistante(kMardi + 12 * 3600, pain); // another day, kept

    const TBilanCalculPublicites bilan = planifier();
    ASSERT_TRUE(bilan.Reussi) << bilan.Erreur.toStdString();

    const QList<TLigne> lundi = lignes(kLundi, kLundi + kJour - 1);
    ASSERT_EQ(lundi.size(), 4);
    const qint64 h8 = kLundi + 8 * 3600;
    const struct
    {
        qint64 date;
        int rang;
        qint64 campagne;
        const char *nom;
        const char *annonceur;
    } attendu[] = {
        {h8, 1, croissant, "Croissant", "Boulangerie"}, // degree -10 first
        {h8, 2, pain, "Pain", "Boulangerie"},           // no self-promotion beside 2 spots (ratio 3)
        {h8 + 1800, 1, station, "Station", ""},         // an otherwise empty break gets one
        {h8 + 3600, 1, pain, "Pain", "Boulangerie"},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lundi[i].date, attendu[i].date);
        EXPECT_EQ(lundi[i].rang, attendu[i].rang);
        EXPECT_EQ(lundi[i].campagne, attendu[i].campagne);
        EXPECT_EQ(lundi[i].erreur, 0);
        EXPECT_EQ(lundi[i].nomCampagne, QString::fromLatin1(attendu[i].nom));
        EXPECT_EQ(lundi[i].nomAnnonceur, QString::fromLatin1(attendu[i].annonceur));
        EXPECT_EQ(lundi[i].auditeurs, kAuditeursPlanifie);
    }
    const QList<TLigne> mardi = lignes(kMardi, kMardi + kJour - 1);
    ASSERT_EQ(mardi.size(), 1);
    EXPECT_EQ(mardi[0].nomCampagne, QStringLiteral("ancien"));
}

TEST_F(PubPlanificateur, QuantiteRepartieSurLesHeures)
{
    m_reglages.Periodes = {{kLundi, kMardi + kJour - 1}};
    const qint64 a = annonceur(QStringLiteral("A"));
    // 10 breaks over 5 hours on Monday and Tuesday; then 2 breaks for 3 spots.
    const qint64 large = campagne(QStringLiteral("large"), a, 3, heures({8, 9, 10, 11, 12}));
    const qint64 etroite = campagne(QStringLiteral("etroite"), a, 3, heures({15}));

    for (unsigned s = 0; s < 20; ++s) {
        SCOPED_TRACE(s);
        ASSERT_TRUE(planifier(graine(s)).Reussi);
        for (qint64 jour : {kLundi, kMardi}) {
            QSet<int> heuresPrises;
            int n = 0;
            for (const TLigne &l : spots(large))
                if (DebutJour(l.date) == jour) {
                    heuresPrises.insert(int((l.date - jour) / 3600));
                    EXPECT_EQ(l.erreur, 0);
                    ++n;
                }
            EXPECT_EQ(n, 3);
            EXPECT_EQ(heuresPrises.size(), 3);
        }
        const QList<TLigne> e = spots(etroite);
        ASSERT_EQ(e.size(), 4); // both breaks, both days
        for (const TLigne &l : e)
            EXPECT_EQ(l.erreur, kErreurSpotQuantite);
    }
}

TEST_F(PubPlanificateur, AutopromotionsDansLEcran)
{
    m_reglages.Minutes = {0};
    const qint64 a = annonceur(QStringLiteral("A"));
    for (int i = 0; i < 4; ++i)
        campagne(QStringLiteral("adv%1").arg(i), a, 1, heures({8}));
    // Hour 10 has no advertiser: one self-promotion of the two, not both.
    const qint64 sp1 = campagne(QStringLiteral("sp1"), kIdAutopromotion, 0, heures({8, 10}));
    const qint64 sp2 = campagne(QStringLiteral("sp2"), kIdAutopromotion, 0, heures({10}));
    ASSERT_TRUE(planifier().Reussi);

    const QList<TLigne> h8 = lignes(kLundi + 8 * 3600, kLundi + 8 * 3600);
    ASSERT_EQ(h8.size(), 5); // ratio 3, maximum 5: 4 advertiser spots and 1 self-promotion
    QString schema;
    for (const TLigne &l : h8) {
        EXPECT_GT(l.rang, 0); // no error row
        schema += l.campagne == sp1 ? QLatin1Char('A') : QLatin1Char('P');
    }
    EXPECT_EQ(schema, QStringLiteral("PPAPP"));

    const QList<TLigne> h10 = lignes(kLundi + 10 * 3600, kLundi + 10 * 3600);
    ASSERT_EQ(h10.size(), 1);
    EXPECT_TRUE(h10[0].campagne == sp1 || h10[0].campagne == sp2);
    EXPECT_EQ(h10[0].erreur, 0);
}

TEST_F(PubPlanificateur, ManqueDAutopromotionSignaleDansLEcran)
{
    m_reglages.Minutes = {0};
    const qint64 a = annonceur(QStringLiteral("A"));
    for (int i = 0; i < 4; ++i)
        campagne(QStringLiteral("adv%1").arg(i), a, 1, heures({8}));
    ASSERT_TRUE(planifier().Reussi);
    const QList<TLigne> h8 = lignes(kLundi + 8 * 3600, kLundi + 8 * 3600);
    ASSERT_EQ(h8.size(), 5);
    EXPECT_EQ(h8[0].rang, 0);
    EXPECT_EQ(h8[0].campagne, 0);
    EXPECT_EQ(h8[0].erreur, kErreurEcranAutopromotions);
}

// Five campaigns need the one 8:00 break where only four advertiser spots
// fit: one is cut although it had no other place, and the break says so.
// With a second break to spare, the cut costs nobody a spot and is silent.
TEST_F(PubPlanificateur, CoupeAuMaximumSignaleeQuandElleCouteUnSpot)
{
    m_reglages.Minutes = {0};
    const qint64 a = annonceur(QStringLiteral("A"));
    QList<qint64> serrees;
    for (int i = 0; i < 5; ++i)
        serrees << campagne(QStringLiteral("serree%1").arg(i), a, 1, heures({8}));
    const qint64 sp = campagne(QStringLiteral("sp"), kIdAutopromotion, 0, heures({8, 14, 15}));
    for (int i = 0; i < 5; ++i)
        campagne(QStringLiteral("souple%1").arg(i), a, 1, heures({14, 15}));
    ASSERT_TRUE(planifier(graine(3)).Reussi);

    const QList<TLigne> h8 = lignes(kLundi + 8 * 3600, kLundi + 8 * 3600);
    ASSERT_FALSE(h8.isEmpty());
    EXPECT_EQ(h8[0].rang, 0);
    EXPECT_EQ(h8[0].erreur, kErreurEcranMaximum);
    EXPECT_EQ(h8.size(), 1 + 5); // the note, 4 advertiser spots, 1 self-promotion

    int annonces = 0;
    for (qint64 heure : {14, 15}) {
        int ici = 0;
        for (const TLigne &x : lignes(kLundi + heure * 3600, kLundi + heure * 3600)) {
            EXPECT_GT(x.rang, 0);
            EXPECT_EQ(x.erreur, 0);
            ici += x.campagne != sp ? 1 : 0;
        }
        EXPECT_LE(ici, 4);
        annonces += ici;
    }
    EXPECT_EQ(annonces, 5); // each campaign once
}

// A self-promotion keeps the quantity it had under its former advertiser;
// it asks for nothing, so its spots carry no error.
TEST_F(PubPlanificateur, AutopromotionSansQuantiteExigee)
{
    const qint64 sp = campagne(QStringLiteral("ancienne"), kIdAutopromotion, 50, heures({8}));
    ASSERT_TRUE(planifier().Reussi);
    const QList<TLigne> l = spots(sp);
    ASSERT_EQ(l.size(), 2);
    for (const TLigne &x : l)
        EXPECT_EQ(x.erreur, 0);
}

// Re-planned at 10:00:30: what lies before 10:01:00 stays, and the spot
// aired at 9:00 counts against the day's quantity of 2.
TEST_F(PubPlanificateur, SpotsDejaDiffusesGardesEtDecomptes)
{
    m_maintenant = kLundi + 10 * 3600 + 30;
    const qint64 a = annonceur(QStringLiteral("A"));
    const qint64 c = campagne(QStringLiteral("c"), a, 2, heures({9, 10, 11, 12}));
    ligneExistante(kLundi + 9 * 3600, c, 5); // aired, 5 listeners
    ligneExistante(kLundi + 10 * 3600, c);   // planned, before the next minute
    ligneExistante(kLundi + 11 * 3600, c);   // planned, replaced
    ASSERT_TRUE(planifier().Reussi);

    const QList<TLigne> l = spots(c);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0].date, kLundi + 9 * 3600);
    EXPECT_EQ(l[0].auditeurs, 5);
    EXPECT_EQ(l[1].date, kLundi + 10 * 3600);
    EXPECT_EQ(l[1].nomCampagne, QStringLiteral("ancien"));
    EXPECT_GE(l[2].date, kLundi + 10 * 3600 + 60);
    EXPECT_EQ(l[2].nomCampagne, QStringLiteral("c"));
    EXPECT_EQ(l[2].erreur, 0);
}

// The 11:00 break was handed to the playout software at 10:58: a
// re-planning at 10:58:30 leaves it as it is, and counts its spot in the
// day's quantity.
TEST_F(PubPlanificateur, EcranPrepareGardeEtDecompte)
{
    m_maintenant = kLundi + 10 * 3600 + 58 * 60 + 30;
    m_ecransPrepares = kLundi + 11 * 3600;
    const qint64 a = annonceur(QStringLiteral("A"));
    const qint64 c = campagne(QStringLiteral("c"), a, 2, heures({9, 10, 11, 12}));
    ligneExistante(kLundi + 9 * 3600, c, 5); // aired
    ligneExistante(kLundi + 11 * 3600, c);   // prepared, still to air
    ASSERT_TRUE(planifier().Reussi);

    const QList<TLigne> l = spots(c);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[1].date, kLundi + 11 * 3600);
    EXPECT_EQ(l[1].nomCampagne, QStringLiteral("ancien"));
}

// A clock set back puts the day's aired breaks after the moment the day is
// planned again from: the autumn change at 03:00 summer time (now 02:00:02
// winter time, the 02:00 and 02:30 breaks aired in summer time), and an hour
// taken back by a correction of the clock. The aired rows are the records
// the advertisers are billed from: they stay, and count in the quantity;
// the rows still planned are planned anew.
TEST_F(PubPlanificateur, UneHorlogeReculeeGardeLesSpotsDiffuses)
{
    const struct
    {
        const char *nom;
        qint64 maintenant;
        QList<qint64> diffuses;
    } cas[] = {
        {"passage a l'heure d'hiver",
         local(2027, 10, 31, 2, 0, 2),
         {local(2027, 10, 31, 2, 0), local(2027, 10, 31, 2, 30)}},
        {"heure reprise", local(2027, 1, 4, 10, 0, 30), {local(2027, 1, 4, 10, 30), local(2027, 1, 4, 11, 0)}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Executer(QStringLiteral("DELETE FROM pub_diffusions"));
        Executer(QStringLiteral("DELETE FROM pub_campagnes"));
        m_maintenant = c.maintenant;
        const qint64 jour = DebutJour(c.maintenant);
        m_reglages.Periodes = {{jour, jour + kJour - 1}};
        const qint64 a = annonceur(QStringLiteral("A"));
        const qint64 pc = campagne(QStringLiteral("c"), a, 4, heures({1, 2, 3, 9, 10, 11, 12}));
        for (qint64 t : c.diffuses)
            ligneExistante(t, pc, 12);
        ligneExistante(c.diffuses.last() + 1800, pc); // still planned: planned anew

        ASSERT_TRUE(planifier().Reussi);
        int diffuses = 0;
        int planifies = 0;
        for (const TLigne &l : spots(pc)) {
            if (l.auditeurs == 12) {
                ++diffuses;
                EXPECT_TRUE(c.diffuses.contains(l.date)) << l.date;
            } else {
                ++planifies;
                EXPECT_EQ(l.auditeurs, kAuditeursPlanifie);
                EXPECT_EQ(l.nomCampagne, QStringLiteral("c"));
            }
        }
        EXPECT_EQ(diffuses, 2);
        EXPECT_EQ(planifies, 2); // 4 wanted, 2 aired
    }
}

// The spring change skips 02:00-02:59: no break stands there, and the
// quantity of a campaign allowed at 1, 2 and 3 o'clock goes to the breaks
// the day has.
TEST_F(PubPlanificateur, PassageALHeureDEteAucunSpotDansLHeureSautee)
{
    const qint64 dimanche = local(2027, 3, 28);
    m_maintenant = local(2027, 3, 27, 12, 0);
    m_reglages.Periodes = {{dimanche, dimanche + kJour - 1}};
    EXPECT_EQ(EcransDuJour(dimanche + 3600, {0, 30}, CarteSemainePublicites({})).mid(0, 3),
              (QList<qint64>{dimanche + 3600, dimanche + 3600 + 1800, dimanche + 3 * 3600}));

    const qint64 a = annonceur(QStringLiteral("A"));
    const qint64 c = campagne(QStringLiteral("c"), a, 4, heures({1, 2, 3}));
    ASSERT_TRUE(planifier().Reussi);
    QList<qint64> dates;
    for (const TLigne &l : spots(c)) {
        dates << l.date;
        EXPECT_EQ(l.erreur, 0);
    }
    EXPECT_EQ(
        dates,
        (QList<qint64>{dimanche + 3600, dimanche + 3600 + 1800, dimanche + 3 * 3600, dimanche + 3 * 3600 + 1800}));
}

TEST_F(PubPlanificateur, EmissionSansPubBloqueSesMinutes)
{
    m_reglages.Minutes = {0};
    m_reglages.Periodes = {{kLundi, kMardi + kJour - 1}};
    TJoursPlanning jours{};
    jours[0] = {1, 600, 660}; // Monday 10:00-11:00, both ends included
    jours[6] = {1, 1380, 1439};
    emissionSansPub(jours);
    const qint64 sp = campagne(QStringLiteral("sp"), kIdAutopromotion, 0, heures({0, 9, 10, 11, 12}));
    ASSERT_TRUE(planifier().Reussi);

    QList<qint64> dates;
    for (const TLigne &l : spots(sp))
        dates << l.date;
    EXPECT_EQ(dates,
              (QList<qint64>{kLundi, kLundi + 9 * 3600, kLundi + 12 * 3600, kMardi, kMardi + 9 * 3600,
                             kMardi + 10 * 3600, kMardi + 11 * 3600, kMardi + 12 * 3600}));
}

// Stored rows whose minutes run outside the day: the broadcast still holds
// its share of each day, up to 23:59 or from 00:00, and no more.
TEST_F(PubPlanificateur, EmissionSansPubHorsDuJourBloqueSaPartDuJour)
{
    m_reglages.Minutes = {0, 30};
    m_reglages.Periodes = {{kLundi, kMardi + kJour - 1}};
    emissionSansPub(QStringLiteral("1*1380$1500|"));     // Monday 23:00 to "25:00"
    emissionSansPub(QStringLiteral("0*-1$-1|1*-5$59|")); // Tuesday from "before 00:00" to 00:59
    const qint64 sp = campagne(QStringLiteral("sp"), kIdAutopromotion, 0, heures({0, 1, 22, 23}));
    ASSERT_TRUE(planifier().Reussi);

    QList<qint64> dates;
    for (const TLigne &l : spots(sp))
        dates << l.date;
    const auto h = [](qint64 jour, int heure, int minute) { return jour + heure * 3600 + minute * 60; };
    EXPECT_EQ(dates,
              (QList<qint64>{h(kLundi, 0, 0), h(kLundi, 0, 30), h(kLundi, 1, 0), h(kLundi, 1, 30), h(kLundi, 22, 0),
                             h(kLundi, 22, 30), h(kMardi, 1, 0), h(kMardi, 1, 30), h(kMardi, 22, 0), h(kMardi, 22, 30),
                             h(kMardi, 23, 0), h(kMardi, 23, 30)}));
}

// The ad minutes as the settings give them, sorted as text and perhaps
// edited by hand: the breaks of an hour must come in time order, once each.
TEST(PubMinutes, LuesDansLOrdreEtUneFois)
{
    const struct
    {
        QStringList items;
        QList<int> attendu;
    } cas[] = {
        {{QStringLiteral("00"), QStringLiteral("15"), QStringLiteral("45")}, {0, 15, 45}},
        {{QStringLiteral("30"), QStringLiteral("5")}, {5, 30}},
        {{QStringLiteral("05"), QStringLiteral("5"), QStringLiteral(" 5 ")}, {5}},
        {{QStringLiteral("00"), QStringLiteral("xx")}, {0}}, // no number reads as 0
        {{QStringLiteral("60"), QStringLiteral("-1"), QStringLiteral("59")}, {59}},
        {{}, {}},
    };
    for (const auto &c : cas)
        EXPECT_EQ(MinutesPublicites(c.items), c.attendu) << c.items.join(u',').toStdString();

    TCarteSemaine carte;
    carte.fill(true);
    EXPECT_EQ(EcransDuJour(kLundi + 23 * 3600,
                           MinutesPublicites({QStringLiteral("30"), QStringLiteral("5"), QStringLiteral("05")}), carte),
              (QList<qint64>{kLundi + 23 * 3600 + 5 * 60, kLundi + 23 * 3600 + 30 * 60}));
}

// Stored texts can come from an imported or hand-edited database: each day
// is blocked for its share of a range that runs outside it, never beyond it
// (a minute past the day must not block the next day, nor run off the week).
TEST(PubCarteSemaine, MinutesHorsDuJourRameneesDansLeJour)
{
    const int lundi = 0, mardi = kMinutesJour, dimanche = 6 * kMinutesJour, finSemaine = kMinutesSemaine - 1;
    const struct
    {
        const char *texte;
        QList<int> bloquees, libres; // minutes of the week
    } cas[] = {
        {"1*1380$1500|", {lundi + 1380, lundi + 1439}, {lundi + 1379, mardi}},
        {"1*1430$99999|", {lundi + 1430, lundi + 1439}, {lundi + 1429, mardi}},
        {"0*0$0|1*600$99999999999|", {mardi + 600, mardi + 1439}, {mardi + 599, 2 * kMinutesJour}},
        {"1*-5$10|", {lundi, lundi + 10}, {lundi + 11, finSemaine}},
        {"0*0$0|0*0$0|0*0$0|0*0$0|0*0$0|0*0$0|1*-50$3000|", {dimanche, finSemaine}, {dimanche - 1, lundi}},
        {"1*1500$1600|", {}, {lundi + 1439, mardi}}, // starts after the day
        {"1*600$-5|", {}, {lundi + 600, lundi}},     // ends before it
        {"1*-1$1500|", {}, {lundi, lundi + 1439}},   // start not set
        {"1*abc$1500|", {}, {lundi + 1439}},
        {"0*1380$1500|", {}, {lundi + 1439}}, // disabled day
        {"garbage", {}, {lundi}},
    };
    QStringList tous;
    for (const auto &c : cas) {
        SCOPED_TRACE(c.texte);
        tous << QString::fromUtf8(c.texte);
        const TCarteSemaine carte = CarteSemainePublicites({QString::fromUtf8(c.texte)});
        for (int m : c.bloquees)
            EXPECT_FALSE(carte[std::size_t(m)]) << m;
        for (int m : c.libres)
            EXPECT_TRUE(carte[std::size_t(m)]) << m;
        EXPECT_EQ(std::count(carte.begin(), carte.end(), false),
                  c.bloquees.isEmpty() ? 0 : c.bloquees.last() - c.bloquees.first() + 1);
    }

    // Together, every broadcast blocks its own minutes.
    const TCarteSemaine carte = CarteSemainePublicites(tous);
    for (const auto &c : cas)
        for (int m : c.bloquees)
            EXPECT_FALSE(carte[std::size_t(m)]) << c.texte << " " << m;
    EXPECT_TRUE(carte[std::size_t(lundi + 11)]);
    EXPECT_TRUE(carte[std::size_t(mardi + 599)]);
}

TEST_F(PubPlanificateur, MaximumZeroVideLesJours)
{
    m_reglages.Maximum = 0;
    const qint64 a = annonceur(QStringLiteral("A"));
    const qint64 c = campagne(QStringLiteral("c"), a, 2, heures({8, 9}));
    campagne(QStringLiteral("sp"), kIdAutopromotion, 0, heures({8, 9}));
    ligneExistante(kLundi + 8 * 3600, c);
    ASSERT_TRUE(planifier().Reussi);
    EXPECT_TRUE(lignes(kLundi, kLundi + kJour - 1).isEmpty());
}

TEST_F(PubPlanificateur, SansMinuteLeResteJusquALHorizonEstEfface)
{
    m_reglages.Minutes.clear();
    m_reglages.Periodes = {{kMardi, local(2027, 1, 10, 23, 59, 59)}};
    const qint64 a = annonceur(QStringLiteral("A"));
    const qint64 c = campagne(QStringLiteral("c"), a, 2, heures({8, 9}));
    ligneExistante(kLundi + 8 * 3600, c);
    ligneExistante(kMardi, c); // at the start itself
    ligneExistante(kMercredi + 8 * 3600, c);
    ASSERT_TRUE(planifier().Reussi);
    QList<qint64> restes;
    for (const TLigne &l : lignes())
        restes << l.date;
    EXPECT_EQ(restes, (QList<qint64>{kLundi + 8 * 3600, kMardi}));
}

TEST_F(PubPlanificateur, JoursHorsDuMasqueLaissesTelsQuels)
{
    m_reglages.Periodes = {{kLundi, kMardi + kJour - 1}};
    m_reglages.Masque = 2; // Tuesday only
    const qint64 a = annonceur(QStringLiteral("A"));
    const qint64 c = campagne(QStringLiteral("c"), a, 1, heures({8}));
    ligneExistante(kLundi + 12 * 3600, c);
    ASSERT_TRUE(planifier().Reussi);
    const QList<TLigne> l = spots(c);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].date, kLundi + 12 * 3600);
    EXPECT_EQ(DebutJour(l[1].date), kMardi);
}

// A failure in the second period leaves the first one written, and the
// second one's old rows whole: neither its deletions nor any insert land.
TEST_F(PubPlanificateur, EchecAuMilieuDUnePeriodeNeLaisseRienAMoitie)
{
    m_reglages.Periodes = {{kLundi, kLundi + kJour - 1}, {kMercredi, kMercredi + kJour - 1}};
    const qint64 a = annonceur(QStringLiteral("A"));
    const qint64 c = campagne(QStringLiteral("c"), a, 2, heures({8, 9}));
    campagne(QStringLiteral("d"), a, 2, heures({8, 9}));
    ligneExistante(kLundi + 12 * 3600, c);
    ligneExistante(kMercredi + 12 * 3600, c);
    Executer(QStringLiteral("CREATE TRIGGER panne BEFORE INSERT ON pub_diffusions WHEN NEW.date>=%1 AND NEW.rang=2 "
                            "BEGIN SELECT RAISE(ABORT, 'disque plein'); END")
                 .arg(kMercredi));

    ASSERT_NO_FATAL_FAILURE(verifierLundiEcritMercrediIntact());
}

// A period whose COMMIT fails is rolled back by the database: the run must
// say so, or the request is dropped and the day keeps its old plan without
// anyone asking again. A deferred constraint fails only at the COMMIT.
TEST_F(PubPlanificateur, EchecALaValidationDeLaPeriodeSignale)
{
    m_reglages.Periodes = {{kLundi, kLundi + kJour - 1}, {kMercredi, kMercredi + kJour - 1}};
    const qint64 a = annonceur(QStringLiteral("A"));
    const qint64 c = campagne(QStringLiteral("c"), a, 2, heures({8, 9}));
    ligneExistante(kLundi + 12 * 3600, c);
    ligneExistante(kMercredi + 12 * 3600, c);
    Executer(QStringLiteral("PRAGMA foreign_keys=ON"));
    Executer(QStringLiteral("CREATE TABLE absente (id INTEGER PRIMARY KEY)"));
    Executer(QStringLiteral("CREATE TABLE garde (x INTEGER REFERENCES absente(id) DEFERRABLE INITIALLY DEFERRED)"));
    Executer(QStringLiteral("CREATE TRIGGER panne AFTER INSERT ON pub_diffusions WHEN NEW.date>=%1 "
                            "BEGIN INSERT INTO garde VALUES (1); END")
                 .arg(kMercredi));

    ASSERT_NO_FATAL_FAILURE(verifierLundiEcritMercrediIntact());
    // The connection is usable again: nothing was left half open.
    Executer(QStringLiteral("DROP TRIGGER panne"));
    EXPECT_TRUE(planifier().Reussi);
    EXPECT_GT(lignes(kMercredi, kMercredi + kJour - 1).size(), 1);
}

// The period whose commit fails, made to fail by the connection itself: the
// run reports it with the period still to write, and the day keeps its old
// plan.
TEST_F(PubPlanificateur, UnCommitEnEchecLaissePeriodeAEcrire)
{
    const qint64 a = annonceur(QStringLiteral("A"));
    const qint64 c = campagne(QStringLiteral("c"), a, 2, heures({8, 9}));
    ligneExistante(kLundi + 12 * 3600, c);
    TBilanCalculPublicites bilan;
    {
        test::CommitsEnEchec echec;
        bilan = planifier();
        EXPECT_EQ(echec.restants(), 0);
    }
    EXPECT_FALSE(bilan.Reussi);
    EXPECT_EQ(bilan.PeriodesNonEcrites, m_reglages.Periodes);
    const QList<TLigne> lundi = lignes(kLundi, kLundi + kJour - 1);
    ASSERT_EQ(lundi.size(), 1);
    EXPECT_EQ(lundi[0].nomCampagne, QStringLiteral("ancien"));

    EXPECT_TRUE(planifier().Reussi);
    EXPECT_GT(lignes(kLundi, kLundi + kJour - 1).size(), 1);
}

// The same failure seen from the main thread: the request comes back
// pending (stored too) and the button is usable again.
TEST_F(PubPlanificateur, EchecRemetLaRequeteEnAttente)
{
    const qint64 a = annonceur(QStringLiteral("A"));
    const qint64 c = campagne(QStringLiteral("c"), a, 2, heures({8, 9}));
    campagne(QStringLiteral("d"), a, 2, heures({8, 9}));
    ligneExistante(kLundi + 12 * 3600, c);
    Executer(QStringLiteral("CREATE TRIGGER panne BEFORE INSERT ON pub_diffusions WHEN NEW.rang=2 "
                            "BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));

    TPlanificationPublicites pub;
    int bouton = -1;
    int arbres = 0;
    pub.Maintenant = [this] { return m_maintenant; };
    pub.MonotoneMs = [this] { return (m_maintenant - kDimanche) * 1000; };
    pub.Aleatoire = zero();
    pub.MinutesEcrans = [] { return QStringList{QStringLiteral("00"), QStringLiteral("30")}; };
    QObject::connect(&pub, &TPlanificationPublicites::ActiverRecalculer,
                     [&bouton](bool actif) { bouton = actif ? 1 : 0; });
    QObject::connect(&pub, &TPlanificationPublicites::ConstruireArbreProgrammation, [&arbres] { ++arbres; });
    pub.DemanderRecalculPublicites(kLundi, kLundi + kJour - 1, 127, 0);
    EXPECT_EQ(bouton, 0);

    pub.LancerCalculPublicites();
    EXPECT_FALSE(pub.RecalculEnAttente());
    ArreterThread(pub.ThreadCalculPublicites, true);

    EXPECT_EQ(bouton, 1);
    EXPECT_EQ(arbres, 0);
    ASSERT_TRUE(pub.RecalculEnAttente());
    EXPECT_EQ(pub.ProgrammationPublicites.Periodes, (THoraires{{kLundi, kLundi + kJour - 1}}));
    EXPECT_EQ(pub.ProgrammationPublicites.Echeance, m_maintenant + TPlanificationPublicites::kDelaiNouvelEssai);
    const TRequeteStockee stockee = LireRequetePublicites();
    EXPECT_EQ(stockee.Periodes, pub.ProgrammationPublicites.Periodes);
    EXPECT_EQ(stockee.Jours, 127);

    const QList<TLigne> lundi = lignes(kLundi, kLundi + kJour - 1);
    ASSERT_EQ(lundi.size(), 1);
    EXPECT_EQ(lundi[0].nomCampagne, QStringLiteral("ancien"));

    // Once the fault is gone the retry goes through.
    Executer(QStringLiteral("DROP TRIGGER panne"));
    m_maintenant += TPlanificationPublicites::kDelaiNouvelEssai;
    pub.LancerCalculPublicites();
    ArreterThread(pub.ThreadCalculPublicites, true);
    EXPECT_EQ(arbres, 1);
    EXPECT_FALSE(pub.RecalculEnAttente());
    EXPECT_EQ(bouton, 1);
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM pub_requete")).toInt(), 0);
    EXPECT_GT(lignes(kLundi, kLundi + kJour - 1).size(), 1);
}

// A request made while a run is busy waits for it: the main thread never
// blocks on the worker, and the second run starts on a later tick.
TEST_F(PubPlanificateur, DemandePendantUnCalculAttendSaFin)
{
    const qint64 a = annonceur(QStringLiteral("A"));
    campagne(QStringLiteral("c"), a, 2, heures({8, 9}));
    TPlanificationPublicites pub;
    int arbres = 0;
    pub.Maintenant = [this] { return m_maintenant; };
    pub.MonotoneMs = [this] { return (m_maintenant - kDimanche) * 1000; };
    pub.MinutesEcrans = [] { return QStringList{QStringLiteral("00")}; };
    QObject::connect(&pub, &TPlanificationPublicites::ConstruireArbreProgrammation, [&arbres] { ++arbres; });

    // The run ends with a call served by the main thread's event loop, which
    // does not turn here: the first run stays busy until it is waited for.
    pub.DemanderRecalculPublicites(kLundi, kLundi + kJour - 1, 127, 0);
    pub.LancerCalculPublicites();
    ASSERT_TRUE(pub.CalculEnCours());
    pub.DemanderRecalculPublicites(kMardi, kMardi + kJour - 1, 127, 0);
    pub.LancerCalculPublicites();
    EXPECT_TRUE(pub.RecalculEnAttente()); // not taken while the first runs
    EXPECT_EQ(LireRequetePublicites().Periodes, (THoraires{{kMardi, kMardi + kJour - 1}}));

    ArreterThread(pub.ThreadCalculPublicites, true);
    EXPECT_EQ(arbres, 1);
    pub.LancerCalculPublicites();
    EXPECT_FALSE(pub.RecalculEnAttente());
    ArreterThread(pub.ThreadCalculPublicites, true);
    EXPECT_EQ(arbres, 2);
    EXPECT_FALSE(lignes(kMardi, kMardi + kJour - 1).isEmpty());
}
