// The titles grid's data without widgets: the sort order and its ranks, the
// query against a database, the rows of a selection, the search and the
// clipboard text.
#include "foundation/database.h"
#include "history/playlist_query.h"
#include "support/database_fixture.h"

#include <gtest/gtest.h>

using namespace ondi;

namespace {

// The client data's fields in their grid positions, with the ranks of the
// empty layout: traite 20, the others their number + 1.
QList<TChampTri> champsParDefaut()
{
    QList<TChampTri> champs;
    for (int j = 0; j < kNombreColonnesPlaylist; ++j)
        champs.append({j, j == 0 ? 20 : j + 1});
    return champs;
}

QStringList cles(const QString &ordre)
{
    // The sort keys are joined by a comma and a space and hold none inside, so the split gives one
    // entry per key, in order of priority.
    return ordre.split(QStringLiteral(", "));
}

TEST(OrdrePlaylist, TitreDescendantApresArtisteAscendant)
{
    // ConstruireOrdrePlaylist writes the new ranks back into the list it is given, so the two
    // calls of this test build on each other: the second starts from the ranks the first one left.
    auto champs = champsParDefaut();
    const QString parArtiste = ConstruireOrdrePlaylist(champs, kColonneArtiste, false);
    EXPECT_EQ(
        cles(parArtiste).mid(0, 3),
        (QStringList{"artiste COLLATE NOCASE ASC", "titre COLLATE NOCASE ASC", "intro_timing COLLATE NOCASE ASC"}));

    // Titre moves to the front and the others keep their relative order: artiste, titre,
    // intro_timing becomes titre, artiste, intro_timing. That is how the previous sort survives as
    // the secondary key.
    const QString ordre = ConstruireOrdrePlaylist(champs, kColonneTitre, true);
    const QStringList c = cles(ordre);
    EXPECT_EQ(
        c.mid(0, 3),
        (QStringList{"titre COLLATE NOCASE DESC", "artiste COLLATE NOCASE ASC", "intro_timing COLLATE NOCASE ASC"}));
    // Every field but the last position, once; traite (rank 20) last.
    EXPECT_EQ(c.size(), kNombreColonnesPlaylist - 1);
    EXPECT_EQ(c.last(), QStringLiteral("traite COLLATE NOCASE ASC"));
    // The artist's id travels in the row for lookups by IdLignePlaylist, but it is no sort key.
    EXPECT_FALSE(ordre.contains(QStringLiteral("artiste_id")));
    // The ranks are rewritten in that order and come back after a restart.
    EXPECT_EQ(champs[kColonneTitre].Rang, -1);
    // A rank holds the place, counted from 1, and its sign holds the direction: titre is first and
    // descending, so -1, while artiste is second and ascending, so 2.
    EXPECT_EQ(champs[kColonneArtiste].Rang, 2);
    EXPECT_EQ(champs[kColonneIntroTiming].Rang, 3);
    // Ranks are renumbered without gaps, so traite goes from 20 to 19, the place of the last key.
    EXPECT_EQ(champs[kColonneTraite].Rang, 19);
    // Works on a copy because the call rewrites its argument. The same click on ranks already in
    // that order must give the same text and leave them unchanged.
    auto relus = champs;
    EXPECT_EQ(ConstruireOrdrePlaylist(relus, kColonneTitre, true), ordre);
    EXPECT_EQ(relus[kColonneArtiste].Rang, champs[kColonneArtiste].Rang);
}

TEST(OrdrePlaylist, DirectionsPropresEtChampsInconnus)
{
    auto champs = champsParDefaut();
    // The place is the absolute value, so nom now shares rank 2 with artiste. Artiste stands
    // earlier in the list and is expected ahead of it.
    champs[kColonneNom].Rang = -2; // nom descending, just after the sorted column
    champs[3].Champ = 42;          // a number that names no field never reaches SQL
    const QString ordre = ConstruireOrdrePlaylist(champs, kColonneGenre, false);
    const QStringList c = cles(ordre);
    EXPECT_EQ(c.mid(0, 3),
              (QStringList{"genre COLLATE NOCASE ASC", "artiste COLLATE NOCASE ASC", "nom COLLATE NOCASE DESC"}));
    // One key less for artiste_id and one less for the field numbered 42.
    EXPECT_EQ(c.size(), kNombreColonnesPlaylist - 2);
    EXPECT_FALSE(ordre.contains(QStringLiteral("42")));
    // An unknown column as the sorted one gives an empty order, not an order by the remaining
    // fields.
    EXPECT_TRUE(ConstruireOrdrePlaylist(champs, 42, false).isEmpty());
}

class DonneesPlaylist : public test::FixtureBase
{
protected:
    // OR IGNORE lets a test repeat the artist with each of its titles; the row inserted first
    // stays. The fixed duration and ISRC give the display checks known values.
    static void ajouter(qint64 artisteId, const QString &artiste, qint64 id, const QString &titre,
                        const QString &genre = QStringLiteral("CHT"))
    {
        Executer(QStringLiteral("INSERT OR IGNORE INTO diffusion_playlist_artistes (id, artiste, nom, prenom) "
                                "VALUES (?, ?, '', '')"),
                 {artisteId, artiste});
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, duree, genre, isrc) "
                                "VALUES (?, ?, ?, 185, ?, 'FRZ039800212')"),
                 {id, titre, artisteId, genre});
    }
};

TEST_F(DonneesPlaylist, ChargementTrieEtIds)
{
    // Inserted out of order and in mixed case, so that neither the insertion order nor a plain
    // byte order, where "Z" comes before "a", would give the expected rows.
    ajouter(1, QStringLiteral("Zaz"), 10, QStringLiteral("Je veux"));
    ajouter(2, QStringLiteral("abba"), 11, QStringLiteral("Waterloo"), QStringLiteral("xyz"));
    ajouter(2, QStringLiteral("abba"), 12, QStringLiteral("Fernando"));
    ajouter(3, QStringLiteral("*"), 13, QStringLiteral("Jingle"));

    auto champs = champsParDefaut();
    const auto lignes = ChargerPlaylist(ConstruireOrdrePlaylist(champs, kColonneArtiste, false));
    ASSERT_EQ(lignes.size(), 4);
    // NOCASE: "abba" before "Zaz"; then by title.
    EXPECT_EQ(lignes[0][kColonneTitre], QStringLiteral("Jingle"));
    EXPECT_EQ(lignes[1][kColonneTitre], QStringLiteral("Fernando"));
    EXPECT_EQ(lignes[2][kColonneTitre], QStringLiteral("Waterloo"));
    EXPECT_EQ(lignes[3][kColonneArtiste], QStringLiteral("Zaz"));

    // Row 1 is Fernando: title 12 of artist 2.
    EXPECT_EQ(IdLignePlaylist(lignes, kColonneId, 1), 12);
    EXPECT_EQ(IdLignePlaylist(lignes, kColonneArtisteId, 1), 2);
    // A column that holds no id answers -1, as does a row outside 0 to 3 in the two checks that
    // follow.
    EXPECT_EQ(IdLignePlaylist(lignes, kColonneTitre, 1), -1);
    EXPECT_EQ(IdLignePlaylist(lignes, kColonneId, 4), -1);
    EXPECT_EQ(IdLignePlaylist(lignes, kColonneId, -1), -1);

    // The ids follow the grid's order, not the order of the selection: rows 1, 2 and 3 are titles
    // 12, 11 and 10.
    EXPECT_EQ(ListerIdsSelection(lignes, {2, 1, 3}, kColonneId), (QList<qint64>{12, 11, 10}));
    // The last argument is an id to leave out, here Waterloo's 11.
    EXPECT_EQ(ListerIdsSelection(lignes, {1, 2, 3}, kColonneId, 11), (QList<qint64>{12, 10}));
    // Rows 1 and 2 share artist 2, which is listed once, and row 9 does not exist and is skipped.
    EXPECT_EQ(ListerIdsSelection(lignes, {1, 2, 3, 9}, kColonneArtisteId), (QList<qint64>{2, 1}));
    // Two rows of the same artist are not a selection of several artists; rows 2 and 3 belong to
    // artists 2 and 1.
    EXPECT_FALSE(SelectionMultiArtistes(lignes, {1, 2}));
    EXPECT_TRUE(SelectionMultiArtistes(lignes, {2, 3}));

    // The reading gives display text, not stored values: 185 seconds is 3 x 60 + 5, shown as
    // 00:03:05, the ISRC gets its dashes, and the genre code "xyz" reads as "Annonce".
    EXPECT_EQ(LireLignePlaylist(lignes, {kColonneTitre, kColonneGenre, kColonneDuree, kColonneIsrc}, 2),
              (QStringList{"Waterloo", "Annonce", "00:03:05", "FR-Z03-98-00212"}));
    // A row past the end still gives one empty string per column asked, so the caller can index
    // the result.
    EXPECT_EQ(LireLignePlaylist(lignes, {kColonneTitre, kColonneGenre}, 7), (QStringList{QString(), QString()}));

    // The clipboard: "*" is no artist.
    EXPECT_EQ(TextePressePapiersPlaylist(lignes, {1, 0}), QStringLiteral("Jingle\r\nabba - Fernando"));
    EXPECT_TRUE(TextePressePapiersPlaylist(lignes, {}).isEmpty());
}

TEST(NouvelleLigne, ValeursDuTitreEtDefauts)
{
    TNouveauTitre titre;
    titre.Id = 7;
    titre.ArtisteId = 3;
    titre.Titre = QStringLiteral("Je veux");
    titre.Artiste = QStringLiteral("Zaz");
    // Fields not set above must take values the grid can show: disc 1, track 0, a zero duration
    // and an empty ISRC.
    const QList<TLignePlaylist> lignes{NouvelleLignePlaylist(titre)};
    EXPECT_EQ(IdLignePlaylist(lignes, kColonneId, 0), 7);
    EXPECT_EQ(IdLignePlaylist(lignes, kColonneArtisteId, 0), 3);
    EXPECT_EQ(LireLignePlaylist(lignes,
                                {kColonneArtiste, kColonneTitre, kColonneGenre, kColonneSupport, kColonneRondelle,
                                 kColonnePiste, kColonneDuree, kColonneIsrc},
                                0),
              (QStringList{"Zaz", "Je veux", QString::fromUtf8("Variété chantée"),
                           QString::fromUtf8("Fichier numérique"), "1", "0", "00:00:00", ""}));
    EXPECT_EQ(TextePressePapiersPlaylist(lignes, {0}), QStringLiteral("Zaz - Je veux"));
}

// Rows with only the artist and the title set.
QList<TLignePlaylist> lignes(std::initializer_list<std::pair<const char *, const char *>> donnees)
{
    QList<TLignePlaylist> resultat;
    for (const auto &[artiste, titre] : donnees) {
        // All the columns exist, as empty strings, so reading one that is not set below stays in
        // range.
        QStringList l(kNombreColonnesPlaylist);
        l[kColonneArtiste] = QString::fromUtf8(artiste);
        l[kColonneTitre] = QString::fromUtf8(titre);
        // Stored in seconds, as in the database; the search for "03:05" relies on its display as
        // 00:03:05.
        l[kColonneDuree] = QStringLiteral("185");
        resultat.append(TLignePlaylist(l));
    }
    return resultat;
}

TEST(RecherchePlaylist, CasseDesLettresSimplesSeulement)
{
    struct Cas
    {
        const char *aiguille;
        const char *texte;
        bool trouve;
    };
    // Case is folded for plain letters and not for accented ones, so "é" and "É" differ. Spaces
    // around the needle are dropped, a match may fall inside a word, and an empty needle finds
    // nothing.
    const Cas cas[] = {
        {"beatles", "THE BEATLES", true},
        {"  Beat ", "the beatles", true},
        {"é", "ÉMISSION", false},
        {"é", "émission", true},
        {"É", "émission", false},
        {"zz", "Jazz", true},
        {"", "Jazz", false},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(CorrespondRecherche(AiguilleRecherche(QString::fromUtf8(c.aiguille)), QString::fromUtf8(c.texte)),
                  c.trouve)
            << c.aiguille << " / " << c.texte;
}

TEST(RecherchePlaylist, ParcoursDepuisLaLigneSuivante)
{
    const auto l = lignes({{"ABBA", "Waterloo"}, {"Zaz", "Je veux"}, {"Abba", "Fernando"}});
    const QList<int> colonnes{kColonneArtiste, kColonneTitre, kColonneDuree};
    // From row 0 the next hit is row 2; the start row comes last.
    auto t = RechercherPlaylist(l, colonnes, 0, QStringLiteral("abba"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Ligne, 2);
    // Colonne is a place in the list of columns passed in, not a grid column number: artiste is 0,
    // titre 1 and duree 2.
    EXPECT_EQ(t->Colonne, 0);
    // From the last row the search wraps round to row 0.
    t = RechercherPlaylist(l, colonnes, 2, QStringLiteral("abba"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Ligne, 0);
    // The start row holds the one match, so rows 2 and 0 are passed before row 1 is tried.
    t = RechercherPlaylist(l, colonnes, 1, QStringLiteral("veux"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Ligne, 1);
    EXPECT_EQ(t->Colonne, 1);
    // The display text is searched: the duration as shown.
    t = RechercherPlaylist(l, colonnes, 0, QStringLiteral("03:05"));
    ASSERT_TRUE(t);
    // The three rows have the same duration, so the column is what this case can tell.
    EXPECT_EQ(t->Colonne, 2);
    EXPECT_FALSE(RechercherPlaylist(l, colonnes, 0, QStringLiteral("absent")));
    EXPECT_FALSE(RechercherPlaylist(l, colonnes, 0, QStringLiteral("   ")));
    EXPECT_FALSE(RechercherPlaylist({}, colonnes, 0, QStringLiteral("abba")));
}

TEST(RecherchePlaylist, FrappeDansUneColonne)
{
    const auto l = lignes({{"ABBA", "Waterloo"}, {"Zaz", "Je veux"}, {"abba", "Fernando"}});
    // Typing matches the beginning of the text: "Zaz" in row 1 contains an "a" but is passed over,
    // and the start row, which matches too, would come last.
    EXPECT_EQ(RechercherFrappePlaylist(l, kColonneArtiste, 0, QStringLiteral("a")), 2);
    EXPECT_EQ(RechercherFrappePlaylist(l, kColonneArtiste, 0, QStringLiteral("Z")), 1);
    EXPECT_EQ(RechercherFrappePlaylist(l, kColonneTitre, 1, QStringLiteral("w")), 0);
    EXPECT_FALSE(RechercherFrappePlaylist(l, kColonneArtiste, 0, QStringLiteral("q")));
    // Typing does not search in the intro timing, the duration, the disc or the track.
    for (int colonne : {kColonneIntroTiming, kColonneDuree, kColonneRondelle, kColonnePiste})
        EXPECT_FALSE(RechercherFrappePlaylist(l, colonne, 0, QStringLiteral("0"))) << colonne;
}

} // namespace
