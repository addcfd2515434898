// The titles grid's columns without widgets: the code tables, the column
// descriptions, the display texts and the layout text "Playlist colonnes".
#include "foundation/configuration.h"
#include "history/history_update.h"
#include "history/playlist_columns.h"
#include "support/database_fixture.h"

#include <gtest/gtest.h>

using namespace ondi;

namespace {

TEST(TablesCodes, OrdreEtApostrophesTypographiques)
{
    // Fatal checks, because the lines below index up to 40 and 6 and would read past a shorter
    // list.
    ASSERT_EQ(GenresDefaut().size(), 41);
    ASSERT_EQ(SupportsDefaut().size(), 7);
    // The order is the language's GENRE1..41: SYM comes before SKE.
    EXPECT_EQ(GenresDefaut()[36].Code, QStringLiteral("SYM"));
    EXPECT_EQ(GenresDefaut()[37].Code, QStringLiteral("SKE"));
    EXPECT_EQ(GenresDefaut()[40].Code, QStringLiteral("TP"));
    EXPECT_EQ(SupportsDefaut()[6].Code, QStringLiteral("N"));
    // Rows 11, 14, 17, 20 and 29 hold U+2019 (0x92 in Windows-1252), the
    // others the plain apostrophe.
    for (int i = 0; i < GenresDefaut().size(); ++i) {
        // Rows are numbered from 1 and the list from 0: i = 10 is row 11, "Documentaire (préparé à
        // l’avance)".
        const bool typographique = i + 1 == 11 || i + 1 == 14 || i + 1 == 17 || i + 1 == 20 || i + 1 == 29;
        EXPECT_EQ(GenresDefaut()[i].Libelle.contains(QChar(0x2019)), typographique) << i + 1;
        if (typographique) {
            // A typographic row must not mix both signs. The reverse is not asked of the other
            // rows, since a label may hold no apostrophe at all.
            EXPECT_FALSE(GenresDefaut()[i].Libelle.contains(u'\'')) << i + 1;
        }
    }
    EXPECT_EQ(GenresDefaut()[10].Libelle, QString::fromUtf8("Documentaire (préparé à l\u2019avance)"));
    EXPECT_EQ(GenresDefaut()[8].Libelle, QStringLiteral("Ouverture d'antenne"));
}

TEST(TablesCodes, LibelleCodeIgnoreLaCasse)
{
    EXPECT_EQ(LibelleCode(QStringLiteral("cht"), GenresDefaut()), QString::fromUtf8("Variété chantée"));
    EXPECT_EQ(LibelleCode(QStringLiteral("F"), SupportsDefaut()), QString::fromUtf8("Fichier numérique"));
    // An unknown or empty code gives an empty label here; the replacement label for an unknown
    // code appears only in TexteColonne, tested below.
    EXPECT_TRUE(LibelleCode(QStringLiteral("XYZ"), GenresDefaut()).isEmpty());
    EXPECT_TRUE(LibelleCode(QString(), SupportsDefaut()).isEmpty());
}

TEST(DescriptionsColonnes, DeclarationsGroupesEtNoms)
{
    const auto colonnes = ColonnesPlaylist();
    ASSERT_EQ(colonnes.size(), kNombreColonnesPlaylist);
    // Each value adds up the declarations that use the column: 21 = 1 + 4 + 16 is mandatory for
    // all three, 42 = 2 + 8 + 32 is optional for all three, and 0 belongs to none. The tooltip
    // test below reads the same sums.
    const int bits[] = {0, 17, 21, 0, 0, 4, 8, 10, 10, 20, 1, 1, 1, 42, 42, 8, 8, 8, 0, 0};
    const char *noms[] = {"traite",
                          "artiste",
                          "titre",
                          "intro_timing",
                          "duree",
                          "nom",
                          "prenom",
                          "auteur",
                          "compositeur",
                          "marque",
                          "interpretes_presents",
                          "genre",
                          "support",
                          "isrc",
                          "reference_commerciale",
                          "code_barre",
                          "rondelle",
                          "piste",
                          "id",
                          "artiste_id"};
    for (int j = 0; j < kNombreColonnesPlaylist; ++j) {
        // The position in the list is also the field number written in the stored layouts, so
        // moving a column here would make a saved layout point to another field.
        EXPECT_EQ(colonnes[j].Colonne, j);
        EXPECT_EQ(colonnes[j].Declarations, bits[j]) << j;
        EXPECT_EQ(NomChampPlaylist(j), QLatin1String(noms[j]));
        // The artist, the name and the first name share one group heading; the other columns have
        // none.
        const bool groupe = j == kColonneArtiste || j == kColonneNom || j == kColonnePrenom;
        EXPECT_EQ(colonnes[j].Groupe, groupe ? QStringLiteral("Artiste") : QString()) << j;
        // The two id columns, 18 and 19, carry no title.
        EXPECT_EQ(colonnes[j].Titre.isEmpty(), j >= kColonneId) << j;
    }
    EXPECT_EQ(colonnes[kColonneTraite].Titre, QString::fromUtf8("Prêt"));
    EXPECT_EQ(colonnes[kColonneTitre].Titre, QStringLiteral("Titre"));
    EXPECT_EQ(colonnes[kColonnePiste].Titre, QStringLiteral("Piste"));
    // Numbers just outside 0..19 give an empty name.
    EXPECT_TRUE(NomChampPlaylist(-1).isEmpty());
    EXPECT_TRUE(NomChampPlaylist(20).isEmpty());

    const auto &masques = MasquesColonnes();
    ASSERT_EQ(masques.size(), kNombreColonnesPlaylist);
    // The last part of a mask is the character shown for an empty place, "0" here and "_" for the
    // ISRC; both are seen in the wrong-length cases of the next test.
    EXPECT_EQ(masques[kColonneCodeBarre].Masque, QStringLiteral("!0\\-000000\\-000000;1;0"));
    EXPECT_EQ(masques[kColonneIsrc].Masque, QStringLiteral(">LL-AAA-00-00000;1;_"));
    EXPECT_TRUE(masques[kColonneTitre].Masque.isEmpty());
}

TEST(TexteColonne, ValeursMasqueesEtCodees)
{
    struct Cas
    {
        int colonne;
        // The raw value as text, numbers included. A length is in seconds and its hours do not
        // wrap at 24: 97200 / 3600 = 27. Text that is no number, a negative one and an empty one
        // all show as zero.
        const char *valeur;
        const char *attendu;
    };
    // A masked value of the wrong length is not shown in part: an ISRC of 11 characters or a bar
    // code of 12 digits gives the blank mask, while an empty value stays empty. A code that is not
    // in its table falls back to "Annonce" for a genre and "Direct" for a support.
    const Cas cas[] = {
        {kColonneIsrc, "FRZ039800212", "FR-Z03-98-00212"},
        {kColonneIsrc, "FRZ03980021", "__-___-__-_____"},
        {kColonneIsrc, "", ""},
        {kColonneCodeBarre, "3123456789012", "3-123456-789012"},
        {kColonneCodeBarre, "312345678901", "0-000000-000000"},
        {kColonneCodeBarre, "", ""},
        {kColonneDuree, "0", "00:00:00"},
        {kColonneDuree, "97200", "27:00:00"},
        {kColonneDuree, "185", "00:03:05"},
        {kColonneDuree, "abc", "00:00:00"},
        {kColonneDuree, "-5", "00:00:00"},
        {kColonneDuree, "", "00:00:00"},
        {kColonneGenre, "xyz", "Annonce"},
        {kColonneGenre, "cht", "Variété chantée"},
        {kColonneGenre, "", ""},
        {kColonneSupport, "p", "Phonogramme du commerce (disque, cassette, compact, ...)"},
        {kColonneSupport, "Q", "Direct"},
        {kColonneSupport, "", ""},
        {kColonneTitre, "Je veux", "Je veux"},
        {kColonneTitre, "", ""},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(TexteColonne(QString::fromUtf8(c.valeur), c.colonne), QString::fromUtf8(c.attendu))
            << c.colonne << " " << c.valeur;
}

TEST(DescriptionsColonnes, InfobullesDesDeclarations)
{
    const QString sacem = QStringLiteral("SACEM"), scpp = QStringLiteral("SCPP"), sppf = QStringLiteral("SPPF");
    EXPECT_EQ(TexteInfobulleColonne(21, sacem, scpp, sppf), QStringLiteral("Champ obligatoire (SACEM, SCPP, SPPF)"));
    EXPECT_EQ(TexteInfobulleColonne(42, sacem, scpp, sppf), QStringLiteral("Champ facultatif (SACEM, SCPP, SPPF)"));
    EXPECT_EQ(TexteInfobulleColonne(8, sacem, scpp, sppf), QStringLiteral("Champ facultatif (SCPP)"));
    // Here 1 + 8 + 32 = 41 mixes both kinds: the mandatory declarations come first, then the
    // optional ones after a blank line, each part with its own dash. With a single kind there is
    // no dash.
    EXPECT_EQ(TexteInfobulleColonne(kSacemObligatoire | kScppFacultatif | kSppfFacultatif, sacem, scpp, sppf),
              QStringLiteral("- Champ obligatoire (SACEM)\n\n- Champ facultatif (SCPP, SPPF)"));
    EXPECT_TRUE(TexteInfobulleColonne(0, sacem, scpp, sppf).isEmpty());
    // A caption holding "%s" is text, not a placeholder.
    EXPECT_EQ(TexteInfobulleColonne(1, QStringLiteral("%s"), scpp, sppf), QStringLiteral("Champ obligatoire (%s)"));
}

// The layout entries as "field/width/rank" texts, for readable failures.
QStringList resume(const QList<TValeurs> &entrees)
{
    QStringList r;
    for (const TValeurs &e : entrees)
        r.append(QStringLiteral("%1/%2/%3").arg(e.Champ).arg(e.Largeur).arg(e.Rang));
    return r;
}

// The bounds handed to the parser for a column's width: a stored 5 becomes 20 and a stored 5000
// becomes 1920.
constexpr int kMin = 20;
constexpr int kEcran = 1920;

TEST(DispositionPlaylist, TexteVideDonneLOrdreCanonique)
{
    const auto entrees = AnalyserColonnesPlaylist(QString(), kMin, kEcran);
    ASSERT_EQ(entrees.size(), kNombreColonnesPlaylist);
    // A default rank is the field number plus one, except for traite, whose 20 lies beyond all the
    // others so that it does not take the sort.
    EXPECT_EQ(resume(entrees).mid(0, 3), (QStringList{"0/70/20", "1/150/2", "2/150/3"}));
    for (int j = 1; j < kColonneId; ++j)
        EXPECT_EQ(entrees[j].Champ, j);
    // The id columns have width 0, which keeps them out of sight at the end of the list.
    EXPECT_EQ(resume(entrees).mid(18), (QStringList{"18/0/18", "19/0/19"}));
    // The sort goes to artiste (rank 2), ascending.
    EXPECT_EQ(ColonneTriPlaylist(entrees), 1);
}

TEST(DispositionPlaylist, EntreesLuesPuisCompletees)
{
    // Each entry reads field*width/rank and ends with a backslash: field 5, 100 wide, rank -3,
    // then field 2, 90 wide, rank 1. The order of the entries is the order of the columns.
    const auto entrees = AnalyserColonnesPlaylist(QStringLiteral("5*100/-3\\2*90/1\\"), kMin, kEcran);
    const QStringList r = resume(entrees);
    EXPECT_EQ(r[0], QStringLiteral("5/100/-3"));
    EXPECT_EQ(r[1], QStringLiteral("2/90/1"));
    // The other fields follow in canonical order with their defaults.
    EXPECT_EQ(r.mid(2, 5), (QStringList{"0/70/20", "1/150/2", "3/150/4", "4/150/5", "6/150/7"}));
    // Two entries were given and sixteen visible fields remain, which fill positions 2 to 17; the
    // last of them is field 17 with rank 17 + 1.
    EXPECT_EQ(r[17], QStringLiteral("17/150/18"));
    // The result is a position in the list, not a field number: position 1 holds field 2, whose
    // rank 1 is the smallest.
    EXPECT_EQ(ColonneTriPlaylist(entrees), 1); // titre, ascending

    // Written back and read again, the layout is the same, but for the
    // filling rank of traite: a stored rank is read within -19..19.
    const QString texte = TexteColonnesPlaylist(entrees);
    EXPECT_TRUE(texte.startsWith(QStringLiteral("5*100/-3\\2*90/1\\0*70/20\\")));
    QStringList relu = resume(AnalyserColonnesPlaylist(texte, kMin, kEcran));
    EXPECT_EQ(relu[2], QStringLiteral("0/70/19"));
    // The one expected difference is checked, then undone, so that the whole lists can be compared
    // at once.
    relu[2] = r[2];
    EXPECT_EQ(relu.join(u' ').toStdString(), r.join(u' ').toStdString());
}

TEST(DispositionPlaylist, LimitesDoublonsEtTextesAbimes)
{
    struct Cas
    {
        const char *texte;
        QStringList debut; // the first entries expected
    };
    // In the first row, 5 is raised to 20, 5000 lowered to 1920 and -40 brought to -19; the entry
    // of field 6 has neither width nor rank and takes the defaults 150 and 7.
    const Cas cas[] = {
        // Widths within the grid's minimum and the screen, ranks within -19..19.
        {"3*5/2\\4*5000/-40\\6*/\\", {"3/20/2", "4/1920/-19", "6/150/7", "0/70/20"}},
        // A repeated field leaves its entry to the filling.
        {"2*90/1\\2*80/5\\", {"2/90/1", "0/70/20", "1/150/2", "3/150/4"}},
        // An unreadable field number too.
        {"x*90/1\\7*80/5\\", {"0/70/20", "7/80/5", "1/150/2"}},
        // The hidden ids cannot be moved: the number comes into 0..17.
        {"18*90/1\\19*80/2\\", {"17/90/1", "0/70/20", "1/150/2"}},
        // Separators out of order end the parsing.
        {"2/90*1\\5*100/2\\", {"0/70/20", "1/150/2", "2/150/3"}},
        {"5*100\\2/1\\", {"0/70/20", "1/150/2"}},
        {"garbage", {"0/70/20", "1/150/2", "2/150/3"}},
        {"-4*100/1\\", {"0/100/1", "1/150/2"}},
    };
    // An entry that is dropped keeps its position, which the filling then takes: in
    // "x*90/1\7*80/5\" position 0 goes to field 0, the first one missing, and field 7 stays
    // second. In "18*90/1\19*80/2\" both numbers become 17, so the second is a repeat and is
    // dropped the same way.
    for (const Cas &c : cas) {
        const auto entrees = AnalyserColonnesPlaylist(QString::fromUtf8(c.texte), kMin, kEcran);
        // Fatal, because the checks below index the entries up to 19.
        ASSERT_EQ(entrees.size(), kNombreColonnesPlaylist) << c.texte;
        EXPECT_EQ(resume(entrees).mid(0, c.debut.size()).join(u' ').toStdString(), c.debut.join(u' ').toStdString())
            << c.texte;
        // Whatever the text, each field is in exactly one column, ids last.
        QList<int> champs;
        for (const TValeurs &e : entrees)
            champs.append(e.Champ);
        // Once sorted, the fields must read 0, 1, 2 and so on to 19, which shows at once that none
        // is lost and none is there twice.
        std::sort(champs.begin(), champs.end());
        for (int j = 0; j < kNombreColonnesPlaylist; ++j)
            EXPECT_EQ(champs[j], j) << c.texte;
        EXPECT_EQ(entrees[18].Champ, 18);
        EXPECT_EQ(entrees[19].Champ, 19);
    }
}

// The tests on configuration keys need the prepared database; those above work on values alone and
// do without a fixture.
class ClesPlaylist : public test::FixtureBase
{
};

TEST_F(ClesPlaylist, DispositionEtInfobullesLuesEtEcrites)
{
    TReglagesHistorique r;
    // Both starting values differ from the defaults, so the first read, with nothing stored, must
    // be seen to replace them.
    r.InfobullesPlaylist = false;
    r.DispositionPlaylist = QStringLiteral("avant");
    // The keys stay bound to r: lire fills it and ecrire takes from it. So r must outlive them,
    // and it is reset below by assignment rather than replaced by another object.
    auto cles = ClesConfigurationHistorique(r);
    auto trouver = [&](const QString &nom) -> TCleConfiguration & {
        for (auto &c : cles)
            if (c.cle == nom)
                return c;
        // A missing key marks the test as failed; the first key is returned only because the
        // lambda must give back a reference.
        ADD_FAILURE() << nom.toStdString();
        return cles.front();
    };
    auto &disposition = trouver(QStringLiteral("Playlist colonnes"));
    auto &infobulles = trouver(QStringLiteral("Playlist Infobulles"));
    disposition.lire();
    infobulles.lire();
    EXPECT_TRUE(r.DispositionPlaylist.isEmpty());
    EXPECT_TRUE(r.InfobullesPlaylist);

    r.DispositionPlaylist = QStringLiteral("5*100/-3\\");
    r.InfobullesPlaylist = false;
    disposition.ecrire();
    infobulles.ecrire();
    // The stored text is read directly as well, since a write and a read that were wrong in the
    // same way would still agree with each other.
    EXPECT_EQ(LireConfiguration(QStringLiteral("Playlist colonnes"), QString()), QStringLiteral("5*100/-3\\"));
    r = TReglagesHistorique{};
    disposition.lire();
    infobulles.lire();
    EXPECT_EQ(r.DispositionPlaylist, QStringLiteral("5*100/-3\\"));
    EXPECT_FALSE(r.InfobullesPlaylist);
}

// The publication settings come back as written; the interval is held to
// 1 to 600 minutes and defaults to 5.
TEST_F(ClesPlaylist, PublicationSettingsReadAndWritten)
{
    TReglagesHistorique r;
    auto cles = ClesConfigurationHistorique(r);
    // Reads or writes all the publication keys together, picked by the start of their name; the
    // grid's keys tested above are left alone.
    auto tout = [&](bool lire) {
        for (auto &c : cles) {
            if (c.cle.startsWith(QLatin1String("Historique ")))
                lire ? c.lire() : c.ecrire();
        }
    };
    tout(true);
    EXPECT_EQ(r.MinutesPublication, 5);
    EXPECT_FALSE(r.OptionFichierPublication);
    EXPECT_FALSE(r.OptionURLPublication);

    r.MinutesPublication = 600;
    r.OptionFichierPublication = true;
    r.FichierPublication = QStringLiteral("/srv/www/playlist.XML");
    r.OptionURLPublication = true;
    r.URLPublication = QStringLiteral("https://radio.example/phpplaylist.php");
    tout(false);
    // Reset to the defaults, so the values checked next can only come from what was stored.
    r = TReglagesHistorique{};
    tout(true);
    EXPECT_EQ(r.MinutesPublication, 600);
    EXPECT_TRUE(r.OptionFichierPublication);
    EXPECT_EQ(r.FichierPublication, QStringLiteral("/srv/www/playlist.XML"));
    EXPECT_TRUE(r.OptionURLPublication);
    EXPECT_EQ(r.URLPublication, QStringLiteral("https://radio.example/phpplaylist.php"));

    // The number is stored without going through the settings, so the limit is seen to act on
    // reading: 0 and -3 become 1, and 601 becomes 600.
    for (const auto &[ecrit, lu] : {std::pair{0, 1}, std::pair{601, 600}, std::pair{-3, 1}}) {
        EcrireConfigurationEntier(QStringLiteral("Historique minutes"), ecrit);
        tout(true);
        EXPECT_EQ(r.MinutesPublication, lu) << ecrit;
    }
}

} // namespace
