// Titles brought in from outside the grid: the ".odk" description file (its
// reading, normalisation and the found / not-found rules) and dropped audio
// files made at test time with sox and lame, tagged through TagLib.
#include "history/title_file_import.h"

#include "foundation/database.h"
#include "support/database_fixture.h"
#include "support/environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <gtest/gtest.h>

#include <tuple>

using namespace ondi;

namespace {

// Every value gets its own CRLF, the last one included, so an empty final value still counts as a
// line: fifteen values give fifteen terminated lines.
QByteArray lignes(const QStringList &valeurs)
{
    return valeurs.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

// The position of a value is its meaning, and the tests below overwrite entries by index: 2 is the
// duration, 3 and 4 the artist's names, 8 the genre, 9 the support, 13 the disc and 14 the track.
// The genre and support are in lower case so that the stored row shows them being raised to upper
// case.
QStringList fichierComplet()
{
    return {QStringLiteral("Le Titre"),
            QStringLiteral("L'Artiste"),
            QStringLiteral("245"),
            QStringLiteral("Dupont"),
            QStringLiteral("Jean"),
            QStringLiteral("Auteur"),
            QStringLiteral("Compositeur"),
            QStringLiteral("Label"),
            QStringLiteral("jaz"),
            QStringLiteral("d"),
            QStringLiteral("FRZ039800212"),
            QStringLiteral("REF-1"),
            QStringLiteral("3259130001234"),
            QStringLiteral("2"),
            QStringLiteral("7")};
}

class FichierTitre : public test::FixtureBase
{
protected:
    // Returns the full path so that a test can hand it to the reader and later check whether the
    // file is still there.
    QString ecrire(const QString &nom, const QByteArray &contenu)
    {
        const QString chemin = dossierBase().filePath(nom);
        test::EcrireFichier(chemin, contenu);
        return chemin;
    }
    // Flattens a title and its artist into one string of sixteen fields, from the title at 0 to
    // `transmis` at 15. In SQL a NULL operand makes the whole concatenation NULL, hence the ifnull
    // on the optional columns. The two names print NULL, so an absent name differs from an empty
    // one; the other optional columns show both as empty. The lookup is by title alone, so a test
    // must keep its titles distinct.
    static QString ligneTitre(const QString &titre)
    {
        return ValeurUnique(
                   QStringLiteral("SELECT t.titre || '|' || a.artiste || '|' || ifnull(a.nom, 'NULL') || '|' || "
                                  "ifnull(a.prenom, 'NULL') || '|' || t.duree || '|' || ifnull(t.auteur, '') || "
                                  "'|' || ifnull(t.compositeur, '') || '|' || ifnull(t.marque, '') || '|' || "
                                  "t.genre || '|' || t.support || '|' || ifnull(t.isrc, '') || '|' || "
                                  "ifnull(t.reference_commerciale, '') || '|' || ifnull(t.code_barre, '') || "
                                  "'|' || t.rondelle || '|' || t.piste || '|' || t.transmis FROM "
                                  "diffusion_playlist_titres t JOIN diffusion_playlist_artistes a ON a.id = "
                                  "t.artiste_id WHERE t.titre = ?"),
                   {titre})
            .toString();
    }
    // A bound parameter cannot stand for a table name, so the name is spliced into the text;
    // callers pass literals.
    static qint64 nombre(const char *table)
    {
        return ValeurUnique(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toLongLong();
    }
};

TEST_F(FichierTitre, AValidFileCreatesTheTitleWithEveryFieldAndIsGone)
{
    // With a byte-order mark, which is dropped.
    const QString chemin = ecrire(QStringLiteral("titre.ODK"), "\xEF\xBB\xBF" + lignes(fichierComplet()));
    // Reading alone removes the file, before anything is stored: the check on the next line runs
    // ahead of the call that writes the row. The upper-case extension shows that the match ignores
    // case.
    const auto fichier = LireFichierTitre(chemin);
    EXPECT_FALSE(QFile::exists(chemin));
    ASSERT_TRUE(fichier);
    const qint64 id = EnregistrerFichierTitre(*fichier);
    EXPECT_GT(id, 0);
    // The last field is `transmis`, which the file does not carry; a new title starts at 0.
    EXPECT_EQ(ligneTitre(QStringLiteral("Le Titre")),
              QStringLiteral("Le Titre|L'Artiste|Dupont|Jean|245|Auteur|Compositeur|Label|JAZ|D|FRZ039800212|REF-1|"
                             "3259130001234|2|7|0"));
}

TEST_F(FichierTitre, OnlyFifteenLinesAreReadAndEveryOdkFileIsDeleted)
{
    // One line too few and one too many bracket the exact count. The content is refused in both
    // cases, yet the file is deleted because its extension matched.
    for (int n : {14, 16}) {
        QStringList valeurs = fichierComplet();
        if (n == 14)
            valeurs.removeLast();
        else
            valeurs << QStringLiteral("en trop");
        const QString chemin = ecrire(QStringLiteral("faux.odk"), lignes(valeurs));
        EXPECT_FALSE(LireFichierTitre(chemin)) << n;
        EXPECT_FALSE(QFile::exists(chemin)) << n;
    }
    // Fifteen lines with no final line break are fifteen lines.
    EXPECT_TRUE(AnalyserFichierTitre(fichierComplet().join(u'\n').toUtf8()));
    // Empty content gives no result rather than a record of empty values.
    EXPECT_FALSE(AnalyserFichierTitre(QByteArray()));
    // Parsing and storing are separate steps: even the fifteen-line content accepted above adds no
    // row until EnregistrerFichierTitre is called.
    EXPECT_EQ(nombre("diffusion_playlist_titres"), 0);
}

TEST_F(FichierTitre, OtherThanARegularOdkFileIsLeftUntouched)
{
    // The content is complete and valid, so the extension is the only ground for refusing this
    // file. The link's target is valid too, which leaves the link itself as the ground there.
    const QString texte = ecrire(QStringLiteral("x.txt"), lignes(fichierComplet()));
    const QString cible = ecrire(QStringLiteral("cible.odk"), lignes(fichierComplet()));
    const QString lien = dossierBase().filePath(QStringLiteral("lien.odk"));
    ASSERT_TRUE(QFile::link(cible, lien));
    const QString dossier = dossierBase().filePath(QStringLiteral("dossier.odk"));
    ASSERT_TRUE(QDir().mkpath(dossier));
    for (const QString &chemin : {texte, lien, dossier, dossierBase().filePath(QStringLiteral("absent.odk"))}) {
        EXPECT_FALSE(LireFichierTitre(chemin)) << chemin.toStdString();
    }
    EXPECT_TRUE(QFile::exists(texte));
    // QFile::exists follows a link to its target, so the link's own survival has to be tested with
    // isSymLink; the target is checked separately.
    EXPECT_TRUE(QFileInfo(lien).isSymLink());
    EXPECT_TRUE(QFile::exists(cible));
    EXPECT_TRUE(QFileInfo(dossier).isDir());
}

TEST_F(FichierTitre, ValuesAreNormalised)
{
    struct Cas
    {
        int ligne;
        const char *valeur;
        const char *attendu; // the stored field, by the same position in ligneTitre
        int champ;           // its place in ligneTitre
    };
    // An unknown genre falls back to CHT and an unknown support to F. A hyphenated ISRC or a
    // twelve-digit bar code is stored as empty, not repaired. Numbers are clamped: disc 1 to 99,
    // so 150 gives 99; track 0 to 255, so -3 gives 0; duration at most 86400. Text that is no
    // number gives the lowest value.
    const Cas cas[] = {
        {8, "cht", "CHT", 8},
        {8, "XYZ", "CHT", 8},
        {9, "p", "P", 9},
        {9, "Z", "F", 9},
        {10, "FR-Z03-98-00212", "", 10},
        {12, "325913000123", "", 12},
        {13, "0", "1", 13},
        {13, "x", "1", 13},
        {13, "150", "99", 13},
        {14, "300", "255", 14},
        {14, "-3", "0", 14},
        {2, "100000", "86400", 4},
        {2, "abc", "0", 4},
        {0, "  Espacé  ", "Espacé", 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(std::string(c.valeur));
        // The cases share one title, so without this the second would update the first one's row.
        // An update keeps old values where the file gives none, which would hide the defaults
        // being tested.
        Executer(QStringLiteral("DELETE FROM diffusion_playlist_titres"));
        QStringList valeurs = fichierComplet();
        valeurs[c.ligne] = QString::fromUtf8(c.valeur);
        const auto fichier = AnalyserFichierTitre(lignes(valeurs));
        ASSERT_TRUE(fichier);
        ASSERT_GT(EnregistrerFichierTitre(*fichier), 0);
        const QString titre = c.ligne == 0 ? QStringLiteral("Espacé") : QStringLiteral("Le Titre");
        EXPECT_EQ(ligneTitre(titre).split(u'|').value(c.champ), QString::fromUtf8(c.attendu));
    }
}

TEST_F(FichierTitre, NamesFollowTheFoundAndNewTitleRules)
{
    // The ids are fixed because the title inserted next refers to artist 1. The artist already has
    // both names, so a kept name can be told from a replaced one.
    Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste, nom, prenom) "
                            "VALUES (1, 'L''Artiste', 'Ancien', 'Gardé')"));
    // `transmis` starts at 1 so that the 0 expected below proves an import resets it. The disc and
    // track differ from the defaults 1 and 0, which shows they are kept when the file leaves them
    // empty.
    Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, duree, auteur, genre, "
                            "rondelle, piste, transmis) VALUES (1, 'Connu', 1, 100, 'Avant', 'JAZ', 3, 4, 1)"));
    struct Cas
    {
        const char *titre;
        const char *nom;
        const char *prenom;
        const char *attendu;
    };
    const Cas cas[] = {
        // A found title: empty name lines keep the artist's names; other
        // values only when given, genre and support always.
        {"Connu", "", "", "Connu|L'Artiste|Ancien|Gardé|100|Avant|||CHT|F||||3|4|0"},
        {"Connu", "Nouveau", "", "Connu|L'Artiste|Nouveau|Gardé|100|Avant|||CHT|F||||3|4|0"},
        // A new title of the same artist: the names are the file's, empty
        // ones included.
        {"Inconnu", "", "", "Inconnu|L'Artiste|||0||||CHT|F||||1|0|0"},
    };
    // The cases run in order on the same rows, with no reset between them. The first needs
    // "Ancien" still in place, the second replaces it with "Nouveau", and the third then empties
    // both names through a new title. Reordering them changes the expected strings.
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.attendu);
        // Fifteen empty strings: the line count is valid while every value not set below counts as
        // not given.
        QStringList valeurs(15);
        valeurs[0] = QString::fromUtf8(c.titre);
        valeurs[1] = QStringLiteral("L'Artiste");
        valeurs[3] = QString::fromUtf8(c.nom);
        valeurs[4] = QString::fromUtf8(c.prenom);
        const auto fichier = AnalyserFichierTitre(lignes(valeurs));
        ASSERT_TRUE(fichier);
        ASSERT_GT(EnregistrerFichierTitre(*fichier), 0);
        EXPECT_EQ(ligneTitre(QString::fromUtf8(c.titre)), QString::fromUtf8(c.attendu));
    }
    // The new title was attached to the artist already there, so no second one was created.
    EXPECT_EQ(nombre("diffusion_playlist_artistes"), 1);
}

// --- Dropped audio files ------------------------------------------------------------------

bool executer(const QString &programme, const QStringList &arguments)
{
    // Success needs all three conditions: the program started and ended within 60 seconds, did not
    // crash, and returned 0. A missing program fails at the wait.
    QProcess p;
    p.start(programme, arguments);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// An MP3 of `secondes` of tone, with the ID3v2 frames given (empty ones left
// out).
bool creerMp3(const QString &chemin, double secondes, const QList<std::pair<const char *, QString>> &trames)
{
    // The suffix is added to the whole name, so "a.mp3" goes through "a.mp3.wav" and cannot
    // collide with the result.
    const QString wav = chemin + QStringLiteral(".wav");
    if (!executer(QStringLiteral("sox"),
                  {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                   QStringLiteral("2"), wav, QStringLiteral("synth"), QString::number(secondes), QStringLiteral("sine"),
                   QStringLiteral("440")}))
        return false;
    const bool encode = executer(QStringLiteral("lame"),
                                 {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("128"), wav, chemin});
    // Removed before the encoder's result is examined, so a failed encoding leaves no WAV behind
    // either.
    QFile::remove(wav);
    if (!encode)
        return false;
    if (trames.isEmpty())
        return true;
    // Held in a variable so that the pointer passed to TagLib stays valid while the file is open.
    const QByteArray nom = QFile::encodeName(chemin);
    // The second argument turns off reading the audio properties, which are not needed to write a
    // tag.
    TagLib::MPEG::File fichier(nom.constData(), false);
    // Passing true creates the ID3v2 tag when the file has none, so the pointer can be used
    // directly.
    TagLib::ID3v2::Tag *tag = fichier.ID3v2Tag(true);
    for (const auto &[id, valeur] : trames) {
        if (valeur.isEmpty())
            continue;
        auto *trame = new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(id), TagLib::String::UTF8);
        trame->setText(TagLib::String(valeur.toStdString(), TagLib::String::UTF8));
        // The tag takes ownership of the frame, so it must not be deleted here.
        tag->addFrame(trame);
    }
    return fichier.save(TagLib::MPEG::File::ID3v2);
}

// Adds to the title fixture the need for both audio tools. A skip raised in SetUp keeps the test
// body from running, so the tests can call creerMp3 without checking for them again.
class DepotFichiers : public FichierTitre
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FichierTitre::SetUp());
        if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty())
            GTEST_SKIP() << "sox and lame make the audio files";
    }
};

TEST_F(DepotFichiers, DroppedFilesCreateTitlesFromTheirNamesLengthsAndTags)
{
    const QString dossier = dossierBase().path();
    const QString tope = dossier + QStringLiteral("/ARTIST - TITLE.MP3");
    // With both TOPE and TOLY present, the author comes from TOPE; the next file has only TOLY,
    // which is then used.
    ASSERT_TRUE(creerMp3(tope, 3.2,
                         {{"TOPE", QStringLiteral("Interprète Original")},
                          {"TOLY", QStringLiteral("Parolier")},
                          {"TCOM", QStringLiteral("Compositeur")}}));
    // Only the first " - " separates artist from title, so this gives artist "Autre" and title
    // "Chanson - Longue".
    const QString toly = dossier + QStringLiteral("/Autre - Chanson - Longue.mp3");
    ASSERT_TRUE(creerMp3(toly, 1.5, {{"TOLY", QStringLiteral("Parolier")}}));
    // With no separator the whole base name is the title and the artist is "*".
    const QString jingle = dossier + QStringLiteral("/jingle.wav");
    ASSERT_TRUE(
        executer(QStringLiteral("sox"),
                 {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), jingle, QStringLiteral("synth"),
                  QStringLiteral("2.5"), QStringLiteral("sine"), QStringLiteral("440")}));
    const QString texte = dossier + QStringLiteral("/Pas - Audio.txt");
    test::EcrireFichier(texte, "texte");
    // Name and extension are acceptable here, so the refusal has to come from the content.
    const QString abime = dossier + QStringLiteral("/Casse - Fichier.mp3");
    test::EcrireFichier(abime, QByteArray(5000, '\x5a'));

    TBilanDepot bilan = EnregistrerFichiersDeposes({tope, toly, jingle, texte, abime});
    EXPECT_EQ((std::tuple{bilan.Crees, bilan.Completes, bilan.Refuses}), (std::tuple{3, 0, 2}));
    // 3.2 seconds are stored as 4, and below 1.5 as 2 and 2.5 as 3: a part of a second counts as a
    // whole one. The artist's names stay NULL, since a dropped file supplies none.
    EXPECT_EQ(ligneTitre(QStringLiteral("TITLE")),
              QStringLiteral("TITLE|ARTIST|NULL|NULL|4|Interprète Original|Compositeur||CHT|F||||1|0|0"));
    EXPECT_EQ(ligneTitre(QStringLiteral("Chanson - Longue")),
              QStringLiteral("Chanson - Longue|Autre|NULL|NULL|2|Parolier|||CHT|F||||1|0|0"));
    EXPECT_EQ(ligneTitre(QStringLiteral("jingle")), QStringLiteral("jingle|*|NULL|NULL|3||||CHT|F||||1|0|0"));
    EXPECT_EQ(nombre("diffusion_playlist_titres"), 3);

    // Dropped again: the existing titles are completed, not duplicated.
    Executer(QStringLiteral("UPDATE diffusion_playlist_titres SET transmis = 1, duree = 99"));
    // Refused files alone must leave all three rows at 1/99, and Modifie reports that nothing
    // changed.
    bilan = EnregistrerFichiersDeposes({abime, texte});
    EXPECT_EQ((std::tuple{bilan.Crees, bilan.Completes, bilan.Refuses, bilan.Modifie()}), (std::tuple{0, 0, 2, false}));
    EXPECT_EQ(
        ValeurUnique(QStringLiteral("SELECT group_concat(transmis || '/' || duree) FROM diffusion_playlist_titres"))
            .toString(),
        QStringLiteral("1/99,1/99,1/99"));
    // Dropping one known file again counts as completed: its duration goes from 99 back to 4 and
    // `transmis` from 1 to 0.
    bilan = EnregistrerFichiersDeposes({tope});
    EXPECT_EQ((std::tuple{bilan.Crees, bilan.Completes, bilan.Refuses}), (std::tuple{0, 1, 0}));
    EXPECT_EQ(ligneTitre(QStringLiteral("TITLE")),
              QStringLiteral("TITLE|ARTIST|NULL|NULL|4|Interprète Original|Compositeur||CHT|F||||1|0|0"));
    EXPECT_EQ(nombre("diffusion_playlist_titres"), 3);
}

// Only what decodes as audio becomes a title: a name with an audio
// extension is not enough.
TEST_F(DepotFichiers, WhatIsNotReadableAudioIsRefused)
{
    QDir dossier(dossierBase().path());
    const QString vide = dossier.filePath(QStringLiteral("Vide - Rien.mp3"));
    test::EcrireFichier(vide, QByteArray());
    const QString hasard = dossier.filePath(QStringLiteral("Hasard - Octets.mp3"));
    QByteArray octets(6000, '\0');
    // A fixed seed gives the same bytes on every run. The unsigned product wraps modulo 2^32, and
    // the top byte is used because the low bits of such a generator repeat quickly.
    quint32 graine = 12345;
    for (char &c : octets) {
        graine = graine * 1103515245u + 12345u;
        c = char(graine >> 24);
    }
    test::EcrireFichier(hasard, octets);
    ASSERT_TRUE(dossier.mkdir(QStringLiteral("Dossier - Album.mp3")));
    const QString odk = dossier.filePath(QStringLiteral("titre.odk"));
    test::EcrireFichier(odk, "Titre\nArtiste\n");

    // Each path is analysed alone first, then all go through the batch call, which must count
    // every one as refused, the directory included.
    for (const QString &chemin : {vide, hasard, dossier.filePath(QStringLiteral("Dossier - Album.mp3")), odk})
        EXPECT_FALSE(AnalyserFichierDepose(chemin).has_value()) << chemin.toStdString();
    const TBilanDepot bilan = EnregistrerFichiersDeposes(
        {vide, hasard, dossier.filePath(QStringLiteral("Dossier - Album.mp3")), odk});
    EXPECT_EQ((std::tuple{bilan.Crees, bilan.Completes, bilan.Refuses}), (std::tuple{0, 0, 4}));
    EXPECT_EQ(nombre("diffusion_playlist_titres"), 0);
    // The drop only reads: the description file is not consumed.
    EXPECT_TRUE(QFile::exists(odk));
}

// An ID3v2.3 text frame as written in a file.
QByteArray trameID3(const char *id, const QByteArray &donnees, quint32 tailleDeclaree = 0)
{
    // The size is four plain bytes, most significant first, followed by two zero flag bytes. Zero
    // for `tailleDeclaree` means the real size; another value lets a frame claim more data than it
    // carries.
    const quint32 taille = tailleDeclaree ? tailleDeclaree : quint32(donnees.size());
    QByteArray t(id);
    t.append(char(taille >> 24)).append(char(taille >> 16)).append(char(taille >> 8)).append(char(taille));
    t.append(2, '\0');
    return t + donnees;
}

// A broken frame is left out and the sound frames around it still count.
TEST_F(DepotFichiers, ATagFrameThatDoesNotDecodeOrRunsPastTheFileIsIgnored)
{
    const QString audio = dossierBase().filePath(QStringLiteral("son.mp3"));
    ASSERT_TRUE(creerMp3(audio, 1.0, {}));
    QFile f(audio);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray son = f.readAll();
    f.close();
    // The first byte selects Latin-1, where \xe8 is "è". The length is explicit because the data
    // begins with a NUL: 1 + 10 = 11 bytes.
    const QByteArray tope = trameID3("TOPE", QByteArray("\0Interpr\xe8te", 11));

    struct Cas
    {
        const char *nom;
        QByteArray trame; // after TOPE
        QString compositeur;
    };
    // In the UTF-16 cases, ff fe marks little-endian order: 00 d8 is the lone surrogate D800, 3d
    // d8 a high half with nothing after it, and 3c d8 b5 df the full pair D83C DFB5, that is
    // U+1F3B5. Literals are split before A and B because a hex escape would otherwise swallow
    // those letters.
    const QList<Cas> cas = {
        {"UTF-16 with a lone surrogate", trameID3("TCOM", QByteArray("\x01\xff\xfe\x00\xd8\x41\x00", 7)), {}},
        {"UTF-16 with an unfinished pair",
         trameID3("TCOM",
                  QByteArray("\x01\xff\xfe"
                             "A\x00\x3d\xd8",
                             7)),
         {}},
        {"control bytes", trameID3("TCOM", QByteArray("\0Comp\x01\x02os", 9)), {}},
        {"a frame larger than the file", trameID3("TCOM", QByteArray("\0Garbage", 8), 200000), {}},
        {"UTF-16 beyond the basic plane",
         trameID3("TCOM",
                  QByteArray("\x01\xff\xfe"
                             "B\x00\x3c\xd8\xb5\xdf",
                             9)),
         QStringLiteral("B") + QString::fromUcs4(U"\U0001F3B5", 1)},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const QByteArray corps = tope + c.trame;
        const quint32 taille = quint32(corps.size());
        // The tag size leaves out this ten-byte header and holds seven bits per byte. In the first
        // case the frames take 21 + 17 = 38 bytes, so the size bytes are 0, 0, 0, 38. It covers
        // the bytes really present, even when a frame declares 200000.
        QByteArray fichier("ID3\x03\x00\x00", 6);
        fichier.append(char((taille >> 21) & 0x7f)).append(char((taille >> 14) & 0x7f));
        fichier.append(char((taille >> 7) & 0x7f)).append(char(taille & 0x7f));
        fichier += corps + son;
        const QString chemin = dossierBase().filePath(QStringLiteral("Cas - Etiquette.mp3"));
        test::EcrireFichier(chemin, fichier);
        const auto d = AnalyserFichierDepose(chemin);
        ASSERT_TRUE(d.has_value());
        // A positive duration shows that the sound after the tag was still found, and the author
        // that the good frame before the bad one was kept.
        EXPECT_GT(d->Duree, 0);
        EXPECT_EQ(d->Auteur, QStringLiteral("Interprète"));
        EXPECT_EQ(d->Compositeur, c.compositeur);
    }
}

} // namespace
