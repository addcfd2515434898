// Recording of the broadcast history against a temporary database: the
// 600-second and 60-second rules, the marker rows, the text cleaning, the
// artists and titles, the id renumbering and the repeated rows.
#include "foundation/database.h"
#include "history/history_recording.h"
#include "support/database_fixture.h"
#include "support/failing_commit.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <tuple>

using namespace ondi;

namespace {

class Historique : public test::FixtureBase
{
protected:
    static TInfoMiseAJourHistorique enregistrer(const QString &artiste, const QString &titre, qint64 date,
                                                int auditeurs = -1, bool inconnu = false)
    {
        TInfoMiseAJourHistorique info;
        EnregistrerTitreDiffuse(TDecoupeTitre{titre, artiste}, auditeurs, date, info, inconnu);
        return info;
    }

    // (id, titre_id) of every history row, in id order.
    static QList<QPair<qint64, qint64>> lignes()
    {
        QList<QPair<qint64, qint64>> resultat;
        Requete requete(QStringLiteral("SELECT `id`, `titre_id` FROM `diffusion_historique` ORDER BY `id`"));
        while (requete.suivante())
            resultat.append({requete.entier(0), requete.entier(1)});
        return resultat;
    }

    static qint64 compte(const QString &table)
    {
        return ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table)).toLongLong();
    }

    static void inserer(qint64 id, qint64 date, qint64 titreId)
    {
        Executer(QStringLiteral("INSERT INTO `diffusion_historique` (`id`, `date`, `titre_id`, `auditeurs`) "
                                "VALUES (?, ?, ?, -1)"),
                 {QVariant(id), QVariant(date), QVariant(titreId)});
    }
};

constexpr qint64 T0 = 1'797'000'000; // a December 2026 moment, local seconds

TEST_F(Historique, PremierTitreCreeArtisteTitreEtLigne)
{
    const auto info = enregistrer(QStringLiteral("Zaz"), QStringLiteral("Je veux"), T0, 5);
    EXPECT_TRUE(info.TitreCree);
    EXPECT_TRUE(info.DiffusionAjoutee);
    EXPECT_EQ(info.Titre.Date, T0);
    EXPECT_GT(info.Titre.Id, 0);
    EXPECT_GT(info.Titre.ArtisteId, 0);
    EXPECT_EQ(info.Titre.Titre, QStringLiteral("Je veux"));
    EXPECT_EQ(info.Titre.Artiste, QStringLiteral("Zaz"));
    Requete requete(QStringLiteral("SELECT `date`, `titre_id`, `auditeurs` FROM `diffusion_historique`"));
    ASSERT_TRUE(requete.suivante());
    EXPECT_EQ(requete.entier(0), T0);
    EXPECT_EQ(requete.entier(1), info.Titre.Id);
    EXPECT_EQ(requete.entier(2), 5);
    EXPECT_FALSE(requete.suivante());
}

TEST_F(Historique, RegleDesSixCentsSecondes)
{
    const auto a = enregistrer(QStringLiteral("A"), QStringLiteral("Un"), T0);
    const auto b = enregistrer(QStringLiteral("A"), QStringLiteral("Un"), T0 + 600);
    EXPECT_FALSE(b.TitreCree);
    EXPECT_FALSE(b.DiffusionAjoutee);
    EXPECT_EQ(b.Titre.Id, a.Titre.Id);
    EXPECT_EQ(lignes().size(), 1);
    const auto c = enregistrer(QStringLiteral("A"), QStringLiteral("Un"), T0 + 601);
    EXPECT_TRUE(c.DiffusionAjoutee);
    EXPECT_EQ(lignes().size(), 2);
}

TEST_F(Historique, MarqueurEntreDeuxPassagesDuMemeTitre)
{
    const auto a = enregistrer(QStringLiteral("A"), QStringLiteral("Un"), T0);
    enregistrer({}, {}, T0 + 100, -1, true);
    const auto b = enregistrer(QStringLiteral("A"), QStringLiteral("Un"), T0 + 200);
    EXPECT_FALSE(b.DiffusionAjoutee);
    const QList<QPair<qint64, qint64>> attendu{{1, a.Titre.Id}, {2, -1}};
    EXPECT_EQ(lignes(), attendu);
}

TEST_F(Historique, MarqueursNeSeRepetentPas)
{
    // Empty history: the first marker adds a -1 row.
    enregistrer({}, {}, T0, -1, true);
    enregistrer({}, {}, T0 + 1000, -1, true);
    EXPECT_EQ(lignes().size(), 1);
    // A latest row with title id 0 counts like -1.
    Executer(QStringLiteral("UPDATE `diffusion_historique` SET `titre_id` = 0"));
    enregistrer({}, {}, T0 + 2000, -1, true);
    EXPECT_EQ(lignes().size(), 1);
    // A marker recorded for a real title creates neither artist nor title.
    enregistrer(QStringLiteral("A"), QStringLiteral("Un"), T0 + 3000, -1, true);
    EXPECT_EQ(compte(QStringLiteral("diffusion_playlist_titres")), 0);
    EXPECT_EQ(compte(QStringLiteral("diffusion_playlist_artistes")), 0);
}

TEST_F(Historique, NettoyageDesTextesEtCasse)
{
    const auto a = enregistrer(QStringLiteral("  Artiste \r suite"), QStringLiteral(" Titre \nsuite"), T0);
    EXPECT_EQ(a.Titre.Artiste, QStringLiteral("Artiste"));
    EXPECT_EQ(a.Titre.Titre, QStringLiteral("Titre"));
    const auto longue = enregistrer(QStringLiteral("B"), QString(300, u'x'), T0 + 10);
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT `titre` FROM `diffusion_playlist_titres` WHERE `id` = ?"),
                           {QVariant(longue.Titre.Id)})
                  .toString(),
              QString(255, u'x'));
    const auto c = enregistrer(QStringLiteral("b"), QString(300, u'x'), T0 + 20);
    EXPECT_NE(c.Titre.ArtisteId, longue.Titre.ArtisteId);
    EXPECT_TRUE(c.TitreCree);
    // The defaults of the schema on a created title.
    Requete requete(
        QStringLiteral("SELECT `genre`, `support`, `rondelle` FROM `diffusion_playlist_titres` WHERE `id` = ?"));
    requete.lier(1, c.Titre.Id);
    ASSERT_TRUE(requete.suivante());
    EXPECT_EQ(requete.texte(0), QStringLiteral("CHT"));
    EXPECT_EQ(requete.texte(1), QStringLiteral("F"));
    EXPECT_EQ(requete.entier(2), 1);
}

TEST_F(Historique, RegleDesSoixanteSecondes)
{
    qint64 derniere = 0;
    // A title is always passed on and sets the moment.
    EXPECT_EQ(DeciderMiseAJourHistorique(QStringLiteral("A - Un"), T0, derniere), QStringLiteral("A - Un"));
    EXPECT_EQ(derniere, T0);
    EXPECT_FALSE(DeciderMiseAJourHistorique(MarqueurHistorique(), T0 + 59, derniere).has_value());
    EXPECT_FALSE(DeciderMiseAJourHistorique(MarqueurHistorique(), T0 - 59, derniere).has_value());
    EXPECT_EQ(derniere, T0);
    EXPECT_EQ(DeciderMiseAJourHistorique(MarqueurHistorique(), T0 + 60, derniere), QString());
    EXPECT_EQ(derniere, T0 + 60);
}

TEST_F(Historique, RenumerotationFermeLesTrous)
{
    const qint64 ids[] = {1, 2, 5, 6, 9};
    for (int i = 0; i < 5; ++i)
        inserer(ids[i], T0 + i, 100 + i);
    RenumeroterHistorique();
    const QList<QPair<qint64, qint64>> attendu{{1, 100}, {2, 101}, {3, 102}, {4, 103}, {5, 104}};
    EXPECT_EQ(lignes(), attendu);

    Executer(QStringLiteral("DELETE FROM `diffusion_historique`"));
    inserer(3, T0, 7);
    inserer(4, T0 + 1, 8);
    inserer(8, T0 + 2, 9);
    RenumeroterHistorique();
    const QList<QPair<qint64, qint64>> attendu2{{3, 7}, {4, 8}, {5, 9}};
    EXPECT_EQ(lignes(), attendu2);
}

TEST_F(Historique, SuppressionDesDoublonsConsecutifs)
{
    const qint64 titres[] = {7, 7, -1, -1, 7};
    const qint64 ids[] = {2, 4, 5, 9, 10};
    for (int i = 0; i < 5; ++i)
        inserer(ids[i], T0 + i * 10000, titres[i]);
    SupprimerDoublonsHistorique();
    const QList<QPair<qint64, qint64>> attendu{{2, 7}, {3, -1}, {4, 7}};
    EXPECT_EQ(lignes(), attendu);
}

// The pass writes again only the rows from the first one it changes, with
// their dates and listeners; the history's indexes stay whether the pass
// moves a few rows with them or most rows without them. Title ids that are
// not integers compare as SQL compares them.
TEST_F(Historique, DoublonsLesLignesSuiventLeursValeurs)
{
    using Ligne = std::tuple<qint64, qint64, QVariant, qint64>; // id, date, title id, listeners
    struct Cas
    {
        const char *nom;
        QList<std::pair<qint64, QVariant>> avant; // id, title id; date and listeners from the id
        QList<std::pair<qint64, QVariant>> apres; // id, title id of the row of that former id
    };
    const auto suite = [](qint64 premier, qint64 dernier, qint64 repete) {
        QList<std::pair<qint64, QVariant>> l;
        for (qint64 id = premier; id <= dernier; ++id)
            l.append({id, QVariant(id == repete ? id - 1 : id)});
        return l;
    };
    const Cas cas[] = {
        // A repeat near the end of a long history: two rows move.
        {"recent repeat", suite(1, 40, 39), {}},
        // A repeat near the start: nearly every row moves.
        {"early repeat", suite(1, 40, 3), {}},
        // A gap then a run of three and a marker pair.
        {"gap and runs",
         {{5, 7}, {6, 8}, {9, 8}, {10, 8}, {11, -1}, {12, -1}, {13, 9}},
         {{5, 7}, {6, 8}, {11, -1}, {13, 9}}},
        {"values that are not integers",
         {{1, 7}, {2, QStringLiteral("x")}, {3, QStringLiteral("x")}, {4, 7.5}, {5, 7.5}, {6, 7}},
         {{1, 7}, {2, QStringLiteral("x")}, {4, 7.5}, {6, 7}}},
    };
    const auto indexHistorique = [] {
        QStringList textes;
        Requete q(QStringLiteral("SELECT `name` || ':' || `sql` FROM `sqlite_master` WHERE `type` = 'index' "
                                 "AND `tbl_name` = 'diffusion_historique' ORDER BY `name`"));
        while (q.suivante())
            textes << q.texte(0);
        return textes;
    };
    const QStringList index = indexHistorique();
    ASSERT_EQ(index.size(), 2);
    for (Cas c : cas) {
        SCOPED_TRACE(c.nom);
        Executer(QStringLiteral("DELETE FROM `diffusion_historique`"));
        for (const auto &[id, titre] : std::as_const(c.avant))
            Executer(QStringLiteral("INSERT INTO `diffusion_historique` (`id`, `date`, `titre_id`, `auditeurs`) "
                                    "VALUES (?, ?, ?, ?)"),
                     {QVariant(id), QVariant(T0 + id * 100), titre, QVariant(id % 7)});
        if (c.apres.isEmpty()) {
            // The repeat goes; every other row keeps its values.
            for (const auto &l : std::as_const(c.avant))
                if (l.second.toLongLong() != l.first - 1)
                    c.apres.append(l);
        }
        SupprimerDoublonsHistorique();
        QList<Ligne> attendu;
        qint64 id = c.apres.first().first;
        for (const auto &[ancien, titre] : std::as_const(c.apres))
            attendu.append({id++, T0 + ancien * 100, titre, ancien % 7});
        QList<Ligne> obtenu;
        Requete q(
            QStringLiteral("SELECT `id`, `date`, `titre_id`, `auditeurs` FROM `diffusion_historique` ORDER BY `id`"));
        while (q.suivante()) {
            const QVariant titre = q.type(2) == SQLITE_INTEGER ? QVariant(q.entier(2))
                : q.type(2) == SQLITE_FLOAT                    ? QVariant(q.reel(2))
                : q.type(2) == SQLITE_TEXT                     ? QVariant(q.texte(2))
                                                               : QVariant();
            obtenu.append({q.entier(0), q.entier(1), titre, q.entier(3)});
        }
        EXPECT_EQ(obtenu, attendu);
        EXPECT_EQ(indexHistorique(), index);
        EXPECT_EQ(ValeurUnique(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
}

// Inside a caller's transaction (the start-up passes) a pass that fails
// half-way leaves the history and its indexes as they were, and the
// caller's commit stores nothing half done.
TEST_F(Historique, UnePasseEnErreurNeLaisseRienAMoitie)
{
    for (qint64 id : {1, 2, 5, 6, 9})
        inserer(id, T0 + id, 100 + id);
    const QList<QPair<qint64, qint64>> avant = lignes();
    const QVariant index = ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM `sqlite_master` WHERE `type` = 'index' "
                                                       "AND `tbl_name` = 'diffusion_historique'"));
    // The last row written back is refused.
    Executer(QStringLiteral("CREATE TEMP TRIGGER `refus` BEFORE INSERT ON `main`.`diffusion_historique` "
                            "WHEN NEW.`titre_id` = 109 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    {
        Transaction transaction;
        RenumeroterHistorique(ConnexionBDD()->handle);
        SupprimerDoublonsHistorique(ConnexionBDD()->handle);
        ASSERT_TRUE(transaction.valider());
    }
    EXPECT_EQ(lignes(), avant);
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM `sqlite_master` WHERE `type` = 'index' "
                                          "AND `tbl_name` = 'diffusion_historique'")),
              index);
    Executer(QStringLiteral("DROP TRIGGER `refus`"));
    RenumeroterHistorique();
    const QList<QPair<qint64, qint64>> apres{{1, 101}, {2, 102}, {3, 105}, {4, 106}, {5, 109}};
    EXPECT_EQ(lignes(), apres);
}

// A commit that fails stores nothing and says nothing was stored: the
// playlist grid is not told of a title that is not there, and the next
// record (or pass) finds the history as it was and does it all.
TEST_F(Historique, UnCommitEnEchecNeLaisseRienEtNeDitRien)
{
    using Lignes = QList<QPair<qint64, qint64>>;
    struct Cas
    {
        const char *nom;
        std::function<void()> preparer;
        std::function<TInfoMiseAJourHistorique()> enregistrer;
        Lignes apres; // the history once the second try went through
    };
    const auto trous = [] {
        inserer(1, T0, 7);
        inserer(4, T0 + 10000, 7);
        inserer(6, T0 + 20000, -1);
    };
    const Cas cas[] = {
        {"a new artist and title", [] {},
         [] { return enregistrer(QStringLiteral("Zaz"), QStringLiteral("Je veux"), T0); }, Lignes{{1, 1}}},
        {"a marker row", [] {}, [] { return enregistrer({}, {}, T0, -1, true); }, Lignes{{1, -1}}},
        {"the renumbering", trous,
         [] {
             RenumeroterHistorique();
             return TInfoMiseAJourHistorique{};
         },
         Lignes{{1, 7}, {2, 7}, {3, -1}}},
        {"the removal of repeated rows", trous,
         [] {
             SupprimerDoublonsHistorique();
             return TInfoMiseAJourHistorique{};
         },
         Lignes{{1, 7}, {2, -1}}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        for (const char *table : {"diffusion_historique", "diffusion_playlist_titres", "diffusion_playlist_artistes"})
            Executer(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
        c.preparer();
        const Lignes avant = lignes();
        {
            test::CommitsEnEchec echec;
            const TInfoMiseAJourHistorique info = c.enregistrer();
            EXPECT_EQ(echec.restants(), 0);
            EXPECT_FALSE(info.TitreCree);
            EXPECT_FALSE(info.DiffusionAjoutee);
            EXPECT_EQ(info.Titre.Id, 0);
            EXPECT_EQ(info.Titre.ArtisteId, 0);
        }
        EXPECT_EQ(lignes(), avant);
        EXPECT_EQ(compte(QStringLiteral("diffusion_playlist_titres")), 0);
        EXPECT_EQ(compte(QStringLiteral("diffusion_playlist_artistes")), 0);

        c.enregistrer();
        EXPECT_EQ(lignes(), c.apres);
    }
}

} // namespace
