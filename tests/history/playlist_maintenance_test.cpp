// The batch operations on small databases: what each one leaves in the
// titles, artists and history, what a stop keeps, and the name split.
#include "history/playlist_maintenance.h"

#include "foundation/database.h"
#include "foundation/texts.h"
#include "history/playlist_columns.h"
#include "support/database_fixture.h"

#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Seeds artists, titles and plays, runs a batch operation on them, then reads the tables back with
// plain SQL. The helpers share the database and no members, so a row written by one statement is
// seen by the next. A test inserts through artiste, titre and historique, hands a TMaintenance to
// lancer, and checks both its counters and what lireHistorique, ids and valeur find afterwards.
// Plays are compared in id order, because which plays are neighbours decides whether a row counts
// as a repeat. A play whose title id is -1 is a marker: it belongs to no title but still separates
// the plays around it.
class MaintenancePlaylist : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        // A fatal assertion only returns from the function it fails in. The macro makes a failed
        // base set-up end this one too, before anything else runs.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        RetablirTextesFrancais();
    }

    static void artiste(qint64 id, const QString &alias, const QString &nom = {}, const QString &prenom = {})
    {
        Executer(
            QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste, nom, prenom) VALUES (?, ?, ?, ?)"),
            {id, alias, nom, prenom});
    }
    static void titre(qint64 id, const QString &texte, qint64 artisteId, qint64 duree = 0)
    {
        // Every title starts with transmis at 1, so a 0 read later can only come from the
        // operation under test.
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, duree, transmis) "
                                "VALUES (?, ?, ?, ?, 1)"),
                 {id, texte, artisteId, duree});
    }
    // Plays as (date, title id), ids in order.
    static void historique(const QList<std::pair<qint64, qint64>> &lignes)
    {
        // Ids are left to the database and follow the list's order, which lets a test state
        // neighbouring plays simply by writing them next to each other.
        for (const auto &[date, titreId] : lignes)
            Executer(QStringLiteral("INSERT INTO diffusion_historique (date, titre_id) VALUES (?, ?)"),
                     {date, titreId});
    }
    static QList<std::pair<qint64, qint64>> lireHistorique()
    {
        QList<std::pair<qint64, qint64>> lignes;
        // Sorted by id and not by date, so a comparison also checks the order of the rows. Here
        // Requete is the query class; in lancer the same name is a member of TMaintenance.
        Requete q(QStringLiteral("SELECT date, titre_id FROM diffusion_historique ORDER BY id"));
        while (q.suivante())
            lignes.append({q.entier(0), q.entier(1)});
        return lignes;
    }
    static QList<qint64> ids(const char *table)
    {
        QList<qint64> liste;
        // A table name cannot be a bound parameter in SQL, so it is pasted into the text. Callers
        // pass literals only.
        Requete q(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(QLatin1String(table)));
        while (q.suivante())
            liste.append(q.entier(0));
        return liste;
    }
    static QVariant valeur(const QString &sql, const QVariantList &valeurs = {}) { return ValeurUnique(sql, valeurs); }
    static TMaintenance &lancer(TMaintenance &m, int operation, const QList<qint64> &liste, int colonne = 0,
                                qint64 cible = 0)
    {
        // Only these four fields are written, so a callback set on m beforehand survives. Their
        // meaning depends on the operation: IdCible is the title or artist that absorbs the others
        // in a merge, but the title whose value is read in a copy.
        m.Requete.Operation = operation;
        m.Requete.Ids = liste;
        m.Requete.Colonne = colonne;
        m.Requete.IdCible = cible;
        // Callers read the counters and tables right after this call, so the whole run must be
        // over when it returns.
        ExecuterMaintenance(m);
        return m;
    }
};

TEST_F(MaintenancePlaylist, MergingTitlesMovesThePlaysCollapsesRepeatsAndDropsOrphanArtists)
{
    artiste(1, QStringLiteral("A"));
    artiste(2, QStringLiteral("B"));
    titre(10, QStringLiteral("Un"), 1);
    titre(20, QStringLiteral("Deux"), 2);
    titre(30, QStringLiteral("Trois"), 1);
    // Once title 20 becomes 10, the first three plays all name title 10. Those at 200 and 300 then
    // repeat the one at 100 and go, while 500 stays because title 30 at 400 separates it.
    historique({{100, 10}, {200, 20}, {300, 10}, {400, 30}, {500, 20}});
    TMaintenance m;
    // The target is also in the list of titles to merge. It must be skipped, or the merge would
    // delete the title that receives the plays.
    lancer(m, kMaintenanceFusionTitres, {20, 10}, kColonneTitre, 10);
    EXPECT_FALSE(m.Erreur);
    EXPECT_EQ(m.Total, 3);
    EXPECT_EQ(m.Avancement, 3);
    // Title 10 is the target itself: it stays.
    EXPECT_EQ(ids("diffusion_playlist_titres"), (QList<qint64>{10, 30}));
    // Artist 2 had only title 20, so it goes with it. Artist 1 still owns titles 10 and 30.
    EXPECT_EQ(ids("diffusion_playlist_artistes"), QList<qint64>{1});
    EXPECT_EQ(lireHistorique(), (QList<std::pair<qint64, qint64>>{{100, 10}, {400, 30}, {500, 10}}));
}

TEST_F(MaintenancePlaylist, MergingArtistsMergesTitlesOfTheSameTextAndMovesTheOthers)
{
    artiste(1, QStringLiteral("Cible"));
    artiste(2, QStringLiteral("Source"));
    titre(10, QStringLiteral("Commun"), 1);
    titre(20, QStringLiteral("Commun"), 2);
    titre(21, QStringLiteral("Propre"), 2);
    // Titles 20 and 10 become the same title, but the play of title 21 stands between them, so no
    // row is dropped and only the title id at 100 changes.
    historique({{100, 20}, {200, 21}, {300, 10}});
    TMaintenance m;
    lancer(m, kMaintenanceFusionArtistes, {2}, kColonneArtiste, 1);
    EXPECT_FALSE(m.Erreur);
    EXPECT_EQ(m.Total, 3);
    EXPECT_EQ(ids("diffusion_playlist_artistes"), QList<qint64>{1});
    EXPECT_EQ(ids("diffusion_playlist_titres"), (QList<qint64>{10, 21}));
    // A moved title keeps its id but changes artist, and its transmis falls from 1 to 0. Joining
    // both values in one string checks them with a single read.
    EXPECT_EQ(
        valeur(QStringLiteral("SELECT artiste_id || '/' || transmis FROM diffusion_playlist_titres WHERE id = 21"))
            .toString(),
        QStringLiteral("1/0"));
    EXPECT_EQ(lireHistorique(), (QList<std::pair<qint64, qint64>>{{100, 10}, {200, 21}, {300, 10}}));
}

TEST_F(MaintenancePlaylist, LinkingTitlesMergesIntoTheTargetsTitleOfTheSameTextElseMovesThem)
{
    artiste(1, QStringLiteral("Cible"));
    artiste(2, QStringLiteral("Autre"));
    artiste(3, QStringLiteral("Troisième"));
    titre(10, QStringLiteral("Commun"), 1);
    titre(20, QStringLiteral("Commun"), 2);
    titre(30, QStringLiteral("Seul"), 3);
    titre(40, QStringLiteral("Reste"), 2);
    historique({{100, 20}, {200, 30}});
    TMaintenance m;
    // The three ids take three paths: 20 has the same text as the target's title 10 and is folded
    // into it, 30 has no match and is moved, and 10 already belongs to artist 1 and stays as it
    // is.
    lancer(m, kMaintenanceLierTitres, {20, 30, 10}, kColonneArtiste, 1);
    EXPECT_FALSE(m.Erreur);
    EXPECT_EQ(ids("diffusion_playlist_titres"), (QList<qint64>{10, 30, 40}));
    EXPECT_EQ(valeur(QStringLiteral("SELECT artiste_id FROM diffusion_playlist_titres WHERE id = 30")).toLongLong(), 1);
    // Artist 3 lost its only title; artist 2 keeps one.
    EXPECT_EQ(ids("diffusion_playlist_artistes"), (QList<qint64>{1, 2}));
    EXPECT_EQ(lireHistorique(), (QList<std::pair<qint64, qint64>>{{100, 10}, {200, 30}}));
}

TEST_F(MaintenancePlaylist, MergesAndLinksRemoveOnlyTheRepeatsTheyMake)
{
    // Title 2 (artist 2) becomes title 1 (artist 1) in each case. Rows at
    // 110 (title 1 again) and 130 (a second marker) were repeats already,
    // and so were 510 and 520, the plays of a title nothing touches: they
    // stay. The rows at 210 and 410 become repeats and go.
    struct Cas
    {
        // Shown by SCOPED_TRACE, so a failure in the shared checks tells which operation caused
        // it.
        const char *nom;
        int operation;
        QList<qint64> ids;
        int colonne;
        qint64 cible;
    };
    const Cas cas[] = {
        {"merge titles", kMaintenanceFusionTitres, {2}, kColonneTitre, 1},
        {"merge artists", kMaintenanceFusionArtistes, {2}, kColonneArtiste, 1},
        {"link titles", kMaintenanceLierTitres, {2}, kColonneArtiste, 1},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case inserts the same ids again, so the previous rows must go first. Plays are
        // removed before titles and titles before artists, so no row ever points to a missing one.
        Executer(QStringLiteral("DELETE FROM diffusion_historique"));
        Executer(QStringLiteral("DELETE FROM diffusion_playlist_titres"));
        Executer(QStringLiteral("DELETE FROM diffusion_playlist_artistes"));
        artiste(1, QStringLiteral("A"));
        artiste(2, QStringLiteral("B"));
        artiste(3, QStringLiteral("C"));
        titre(1, QStringLiteral("Un"), 1);
        // Same text as title 1 on purpose: the artist merge and the link then fold this title into
        // title 1, as the title merge does, and all three cases can share one expected history.
        titre(2, QStringLiteral("Un"), 2);
        titre(3, QStringLiteral("Deux"), 3);
        // The play at 200 also turns into title 1 but follows a marker, so it is no repeat and
        // stays. The next one, at 210, then has the same title just before it.
        historique({{100, 1},
                    {110, 1},
                    {120, -1},
                    {130, -1},
                    {200, 2},
                    {210, 1},
                    {300, 3},
                    {400, 1},
                    {410, 2},
                    {500, 3},
                    {510, 3},
                    {520, 3}});
        TMaintenance m;
        lancer(m, c.operation, c.ids, c.colonne, c.cible);
        EXPECT_FALSE(m.Erreur);
        EXPECT_EQ(
            lireHistorique(),
            (QList<std::pair<qint64, qint64>>{
                {100, 1}, {110, 1}, {120, -1}, {130, -1}, {200, 1}, {300, 3}, {400, 1}, {500, 3}, {510, 3}, {520, 3}}));
        // Two of the twelve rows went from the middle, so ids running from 1 to 10 without a gap
        // show that the remaining plays were renumbered in order.
        EXPECT_EQ(ids("diffusion_historique"), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    }
}

TEST_F(MaintenancePlaylist, CopyingAValueWritesTheTargetsValueAndClearsTransmisButForTheIntroTiming)
{
    artiste(1, QStringLiteral("A"));
    titre(10, QStringLiteral("Source"), 1);
    titre(20, QStringLiteral("Copie"), 1);
    titre(30, QStringLiteral("Intacte"), 1);
    // Title 10 is the one read from. Its marque is NULL so that copying an absent value is covered
    // as well as copying text and a number.
    Executer(QStringLiteral("UPDATE diffusion_playlist_titres SET genre = 'JAZ', intro_timing = 4.5, marque = NULL "
                            "WHERE id = 10"));
    // Gives the receiving title a value to lose: without it, a copy of NULL that did nothing would
    // pass.
    Executer(QStringLiteral("UPDATE diffusion_playlist_titres SET marque = 'Label' WHERE id = 20"));
    struct Cas
    {
        int colonne;
        // An SQL expression and not just a column name. typeof shows that 4.5 arrives as a real
        // and not as text, and ifnull turns NULL into a word, since a NULL and an empty text would
        // both read as an empty string.
        const char *lecture;
        const char *attendu;
        // Value expected after the copy: 0 for the genre and marque, 1 for the intro timing, which
        // leaves the flag alone.
        qint64 transmis;
    };
    const Cas cas[] = {
        {kColonneGenre, "genre", "JAZ", 0},
        {kColonneIntroTiming, "typeof(intro_timing) || intro_timing", "real4.5", 1},
        {kColonneMarque, "ifnull(marque, 'NULL')", "NULL", 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.lecture);
        // The genre copy clears the flag, so it is set again before each case. Otherwise the intro
        // timing case would find 0 whatever it did.
        Executer(QStringLiteral("UPDATE diffusion_playlist_titres SET transmis = 1"));
        TMaintenance m;
        lancer(m, kMaintenanceCopierValeur, {20}, c.colonne, 10);
        EXPECT_FALSE(m.Erreur);
        EXPECT_EQ(
            valeur(
                QStringLiteral("SELECT %1 FROM diffusion_playlist_titres WHERE id = 20").arg(QLatin1String(c.lecture)))
                .toString(),
            QLatin1String(c.attendu));
        EXPECT_EQ(valeur(QStringLiteral("SELECT transmis FROM diffusion_playlist_titres WHERE id = 20")).toLongLong(),
                  c.transmis);
        // Title 30 is not in the list and must keep the genre it got on insertion, which proves
        // that the update is limited to the requested ids.
        EXPECT_EQ(valeur(QStringLiteral("SELECT genre FROM diffusion_playlist_titres WHERE id = 30")).toString(),
                  QStringLiteral("CHT"));
    }
    // The artist's columns and the ids are not the titles' to copy.
    for (int colonne : {int(kColonneArtiste), int(kColonneNom), int(kColonneId), 99}) {
        // A new object for each column, so an error flag left by one refusal cannot make the next
        // one pass.
        TMaintenance m;
        lancer(m, kMaintenanceCopierValeur, {20}, colonne, 10);
        EXPECT_TRUE(m.Erreur) << colonne;
    }
}

TEST_F(MaintenancePlaylist, EstimatedDurationsAreTheMeanPlayLengthRoundedHalfUp)
{
    artiste(1, QStringLiteral("A"));
    titre(10, QStringLiteral("Trois fois"), 1, 1);
    titre(20, QStringLiteral("Deux fois"), 1, 2);
    titre(30, QStringLiteral("Jamais"), 1, 33);
    titre(40, QStringLiteral("Dernier"), 1, 44);
    titre(50, QStringLiteral("Hors liste"), 1, 55);
    // 10: 200, 210, 215 s; 20: 200, 201 s; 40 is the last row (no length).
    historique({{1000, 10}, {1200, 20}, {1400, -1}, {2000, 10}, {2210, 50}, {2300, 20}, {2501, 10}, {2716, 40}});
    TMaintenance m;
    lancer(m, kMaintenanceDurees, {10, 20, 30, 40}, kColonneDuree);
    EXPECT_FALSE(m.Erreur);
    // Total counts the four requested titles, while Avancement stops at 3 because title 30 was
    // never played. A progress count below Total is therefore not by itself the sign of a stop or
    // an error.
    EXPECT_EQ(m.Total, 4);
    EXPECT_EQ(m.Avancement, 3); // one step per title with plays
    // Title 30 has no plays and keeps its 33, but title 40 has one without a length and drops from
    // 44 to 0. Title 50 was played for 90 seconds and still keeps 55, being outside the list.
    const std::pair<qint64, qint64> attendus[] = {{10, 208}, {20, 201}, {30, 33}, {40, 0}, {50, 55}};
    for (const auto &[id, duree] : attendus)
        EXPECT_EQ(valeur(QStringLiteral("SELECT duree FROM diffusion_playlist_titres WHERE id = ?"), {id}).toLongLong(),
                  duree)
            << id;
}

TEST_F(MaintenancePlaylist, DeletingByTitleKeepsItsPlaysAsMarkersAndByArtistTakesItsTitles)
{
    struct Cas
    {
        // Says what the ids are: titles with kColonneId, artists with kColonneArtisteId.
        int colonne;
        QList<qint64> ids;
        QList<qint64> titresRestants;
        QList<qint64> artistesRestants;
        QList<std::pair<qint64, qint64>> historique;
    };
    const Cas cas[] = {
        {kColonneId, {20}, {10, 30}, {1, 2}, {{100, 10}, {200, -1}, {300, 30}, {400, 10}}},
        {kColonneId, {30}, {10, 20}, {1}, {{100, 10}, {200, 20}, {300, -1}, {400, 10}}},
        // Every deleted play stays as a marker, even one after another.
        {kColonneArtisteId, {1}, {30}, {2}, {{100, -1}, {200, -1}, {300, 30}, {400, -1}}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.colonne);
        Executer(QStringLiteral("DELETE FROM diffusion_historique"));
        Executer(QStringLiteral("DELETE FROM diffusion_playlist_titres"));
        Executer(QStringLiteral("DELETE FROM diffusion_playlist_artistes"));
        artiste(1, QStringLiteral("A"));
        artiste(2, QStringLiteral("B"));
        titre(10, QStringLiteral("Un"), 1);
        titre(20, QStringLiteral("Deux"), 1);
        titre(30, QStringLiteral("Trois"), 2);
        // Titles 10 and 20 belong to artist 1 and title 30 alone to artist 2. Deleting title 20
        // thus leaves both artists, while deleting title 30 removes artist 2 as well.
        historique({{100, 10}, {200, 20}, {300, 30}, {400, 10}});
        TMaintenance m;
        lancer(m, kMaintenanceSupprimer, c.ids, c.colonne);
        EXPECT_FALSE(m.Erreur);
        EXPECT_EQ(ids("diffusion_playlist_titres"), c.titresRestants);
        EXPECT_EQ(ids("diffusion_playlist_artistes"), c.artistesRestants);
        EXPECT_EQ(lireHistorique(), c.historique);
    }
}

TEST_F(MaintenancePlaylist, ClearingEmptiesHistoryTitlesAndArtists)
{
    artiste(1, QStringLiteral("A"));
    titre(10, QStringLiteral("Un"), 1);
    historique({{100, 10}});
    TMaintenance m;
    // Takes no ids: the operation covers the whole tables and counts as a single step.
    lancer(m, kMaintenanceVider, {});
    EXPECT_FALSE(m.Erreur);
    EXPECT_EQ(m.Avancement, 1);
    // Counts cannot be negative, so a sum of 0 proves that all three tables are empty.
    EXPECT_EQ(valeur(QStringLiteral("SELECT (SELECT COUNT(*) FROM diffusion_historique) + (SELECT COUNT(*) FROM "
                                    "diffusion_playlist_titres) + (SELECT COUNT(*) FROM diffusion_playlist_artistes)"))
                  .toLongLong(),
              0);
}

TEST_F(MaintenancePlaylist, NamesComeFromTwoWordAliasesOnly)
{
    struct Cas
    {
        const char *alias;
        // The column decides which word comes first: with kColonneNom the alias reads as nom then
        // prenom, with kColonnePrenom the other way round.
        int colonne;
        const char *nom;
        const char *prenom;
    };
    const Cas cas[] = {
        {"Dupont  Jean", kColonneNom, "Dupont", "Jean"},
        {" Jean   Dupont ", kColonnePrenom, "Dupont", "Jean"},
        {"Jean Pierre Dupont", kColonneNom, "ancien", "gardé"},
        {"Madonna", kColonnePrenom, "ancien", "gardé"},
    };
    qint64 id = 1;
    for (const Cas &c : cas) {
        // The old names are filled in to show that an alias of one or three words leaves them
        // untouched instead of blanking them. That is not an error either.
        artiste(id, QString::fromUtf8(c.alias), QStringLiteral("ancien"), QStringLiteral("gardé"));
        TMaintenance m;
        lancer(m, kMaintenanceNomPrenom, {id}, c.colonne);
        EXPECT_FALSE(m.Erreur);
        EXPECT_EQ(
            valeur(QStringLiteral("SELECT nom || '|' || prenom FROM diffusion_playlist_artistes WHERE id = ?"), {id})
                .toString(),
            QString::fromUtf8(c.nom) + u'|' + QString::fromUtf8(c.prenom))
            << c.alias;
        // Rows are not cleared between cases, so each alias gets an artist of its own.
        ++id;
    }
}

TEST_F(MaintenancePlaylist, SwappingTurnsTwoWordAuthorsAroundAndExchangesArtistNames)
{
    artiste(1, QStringLiteral("A"), QStringLiteral("Nom"), QStringLiteral("Prénom"));
    // Only one of the two names is filled: the exchange must still take place and leave nom empty.
    artiste(2, QStringLiteral("B"), QStringLiteral("Seul"), QString());
    titre(10, QStringLiteral("Un"), 1);
    titre(20, QStringLiteral("Deux"), 1);
    Executer(QStringLiteral("UPDATE diffusion_playlist_titres SET auteur = 'Jean  Dupont', compositeur = 'A B C' "
                            "WHERE id = 10"));
    Executer(QStringLiteral("UPDATE diffusion_playlist_titres SET compositeur = 'Paul Durand' WHERE id = 20"));
    TMaintenance auteurs;
    // Author and composer are swapped by separate runs on the same title 10, so the final read
    // also shows that neither run disturbs the other column.
    lancer(auteurs, kMaintenancePermuter, {10}, kColonneAuteur);
    TMaintenance compositeurs;
    lancer(compositeurs, kMaintenancePermuter, {10, 20}, kColonneCompositeur);
    TMaintenance noms;
    lancer(noms, kMaintenancePermuter, {1, 2}, kColonneNom);
    // The two words change places and the double space becomes a single one. Three words have no
    // clear halves and stay as they are. The flag is still 1, so a swap does not clear transmis.
    EXPECT_EQ(valeur(QStringLiteral("SELECT auteur || '|' || compositeur || '|' || transmis FROM "
                                    "diffusion_playlist_titres WHERE id = 10"))
                  .toString(),
              QStringLiteral("Dupont Jean|A B C|1"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT compositeur FROM diffusion_playlist_titres WHERE id = 20")).toString(),
              QStringLiteral("Durand Paul"));
    // The inner query sorts by id so that the artists are joined in a known order, and ifnull
    // keeps an empty name from turning the whole pair into NULL.
    EXPECT_EQ(valeur(QStringLiteral("SELECT group_concat(ifnull(nom, '') || '/' || ifnull(prenom, ''), ',') FROM "
                                    "(SELECT * FROM diffusion_playlist_artistes ORDER BY id)"))
                  .toString(),
              QStringLiteral("Prénom/Nom,/Seul"));
}

TEST_F(MaintenancePlaylist, AStopKeepsTheStepsAlreadyDone)
{
    artiste(1, QStringLiteral("A"));
    titre(10, QStringLiteral("Cible"), 1);
    titre(20, QStringLiteral("Premier"), 1);
    titre(30, QStringLiteral("Second"), 1);
    historique({{100, 20}, {200, 30}});
    TMaintenance m;
    // Asks for the stop from inside the run, at the first progress report. It must be set before
    // lancer, which starts the work at once, and m must outlive the callback that refers to it.
    m.Progression = [&m] { m.Arret = true; };
    lancer(m, kMaintenanceFusionTitres, {20, 30}, kColonneTitre, 10);
    // A stop is a normal end, not an error. Title 20 is fully merged, its play included, and title
    // 30 is not started, so no title is left half done.
    EXPECT_FALSE(m.Erreur);
    EXPECT_EQ(m.Avancement, 1);
    EXPECT_EQ(ids("diffusion_playlist_titres"), (QList<qint64>{10, 30}));
    EXPECT_EQ(lireHistorique(), (QList<std::pair<qint64, qint64>>{{100, 10}, {200, 30}}));
}

TEST_F(MaintenancePlaylist, AStatementErrorKeepsWhatWasDoneAndReportsIt)
{
    artiste(1, QStringLiteral("A"));
    titre(10, QStringLiteral("Un"), 1);
    titre(20, QStringLiteral("Deux"), 1);
    // Makes the database refuse any update of artist 2, and only that one. Inserting the row below
    // still works, since the trigger fires on updates alone.
    Executer(QStringLiteral("CREATE TRIGGER refus BEFORE UPDATE ON diffusion_playlist_artistes WHEN NEW.id = 2 "
                            "BEGIN SELECT RAISE(ABORT, 'refusé'); END"));
    artiste(2, QStringLiteral("Deux Mots"));
    Executer(QStringLiteral("UPDATE diffusion_playlist_artistes SET artiste = 'Trois Mots' WHERE id = 1"));
    TMaintenance m;
    // Artist 1 comes first in the list and succeeds, then artist 2 fails. The name written for
    // artist 1 must survive the failure, so the run is not undone as a whole.
    lancer(m, kMaintenanceNomPrenom, {1, 2}, kColonneNom);
    EXPECT_TRUE(m.Erreur);
    EXPECT_EQ(valeur(QStringLiteral("SELECT nom FROM diffusion_playlist_artistes WHERE id = 1")).toString(),
              QStringLiteral("Trois"));
}

// Tests the split by itself, without the fixture, as it needs no database. Leading, trailing and
// repeated blanks, tabs included, do not count as words.
TEST(DecoupeNomPrenom, SplitsExactlyTwoWords)
{
    struct Cas
    {
        const char *texte;
        int colonne;
        // Both parts are empty when the text does not have exactly two words. Qt treats a null and
        // an empty string as equal, so the checks accept either.
        const char *nom;
        const char *prenom;
    };
    const Cas cas[] = {
        {"Dupont Jean", kColonneNom, "Dupont", "Jean"},
        {"Jean Dupont", kColonnePrenom, "Dupont", "Jean"},
        {"  Dupont \t  Jean ", kColonneNom, "Dupont", "Jean"},
        {"Jean Pierre Dupont", kColonneNom, "", ""},
        {"Seul", kColonnePrenom, "", ""},
        {"", kColonneNom, "", ""},
    };
    for (const Cas &c : cas) {
        const TDecoupeNomPrenom d = DecouperNomPrenom(c.colonne, QString::fromUtf8(c.texte));
        EXPECT_EQ(d.Nom, QString::fromUtf8(c.nom)) << c.texte;
        EXPECT_EQ(d.Prenom, QString::fromUtf8(c.prenom)) << c.texte;
    }
}

} // namespace
