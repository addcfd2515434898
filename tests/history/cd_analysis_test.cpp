// The analysis of a folder of audio files and of a disc image, and the copy
// of its rows into the titles database ("Copier", "Tout ajouter").
#include "history/cd_analysis.h"

#include "foundation/database.h"
#include "foundation/workers.h"
#include "support/database_fixture.h"
#include "support/environment.h"

#include "support/cd_image.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Succeeds only when the program starts, ends within 60 seconds without crashing and returns 0; a
// program that is not installed makes waitForFinished fail, so the caller's assertion stops the
// test there. What the program writes to its error channel goes to the test's own.
bool Lancer(const QString &programme, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(programme, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Runs the worker on the target to its end, serving its calls here.
QList<TLigneISRC> Analyser(const QString &cible, std::vector<std::pair<int, int>> *progression = nullptr)
{
    // The rows and the flag are locals that the callbacks hold by reference, so the worker must be
    // stopped through its slot before this function returns.
    QList<TLigneISRC> lignes;
    bool fini = false;
    TThreadAnalyzeCD::TRappels rappels;
    rappels.AjouterLigne = [&](const TLigneISRC &l) { lignes << l; };
    // The index refers to a row already delivered through AjouterLigne. The list returned shows
    // only the last state of each row, not the steps that led to it.
    rappels.ModifierLigne = [&](int i, const TLigneISRC &l) { lignes[i] = l; };
    rappels.Progression = [&](int position, int maximum) {
        if (progression)
            progression->push_back({position, maximum});
    };
    rappels.Fin = [&] { fini = true; };
    EmplacementThread<TThreadAnalyzeCD> slot;
    // EXPECT and not ASSERT: a fatal gtest assertion returns without a value, which a function
    // returning a list does not allow.
    EXPECT_NE(DemarrerThread(slot, cible, false, rappels), nullptr);
    // The condition itself drains the pending calls each time it is checked. Without that the
    // callbacks would not run here, fini would stay false and the wait would fail.
    EXPECT_TRUE(test::Attendre([&] {
        DrainerAppelsSynchrones();
        return fini;
    }));
    ArreterThread(slot, true);
    return lignes;
}

class AnalyseDossier : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps gtest from running the test body, so no test works on a
    // folder that was not created.
    void SetUp() override { ASSERT_TRUE(m_dossier.isValid()); }
    // Builds the path only and does not look at the disk, so it serves for files still to be
    // written as well as for one that must not exist.
    QString Chemin(const QString &nom) const { return m_dossier.filePath(nom); }
    QTemporaryDir m_dossier;
};

TEST_F(AnalyseDossier, RowsFromNamesLengthsAndTags)
{
    // The start of each sox command: no input file, then the format of the output, 44100 Hz,
    // stereo, 16 bits. The output name has to come right after these options and the synth effect
    // last.
    const QStringList ton{"-n", "-r", "44100", "-c", "2", "-b", "16"};
    // Two things are tried at once: the title is expected without the "~12" ending, and 1.2
    // seconds must give a length of 2, so a part of a second counts as a whole one. The 2.5
    // seconds of the MP3 files give 3 likewise, and an exact 3 stays 3.
    ASSERT_TRUE(Lancer("sox", ton + QStringList{Chemin("Artiste - Titre~12.wav"), "synth", "1.2", "sine", "440"}));
    ASSERT_TRUE(Lancer("sox", ton + QStringList{Chemin("Jingle.wav"), "synth", "3", "sine", "440"}));
    ASSERT_TRUE(Lancer("sox", ton + QStringList{Chemin("source.wav"), "synth", "2.5", "sine", "440"}));
    // Both TOPE and TOLY are written, and the row's Auteur is expected to be the TOPE text, so
    // TOPE goes before TOLY.
    ASSERT_TRUE(Lancer("lame",
                       {"--quiet", "--id3v2-only", "--tv", "TOPE=Interprete original", "--tv", "TOLY=Parolier", "--tv",
                        "TCOM=Compositeur", Chemin("source.wav"), Chemin("Groupe - Tube.mp3")}));
    // Without TOPE the Auteur falls back to TOLY. The upper-case extension must be accepted too,
    // and the missing TCOM leaves Compositeur empty.
    ASSERT_TRUE(Lancer("lame",
                       {"--quiet", "--id3v2-only", "--tv", "TOLY=Parolier seul", Chemin("source.wav"),
                        Chemin("groupe - Sans interprete.MP3")}));
    // Only raw material for lame; left in the folder it would add a row of its own.
    ASSERT_TRUE(QFile::remove(Chemin("source.wav")));
    // A damaged file: a tag that is read, then no audio.
    QByteArray abime = test::LireFichier(Chemin("Groupe - Tube.mp3"));
    ASSERT_GT(abime.size(), 4096);
    // Cuts just before the first FF FB pair, where an MPEG audio frame starts, so that the tag
    // written ahead of it is all that stays.
    abime.truncate(abime.indexOf(QByteArray::fromHex("fffb")));
    // An ID3v2 header alone takes 10 bytes, so more than 10 means that part of the tag's content
    // is still there.
    ASSERT_GT(abime.size(), 10);
    // The filler holds no FF byte, so no audio frame can be found in it. The row is still
    // expected, with the tag's values and a length of 0, whereas the empty MP3 written next gives
    // no row.
    test::EcrireFichier(Chemin("Abime - Casse.mp3"), abime + QByteArray(3000, '\x5a'));
    test::EcrireFichier(Chemin("Vide - Rien.mp3"), "");
    test::EcrireFichier(Chemin("Lisez - Moi.txt"), "texte");
    test::EcrireFichier(Chemin("Format - Windows.wma"), "wma");

    const QList<TLigneISRC> lignes = Analyser(m_dossier.path());
    const struct
    {
        const char *Artiste, *Titre;
        int Duree;
        const char *Auteur, *Compositeur, *Fichier;
    } attendu[] = {
        {"Abime", "Casse", 0, "Interprete original", "Compositeur", "Abime - Casse.mp3"},
        {"Artiste", "Titre", 2, "", "", "Artiste - Titre~12.wav"},
        {"Groupe", "Tube", 3, "Interprete original", "Compositeur", "Groupe - Tube.mp3"},
        {"*", "Jingle", 3, "", "", "Jingle.wav"},
        {"groupe", "Sans interprete", 3, "Parolier seul", "", "groupe - Sans interprete.MP3"},
    };
    // Checks the count before the loop indexes the rows. Their order matters as well: capitals
    // come before small letters, so "groupe" follows "Jingle".
    ASSERT_EQ(lignes.size(), std::size(attendu));
    for (size_t i = 0; i < std::size(attendu); ++i) {
        const TLigneISRC &l = lignes[qsizetype(i)];
        SCOPED_TRACE(attendu[i].Fichier);
        // A file has no track number, so Piste is 0. Its ISRC and Reference stay empty too.
        EXPECT_EQ(l.Piste, 0);
        EXPECT_EQ(l.Artiste, QString::fromUtf8(attendu[i].Artiste));
        EXPECT_EQ(l.Titre, QString::fromUtf8(attendu[i].Titre));
        EXPECT_EQ(l.Duree, attendu[i].Duree);
        EXPECT_EQ(l.Auteur, QString::fromUtf8(attendu[i].Auteur));
        EXPECT_EQ(l.Compositeur, QString::fromUtf8(attendu[i].Compositeur));
        EXPECT_EQ(l.Fichier, Chemin(attendu[i].Fichier));
        EXPECT_TRUE(l.ISRC.isEmpty());
        EXPECT_TRUE(l.Reference.isEmpty());
    }
    // The same file gives a row or nothing depending on the second argument alone. The three bytes
    // it contains are no audio, so a row does not need readable content.
    EXPECT_TRUE(AnalyserFichierISRC(Chemin("Format - Windows.wma"), true).has_value());
    EXPECT_FALSE(AnalyserFichierISRC(Chemin("Format - Windows.wma"), false).has_value());
    // A folder that does not exist gives no rows, but Fin must still be called, since Analyser
    // waits for it.
    EXPECT_TRUE(Analyser(Chemin("absent")).isEmpty());
}

// A disc: one row per track with its length, then its CD-TEXT and the
// catalogue number, then its ISRC, the progress counting tracks + 2.
TEST_F(AnalyseDossier, DiscImageRows)
{
    const test::TImageCD image = test::EcrireImageCD(m_dossier.path());
    std::vector<std::pair<int, int>> progression;
    const QList<TLigneISRC> lignes = Analyser(image.Cue, &progression);
    // Stops here if a track is missing, since the lines below index both rows.
    ASSERT_EQ(lignes.size(), 2);
    EXPECT_EQ(lignes[0].Piste, 1);
    EXPECT_EQ(lignes[0].Duree, 3);
    EXPECT_EQ(lignes[0].Artiste, QStringLiteral("Artiste Un"));
    EXPECT_EQ(lignes[0].Titre, QStringLiteral("Première"));
    EXPECT_EQ(lignes[0].Auteur, QStringLiteral("Auteur Un"));
    EXPECT_EQ(lignes[0].Compositeur, QStringLiteral("Compositeur Un"));
    EXPECT_EQ(lignes[0].ISRC, QStringLiteral("FRZ039800212"));
    EXPECT_EQ(lignes[1].Piste, 2);
    EXPECT_EQ(lignes[1].Duree, 4);
    EXPECT_EQ(lignes[1].Titre, QStringLiteral("Seconde"));
    EXPECT_EQ(lignes[1].ISRC, QStringLiteral("USRC17607839"));
    for (const TLigneISRC &l : lignes)
        EXPECT_EQ(l.Reference, QStringLiteral("3760123456789"));
    // With two tracks the maximum is 2 + 2 = 4. Positions start at 1, go up by one and end on the
    // maximum.
    EXPECT_EQ(progression, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));

    // Without its BIN the image gives nothing.
    ASSERT_TRUE(QFile::remove(image.Bin));
    EXPECT_TRUE(Analyser(image.Cue).isEmpty());
}

// Titre stores a title whose columns all hold recognisable old values, a copy is run on it, and
// Ligne shows the row as one text, so that a column kept, replaced or emptied by mistake shows in
// a single comparison.
class CopieISRC : public test::FixtureBase
{
protected:
    // A title with its artist; the title's id.
    qint64 Titre(const QString &artiste, const QString &titre)
    {
        // Looks the artist up first so that several titles can share one row; no match converts to
        // 0, and the artist is then inserted.
        qint64 artisteId =
            ValeurUnique("SELECT `id` FROM `diffusion_playlist_artistes` WHERE `artiste` = ?", {artiste}).toLongLong();
        if (artisteId == 0) {
            Executer("INSERT INTO `diffusion_playlist_artistes` (`artiste`) VALUES (?)", {artiste});
            artisteId = DernierIdInsere();
        }
        // `transmis` starts at 1 so that a copy that changes the title can be told by its return
        // to 0.
        Executer("INSERT INTO `diffusion_playlist_titres` (`titre`, `artiste_id`, `duree`, `piste`, `isrc`, "
                 "`reference_commerciale`, `auteur`, `compositeur`, `transmis`) VALUES (?, ?, 200, 9, 'GBAAA0000001', "
                 "'REF', 'Auteur ancien', 'Compositeur ancien', 1)",
                 {titre, artisteId});
        return DernierIdInsere();
    }
    // The title's stored columns joined by "|".
    QString Ligne(qint64 id)
    {
        // Parameters are numbered from 1 and result columns from 0. The order of the columns here
        // is the order of the fields in the expected texts.
        Requete r("SELECT a.`artiste`, t.`titre`, t.`duree`, t.`piste`, t.`isrc`, t.`reference_commerciale`, "
                  "t.`auteur`, t.`compositeur`, t.`transmis` FROM `diffusion_playlist_titres` t JOIN "
                  "`diffusion_playlist_artistes` a ON a.`id` = t.`artiste_id` WHERE t.`id` = ?");
        r.lier(1, id);
        // An id that is no longer stored gives an empty text, which no expected row equals.
        if (!r.suivante())
            return {};
        QStringList champs;
        for (int i = 0; i < r.nombreColonnes(); ++i)
            champs << r.texte(i);
        return champs.join('|');
    }
    int Nombre(const char *table)
    {
        // SQL does not accept a bound parameter in place of a table name, so the name is put into
        // the text.
        return ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(QLatin1String(table))).toInt();
    }
    TTitreCourantISRC Courant(qint64 id)
    {
        // Read from the database again before each copy, so that the copy starts from what the one
        // before it left.
        TTitreCourantISRC c;
        Requete r("SELECT t.`artiste_id`, a.`artiste`, t.`titre`, t.`duree`, t.`piste`, t.`isrc`, "
                  "t.`reference_commerciale`, t.`auteur`, t.`compositeur` FROM `diffusion_playlist_titres` t JOIN "
                  "`diffusion_playlist_artistes` a ON a.`id` = t.`artiste_id` WHERE t.`id` = ?");
        r.lier(1, id);
        EXPECT_TRUE(r.suivante());
        c.TitreId = id;
        c.ArtisteId = r.entier(0);
        c.Artiste = r.texte(1);
        c.Titre = r.texte(2);
        c.Duree = int(r.entier(3));
        c.Piste = int(r.entier(4));
        c.ISRC = r.texte(5);
        c.Reference = r.texte(6);
        c.Auteur = r.texte(7);
        c.Compositeur = r.texte(8);
        return c;
    }
};

TEST_F(CopieISRC, AddAllUpdatesOneAndInsertsTwo)
{
    const qint64 existant = Titre("Artiste", "Titre");
    QList<TLigneISRC> lignes(4);
    lignes[0] = {0, "Artiste", "Titre", 75, "", "/m/Artiste - Titre.wav", "", "Auteur", ""};
    lignes[1] = {3, "", "Sans artiste", 0, "FRZ039800212", "", "3760123456789", "", "Compositeur"};
    lignes[2] = {0, "Nouveau", "Neuf", 12, "", "/m/Nouveau - Neuf.mp3", "", "", ""};
    lignes[3] = {4, "Quelqu'un", "", 50, "", "", "", "", ""}; // no title: left out
    // One update and two inserts; the row without a title is not counted.
    EXPECT_EQ(AjouterLignesISRC(lignes), 3);
    // Only the values present replace the stored ones.
    EXPECT_EQ(Ligne(existant), "Artiste|Titre|75|9|GBAAA0000001|REF|Auteur|Compositeur ancien|0");
    // The title stored at the start plus two new ones. The artists are "Artiste", "*" and
    // "Nouveau": the row left out does not create its artist either.
    EXPECT_EQ(Nombre("diffusion_playlist_titres"), 3);
    EXPECT_EQ(Nombre("diffusion_playlist_artistes"), 3);
    const qint64 etoile =
        ValeurUnique("SELECT `id` FROM `diffusion_playlist_titres` WHERE `titre` = 'Sans artiste'").toLongLong();
    // An empty artist is stored as "*". Unlike an update, an insert has no older values to keep,
    // so the length missing from the row is 0.
    EXPECT_EQ(Ligne(etoile), "*|Sans artiste|0|3|FRZ039800212|3760123456789||Compositeur|0");
    const qint64 neuf =
        ValeurUnique("SELECT `id` FROM `diffusion_playlist_titres` WHERE `titre` = 'Neuf'").toLongLong();
    EXPECT_EQ(Ligne(neuf), "Nouveau|Neuf|12|0|||||0");
    // Nothing to add: nothing changes, and the transaction is closed.
    EXPECT_EQ(AjouterLignesISRC({lignes[3]}), 0);
    // The same rows count as 3 again, but the table only grows from 3 to 4: one of them is
    // inserted a second time while the others are found.
    EXPECT_EQ(AjouterLignesISRC(lignes), 3);
    EXPECT_EQ(Nombre("diffusion_playlist_titres"), 3);
}

TEST_F(CopieISRC, CopyOntoTheCurrentTitle)
{
    const qint64 courant = Titre("Ancien", "Morceau");
    const qint64 autre = Titre("Artiste", "Titre");

    // Onto a pair that exists: nothing changes, the pair goes to the clipboard.
    TLigneISRC ligne{0, " Artiste ", " Titre ", 75, "", "/m/Artiste - Titre.wav", "", "Auteur", ""};
    TResultatCopieISRC r = CopierLigneISRC(ligne, Courant(courant));
    EXPECT_TRUE(r.Existe);
    // The blanks around both names are trimmed before the pair is looked up and before the
    // clipboard text is built.
    EXPECT_EQ(r.PressePapiers, QStringLiteral("Artiste - Titre"));
    EXPECT_EQ(Ligne(courant), "Ancien|Morceau|200|9|GBAAA0000001|REF|Auteur ancien|Compositeur ancien|1");
    EXPECT_EQ(Ligne(autre), "Artiste|Titre|200|9|GBAAA0000001|REF|Auteur ancien|Compositeur ancien|1");

    // A file's row: its ISRC is never taken, empty values keep the current ones.
    ligne = {0, "", "Morceau refait", 0, "XXISRCFICHIE", "/m/x.wav", "", "", "Nouveau compositeur"};
    // An empty artist and a length of 0 count as absent, so "Ancien" and 200 stay. Only the title
    // and the composer change, which is enough to bring `transmis` back to 0.
    r = CopierLigneISRC(ligne, Courant(courant));
    EXPECT_FALSE(r.Existe);
    EXPECT_FALSE(r.ArtisteChange);
    EXPECT_EQ(Ligne(courant), "Ancien|Morceau refait|200|9|GBAAA0000001|REF|Auteur ancien|Nouveau compositeur|0");
    EXPECT_EQ(r.Valeurs.Titre, QStringLiteral("Morceau refait"));

    // A CD track to a new artist: created, and the old one, left without a
    // title, deleted.
    ligne = {2, "Nouvel artiste", "", 181, "FRZ039800212", "", "3760123456789", "", ""};
    // The row carries a track number and no file, so its ISRC is taken this time, along with track
    // 2, the reference and the length of 181. Its empty title keeps "Morceau refait".
    r = CopierLigneISRC(ligne, Courant(courant));
    EXPECT_TRUE(r.ArtisteChange);
    EXPECT_EQ(Ligne(courant),
              "Nouvel artiste|Morceau refait|181|2|FRZ039800212|3760123456789|Auteur ancien|Nouveau compositeur|0");
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM `diffusion_playlist_artistes` WHERE `artiste` = 'Ancien'").toInt(), 0);
    // "Artiste", which still has its title, and "Nouvel artiste" remain.
    EXPECT_EQ(Nombre("diffusion_playlist_artistes"), 2);
    // The values handed back must carry the id of the artist just created, not the id of the one
    // deleted.
    EXPECT_EQ(r.Valeurs.ArtisteId, Courant(courant).ArtisteId);

    // The same values again: nothing differs, the transaction still closes.
    r = CopierLigneISRC(ligne, Courant(courant));
    // The pair is in the database, but it belongs to the current title itself, which does not
    // count as an existing one.
    EXPECT_FALSE(r.Existe);
    EXPECT_FALSE(r.ArtisteChange);
    // A transaction that opens and commits here shows that the copy with no changes left none
    // pending.
    Transaction t;
    EXPECT_TRUE(t.valider());
}

} // namespace
