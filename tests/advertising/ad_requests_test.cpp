// Re-planning requests: the merge of periods, their stored text, the pending
// request kept in pub_requete across a restart, and the clock-change watch.
#include "advertising/ad_planning_core.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "support/database_fixture.h"
#include "support/local_time.h"
#include "support/failing_commit.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

constexpr auto &local = test::UnixLocal;

// Sunday 3 January 2027, 12:00:30; Monday is the 4th.
const qint64 kMaintenant = local(2027, 1, 3, 12, 0, 30);
const qint64 kLundi = local(2027, 1, 4);
const qint64 kJour = 86400;

THoraire jour(qint64 debut, int nombre = 1)
{
    return {debut, debut + nombre * kJour - 1};
}

} // namespace

// The first item of the advertiser list, also what the advertiser search
// offers for the station's own campaigns.
TEST(PubModele, LibelleAutopromotion)
{
    EXPECT_EQ(LibelleAutopromotion(), QStringLiteral("* Autopromotion *"));
}

TEST(PubHoraires, TexteEtRetour)
{
    const THoraires periodes{{100, 199}, {300, 399}};
    EXPECT_EQ(HorairesVersTexte(periodes), QStringLiteral("100*199|300*399|"));
    EXPECT_EQ(TexteVersHoraires(QStringLiteral("100*199|300*399|")), periodes);
    EXPECT_EQ(HorairesVersTexte({}), QString());

    const struct
    {
        const char *texte;
        THoraires attendu;
    } cas[] = {
        {"10*20|30*x|40*50|", {{10, 20}}}, // the first bad item ends the reading
        {"-2*5|", {{-2, 5}}},
        {"-3*5|", {}},
        {"5*4|7*9|", {}},
        {"7*7|", {{7, 7}}},
        {"10*20", {}}, // no closing bar
        {"10*20|30*40", {{10, 20}}},
        {"10|20*30|", {}}, // bar before the star
        {"*5|", {}},
        {"", {}},
        {"1782907200*1782993599|", {{1782907200, 1782993599}}},
    };
    for (const auto &c : cas)
        EXPECT_EQ(TexteVersHoraires(QString::fromLatin1(c.texte)), c.attendu) << c.texte;
}

// The stored text is read back at start-up, from a database that an import
// may have filled: a long one must read whole, and soon.
TEST(PubHoraires, TexteLongLuEnEntier)
{
    constexpr int kNombre = 200000;
    QString texte;
    texte.reserve(kNombre * 12);
    for (int i = 0; i < kNombre; ++i)
        texte += QString::number(i * 10) + QLatin1Char('*') + QString::number(i * 10 + 9) + QLatin1Char('|');
    texte += QStringLiteral("5*x|");
    const THoraires lues = TexteVersHoraires(texte);
    // Every item up to the malformed last one, in order.
    EXPECT_EQ(HorairesVersTexte(lues) + QStringLiteral("5*x|"), texte);
}

TEST(PubHoraires, Fusion)
{
    const qint64 minuteSuivante = local(2027, 1, 3, 12, 1, 0);
    const qint64 horizon = local(2027, 1, 10, 23, 59, 59); // 7 days on
    const struct
    {
        const char *nom;
        QList<THoraire> demandes;
        THoraires attendu;
    } cas[] = {
        {"touching at one second merge",
         {jour(kLundi), {kLundi + kJour - 1, kLundi + 2 * kJour - 1}},
         {jour(kLundi, 2)}},
        {"next days stay apart", {jour(kLundi), jour(kLundi + kJour)}, {jour(kLundi), jour(kLundi + kJour)}},
        {"kept sorted", {jour(kLundi + 2 * kJour), jour(kLundi)}, {jour(kLundi), jour(kLundi + 2 * kJour)}},
        {"widened to whole days", {{kLundi + 36000, kLundi + 39600}}, {jour(kLundi)}},
        {"one absorbs two",
         {jour(kLundi), jour(kLundi + 2 * kJour), {kLundi + 43200, kLundi + 2 * kJour}},
         {jour(kLundi, 3)}},
        {"from the next minute to the horizon", {{-1, -1}}, {{minuteSuivante, horizon}}},
        {"today starts at the next minute",
         {jour(local(2027, 1, 3))},
         {{minuteSuivante, local(2027, 1, 3, 23, 59, 59)}}},
        {"cut at the horizon", {{local(2027, 1, 9), local(2027, 1, 20)}}, {{local(2027, 1, 9), horizon}}},
        {"wholly past", {jour(local(2027, 1, 2))}, {}},
        {"wholly past the horizon", {jour(local(2027, 1, 11))}, {}},
    };
    for (const auto &c : cas) {
        THoraires periodes;
        for (const THoraire &d : c.demandes)
            FusionnerPeriode(periodes, d.Debut, d.Fin, 7, kMaintenant);
        EXPECT_EQ(periodes, c.attendu) << c.nom;
    }

    THoraires periodes{jour(kLundi)};
    EXPECT_FALSE(FusionnerPeriode(periodes, local(2027, 1, 2), local(2027, 1, 2, 23, 59, 59), 7, kMaintenant));
    EXPECT_EQ(periodes, THoraires{jour(kLundi)});
}

class PubRequetes : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        m_pub = std::make_unique<TPlanificationPublicites>();
        m_pub->Maintenant = [this] { return m_maintenant; };
        m_pub->MonotoneMs = [this] { return m_monotone; };
        m_pub->HorlogeActive = [this] { return m_horlogeActive; };
        QObject::connect(&*m_pub, &TPlanificationPublicites::ActiverRecalculer,
                         [this](bool actif) { m_bouton = actif ? 1 : 0; });
        QObject::connect(&*m_pub, &TPlanificationPublicites::ImageOngletProgrammation,
                         [this](int image) { m_image = image; });
    }
    void TearDown() override
    {
        m_pub.reset();
        FixtureBase::TearDown();
    }

    static int lignesRequete() { return ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM pub_requete")).toInt(); }

    std::unique_ptr<TPlanificationPublicites> m_pub;
    qint64 m_maintenant = kMaintenant;
    qint64 m_monotone = 0;
    bool m_horlogeActive = true;
    int m_bouton = -1;
    int m_image = -1;
};

TEST_F(PubRequetes, StockeeEtRelueApresRedemarrage)
{
    m_pub->DemanderRecalculPublicites(kLundi, kLundi + kJour - 1, 1, 2);
    m_pub->DemanderRecalculPublicites(kLundi + 2 * kJour, kLundi + 3 * kJour - 1, 4, 2);
    EXPECT_TRUE(m_pub->RecalculEnAttente());
    EXPECT_EQ(m_bouton, 0);
    EXPECT_EQ(m_image, 7);
    EXPECT_EQ(lignesRequete(), 1);

    const TRequeteStockee lue = LireRequetePublicites();
    EXPECT_EQ(lue.Periodes, (THoraires{jour(kLundi), jour(kLundi + 2 * kJour)}));
    EXPECT_EQ(lue.Jours, 5);
    EXPECT_EQ(lue.Echeance, kMaintenant + 2);

    TPlanificationPublicites apres;
    ASSERT_TRUE(apres.ChargerRequetePublicites());
    EXPECT_TRUE(apres.ProgrammationPublicites.EnAttente);
    EXPECT_EQ(apres.ProgrammationPublicites.Periodes, lue.Periodes);
    EXPECT_EQ(apres.ProgrammationPublicites.Jours, 5);
}

TEST_F(PubRequetes, MasquesEtDelais)
{
    m_pub->DemanderRecalculPublicites(-1, -1, 1, 2);
    m_pub->DemanderRecalculPublicites(-1, -1, 4, 0);
    EXPECT_EQ(m_pub->ProgrammationPublicites.Jours, 5);
    EXPECT_EQ(m_pub->ProgrammationPublicites.Echeance, kMaintenant); // brought forward
    m_pub->DemanderRecalculPublicites(-1, -1, 200, 2);
    EXPECT_EQ(m_pub->ProgrammationPublicites.Jours, 127);
    EXPECT_EQ(m_pub->ProgrammationPublicites.Echeance, kMaintenant + 2); // postponed
    EXPECT_EQ(LireRequetePublicites().Jours, 127);
}

TEST_F(PubRequetes, PeriodeHorsDelaiResteEnAttenteSansPeriode)
{
    m_pub->DemanderRecalculPublicites(local(2027, 2, 1), -1, 127, 2);
    EXPECT_TRUE(m_pub->RecalculEnAttente());
    EXPECT_TRUE(m_pub->ProgrammationPublicites.Periodes.isEmpty());
    ASSERT_EQ(lignesRequete(), 1);
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT horaires FROM pub_requete")).toString(), QString());
    // Without a period the stored request does not come back at start-up.
    TPlanificationPublicites apres;
    EXPECT_FALSE(apres.ChargerRequetePublicites());
}

TEST_F(PubRequetes, HorlogeArreteeRienNeChange)
{
    m_horlogeActive = false;
    m_pub->DemanderRecalculPublicites(-1, -1, 127, 0);
    EXPECT_FALSE(m_pub->RecalculEnAttente());
    EXPECT_EQ(lignesRequete(), 0);
    EXPECT_EQ(m_bouton, -1);
    EXPECT_EQ(m_image, -1);
}

TEST_F(PubRequetes, LigneAEcheanceNegativeDueAuDemarrage)
{
    Executer(QStringLiteral("INSERT INTO pub_requete (date, horaires, jours) VALUES (?, ?, ?)"),
             {-2, HorairesVersTexte({jour(kLundi)}), 127});
    ASSERT_TRUE(m_pub->ChargerRequetePublicites());
    EXPECT_EQ(m_bouton, 0);
    EXPECT_EQ(m_image, 7);
    // Due at once: the first tick takes it (no ad minute, so the run only
    // rewrites nothing) and the stored copy goes with it.
    m_pub->LancerCalculPublicites();
    EXPECT_FALSE(m_pub->RecalculEnAttente());
    ArreterThread(m_pub->ThreadCalculPublicites, true);
    EXPECT_EQ(lignesRequete(), 0);
    EXPECT_EQ(m_bouton, 1);
}

TEST_F(PubRequetes, LectureSansTableDonneLaRequeteVide)
{
    Executer(QStringLiteral("DROP TABLE pub_requete"));
    const TRequeteStockee lue = LireRequetePublicites();
    EXPECT_EQ(lue.Echeance, 0);
    EXPECT_TRUE(lue.Periodes.isEmpty());
    EXPECT_EQ(lue.Jours, 0);
    // Storing fails too; the request in memory is still carried out.
    m_pub->DemanderRecalculPublicites(-1, -1, 127, 2);
    EXPECT_TRUE(m_pub->RecalculEnAttente());
    EXPECT_EQ(m_pub->ProgrammationPublicites.Periodes.size(), 1);
}

// A request made in the middle of another save (a campaign stored with new
// dates) that cannot be stored costs only its own row: the caller's
// statements before and after it land, and the stored row stays the last
// one that could be written.
TEST_F(PubRequetes, EchecDEcritureLaisseLaTransactionDeLAppelant)
{
    m_pub->DemanderRecalculPublicites(kLundi, kLundi + kJour - 1, 127, 2);
    Executer(QStringLiteral("CREATE TRIGGER panne BEFORE INSERT ON pub_requete "
                            "BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));
    const auto annonceur = [](const char *nom) {
        Executer(QStringLiteral("INSERT INTO pub_annonceurs (nom, commentaire, login, passe) VALUES (?, '', '', '')"),
                 {QString::fromUtf8(nom)});
    };
    {
        Transaction transaction;
        annonceur("avant");
        m_pub->DemanderRecalculPublicites(kLundi + 2 * kJour, kLundi + 3 * kJour - 1, 127, 2);
        annonceur("après");
        ASSERT_TRUE(transaction.valider());
    }
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT group_concat(nom, ',') FROM (SELECT nom FROM pub_annonceurs "
                                          "ORDER BY id)"))
                  .toString(),
              QStringLiteral("avant,après"));
    EXPECT_EQ(LireRequetePublicites().Periodes, THoraires{jour(kLundi)});
    EXPECT_EQ(m_pub->ProgrammationPublicites.Periodes, (THoraires{jour(kLundi), jour(kLundi + 2 * kJour)}));

    // Once the fault is gone the next request stores the whole of it.
    Executer(QStringLiteral("DROP TRIGGER panne"));
    m_pub->DemanderRecalculPublicites(kLundi + 4 * kJour, kLundi + 5 * kJour - 1, 127, 2);
    EXPECT_EQ(LireRequetePublicites().Periodes,
              (THoraires{jour(kLundi), jour(kLundi + 2 * kJour), jour(kLundi + 4 * kJour)}));
}

// A request whose commit fails keeps the former stored row and stays
// pending in memory; the next request stores the whole of it.
TEST_F(PubRequetes, UnCommitEnEchecGardeLaRequeteEnAttente)
{
    m_pub->DemanderRecalculPublicites(kLundi, kLundi + kJour - 1, 127, 2);
    {
        test::CommitsEnEchec echec;
        m_pub->DemanderRecalculPublicites(kLundi + 2 * kJour, kLundi + 3 * kJour - 1, 127, 2);
        EXPECT_EQ(echec.restants(), 0);
    }
    EXPECT_EQ(LireRequetePublicites().Periodes, THoraires{jour(kLundi)});
    EXPECT_TRUE(m_pub->RecalculEnAttente());
    EXPECT_EQ(m_pub->ProgrammationPublicites.Periodes, (THoraires{jour(kLundi), jour(kLundi + 2 * kJour)}));

    m_pub->DemanderRecalculPublicites(kLundi + 4 * kJour, kLundi + 5 * kJour - 1, 127, 2);
    EXPECT_EQ(LireRequetePublicites().Periodes,
              (THoraires{jour(kLundi), jour(kLundi + 2 * kJour), jour(kLundi + 4 * kJour)}));
}

TEST(PubChangementHorloge, Detecteur)
{
    const struct
    {
        qint64 deltaLocale;   // s
        qint64 deltaMonotone; // ms
        bool change;
    } cas[] = {
        {1, 1000, false},    {1, 1900, false},   // a late tick
        {3, 1000, false},                        // a tick held up by the event loop still fits
        {0, 0, false},       {3600, 1000, true}, // daylight saving, or the clock set forward
        {-3599, 1000, true}, {300, 1000, true},  // resumed from suspend
        {5, 1000, true},
    };
    for (const auto &c : cas) {
        TDetecteurChangementHorloge detecteur;
        EXPECT_FALSE(detecteur.Verifier(kMaintenant, 50000));
        EXPECT_EQ(detecteur.Verifier(kMaintenant + c.deltaLocale, 50000 + c.deltaMonotone), c.change)
            << c.deltaLocale << " s / " << c.deltaMonotone << " ms";
    }
}

TEST_F(PubRequetes, ChangementHorlogeDemandeToutRecalculer)
{
    m_pub->LancerCalculPublicites();
    m_maintenant += 1;
    m_monotone += 1000;
    m_pub->LancerCalculPublicites();
    EXPECT_FALSE(m_pub->RecalculEnAttente());

    m_maintenant += 3601; // the clock moved an hour forward
    m_monotone += 1000;
    m_pub->LancerCalculPublicites();
    ASSERT_TRUE(m_pub->RecalculEnAttente());
    EXPECT_EQ(m_pub->ProgrammationPublicites.Jours, 127);
    EXPECT_EQ(m_pub->ProgrammationPublicites.Echeance, m_maintenant + 2);
    ASSERT_EQ(m_pub->ProgrammationPublicites.Periodes.size(), 1);
    EXPECT_EQ(m_pub->ProgrammationPublicites.Periodes.first().Fin, local(2027, 1, 10, 23, 59, 59));
}

// The changes of the daylight-saving rule move the local readings only:
// the plan, kept in local readings, still holds and is not re-planned. A
// real step of the clock (an hour taken back by a correction) still is.
TEST(PubChangementHorloge, LHeureDEteNEstPasUnPas)
{
    const auto vrai = [](int mois, int jour, int heure, int minute, int seconde) {
        return QDateTime(QDate(2027, mois, jour), QTime(heure, minute, seconde), QTimeZone::utc()).toSecsSinceEpoch();
    };
    const struct
    {
        const char *nom;
        qint64 localeAvant, vraiAvant, localeApres, vraiApres;
        bool change;
    } cas[] = {
        {"printemps", local(2027, 3, 28, 1, 59, 59), vrai(3, 28, 0, 59, 59), local(2027, 3, 28, 3, 0, 0),
         vrai(3, 28, 1, 0, 0), false},
        {"automne", local(2027, 10, 31, 2, 59, 59), vrai(10, 31, 0, 59, 59), local(2027, 10, 31, 2, 0, 0),
         vrai(10, 31, 1, 0, 0), false},
        {"heure reprise", local(2027, 1, 4, 11, 0, 0), vrai(1, 4, 10, 0, 0), local(2027, 1, 4, 10, 0, 1),
         vrai(1, 4, 9, 0, 1), true},
        {"heure avancee", local(2027, 1, 4, 11, 0, 0), vrai(1, 4, 10, 0, 0), local(2027, 1, 4, 12, 0, 1),
         vrai(1, 4, 11, 0, 1), true},
    };
    for (const auto &c : cas) {
        TDetecteurChangementHorloge detecteur;
        EXPECT_FALSE(detecteur.Verifier(c.localeAvant, c.vraiAvant, 50000));
        EXPECT_EQ(detecteur.Verifier(c.localeApres, c.vraiApres, 51000), c.change) << c.nom;
    }
}

TEST_F(PubRequetes, PassageALHeureDHiverSansRecalcul)
{
    qint64 vrai = QDateTime(QDate(2027, 10, 31), QTime(0, 59, 58), QTimeZone::utc()).toSecsSinceEpoch();
    m_pub->MaintenantVrai = [&vrai] { return vrai; };
    m_maintenant = local(2027, 10, 31, 2, 59, 58);
    m_pub->LancerCalculPublicites();
    for (int i = 0; i < 4; ++i) {
        ++vrai;
        m_monotone += 1000;
        m_maintenant = UnixLocale(QDateTime::fromSecsSinceEpoch(vrai, QTimeZone::utc()));
        m_pub->LancerCalculPublicites();
    }
    EXPECT_EQ(m_maintenant, local(2027, 10, 31, 2, 0, 2));
    EXPECT_FALSE(m_pub->RecalculEnAttente());

    // An hour taken back by hand is a step.
    vrai -= 3600;
    m_maintenant -= 3600;
    m_monotone += 1000;
    m_pub->LancerCalculPublicites();
    EXPECT_TRUE(m_pub->RecalculEnAttente());
    m_pub->MaintenantVrai = nullptr;
}
