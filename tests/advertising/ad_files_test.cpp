// The files of an ad break: generic names, the random pick of a spot, the
// copy over a spot file, the silent placeholder, and the PLS/M3U playlists.
#include "advertising/ad_files.h"
#include "media/audio_files.h"
#include "support/environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// The silent placeholder as compiled in.
QByteArray blanc()
{
    // Gives an empty array when the resource cannot be opened, which the caller has to check
    // before comparing anything with it.
    QFile f(QStringLiteral(":/RCDATA/BLANC"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Always the i-th candidate, and the number of candidates it was offered.
struct TChoix
{
    // Stays -1 until the picker has been called, so that "not asked" differs from "offered no
    // candidate".
    int index = 0;
    int offerts = -1;
    // The function keeps a pointer to this object: it must not outlive it, and a new index takes
    // effect at the next pick. The index is returned unchecked, so the test has to keep it below
    // the number of candidates.
    TAleatoire aleatoire()
    {
        return [this](int m) {
            offerts = m;
            return index;
        };
    }
};

} // namespace

TEST(PubNomGenerique, TableDesCas)
{
    // Without a "?" the number goes before the last extension, after an underscore unless the name
    // already ends with one; with a "?" it takes that place. A missing extension becomes .mp3 and
    // a blank pattern becomes pub_. For "../../etc/x?" the separators go, then the "?" because it
    // follows a ".", which leaves "....etcx"; the last "." starts the extension, hence
    // "..._1.etcx".
    const struct
    {
        const char *modele;
        int numero;
        // The end flag gives 99 in place of the number passed, which is 0 in those rows.
        bool intro, fin;
        const char *attendu;
    } cas[] = {
        {"", 1, false, false, "pub_1.mp3"},
        {"", 0, true, false, "pub_0.mp3"},
        {"", 0, false, true, "pub_99.mp3"},
        {"   ", 20, false, false, "pub_20.mp3"},
        {"spot", 1, false, false, "spot_1.mp3"},
        {"spot_", 2, false, false, "spot_2.mp3"}, // no second "_"
        {"spot?.wav", 1, false, false, "spot1.wav"},
        {"spot?.wav", 0, true, false, "spot0.wav"},
        {"spot?.wav", 0, false, true, "spot99.wav"},
        {" spot?.wav ", 3, false, false, "spot3.wav"},
        {"spot.mp3", 1, false, false, "spot_1.mp3"},
        {"ad?", 4, false, false, "ad4.mp3"},
        // The "?" after the first "." goes; so does every "?" after the first.
        {"a.b?.mp3", 1, false, false, "a.b_1.mp3"},
        {"a??b?.ogg", 5, false, false, "a5b.ogg"},
        // Forbidden characters are dropped, separators included: the name
        // never leaves its folder.
        {"p*u:b\"<>|?.mp3", 7, false, false, "pub7.mp3"},
        {"../../etc/x?", 1, false, false, "..._1.etcx"},
        {"a\\b/c", 2, false, false, "abc_2.mp3"},
        {"?", 9, false, false, "9.mp3"},
    };
    for (const auto &c : cas) {
        EXPECT_EQ(NomGenerique(QString::fromUtf8(c.modele), c.numero, c.intro, c.fin), QString::fromUtf8(c.attendu))
            << "pattern \"" << c.modele << "\" number " << c.numero;
    }
}

TEST(PubNomGenerique, CaracteresInterdits)
{
    // The order of this string is part of the rule: the function returns the position counted from
    // 1, so "?" gives 1 and "/" gives 9. An allowed character gives -1, not 0.
    const QString interdits = QStringLiteral("?*:\"<>|\\/");
    for (int i = 0; i < interdits.size(); ++i)
        EXPECT_EQ(IndexCaractereInterdit(interdits.at(i)), i + 1) << interdits.at(i).toLatin1();
    for (const QChar c : QStringLiteral("a._- é0"))
        EXPECT_EQ(IndexCaractereInterdit(c), -1) << int(c.unicode());
}

// --- Playlists -----------------------------------------------------------------------

class PubPlaylist : public ::testing::Test
{
protected:
    QTemporaryDir dossier;
    QString chemin(const QString &nom) const { return dossier.filePath(nom); }
};

TEST_F(PubPlaylist, PlsEtM3uAuOctetPres)
{
    // These paths need not exist: the writer takes the list as it is. A space in a name is written
    // without quotes or escapes.
    const QStringList trois{"/radio/pub/a.mp3", "/radio/pub/b c.wav", "/radio/jingles/fin.mp3"};

    ASSERT_TRUE(EcrirePlaylistPublicites(chemin("pub.pls"), trois));
    // Entries are numbered from File0 while NumberOfEntries is a count, so the last of three is
    // File2. Lines are separated by CRLF and the last one has no line end, which is why the whole
    // content is compared byte for byte.
    EXPECT_EQ(test::LireFichier(chemin("pub.pls")),
              QByteArray("[Playlist]\r\nFile0=/radio/pub/a.mp3\r\nFile1=/radio/pub/b c.wav\r\n"
                         "File2=/radio/jingles/fin.mp3\r\nNumberOfEntries=3\r\nNextIndex=0"));
    // A shorter list written over a longer one must leave nothing of the old content behind.
    ASSERT_TRUE(EcrirePlaylistPublicites(chemin("pub.pls"), {}));
    EXPECT_EQ(test::LireFichier(chemin("pub.pls")), QByteArray("[Playlist]\r\nNumberOfEntries=0\r\nNextIndex=0"));

    // Any extension but ".m3u" (whatever its case) is a PLS.
    ASSERT_TRUE(EcrirePlaylistPublicites(chemin("pub.txt"), {"/x.mp3"}));
    EXPECT_EQ(test::LireFichier(chemin("pub.txt")),
              QByteArray("[Playlist]\r\nFile0=/x.mp3\r\nNumberOfEntries=1\r\nNextIndex=0"));
    ASSERT_TRUE(EcrirePlaylistPublicites(chemin("Pub.M3U"), trois));
    EXPECT_EQ(test::LireFichier(chemin("Pub.M3U")),
              QByteArray("/radio/pub/a.mp3\r\n/radio/pub/b c.wav\r\n/radio/jingles/fin.mp3"));
    // An empty M3U is an empty file, which replaces the previous list.
    ASSERT_TRUE(EcrirePlaylistPublicites(chemin("Pub.M3U"), {}));
    EXPECT_TRUE(QFileInfo::exists(chemin("Pub.M3U")));
    EXPECT_EQ(QFileInfo(chemin("Pub.M3U")).size(), 0);
    // Nothing else is left in the folder (no temporary file).
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(PubPlaylist, CheminsHorsWindows1252Ecartes)
{
    const QString russe = QStringLiteral("/pub/\u0441\u043f\u043e\u0442.mp3");
    // The euro sign tells Windows-1252 from Latin-1: it is the byte 0x80 in the first and has no
    // code in the second. The Russian name sits between two good ones to show that the list goes
    // on after it.
    const QStringList fichiers{QStringLiteral("/pub/\u00e9t\u00e9 \u20ac.mp3"), russe, QStringLiteral("/pub/z.mp3")};
    QStringList ignores;
    // Leaving a path out does not make the call fail. The caller learns of it through the last
    // argument.
    ASSERT_TRUE(EcrirePlaylistPublicites(chemin("pub.m3u"), fichiers, &ignores));
    // Never written with "?" in place of what the code page lacks.
    EXPECT_EQ(test::LireFichier(chemin("pub.m3u")), QByteArray("/pub/\xE9t\xE9 \x80.mp3\r\n/pub/z.mp3"));
    EXPECT_EQ(ignores, QStringList{russe});
    // A real "?" in a name is representable and must not be mistaken for the mark of a failed
    // conversion.
    EXPECT_TRUE(RepresentableEnAnsi(QStringLiteral("?\u00ff")));
    EXPECT_FALSE(RepresentableEnAnsi(QStringLiteral("\u0100")));
}

TEST_F(PubPlaylist, CheminInvalideOuDossierAbsent)
{
    const QByteArray ancien("old list");
    test::EcrireFichier(chemin("garde.pls"), ancien);
    // The four refused targets are a relative path, a file in a folder that does not exist, a path
    // without a file name, and a name with a forbidden character.
    for (const QString &cible :
         {QStringLiteral("relatif.pls"), chemin("absent/pub.pls"), dossier.path() + u'/', chemin("a|b.pls")})
        EXPECT_FALSE(EcrirePlaylistPublicites(cible, {"/x.mp3"})) << cible.toStdString();
    // A folder in the playlist's place cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(chemin("dossier.pls")));
    EXPECT_FALSE(EcrirePlaylistPublicites(chemin("dossier.pls"), {"/x.mp3"}));
    EXPECT_TRUE(QFileInfo(chemin("dossier.pls")).isDir());
    // The failed attempts have left a neighbouring list as it was, and the folder that did not
    // exist has not been created on the way.
    EXPECT_EQ(test::LireFichier(chemin("garde.pls")), ancien);
    EXPECT_FALSE(QFileInfo::exists(chemin("absent")));
}

TEST(PubConstruirePlaylist, ListeSeule)
{
    // The first argument chooses the M3U form, which is the bare list. The lines carry no line
    // ends here; those are added when the file is written.
    EXPECT_EQ(ConstruirePlaylist(true, {"/a", "/b"}), (QStringList{"/a", "/b"}));
    EXPECT_EQ(ConstruirePlaylist(false, {"/a"}),
              (QStringList{"[Playlist]", "File0=/a", "NumberOfEntries=1", "NextIndex=0"}));

    QTemporaryDir d;
    QStringList entrees;
    test::EcrireFichier(d.filePath("a.mp3"), "a");
    // Unlike the writer, this step looks at the disk: a file that exists is appended, while a
    // missing one or an empty path returns false and leaves the list as it was.
    EXPECT_TRUE(AjouterFichierPlaylist(entrees, d.filePath("a.mp3")));
    EXPECT_FALSE(AjouterFichierPlaylist(entrees, d.filePath("absent.mp3")));
    EXPECT_FALSE(AjouterFichierPlaylist(entrees, {}));
    EXPECT_EQ(entrees, QStringList{d.filePath("a.mp3")});
}

// --- Picking and copying ------------------------------------------------------------------

TEST(PubFichierAleatoire, SeulsLesFichiersAudioDuDossier)
{
    QTemporaryDir d;
    // Three of these names are candidates. The text file, the hidden .cache.mp3 and the name
    // without an extension are left out, and so is the folder sous.mp3 created next, despite its
    // name.
    for (const char *nom : {"b.MP3", "a.wav", "notes.txt", "c.Ogg", ".cache.mp3", "sans_extension"})
        test::EcrireFichier(d.filePath(nom), nom);
    ASSERT_TRUE(QDir(d.path()).mkdir("sous.mp3"));

    TChoix choix;
    QStringList vus;
    // The order of the candidates is not part of the rule, so the loop takes each index in turn,
    // collects the names and sorts them before comparing.
    for (int i = 0; i < 3; ++i) {
        choix.index = i;
        vus << QFileInfo(FichierAleatoire(d.path(), {}, choix.aleatoire())).fileName();
        EXPECT_EQ(choix.offerts, 3);
    }
    vus.sort(Qt::CaseInsensitive);
    EXPECT_EQ(vus, (QStringList{"a.wav", "b.MP3", "c.Ogg"}));
    EXPECT_EQ(QFileInfo(FichierAleatoire(d.path(), {}, choix.aleatoire())).path(), d.path());

    // A mask picks whatever matches it, the case ignored.
    choix.index = 0;
    // The mask leaves one candidate, since the hidden file and the folder are still excluded, so
    // the index must be back at 0: the 2 left by the loop would be out of range. When nothing
    // matches, or the folder is missing or empty as a path, the result is an empty string.
    EXPECT_EQ(QFileInfo(FichierAleatoire(d.path(), "*.mp3", choix.aleatoire())).fileName(), QString("b.MP3"));
    EXPECT_EQ(choix.offerts, 1);
    EXPECT_EQ(FichierAleatoire(d.path(), "*.aiff", choix.aleatoire()), QString());
    EXPECT_EQ(FichierAleatoire(d.filePath("absent"), {}, choix.aleatoire()), QString());
    EXPECT_EQ(FichierAleatoire({}, {}, choix.aleatoire()), QString());
}

TEST(PubCopierFichierAleatoire, RemplaceLaCibleOuLaLaisse)
{
    QTemporaryDir source, destination;
    // The source is large enough to show a truncated copy, and far longer than the file it
    // replaces.
    test::EcrireFichier(source.filePath("spot.mp3"), QByteArray(200000, 'S'));
    test::EcrireFichier(source.filePath("spot.wav"), "wave");
    test::EcrireFichier(destination.filePath("pub_1.mp3"), "previous break");
    TChoix choix;

    // The target name ends in .mp3, so spot.mp3 is the one candidate and index 0 picks it,
    // although the folder also holds a .wav.
    ASSERT_TRUE(CopierFichierAleatoire(source.path(), destination.path(), "pub_1.mp3", choix.aleatoire()));
    EXPECT_EQ(test::LireFichier(destination.filePath("pub_1.mp3")), QByteArray(200000, 'S'));
    // The extension of the target chooses the source.
    ASSERT_TRUE(CopierFichierAleatoire(source.path(), destination.path(), "spot2.wav", choix.aleatoire()));
    EXPECT_EQ(test::LireFichier(destination.filePath("spot2.wav")), QByteArray("wave"));

    // Nothing to copy: the target stays as it was.
    EXPECT_FALSE(CopierFichierAleatoire(source.path(), destination.path(), "pub_1.ogg", choix.aleatoire()));
    EXPECT_FALSE(CopierFichierAleatoire(source.filePath("absent"), destination.path(), "pub_1.mp3", choix.aleatoire()));
    EXPECT_FALSE(CopierFichierAleatoire(source.path(), destination.filePath("absent"), "pub_1.mp3", choix.aleatoire()));
    EXPECT_EQ(test::LireFichier(destination.filePath("pub_1.mp3")), QByteArray(200000, 'S'));
    EXPECT_FALSE(QFileInfo::exists(destination.filePath("absent")));
    // A folder in the target's place is not replaced.
    ASSERT_TRUE(QDir(destination.path()).mkdir("pub_3.mp3"));
    EXPECT_FALSE(CopierFichierAleatoire(source.path(), destination.path(), "pub_3.mp3", choix.aleatoire()));
    EXPECT_TRUE(QFileInfo(destination.filePath("pub_3.mp3")).isDir());
    // What remains is pub_1.mp3 and spot2.wav. Counting hidden files as well shows that no partial
    // copy was left by the failures.
    EXPECT_EQ(QDir(destination.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// --- The silent placeholder -----------------------------------------------------------------

TEST(PubFichierBlanc, RemplaceLeFichier)
{
    const QByteArray silence = blanc();
    // Without this stop, an empty resource would compare equal to an empty file further down and
    // the test would prove nothing.
    ASSERT_FALSE(silence.isEmpty()) << "the resource BLANC is not compiled in";
    // The length is given because the text contains a zero byte, at which a plain C string would
    // end.
    EXPECT_TRUE(silence.startsWith(QByteArray("ID3\x03\x00", 5))) << "an ID3v2.3 tag first";

    QTemporaryDir d;
    test::EcrireFichier(d.filePath("pub_1.mp3"), "a spot of the previous break");
    ASSERT_TRUE(CreerFichierBlanc(d.path(), "pub_1.mp3"));
    EXPECT_EQ(test::LireFichier(d.filePath("pub_1.mp3")), silence);
    EXPECT_FALSE(CreerFichierBlanc(d.filePath("absent"), "pub_1.mp3"));
    ASSERT_TRUE(QDir(d.path()).mkdir("pub_2.mp3"));
    EXPECT_FALSE(CreerFichierBlanc(d.path(), "pub_2.mp3"));
    EXPECT_TRUE(QFileInfo(d.filePath("pub_2.mp3")).isDir());
}

// The placeholder must play as silence wherever a playout software decodes
// MP3: FFmpeg finds an MPEG audio stream and every sample is zero.
TEST(PubFichierBlanc, SeDecodeEnSilence)
{
    QTemporaryDir d;
    ASSERT_TRUE(CreerFichierBlanc(d.path(), "blanc.mp3"));
    const QString fichier = d.filePath("blanc.mp3");

    // Our own decoder (the FFmpeg libraries) opens it.
    const TInfosFichierAudio infos = InfosFichierAudio(fichier);
    EXPECT_TRUE(infos.Valide);
    EXPECT_EQ(infos.Echantillonnage, 44100);
    EXPECT_GT(infos.DureeSecondes, 0.2);

    // The first MPEG frame right after the tag: sync, MPEG-1 Layer III.
    const QByteArray octets = test::LireFichier(fichier);
    ASSERT_GT(octets.size(), 14);
    // The size of an ID3v2 tag is stored in four bytes of 7 useful bits each, the highest first,
    // and does not count the 10 bytes of the header. Bytes 0, 0, 2, 1 would give 2 * 128 + 1 =
    // 257, and the first frame would start at 267.
    const int taille = (octets[6] & 0x7f) << 21 | (octets[7] & 0x7f) << 14 | (octets[8] & 0x7f) << 7
        | (octets[9] & 0x7f);
    // Both bytes of the frame header read below must lie inside the file.
    ASSERT_LT(10 + taille + 1, octets.size());
    EXPECT_EQ(quint8(octets[10 + taille]), 0xFF);
    // The mask drops the lowest bit, which tells whether the frame has a checksum, so 0xFA and
    // 0xFB are both accepted.
    EXPECT_EQ(quint8(octets[10 + taille + 1]) & 0xFE, 0xFA);

    const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    // The checks above need no external program and have already run. What follows is skipped on a
    // machine without these tools.
    if (ffprobe.isEmpty() || ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg/ffprobe not installed";
    QProcess sonde;
    sonde.start(ffprobe, {"-v", "error", "-show_entries", "stream=codec_name,sample_rate", "-of", "csv=p=0", fichier});
    ASSERT_TRUE(sonde.waitForFinished(30000));
    EXPECT_EQ(sonde.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(sonde.readAllStandardOutput()).trimmed(), QString("mp3,44100"));

    // Decoded to raw samples, with any decoding error fatal.
    QProcess decodeur;
    // Mono 16-bit samples without any header are sent to the standard output, so that each byte
    // read below belongs to a sample.
    decodeur.start(ffmpeg, {"-v", "error", "-xerror", "-i", fichier, "-f", "s16le", "-ac", "1", "-"});
    ASSERT_TRUE(decodeur.waitForFinished(30000));
    EXPECT_EQ(decodeur.exitCode(), 0) << decodeur.readAllStandardError().toStdString();
    const QByteArray pcm = decodeur.readAllStandardOutput();
    // 0.2 s is 44100 / 5 = 8820 samples of 2 bytes, that is 17640 bytes. The check also keeps the
    // next one honest: an empty output would have as many zeros as bytes.
    ASSERT_GT(pcm.size(), 44100 / 5 * 2) << "less than 0.2 s decoded";
    EXPECT_EQ(pcm.count('\0'), pcm.size()) << "the placeholder is not silent";
}
