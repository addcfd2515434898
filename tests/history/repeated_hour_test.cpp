// The history across the night the clock goes back (2027-10-31, 03:00 to
// 02:00 in Europe/Paris, as every test runs): the rows of the 02:xx hour
// interleave by their readings, and the most recent row, the grid's order
// and the period "Aujourd'hui" must follow the order the plays were
// recorded in. The stored readings stay what they are.
#include "foundation/database.h"
#include "history/history_grid.h"
#include "history/history_recording.h"
#include "support/database_fixture.h"
#include "support/local_time.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

constexpr auto &local = test::UnixLocal;

// A reading of the night of the change; the 02:xx hour is met twice.
qint64 nuit(int heure, int minute, int seconde = 0)
{
    return local(2027, 10, 31, heure, minute, seconde);
}

class HeureRepetee : public test::FixtureBase
{
protected:
    // Records a play of the title (empty: an unknown title, a marker).
    static void enregistrer(const char *titre, qint64 date)
    {
        TInfoMiseAJourHistorique info;
        const bool inconnu = *titre == 0;
        EnregistrerTitreDiffuse(TDecoupeTitre{QString::fromUtf8(titre), QStringLiteral("Artiste")}, -1, date, info,
                                inconnu);
        ASSERT_FALSE(info.Echec);
    }

    // Each row in id order: the title, or "-" for a marker.
    static QStringList lignes()
    {
        QStringList resultat;
        Requete requete(QStringLiteral("SELECT COALESCE(t.`titre`, '-') FROM `diffusion_historique` h "
                                       "LEFT JOIN `diffusion_playlist_titres` t ON t.`id` = h.`titre_id` "
                                       "ORDER BY h.`id`"));
        while (requete.suivante())
            resultat << requete.texte(0);
        return resultat;
    }

    static QStringList grille(const TPeriodeHistorique &p)
    {
        QStringList titres;
        for (const TLigneHistorique &l : LireHistorique(p))
            titres << l.Titre;
        return titres;
    }
};

// The repeat rule (the same title within 10 minutes of the most recent
// known title is one play) and the marker rule (no marker after a marker).
TEST_F(HeureRepetee, LesReglesDEnregistrementSuiventLOrdreEnregistre)
{
    struct Enregistrement
    {
        const char *titre;
        qint64 date;
    };
    struct Cas
    {
        const char *nom;
        std::vector<Enregistrement> enregistrements;
        QStringList attendu;
    };
    const Cas cas[] = {
        // X at 02:50 summer time is an hour before 02:45 winter time, and
        // Z came between: X is played again.
        {"pas une répétition",
         {{"Y", nuit(2, 1)}, {"X", nuit(2, 50)}, {"Z", nuit(2, 0, 7)}, {"X", nuit(2, 45)}},
         {"Y", "X", "Z", "X"}},
        // 02:58 summer time to 02:03 winter time is 5 minutes.
        {"répétition à travers le changement", {{"X", nuit(2, 58)}, {"X", nuit(2, 3)}}, {"X"}},
        // 02:58 summer time to 02:09 winter time is 11 minutes.
        {"onze minutes à travers le changement", {{"X", nuit(2, 58)}, {"X", nuit(2, 9)}}, {"X", "X"}},
        // The latest reading is the marker of 02:50 summer time, yet X came
        // after it: the unknown title gets its marker.
        {"marqueur après le second passage",
         {{"", nuit(2, 50)}, {"X", nuit(2, 5)}, {"", nuit(2, 10)}},
         {"-", "X", "-"}},
        // An ordinary night: both rules as ever.
        {"nuit ordinaire",
         {{"X", local(2027, 11, 7, 2, 0)},
          {"X", local(2027, 11, 7, 2, 10)},
          {"", local(2027, 11, 7, 2, 20)},
          {"", local(2027, 11, 7, 2, 30)}},
         {"X", "-"}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Executer(QStringLiteral("DELETE FROM `diffusion_historique`"));
        for (const Enregistrement &e : c.enregistrements)
            ASSERT_NO_FATAL_FAILURE(enregistrer(e.titre, e.date));
        EXPECT_EQ(lignes().join(u' ').toStdString(), c.attendu.join(u' ').toStdString());
    }
}

// The grid lists the night newest first in the order played, and
// "Aujourd'hui" during the second 02:xx hour still shows the first one.
TEST_F(HeureRepetee, LaGrilleEtAujourdhui)
{
    const struct
    {
        const char *titre;
        qint64 date;
    } nuitJouee[] = {
        {"A", nuit(1, 50)}, {"B", nuit(2, 30)}, // summer time
        {"C", nuit(2, 55)}, {"D", nuit(2, 10)}, // D: winter time
        {"E", nuit(2, 40)}, {"F", nuit(3, 5)},
    };
    const auto jouer = [&](int premier, int dernier) {
        for (int i = premier; i <= dernier; ++i)
            enregistrer(nuitJouee[i].titre, nuitJouee[i].date);
    };
    ASSERT_NO_FATAL_FAILURE(jouer(0, 3));
    // At 02:20 winter time, D is the newest play; B and C, at 02:30 and
    // 02:55 summer time, came before it.
    EXPECT_EQ(grille(PeriodeHistorique(true, 0, 1, nuit(2, 20))).join(u' ').toStdString(), "D C B A");

    ASSERT_NO_FATAL_FAILURE(jouer(4, 5));
    ASSERT_EQ(lignes(), (QStringList{"A", "B", "C", "D", "E", "F"}));
    struct Cas
    {
        const char *nom;
        TPeriodeHistorique periode;
    };
    const Cas cas[] = {
        {"le jour choisi", {local(2027, 10, 31), local(2027, 11, 1)}},
        {"aujourd'hui à 12:00", PeriodeHistorique(true, 0, 1, nuit(12, 0))},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(grille(c.periode).join(u' ').toStdString(), "F E D C B A");
    }
}

// "Aujourd'hui" is the true last days: across a change of the clock its
// start moves by the change's shift; in the repeated hour it ends with the
// hour.
TEST(PeriodeAujourdhui, LesDerniersJoursVrais)
{
    struct Cas
    {
        const char *nom;
        qint64 maintenant;
        int jours;
        qint64 debut, fin;
    };
    const Cas cas[] = {
        {"après le retour à l'heure d'hiver", local(2027, 10, 31, 12, 0), 1, local(2027, 10, 30, 13, 0, 1),
         local(2027, 10, 31, 12, 0, 1)},
        // Now is taken in the first pass: the period covers an hour more.
        {"pendant l'heure répétée", nuit(2, 20), 1, local(2027, 10, 30, 2, 20, 1), nuit(3, 0)},
        {"après le passage à l'heure d'été", local(2027, 3, 28, 12, 0), 1, local(2027, 3, 27, 11, 0, 1),
         local(2027, 3, 28, 12, 0, 1)},
        {"une semaine ordinaire", local(2027, 6, 10, 9, 0), 7, local(2027, 6, 3, 9, 0, 1), local(2027, 6, 10, 9, 0, 1)},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const TPeriodeHistorique p = PeriodeHistorique(true, 0, c.jours, c.maintenant);
        EXPECT_EQ(p.Debut, c.debut);
        EXPECT_EQ(p.Fin, c.fin);
    }
}

} // namespace
