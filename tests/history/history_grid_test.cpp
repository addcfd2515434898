// The history page's core on a fixed clock: the period of each mode, the
// plays read (markers never), blanking out and clearing, the search walk and
// the refresh timer's minute tick against its kick.
#include "foundation/database.h"
#include "history/history_grid.h"
#include "history/history_update.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/local_time.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ondi;

namespace {

constexpr auto &local = test::UnixLocal;

TEST(PeriodeHistorique, EachModeEndsWhereTheDaysAreCountedFrom)
{
    const qint64 maintenant = local(2026, 12, 16, 15, 30, 0);
    struct Cas
    {
        const char *nom;
        bool aujourdhui;
        qint64 jour;
        int jours;
        qint64 debut, fin;
    };
    const Cas cas[] = {
        // The last 24 hours up to the current second, which a play seen
        // just now carries; not the plays since midnight.
        {"today, 1 day", true, 0, 1, local(2026, 12, 15, 15, 30, 1), maintenant + 1},
        {"today, 7 days", true, 0, 7, local(2026, 12, 9, 15, 30, 1), maintenant + 1},
        // Yesterday from 00:00:00 up to 23:59:59 whatever hour was chosen.
        {"yesterday, 1 day", false, local(2026, 12, 15, 20, 0, 0), 1, local(2026, 12, 15), local(2026, 12, 16)},
        {"10 Dec, 3 days", false, local(2026, 12, 10), 3, local(2026, 12, 8), local(2026, 12, 11)},
        // Today chosen: the days before it only.
        {"today chosen, 2 days", false, local(2026, 12, 16, 9, 0, 0), 2, local(2026, 12, 14), local(2026, 12, 16)},
    };
    for (const Cas &c : cas) {
        const TPeriodeHistorique p = PeriodeHistorique(c.aujourdhui, c.jour, c.jours, maintenant);
        EXPECT_EQ(p.Debut, c.debut) << c.nom;
        EXPECT_EQ(p.Fin, c.fin) << c.nom;
    }
}

class GrilleHistorique : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (7, 'Alpha'), "
                                "(8, 'Beta')"));
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES "
                                "(70, 'Un', 7), (71, 'Deux', 7), (80, 'Trois', 8)"));
    }

    static void ajouterLigne(qint64 id, qint64 date, qint64 titre)
    {
        Executer(QStringLiteral("INSERT INTO diffusion_historique (id, date, titre_id, auditeurs) VALUES (?, ?, ?, 0)"),
                 {id, date, titre});
    }

    static QList<qint64> titres()
    {
        QList<qint64> ids;
        Requete r(QStringLiteral("SELECT titre_id FROM diffusion_historique ORDER BY id"));
        while (r.suivante())
            ids.push_back(r.entier(0));
        return ids;
    }

    static qint64 compter(const char *table)
    {
        return ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toLongLong();
    }
};

// The start is in the period, the end is not; markers and legacy 0 rows
// never show; the newest play comes first with its ids.
TEST_F(GrilleHistorique, ThePlaysOfThePeriodNewestFirstWithoutMarkers)
{
    const TPeriodeHistorique p{local(2026, 12, 15), local(2026, 12, 16)};
    ajouterLigne(1, p.Debut - 1, 70);
    ajouterLigne(2, p.Debut, 71);
    ajouterLigne(3, p.Debut + 60, -1);
    ajouterLigne(4, p.Debut + 120, 0);
    ajouterLigne(5, p.Fin - 1, 80);
    ajouterLigne(6, p.Fin, 70);
    bool erreur = true;
    const QList<TLigneHistorique> lignes = LireHistorique(p, &erreur);
    EXPECT_FALSE(erreur);
    ASSERT_EQ(lignes.size(), 2);
    EXPECT_EQ(lignes[0].Id, 5);
    EXPECT_EQ(lignes[0].Date, p.Fin - 1);
    EXPECT_EQ(lignes[0].TitreId, 80);
    EXPECT_EQ(lignes[0].Titre, QStringLiteral("Trois"));
    EXPECT_EQ(lignes[0].ArtisteId, 8);
    EXPECT_EQ(lignes[0].Artiste, QStringLiteral("Beta"));
    EXPECT_EQ(lignes[1].Date, p.Debut);
    EXPECT_EQ(lignes[1].TitreId, 71);
}

TEST_F(GrilleHistorique, AHistoryOfMarkersHoldsNoPlay)
{
    EXPECT_EQ(HistoriqueContientDiffusions(), std::optional<bool>(false));
    ajouterLigne(1, local(2026, 12, 15), -1);
    ajouterLigne(2, local(2026, 12, 15, 1), 0);
    EXPECT_EQ(HistoriqueContientDiffusions(), std::optional<bool>(false));
    ajouterLigne(3, local(2020, 1, 1), 70);
    EXPECT_EQ(HistoriqueContientDiffusions(), std::optional<bool>(true));
}

// Blanking keeps the rows as markers, so the play before them now ends where
// the first of them started; the dates may come in either order.
TEST_F(GrilleHistorique, BlankingTurnsTheRowsBetweenTheDatesIntoMarkers)
{
    const qint64 t = local(2026, 12, 15, 10);
    const qint64 ids[] = {70, 71, 80, 70, 71};
    for (int i = 0; i < 5; ++i)
        ajouterLigne(i + 1, t + i * 180, ids[i]);
    ASSERT_TRUE(EffacerHistorique(t + 3 * 180, t + 180));
    EXPECT_EQ(titres(), (QList<qint64>{70, -1, -1, -1, 71}));
    EXPECT_EQ(compter("diffusion_historique"), 5);
}

// The plays chosen in the grid are blanked by their rows: a play sharing
// the reading of one chosen stays, and so does the play a renumbered
// history now keeps under a chosen row's id.
TEST_F(GrilleHistorique, BlankingChosenPlaysLeavesEveryOtherRowAlone)
{
    const qint64 t = local(2026, 12, 15, 10);
    ajouterLigne(1, t, 70);
    ajouterLigne(2, t + 180, 71);
    ajouterLigne(3, t + 180, 80); // the same second as row 2
    ajouterLigne(4, t + 360, 70);
    ajouterLigne(5, t + 540, 71);
    TLigneHistorique deux;
    deux.Id = 2;
    deux.Date = t + 180;
    TLigneHistorique perimee; // row 4 as an older reading of the grid had it
    perimee.Id = 4;
    perimee.Date = t + 300;
    TLigneHistorique cinq;
    cinq.Id = 5;
    cinq.Date = t + 540;
    ASSERT_TRUE(EffacerDiffusions({cinq, perimee, deux}));
    EXPECT_EQ(titres(), (QList<qint64>{70, -1, 80, 70, -1}));
    EXPECT_EQ(compter("diffusion_historique"), 5);
    EXPECT_TRUE(EffacerDiffusions({}));
}

TEST_F(GrilleHistorique, ClearingDeletesEveryRowButKeepsTitlesAndArtists)
{
    ajouterLigne(1, local(2026, 12, 15, 10), 70);
    ajouterLigne(2, local(2027, 1, 15, 10), -1);
    ASSERT_TRUE(EffacerHistorique(local(2026, 12, 16), 0));
    EXPECT_EQ(compter("diffusion_historique"), 0);
    EXPECT_EQ(compter("diffusion_playlist_titres"), 3);
    EXPECT_EQ(compter("diffusion_playlist_artistes"), 2);
}

// The grid of the search cases, newest row first.
const QStringList kArtistes = {QStringLiteral("Zed"), QStringLiteral("Abba"), QStringLiteral("Élodie"),
                               QStringLiteral("Queen")};
const QStringList kTitres = {QStringLiteral("Intro"), QStringLiteral("Waterloo"), QStringLiteral("été"),
                             QStringLiteral("Bohemian Rhapsody")};

std::optional<TCelluleHistorique> chercher(int ligne, int colonne, const QString &texte)
{
    return RechercherHistorique([](int l, int c) { return c == 0 ? kArtistes.at(l) : kTitres.at(l); },
                                int(kArtistes.size()), {ligne, colonne}, texte);
}

TEST(RechercheHistorique, WalksTheCellsAlternatelyDownwardsAndWrapsAround)
{
    struct Cas
    {
        const char *nom;
        int ligne, colonne;
        const char *texte;
        int trouveeLigne, trouveeColonne; // -1: nothing
    };
    const Cas cas[] = {
        // Only in the oldest row's title, from the newest row.
        {"oldest title from the newest row", 0, 0, "rhapsody", 3, 1},
        // The artist of a row comes before its title, and both after the
        // rest of the start row.
        {"artist before title", 0, 1, "a", 1, 0},
        {"next cell of the start row", 1, 0, "waterloo", 1, 1},
        // From the last row the walk goes on at the first.
        {"wraps to the first row", 3, 1, "zed", 0, 0},
        // The start cell itself is never examined: its only match is lost.
        {"start cell alone matches", 1, 1, "waterloo", -1, -1},
        // A to Z fold, nothing else.
        {"A to Z fold", 2, 0, "ABBA", 1, 0},
        {"accented capital not folded", 0, 0, "élodie", -1, -1},
        {"accented lower case found", 0, 0, "été", 2, 1},
        // Leading blanks are part of the text searched.
        {"blank kept inside the text", 0, 0, " rhap", 3, 1},
        {"blank text", 0, 0, "  ", -1, -1},
        {"start outside the rows", 4, 0, "zed", -1, -1},
    };
    for (const Cas &c : cas) {
        const auto trouvee = chercher(c.ligne, c.colonne, QString::fromUtf8(c.texte));
        if (c.trouveeLigne < 0) {
            EXPECT_FALSE(trouvee.has_value()) << c.nom;
            continue;
        }
        ASSERT_TRUE(trouvee.has_value()) << c.nom;
        EXPECT_EQ(trouvee->Ligne, c.trouveeLigne) << c.nom;
        EXPECT_EQ(trouvee->Colonne, c.trouveeColonne) << c.nom;
    }
}

// The title cycle re-arms the timer each second when idle: its minute tick
// refreshes only in mode "Aujourd'hui"; a kick always refreshes, and the
// cycle does not turn a pending kick into a minute.
TEST(HorlogeHistorique, TheMinuteTickRefreshesOnlyTodayAndTheKickAlways)
{
    for (bool aujourdhui : {true, false}) {
        TReglagesHistorique reglages;
        reglages.AffichageAujourdhui = aujourdhui;
        THorlogeHistorique horloge(reglages);
        QSignalSpy actualisations(&horloge, &THorlogeHistorique::Actualiser);
        QTimer &t = horloge.HorlogeProgrammationHistorique;

        horloge.RelancerMinute();
        ASSERT_TRUE(t.isActive());
        EXPECT_EQ(t.interval(), THorlogeHistorique::kIntervalleMinuteMs);
        horloge.HorlogeProgrammationHistoriqueTimer(); // the minute fell due
        EXPECT_FALSE(t.isActive()) << "one shot";
        EXPECT_EQ(actualisations.size(), aujourdhui ? 1 : 0) << aujourdhui;

        actualisations.clear();
        horloge.RelancerMinute();
        horloge.Relancer();
        horloge.RelancerMinute();
        EXPECT_EQ(t.interval(), THorlogeHistorique::kIntervalleRelanceMs);
        EXPECT_TRUE(test::Attendre(
            [&] {
                QCoreApplication::processEvents();
                return !actualisations.isEmpty();
            },
            5000))
            << aujourdhui;
        EXPECT_FALSE(t.isActive());
        EXPECT_EQ(actualisations.size(), 1);
    }
}

} // namespace
