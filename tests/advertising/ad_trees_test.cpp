// The programme and history trees on a fixture database: their nodes, notes
// and images, the exported text (golden bytes), the state kept across
// rebuilds, and what moves, deletions and the purge do to the rows.
#include "advertising/ad_planning_core.h"
#include "advertising/ad_tree_edits.h"
#include "advertising/ad_trees.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/encodings.h"
#include "foundation/texts.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/local_time.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

constexpr auto &local = test::UnixLocal;

QByteArray lire(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Advertisers Dupont (1) and Martin (2); campaigns Boulangerie (Dupont),
// Fête locale (self-promotion), Garage (Martin), Radio (self-promotion).
class ArbresPublicites : public test::FixtureBase
{
protected:
    // Wednesday 16 December 2026, 23:45: today has no ad minute left.
    const qint64 maintenant = local(2026, 12, 16, 23, 45);
    const qint64 demain10h = local(2026, 12, 17, 10, 0);
    const qint64 demain10h30 = local(2026, 12, 17, 10, 30);

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        Executer("INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe, actif) VALUES "
                 "(1, 'Dupont', '', '', '', -1), (2, 'Martin', '', '', '', -1)");
        Executer("INSERT INTO pub_campagnes (id, nom, repertoire_source, actif, id_annonceur, diffusion_jours, "
                 "diffusion_heures, diffusion_quantite, degre, periode_debut, periode_fin, commentaire) VALUES "
                 "(1, 'Boulangerie', '/a', -1, 1, 127, 16777215, 3, 0, 0, 0, ''), "
                 "(2, 'Fête locale', '/b', -1, 0, 127, 16777215, 0, 0, 0, 0, ''), "
                 "(3, 'Garage', '/c', -1, 2, 127, 16777215, 2, 0, 0, 0, ''), "
                 "(4, 'Radio', '/d', -1, 0, 127, 16777215, 0, 0, 0, 0, '')");
    }

    void spot(qint64 date, int rang, qint64 campagne, int auditeurs = -2, int erreur = 0, const QString &nom = {},
              const QString &annonceur = {})
    {
        Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, auditeurs, erreur, "
                 "nom_campagne, nom_annonceur) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                 {date, date - 86400, rang, campagne, auditeurs, erreur, nom, annonceur});
    }
    void erreurEcran(qint64 date, int bits)
    {
        Executer("INSERT INTO pub_diffusions (date, date_entree, erreur) VALUES (?, ?, ?)", {date, date - 86400, bits});
    }
    // The break of tomorrow 10:00 with three spots (one a self-promotion,
    // one in error) and the break of 10:30 with an error row (bits 2 and 4).
    void programmeDeDemain()
    {
        spot(demain10h, 1, 1);
        spot(demain10h, 2, 2);
        spot(demain10h, 3, 3, -2, 1);
        erreurEcran(demain10h30, 6);
        spot(demain10h30, 1, 1);
    }
    TParametresProgrammation parametres(bool logos = true) const
    {
        TParametresProgrammation p;
        p.Maintenant = maintenant;
        p.JoursAPlanifier = 1;
        p.MontrerLogos = logos;
        p.Minutes = {0, 30};
        return p;
    }
    QList<int> rangs(qint64 ecran)
    {
        QList<int> r;
        Requete q("SELECT rang FROM pub_diffusions WHERE id_campagne>0 AND date=? ORDER BY id");
        q.lier(1, ecran);
        while (q.suivante())
            r.append(int(q.entier(0)));
        return r;
    }
    int compte(const QString &condition)
    {
        return ValeurUnique("SELECT COUNT(*) FROM pub_diffusions WHERE " + condition).toInt();
    }

    static TNoeudPublicite *trouver(const TArbrePublicites &arbre, int nature, qint64 date, qint64 campagne = 0)
    {
        for (TNoeudPublicite *n : arbre.Noeuds()) {
            if (n->Donnees.Nature == nature && n->Donnees.Date == date && n->Donnees.IdCampagne == campagne)
                return n;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(ArbresPublicites, ProgrammeExportWithoutLogosShowsBreaksSpotsAndNotes)
{
    programmeDeDemain();
    TArbrePublicites arbre(false);
    EXPECT_EQ(ConstruireArbreProgrammation(arbre, parametres(false)), kImageErreur);
    const QString attendu = QString::fromUtf8(
        "Mercredi 16/12/2026\r\n"
        "Jeudi 17/12/2026\r\n"
        "\tEcran n°1 en diffusion à 10:00\r\n"
        "\t\tSpot n°1 Boulangerie (Dupont)\r\n"
        "\t\tSpot n°2 Fête locale\r\n"
        "\t\tSpot n°3 Garage (Martin)\r\n"
        "\t\t\tLe nombre de diffusions demandées pour la campagne est trop élevé. Conseil : diminuez le nombre de "
        "diffusions quotidiennes de la campagne, ou élargissez ses jours et heures de diffusion.\r\n"
        "\tEcran n°2 en diffusion à 10:30\r\n"
        "\t\tLa nombre de campagnes d'autopromotions est trop faible. Conseil : créez ou activez d'autres campagnes "
        "d'autopromotion, ou augmentez la répartition des autopromotions.\r\n"
        "\t\tLe nombre de spots dans l'écran a dû être diminué. Conseil : augmentez le nombre maximum de spots par "
        "écran, ou ajoutez des minutes d'écrans publicitaires.\r\n"
        "\t\tSpot n°1 Boulangerie (Dupont)");
    EXPECT_EQ(ArbreVersTexte(arbre, 0, maintenant), attendu);

    // Images: both breaks and tomorrow in error, today fine; the
    // self-promotion has its own image, a note the note image.
    ASSERT_EQ(arbre.Racines.size(), 2u);
    EXPECT_EQ(ImageNoeudPublicite(*arbre.Racines[0], false), kImageCorrect);
    EXPECT_EQ(ImageNoeudPublicite(*arbre.Racines[1], false), kImageErreur);
    const TNoeudPublicite *ecran = arbre.Racines[1]->Enfants[0].get();
    EXPECT_EQ(ImageNoeudPublicite(*ecran, false), kImageErreur);
    EXPECT_EQ(ImageNoeudPublicite(*ecran->Enfants[0], false), kImageSpotAnnonceur);
    EXPECT_EQ(ImageNoeudPublicite(*ecran->Enfants[1], false), kImageSpotAutopromotion);
    EXPECT_EQ(ImageNoeudPublicite(*ecran->Enfants[2]->Enfants[0], false), kImageNote);
    // The day takes the planning moment of its breaks for its hint.
    EXPECT_FALSE(BulleNoeudPublicite(*arbre.Racines[1], false).isEmpty());
    EXPECT_TRUE(BulleNoeudPublicite(*arbre.Racines[0], false).isEmpty());
}

TEST_F(ArbresPublicites, ProgrammeExportWithLogosMatchesTheGoldenFile)
{
    programmeDeDemain();
    TArbrePublicites arbre(false);
    EXPECT_EQ(ConstruireArbreProgrammation(arbre, parametres(true)), kImageErreur);
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("programme.txt");
    ASSERT_TRUE(EcrireExportArbre(chemin, ArbreVersTexte(arbre, 0, maintenant)));
    EXPECT_EQ(lire(chemin), lire(test::CheminFixture("ads_programme_export.txt")));

    // No sound logo at the minute of a real break; jingles around each.
    const QString texte = ArbreVersTexte(arbre, 0, maintenant);
    EXPECT_FALSE(texte.contains(QString::fromUtf8("Logo sonore en diffusion à 10:00")));
    EXPECT_FALSE(texte.contains(QString::fromUtf8("Logo sonore en diffusion à 10:30")));
    EXPECT_TRUE(texte.contains(QString::fromUtf8("Logo sonore en diffusion à 11:00")));
    EXPECT_EQ(texte.count(LegendeDecrochage()), 2);
    EXPECT_EQ(texte.count(LegendeRaccrochage()), 2);
}

TEST_F(ArbresPublicites, NotesOfTodayHaveNoAdviceButTheSelfPromotionOne)
{
    const qint64 aujourdhui = local(2026, 12, 16, 23, 50);
    erreurEcran(aujourdhui, 6);
    spot(aujourdhui, 1, 3, -2, 1);
    TArbrePublicites arbre(false);
    ConstruireArbreProgrammation(arbre, parametres(false));
    const QString texte = ArbreVersTexte(arbre, 0, maintenant);
    EXPECT_TRUE(texte.contains(QString::fromUtf8("faible. Conseil : ")));
    EXPECT_FALSE(texte.contains(QString::fromUtf8("diminué. Conseil")));
    EXPECT_FALSE(texte.contains(QString::fromUtf8("élevé. Conseil")));
}

TEST_F(ArbresPublicites, PendingRequestOrDatabaseErrorShowInTheTabImage)
{
    programmeDeDemain();
    TArbrePublicites arbre(false);
    TParametresProgrammation p = parametres();
    p.EnAttente = true;
    EXPECT_EQ(ConstruireArbreProgrammation(arbre, p), kImageEnAttente);
    EXPECT_TRUE(arbre.Racines.empty());

    // A programme without errors.
    Executer("DELETE FROM pub_diffusions WHERE erreur<>0");
    EXPECT_EQ(ConstruireArbreProgrammation(arbre, parametres()), kImageCorrect);

    // The query fails on the first day: the day node built so far stays.
    Executer("DROP TABLE pub_annonceurs");
    EXPECT_EQ(ConstruireArbreProgrammation(arbre, parametres()), kImageErreur);
    EXPECT_EQ(arbre.Racines.size(), 1u);
}

TEST_F(ArbresPublicites, HistoryExportShowsListenersAndStoredNames)
{
    const qint64 maintenantH = local(2026, 12, 16, 12, 0);
    spot(local(2026, 12, 15, 10, 0), 1, 1, 123, 0, "Ancien nom", "Dupont");
    erreurEcran(local(2026, 12, 16, 10, 0), 2);
    spot(local(2026, 12, 16, 10, 0), 1, 1, -1, 0, "Boulangerie", "Dupont");
    spot(local(2026, 12, 16, 11, 0), 1, 2, -2, 0, QString::fromUtf8("Fête locale"), "");
    spot(local(2026, 12, 16, 13, 0), 1, 1); // planned, not history yet

    TArbrePublicites arbre(true);
    ASSERT_TRUE(ConstruireArbreHistoriquePublicites(arbre, maintenantH, maintenantH, 2));
    const QString attendu = QString::fromUtf8("Mardi 15/12/2026\r\n"
                                              "\tEcran n°1 en diffusé à 10:00\t-\tAuditeurs : 123\r\n"
                                              "\t\tSpot n°1 Ancien nom (Dupont)\r\n"
                                              "Mercredi 16/12/2026\r\n"
                                              "\tEcran n°1 en diffusé à 10:00\t-\tAuditeurs : N/C\r\n"
                                              "\t\tSpot n°1 Boulangerie (Dupont)\r\n"
                                              "\tEcran n°2 en diffusé à 11:00\t-\tAuditeurs : Erreur inconnue\r\n"
                                              "\t\tSpot n°1 Fête locale");
    EXPECT_EQ(ArbreVersTexte(arbre, 0, maintenantH), attendu);

    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("historique.txt");
    QFile ancien(chemin);
    ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
    ancien.write(QByteArray(5000, 'x'));
    ancien.close();
    ASSERT_TRUE(EcrireExportArbre(chemin, attendu));
    const QByteArray octets = lire(chemin);
    EXPECT_EQ(octets, VersAnsi(attendu));
    EXPECT_TRUE(octets.contains("Ecran n\xB0"
                                "1 en diffus\xE9"));

    // Only spots have an image in the history: a self-promotion has no
    // advertiser name.
    const TNoeudPublicite *ecran = arbre.Racines[1]->Enfants[1].get();
    EXPECT_EQ(ImageNoeudPublicite(*ecran, true), -1);
    EXPECT_EQ(ImageNoeudPublicite(*ecran->Enfants[0], true), kImageSpotAutopromotion);

    // Mode 2: the selected break with what is below it and its day's line.
    arbre.Racines[1]->Enfants[1]->Selectionne = true;
    EXPECT_EQ(ArbreVersTexte(arbre, 2, maintenantH),
              QString::fromUtf8("Mercredi 16/12/2026\r\n"
                                "\tEcran n°2 en diffusé à 11:00\t-\tAuditeurs : Erreur inconnue\r\n"
                                "\t\tSpot n°1 Fête locale"));
}

TEST_F(ArbresPublicites, RebuildKeepsExpansionSelectionAndFirstVisibleNode)
{
    programmeDeDemain();
    TArbrePublicites arbre(false);
    ConstruireArbreProgrammation(arbre, parametres());
    TNoeudPublicite *jour = arbre.Racines[1].get();
    TNoeudPublicite *garage = trouver(arbre, kNatureSpot, demain10h, 3);
    ASSERT_NE(garage, nullptr);
    jour->Developpe = true;
    garage->Selectionne = true;
    garage->Focus = true;
    arbre.PremierVisible = garage->Parent;

    // A rebuild after another break was planned earlier that day.
    spot(local(2026, 12, 17, 9, 0), 1, 4);
    ConstruireArbreProgrammation(arbre, parametres());
    TNoeudPublicite *garage2 = trouver(arbre, kNatureSpot, demain10h, 3);
    ASSERT_NE(garage2, nullptr);
    EXPECT_TRUE(garage2->Selectionne);
    EXPECT_TRUE(garage2->Focus);
    EXPECT_TRUE(arbre.Racines[1]->Developpe);
    EXPECT_FALSE(arbre.Racines[0]->Developpe);
    EXPECT_EQ(arbre.PremierVisible, garage2->Parent);
    EXPECT_EQ(arbre.Selection(), QList<TNoeudPublicite *>{garage2});
    // The same campaign at another break is not the selected spot.
    EXPECT_FALSE(trouver(arbre, kNatureSpot, demain10h30, 1)->Selectionne);
}

TEST_F(ArbresPublicites, RenamingReachesTheSpotsOfTheCampaignOrAdvertiser)
{
    programmeDeDemain();
    TArbrePublicites arbre(false);
    ConstruireArbreProgrammation(arbre, parametres(false));
    RenommerDansArbreProgrammation(arbre, false, 1, "Pains");
    RenommerDansArbreProgrammation(arbre, true, 2, "Martin et fils");
    EXPECT_EQ(trouver(arbre, kNatureSpot, demain10h, 1)->Donnees.NomCampagne, "Pains");
    EXPECT_EQ(trouver(arbre, kNatureSpot, demain10h30, 1)->Donnees.NomCampagne, "Pains");
    EXPECT_EQ(trouver(arbre, kNatureSpot, demain10h, 3)->Donnees.NomAnnonceur, "Martin et fils");
    EXPECT_EQ(trouver(arbre, kNatureSpot, demain10h, 2)->Donnees.NomCampagne, QString::fromUtf8("Fête locale"));
}

TEST(EcransVides, OnlyAdMinutesStrictlyBetweenBreaksAndNotBeforeNow)
{
    const struct
    {
        qint64 debut, fin, maintenant;
        QList<int> minutes;
        QList<qint64> attendus;
    } cas[] = {
        // From the day's start to a break at 01:30: 00:00 .. 01:00, not 01:30.
        {local(2027, 1, 4),
         local(2027, 1, 4, 1, 30),
         0,
         {0, 30},
         {local(2027, 1, 4, 0, 0), local(2027, 1, 4, 0, 30), local(2027, 1, 4, 1, 0)}},
        // After a break at 22:00 (exclusive) up to the day's end.
        {local(2027, 1, 4, 22, 0) + 1,
         local(2027, 1, 5),
         0,
         {0, 30},
         {local(2027, 1, 4, 22, 30), local(2027, 1, 4, 23, 0), local(2027, 1, 4, 23, 30)}},
        // Now in the middle: only what is still ahead.
        {local(2027, 1, 4, 22, 0), local(2027, 1, 5), local(2027, 1, 4, 23, 10), {0, 30}, {local(2027, 1, 4, 23, 30)}},
        // No minutes listed.
        {local(2027, 1, 4), local(2027, 1, 5), 0, {}, {}},
    };
    for (const auto &c : cas) {
        TNoeudPublicite jour;
        int numero = 0;
        AjouterEcransVides(jour, c.debut, c.fin, c.maintenant, c.minutes, &numero);
        QList<qint64> dates;
        for (const auto &n : jour.Enfants) {
            EXPECT_EQ(n->Donnees.Nature, kNatureEcranVide);
            dates.append(n->Donnees.Date);
        }
        EXPECT_EQ(dates, c.attendus) << c.debut;
        EXPECT_EQ(numero, c.attendus.size());
    }
}

// --- Moves, deletions, purge -------------------------------------------------------

TEST_F(ArbresPublicites, MovesSwapPlannedSpotsOnly)
{
    programmeDeDemain();
    ASSERT_TRUE(DeplacerSpotPublicite(demain10h, 1, false));
    EXPECT_EQ(rangs(demain10h), (QList<int>{2, 1, 3}));
    ASSERT_TRUE(DeplacerSpotPublicite(demain10h, 3, true));
    EXPECT_EQ(rangs(demain10h), (QList<int>{3, 1, 2}));
    // Nothing above the first, nothing below the last.
    EXPECT_FALSE(DeplacerSpotPublicite(demain10h, 1, true));
    EXPECT_FALSE(DeplacerSpotPublicite(demain10h, 3, false));

    // An aired spot never moves, nor does a planned one into its place.
    Executer("UPDATE pub_diffusions SET auditeurs=-1 WHERE date=? AND rang=1", {demain10h});
    EXPECT_FALSE(DeplacerSpotPublicite(demain10h, 1, false));
    EXPECT_FALSE(DeplacerSpotPublicite(demain10h, 2, true));
    EXPECT_EQ(rangs(demain10h), (QList<int>{3, 1, 2}));

    // What the menu offers follows the neighbours in the tree.
    TArbrePublicites arbre(false);
    ConstruireArbreProgrammation(arbre, parametres(true));
    const TNoeudPublicite *premier = trouver(arbre, kNatureSpot, demain10h, 2);
    const TNoeudPublicite *dernier = trouver(arbre, kNatureSpot, demain10h, 1);
    ASSERT_TRUE(premier && dernier);
    EXPECT_EQ(premier->Donnees.Rang, 1);
    EXPECT_FALSE(DeplacementPossible(*premier, true)); // the intro jingle is above
    EXPECT_TRUE(DeplacementPossible(*premier, false));
    EXPECT_TRUE(DeplacementPossible(*dernier, true));
    EXPECT_FALSE(DeplacementPossible(*dernier, false)); // the end jingle is below
}

TEST_F(ArbresPublicites, DeletingProgrammeSpotsRenumbersAndRecomputesTheBreakError)
{
    programmeDeDemain();
    const TReglagesSuppression reglages{maintenant, 3, 5};
    TPublicitePlanningItem milieu;
    milieu.Nature = kNatureSpot;
    milieu.Date = demain10h;
    milieu.IdCampagne = 2;
    milieu.Rang = 2;
    ASSERT_TRUE(SupprimerNoeudsPublicites({milieu}, false, reglages));
    EXPECT_EQ(rangs(demain10h), (QList<int>{1, 2}));
    // Two advertiser spots want no self-promotion with ratio 3.
    EXPECT_EQ(compte(QString("id_campagne=0 AND date=%1").arg(demain10h)), 0);

    // The last spot of 10:30 takes its error row with it.
    TPublicitePlanningItem seul = milieu;
    seul.Date = demain10h30;
    seul.IdCampagne = 1;
    seul.Rang = 1;
    ASSERT_TRUE(SupprimerNoeudsPublicites({seul}, false, reglages));
    EXPECT_EQ(compte(QString("date=%1").arg(demain10h30)), 0);

    // A day or a break of the programme is not deleted.
    TPublicitePlanningItem jour;
    jour.Nature = kNatureJour;
    jour.Date = demain10h;
    ASSERT_TRUE(SupprimerNoeudsPublicites({jour}, false, reglages));
    EXPECT_EQ(compte(QString("date=%1").arg(demain10h)), 2);
}

TEST_F(ArbresPublicites, DeletingTheWantedSelfPromotionSetsBit2AndKeepsBit4)
{
    // Ratio 3, maximum 5: three advertiser spots want one self-promotion.
    spot(demain10h, 1, 1);
    spot(demain10h, 2, 3);
    spot(demain10h, 3, 2);
    spot(demain10h, 4, 1);
    erreurEcran(demain10h, 4);
    TPublicitePlanningItem autopromotion;
    autopromotion.Nature = kNatureSpot;
    autopromotion.Date = demain10h;
    autopromotion.IdCampagne = 2;
    autopromotion.Rang = 3;
    ASSERT_TRUE(SupprimerNoeudsPublicites({autopromotion}, false, {maintenant, 3, 5}));
    EXPECT_EQ(ValeurUnique("SELECT erreur FROM pub_diffusions WHERE id_campagne=0 AND date=?", {demain10h}).toInt(), 6);
    EXPECT_EQ(compte(QString("id_campagne=0 AND date=%1").arg(demain10h)), 1);
    EXPECT_EQ(rangs(demain10h), (QList<int>{1, 2, 3}));

    TArbrePublicites arbre(false);
    EXPECT_EQ(ConstruireArbreProgrammation(arbre, parametres(false)), kImageErreur);
    EXPECT_NE(trouver(arbre, kNoteAutopromotions, demain10h), nullptr);
}

TEST_F(ArbresPublicites, HistoryDeletionsAndThePurge)
{
    const qint64 maintenantH = local(2026, 12, 16, 12, 0);
    const qint64 hier = local(2026, 12, 15, 10, 0);
    spot(hier, 1, 1, 10);
    spot(hier, 2, 3, 10);
    erreurEcran(hier, 2);
    spot(local(2026, 12, 16, 9, 0), 1, 1, 5);
    spot(local(2026, 12, 16, 11, 0), 1, 1, -2);
    spot(local(2026, 12, 16, 13, 0), 1, 1, -2); // still to come
    spot(local(2026, 12, 16, 14, 0), 1, 1, 7);  // odd: an aired row in the future

    EXPECT_TRUE(HistoriquePublicitesAVider(maintenantH));
    EXPECT_FALSE(HistoriquePublicitesAVider(local(2026, 12, 15, 9, 0)));

    // One spot of two: the other renumbered; then the last: the break goes
    // with its error row.
    TPublicitePlanningItem s;
    s.Nature = kNatureSpot;
    s.Date = hier;
    s.IdCampagne = 1;
    s.Rang = 1;
    ASSERT_TRUE(SupprimerNoeudsPublicites({s}, true, {maintenantH, 3, 5}));
    EXPECT_EQ(rangs(hier), QList<int>{1});
    EXPECT_EQ(compte(QString("date=%1").arg(hier)), 2);
    s.IdCampagne = 3;
    ASSERT_TRUE(SupprimerNoeudsPublicites({s}, true, {maintenantH, 3, 5}));
    EXPECT_EQ(compte(QString("date=%1").arg(hier)), 0);

    // A history day goes up to now only.
    TPublicitePlanningItem jour;
    jour.Nature = kNatureJour;
    jour.Date = local(2026, 12, 16);
    ASSERT_TRUE(SupprimerNoeudsPublicites({jour}, true, {maintenantH, 3, 5}));
    EXPECT_EQ(compte("1"), 2);

    spot(local(2026, 12, 16, 9, 0), 1, 1, 5);
    ASSERT_TRUE(ViderHistoriquePublicites(maintenantH));
    EXPECT_EQ(compte("1"), 1);
    EXPECT_EQ(compte(QString("date=%1 AND auditeurs=-2").arg(local(2026, 12, 16, 13, 0))), 1);
}

TEST_F(ArbresPublicites, TheDayLeavingTheHorizonIsCleared)
{
    // Seven days to plan: the eighth day after today goes.
    spot(local(2026, 12, 24, 10, 0), 1, 1);
    spot(local(2026, 12, 23, 23, 30), 1, 1);
    spot(local(2026, 12, 25, 0, 0), 1, 1);
    ASSERT_TRUE(SupprimerJourHorsHorizon(maintenant, 7));
    EXPECT_EQ(compte("1"), 2);
    EXPECT_EQ(compte(QString("date=%1").arg(local(2026, 12, 24, 10, 0))), 0);
}

TEST_F(ArbresPublicites, DisplaySettingsAreReadWithinTheirLimits)
{
    EcrireConfiguration("Publicités montrer logos", "0");
    EcrireConfiguration("Publicités Historique jours", "45");
    EcrireConfiguration("Publicités Historique affichage", "0");
    EcrireConfiguration("Publicités Historique affichage jour", QString::number(local(2026, 12, 3, 15, 20)));
    TReglagesArbresPublicites r;
    for (const TCleConfiguration &cle : ClesConfigurationArbresPublicites(r))
        cle.lire();
    EXPECT_FALSE(r.MontrerLogos);
    EXPECT_EQ(r.HistoriqueJours, kHistoriqueJoursMax);
    EXPECT_FALSE(r.HistoriqueAujourdhui);
    EXPECT_EQ(r.HistoriqueJour, local(2026, 12, 3)); // the date alone
    EXPECT_EQ(r.HistoriqueLargeur, 130);

    // Written back as read; an unreadable day reads as today.
    r.HistoriqueJour = local(2026, 12, 5, 8, 0);
    for (const TCleConfiguration &cle : ClesConfigurationArbresPublicites(r))
        cle.ecrire();
    EXPECT_EQ(LireConfiguration("Publicités Historique affichage jour"), QString::number(local(2026, 12, 5)));
    EcrireConfiguration("Publicités Historique affichage jour", "x");
    for (const TCleConfiguration &cle : ClesConfigurationArbresPublicites(r))
        cle.lire();
    EXPECT_EQ(r.HistoriqueJour, DebutJour(MaintenantUnixLocale()));
}

// The planner's settings carry the trees' display keys beside the others,
// each key once, so the start reads them and the save writes them.
TEST_F(ArbresPublicites, ThePlannersSettingsCarryEachKeyOnce)
{
    TPlanificationPublicites planification;
    QMap<QString, int> cles;
    for (const TCleConfiguration &cle : planification.ClesConfiguration())
        ++cles[cle.cle];
    for (const char *cle :
         {"Publicités montrer logos", "Publicités Historique jours", "Publicités Historique affichage",
          "Publicités Historique affichage jour", "Publicités Historique largeur"})
        EXPECT_EQ(cles.value(QString::fromUtf8(cle)), 1) << cle;
    for (auto it = cles.cbegin(); it != cles.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
}

TEST(BulleJourPublicite, TheDayHintNamesThePlanningMomentInTheLanguage)
{
    // The text keeps its "|" for the moment's marks: none may be left.
    TNoeudPublicite jour;
    jour.Donnees.Nature = kNatureJour;
    jour.Donnees.DateEntree = local(2025, 12, 15, 10, 30, 0); // a Monday
    const struct
    {
        QString texte; // STRING598, empty for the built-in one
        QString attendu;
    } cas[] = {
        {QString(), QStringLiteral("Planning de ce jour généré lundi 15 décembre 2025 à 10:30:00")},
        // Letters between the marks are the pattern's: words go in quotes.
        {QStringLiteral("Planned |%s \"at\" %s|."), QStringLiteral("Planned lundi 15 décembre 2025 at 10:30:00.")},
    };
    for (const auto &c : cas) {
        RetablirTextesFrancais();
        if (!c.texte.isEmpty())
            DefinirTexte(598, c.texte);
        EXPECT_EQ(BulleNoeudPublicite(jour, false), c.attendu);
    }
    RetablirTextesFrancais();
}
