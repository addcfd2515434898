// Storing the titles grid's edits in a temporary database: which columns
// clear transmis, the stored types, moving a title to a new artist, and
// titles added by hand with their placeholders.
#include "history/playlist_editing.h"

#include "support/database_fixture.h"
#include "foundation/database.h"
#include "foundation/text_routines.h"
#include "foundation/texts.h"

#include <QRegularExpression>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Each test starts from one artist (id 1, 'Les Uns') holding one title (id 1, 'Premier') with
// transmis at 1, so that an edit which clears the flag can be told from one that leaves it.
class EditionPlaylist : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        // An ASSERT that fails inside the base SetUp only leaves that function. The wrapper makes
        // this SetUp stop too, before the inserts run against a database that did not open.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        RetablirTextesFrancais();
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste, nom, prenom) "
                                "VALUES (1, 'Les Uns', 'Uns', 'Les')"));
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, transmis) "
                                "VALUES (1, 'Premier', 1, 1)"));
    }

    // The column goes into the SQL text with arg(), since a bound parameter can stand for a value
    // but not for a name. This also lets a caller pass an expression such as typeof(...).
    static QVariant lire(const QString &colonne, qint64 id = 1)
    {
        return ValeurUnique(QStringLiteral("SELECT %1 FROM diffusion_playlist_titres WHERE id = ?").arg(colonne), {id});
    }
    // There is no WHERE, so every title goes back to 1 and a 0 read afterwards must come from the
    // edit just made.
    static void transmis() { Executer(QStringLiteral("UPDATE diffusion_playlist_titres SET transmis = 1")); }
};

} // namespace

TEST_F(EditionPlaylist, EveryOwnColumnButTheIntroTimingClearsTransmis)
{
    // typeSql is what SQLite's typeof() must answer for the stored value. It catches a number kept
    // as text, which would look the same once read with toString().
    struct Cas
    {
        int champ;
        const char *valeur;
        const char *typeSql;
        const char *stocke;
    };
    // An empty duration is stored as the integer 0, while an empty ISRC stays an empty text. The 3
    // given for kColonneInterpretesPresents must come out as 1.
    const Cas cas[] = {
        {kColonneTitre, "Second", "text", "Second"},
        {kColonneDuree, "3723", "integer", "3723"},
        {kColonneDuree, "", "integer", "0"},
        {kColonneIsrc, "FRZ039800212", "text", "FRZ039800212"},
        {kColonneIsrc, "", "text", ""},
        {kColonneCodeBarre, "3259130001234", "text", "3259130001234"},
        {kColonneGenre, "RO", "text", "RO"},
        {kColonneMarque, " Label ", "text", " Label "},
        {kColonneRondelle, "1", "integer", "1"},
        {kColonnePiste, "0", "integer", "0"},
        {kColonneTraite, "1", "integer", "1"},
        {kColonneInterpretesPresents, "3", "integer", "1"},
    };
    for (const Cas &c : cas) {
        // The previous case left transmis at 0; without this reset the last check of the loop
        // would pass even if the edit cleared nothing.
        transmis();
        const QString nom = NomChampPlaylist(c.champ);
        ASSERT_TRUE(EnregistrerChampTitre(1, c.champ, QString::fromUtf8(c.valeur))) << c.champ;
        EXPECT_EQ(lire(QStringLiteral("typeof(%1)").arg(nom)).toString(), QString::fromUtf8(c.typeSql)) << c.champ;
        EXPECT_EQ(lire(nom).toString(), QString::fromUtf8(c.stocke)) << c.champ;
        EXPECT_EQ(lire(QStringLiteral("transmis")).toInt(), 0) << c.champ;
    }

    transmis();
    ASSERT_TRUE(EnregistrerChampTitre(1, kColonneIntroTiming, ValeurIntroTiming(QStringLiteral("12,34"), u',')));
    EXPECT_DOUBLE_EQ(lire(QStringLiteral("intro_timing")).toDouble(), 12.3);
    EXPECT_EQ(lire(QStringLiteral("transmis")).toInt(), 1);

    // The artist's columns touch the artists table alone.
    ASSERT_TRUE(EnregistrerChampArtiste(1, kColonneNom, QStringLiteral(" Nom ")));
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT nom FROM diffusion_playlist_artistes WHERE id = 1")).toString(),
              QStringLiteral(" Nom "));
    // The flag was last set before the intro timing edit, so this also shows that neither that
    // edit nor the artist's one cleared it.
    EXPECT_EQ(lire(QStringLiteral("transmis")).toInt(), 1);

    // Ids and the alias are not a title's own columns.
    EXPECT_FALSE(EnregistrerChampTitre(1, kColonneId, QStringLiteral("9")));
    EXPECT_FALSE(EnregistrerChampTitre(1, kColonneArtiste, QStringLiteral("X")));
    EXPECT_FALSE(EnregistrerChampArtiste(1, kColonneTitre, QStringLiteral("X")));
}

TEST_F(EditionPlaylist, AThisTitleOnlyAliasMovesTheTitleToItsOwnNewArtist)
{
    // A second title under artist 1 lets the test see that only title 1 moves: the artist's count
    // goes from 2 to 1, not to 0.
    Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES (2, 'Autre', 1)"));
    EXPECT_EQ(NombreTitresArtiste(1), 2);
    EXPECT_EQ(ArtisteNomme(QStringLiteral("*"), 1), 0);
    const qint64 nouvel = LierTitreANouvelArtiste(1, QStringLiteral("*"));
    EXPECT_EQ(ArtisteNomme(QStringLiteral("*"), 1), nouvel);
    EXPECT_EQ(lire(QStringLiteral("artiste_id")).toLongLong(), nouvel);
    EXPECT_EQ(lire(QStringLiteral("transmis")).toInt(), 0);
    EXPECT_EQ(NombreTitresArtiste(1), 1);
    // The last argument is a title id to pass over: with 0 the search finds title 2, with 2 it
    // finds nothing and answers 0.
    EXPECT_EQ(TitreDeLArtiste(1, QStringLiteral("Autre"), 0), 2);
    EXPECT_EQ(TitreDeLArtiste(1, QStringLiteral("Autre"), 2), 0);
}

TEST_F(EditionPlaylist, TwoAddsGiveTwoPlaceholdersAndAnEmptyGridGetsAnArtist)
{
    TNouveauTitre courant;
    courant.ArtisteId = 1;
    courant.Artiste = QStringLiteral("Les Uns");
    // The first draw repeats on purpose: the second add must draw again.
    QStringList tirages = {QStringLiteral("AAAAAAAA"), QStringLiteral("AAAAAAAA"), QStringLiteral("BBBBBBBB")};
    // takeFirst() needs a list that is not empty, so tirages must hold at least as many draws as
    // the adds use. The capture is by reference, which lets the test refill the list further down.
    auto lettres = [&](int n) {
        EXPECT_EQ(n, 8);
        return tirages.takeFirst();
    };
    const TNouveauTitre a = AjouterTitrePlaylist(courant, QStringLiteral("  "), lettres);
    const TNouveauTitre b = AjouterTitrePlaylist(courant, QString(), lettres);
    EXPECT_EQ(a.Titre, QStringLiteral("Titre (AAAAAAAA)"));
    EXPECT_EQ(b.Titre, QStringLiteral("Titre (BBBBBBBB)"));
    EXPECT_NE(a.Id, b.Id);
    EXPECT_EQ(lire(QStringLiteral("titre"), b.Id).toString(), b.Titre);
    EXPECT_EQ(lire(QStringLiteral("artiste_id"), b.Id).toLongLong(), 1);
    // The schema's defaults fill the rest.
    EXPECT_EQ(lire(QStringLiteral("genre"), b.Id).toString(), QStringLiteral("CHT"));

    // The search text names the title; taken already, a placeholder instead.
    const TNouveauTitre c = AjouterTitrePlaylist(courant, QStringLiteral(" Premier "), LettresAleatoires);
    // The blanks around " Premier " do not make it a free name: artist 1 already has that title.
    // The letters are random here, so only the shape of the placeholder can be checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Titre \\([A-Z]{8}\\)$")).match(c.Titre).hasMatch())
        << c.Titre.toStdString();

    // No current row: a new artist, named by the search text when it is free.
    const TNouveauTitre d = AjouterTitrePlaylist(std::nullopt, QStringLiteral("Les Autres"), LettresAleatoires);
    EXPECT_EQ(d.Artiste, QStringLiteral("Les Autres"));
    EXPECT_EQ(ArtisteNomme(QStringLiteral("Les Autres"), 0), d.ArtisteId);
    tirages = {QStringLiteral("CCCCCCCC")};
    // 'Les Uns' is taken by artist 1. The single draw in the list has to serve both placeholders,
    // the artist's and the title's.
    const TNouveauTitre e = AjouterTitrePlaylist(std::nullopt, QStringLiteral("Les Uns"), lettres);
    EXPECT_EQ(e.Artiste, QStringLiteral("Artiste (CCCCCCCC)"));
    EXPECT_EQ(e.Titre, QStringLiteral("Titre (CCCCCCCC)"));
}

// One thread inserts titles without pause while the other adds a hundred. Each returned id is read
// back, and an id picked up from the other thread's insert would show a "Historique n" title
// instead of the returned one.
TEST_F(EditionPlaylist, AHistoryInsertRacingAnAddNeverGivesTheAddAnotherTitle)
{
    // Both threads use this flag at the same time, so a plain bool would be a data race.
    std::atomic<bool> fin = false;
    std::thread historique([&] {
        int n = 0;
        while (!fin)
            Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (titre, artiste_id) VALUES (?, 1)"),
                     {QStringLiteral("Historique %1").arg(++n)});
    });
    TNouveauTitre courant;
    courant.ArtisteId = 1;
    for (int i = 0; i < 100; ++i) {
        const TNouveauTitre t = AjouterTitrePlaylist(courant, QString(), LettresAleatoires);
        ASSERT_EQ(lire(QStringLiteral("titre"), t.Id).toString(), t.Titre) << i;
    }
    // The flag must be set before join(), or the loop would never end and join() would wait for
    // ever. The thread must also be over before fin, which it holds by reference, goes out of
    // scope.
    fin = true;
    historique.join();
}
