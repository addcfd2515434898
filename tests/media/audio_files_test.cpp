// What audio files tell about themselves, over every extension the program
// lists as audio, and how the reader behaves on damaged or absent files.
#include "media/audio_files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace ondi {
namespace {

// Runs ffmpeg quietly; false when it is missing or fails (e.g. no encoder).
bool Ffmpeg(const QStringList &arguments, QString *erreur = nullptr)
{
    const QString programme = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (programme.isEmpty()) {
        if (erreur)
            *erreur = QStringLiteral("ffmpeg is not installed");
        return false;
    }
    QProcess p;
    p.start(programme, QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (erreur)
            *erreur = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}

// A tone of the given length, rate and channels, encoded by ffmpeg.
bool Tonalite(const QString &fichier, double secondes, int echantillonnage, int canaux, const QStringList &codage,
              QString *erreur = nullptr)
{
    return Ffmpeg(
        QStringList{"-f", "lavfi", "-i",
                    QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(echantillonnage).arg(secondes)}
            + QStringList{"-ac", QString::number(canaux)} + codage + QStringList{fichier},
        erreur);
}

// ffmpeg has no MPEG layer I encoder, so the test writes layer I frames
// itself: 128 kbit/s, 44100 Hz stereo, every bit allocation zero (silence),
// 384 samples and 136 bytes a frame. Valid to any MPEG audio decoder.
QByteArray FluxMp1(int trames)
{
    QByteArray trame(136, '\0');
    trame[0] = char(0xFF);
    trame[1] = char(0xFF); // sync, MPEG-1, layer I, no CRC
    trame[2] = char(0x40); // 128 kbit/s, 44100 Hz, no padding
    trame[3] = char(0x00); // stereo
    QByteArray flux;
    for (int i = 0; i < trames; ++i)
        flux += trame;
    return flux;
}

// A 16-bit PCM WAV whose header says what the test wants, followed by
// `octets` bytes of samples.
QByteArray Wav(quint32 echantillonnage, quint16 canaux, int octets)
{
    auto le32 = [](quint32 v) {
        const char o[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        return QByteArray(o, 4);
    };
    auto le16 = [](quint16 v) {
        const char o[2] = {char(v), char(v >> 8)};
        return QByteArray(o, 2);
    };
    const quint16 bloc = quint16(canaux * 2);
    return "RIFF" + le32(36 + quint32(octets)) + "WAVEfmt " + le32(16) + le16(1) + le16(canaux) + le32(echantillonnage)
        + le32(echantillonnage * bloc) + le16(bloc) + le16(16) + "data" + le32(quint32(octets))
        + QByteArray(octets, '\x11');
}

bool Ecrire(const QString &chemin, const QByteArray &octets)
{
    QFile f(chemin);
    return f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size();
}

struct CasFormat
{
    const char *extension;
    QStringList codage; // ffmpeg output options
    int echantillonnage;
    int canaux;
    double secondes;
    int bitrate; // expected kbit/s, 0: not checked
};

// Every extension the program treats as audio opens when the file is valid.
TEST(InfosFichierAudio, EachAudioExtensionGivesLengthRateAndChannels)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const std::vector<CasFormat> cas = {
        {"mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, 44100, 2, 3.0, 128},
        {"mp2", {"-c:a", "mp2", "-b:a", "192k"}, 48000, 2, 2.4, 192},
        {"ogg", {"-c:a", "libvorbis"}, 22050, 1, 2.0, 0},
        {"wav", {"-c:a", "pcm_s16le"}, 44100, 1, 1.5, 706},
        {"aiff", {"-c:a", "pcm_s16be"}, 32000, 2, 2.0, 1024},
        {"wma", {"-c:a", "wmav2", "-b:a", "128k"}, 44100, 2, 3.0, 128},
        {"MP3", {"-c:a", "libmp3lame", "-b:a", "64k"}, 22050, 1, 4.0, 64}, // case of the extension
    };
    // The table covers every audio extension but ".mp1", whose fixture is
    // written by hand below (ffmpeg has no layer I encoder).
    QStringList couvertes{QStringLiteral(".mp1")};
    for (const CasFormat &c : cas)
        couvertes << u'.' + QString::fromLatin1(c.extension).toLower();
    for (const QString &extension : ExtensionsAudio())
        EXPECT_TRUE(couvertes.contains(extension)) << extension.toStdString();
    for (const CasFormat &c : cas) {
        SCOPED_TRACE(c.extension);
        const QString chemin = dossier.filePath(QStringLiteral("tone.%1").arg(QLatin1String(c.extension)));
        EXPECT_TRUE(ExtensionAudio(chemin));
        QString erreur;
        if (!Tonalite(chemin, c.secondes, c.echantillonnage, c.canaux, c.codage, &erreur)) {
            ADD_FAILURE() << "ffmpeg could not make the ." << c.extension << " fixture here: " << erreur.toStdString();
            continue;
        }
        const TInfosFichierAudio infos = InfosFichierAudio(chemin);
        if (QByteArray(c.extension) == "wma") {
            EXPECT_TRUE(DecodeurWMADisponible()); // it decodes, so it must say so
        }
        EXPECT_TRUE(infos.Valide);
        EXPECT_NEAR(infos.DureeSecondes, c.secondes, 0.05);
        EXPECT_EQ(infos.Duree, int(std::nearbyint(c.secondes)));
        EXPECT_EQ(infos.Echantillonnage, c.echantillonnage);
        EXPECT_EQ(infos.Canaux, c.canaux);
        if (c.bitrate) {
            EXPECT_EQ(infos.Bitrate, c.bitrate);
        }
        EXPECT_DOUBLE_EQ(DureeFichierAudio(chemin), infos.DureeSecondes);
    }

    // Layer I, written by hand.
    const QString mp1 = dossier.filePath(QStringLiteral("silence.mp1"));
    ASSERT_TRUE(Ecrire(mp1, FluxMp1(230)));
    const TInfosFichierAudio infos = InfosFichierAudio(mp1);
    EXPECT_TRUE(infos.Valide);
    EXPECT_NEAR(infos.DureeSecondes, 230 * 384 / 44100.0, 0.05);
    EXPECT_EQ(infos.Duree, 2);
    EXPECT_EQ(infos.Echantillonnage, 44100);
    EXPECT_EQ(infos.Canaux, 2);
    EXPECT_EQ(infos.Bitrate, 128);
}

// MP3 lengths come from the frames, not from the header estimates: a VBR
// file without a VBR header frame (the estimate would take its first, silent
// frame's rate for the whole file), and a CBR file after an ID3v2 tag.
TEST(InfosFichierAudio, Mp3LengthAndBitRateComeFromTheFrames)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString vbr = dossier.filePath(QStringLiteral("vbr.mp3"));
    ASSERT_TRUE(
        Ffmpeg({"-f", "lavfi", "-i", "anoisesrc=d=3:c=pink:r=44100", "-af", "volume=enable='lt(t,1.5)':volume=0", "-ac",
                "2", "-c:a", "libmp3lame", "-q:a", "4", "-write_xing", "0", vbr}));
    const TInfosFichierAudio infosVbr = InfosFichierAudio(vbr);
    EXPECT_TRUE(infosVbr.Valide);
    EXPECT_NEAR(infosVbr.DureeSecondes, 3.0, 0.05);
    EXPECT_EQ(infosVbr.Duree, 3);

    const QString tag = dossier.filePath(QStringLiteral("tag.mp3"));
    ASSERT_TRUE(Tonalite(
        tag, 2.0, 44100, 2,
        {"-c:a", "libmp3lame", "-b:a", "160k", "-write_xing", "0", "-id3v2_version", "3", "-metadata", "title=Essai"}));
    const TInfosFichierAudio infos = InfosFichierAudio(tag);
    EXPECT_TRUE(infos.Valide);
    EXPECT_EQ(infos.Bitrate, 160);
    EXPECT_NEAR(infos.DureeSecondes, 2.0, 0.05);
}

// A WAV written to a pipe carries no length in its header.
TEST(InfosFichierAudio, WavWithoutLengthInItsHeader)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    // Written to a pipe, a WAV header cannot carry its length.
    const QString chemin = dossier.filePath(QStringLiteral("flux.wav"));
    const QString programme = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(programme.isEmpty());
    QProcess p;
    p.setStandardOutputFile(chemin);
    p.start(programme,
            {"-nostdin", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
             "sine=frequency=440:sample_rate=44100:duration=2.2", "-ac", "2", "-f", "wav", "pipe:1"});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0);
    const TInfosFichierAudio infos = InfosFichierAudio(chemin);
    EXPECT_TRUE(infos.Valide);
    EXPECT_NEAR(infos.DureeSecondes, 2.2, 0.05);
    EXPECT_EQ(infos.Duree, 2);
}

// Damaged, foreign or absent files: either a clear "not valid" with a length
// of 0, or (for a cut file) what remains readable; never a crash.
TEST(InfosFichierAudio, DamagedAndMissingFilesAreNotValid)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());

    std::mt19937 aleas(1234);
    QByteArray hasard(64 * 1024, '\0');
    for (char &c : hasard)
        c = char(aleas() & 0xFF);
    // Random bytes that still start the way an MPEG frame or an ID3 tag does.
    QByteArray fausseEntete = QByteArray("\xFF\xFB\x90\x64", 4) + hasard.left(4096);
    QByteArray faussId3 = QByteArray("ID3\x03\x00\x00\x7F\x7F\x7F\x7F", 10) + hasard.left(300);

    const struct
    {
        const char *nom;
        QByteArray contenu;
    } invalides[] = {
        {"vide.mp3", QByteArray()},
        {"hasard.mp3", hasard},
        {"hasard.ogg", hasard},
        {"hasard.wma", hasard},
        {"texte.wav", QByteArray("RIFF, but only text follows.\n")},
        {"id3-trop-long.mp3", faussId3},
        {"entete-seule.mp3", fausseEntete.left(4)},
        // Rates and channel counts no audio has: refused, not resampled into
        // gigabytes.
        {"1hz.wav", Wav(1, 1, 1 << 20)},
        {"0hz.wav", Wav(0, 2, 4096)},
        {"200-canaux.wav", Wav(44100, 200, 200 * 2 * 100)},
    };
    for (const auto &c : invalides) {
        SCOPED_TRACE(c.nom);
        const QString chemin = dossier.filePath(QLatin1String(c.nom));
        ASSERT_TRUE(Ecrire(chemin, c.contenu));
        const TInfosFichierAudio infos = InfosFichierAudio(chemin);
        EXPECT_FALSE(infos.Valide);
        EXPECT_EQ(infos.DureeSecondes, 0.0);
        EXPECT_EQ(infos.Duree, 0);
        EXPECT_EQ(DureeFichierAudio(chemin), 0.0);
        EXPECT_EQ(TDecodeurAudio::Ouvrir(chemin), nullptr);
    }

    for (const QString &chemin : {dossier.filePath(QStringLiteral("absent.mp3")), dossier.path(), QString()}) {
        SCOPED_TRACE(chemin.toStdString());
        EXPECT_FALSE(InfosFichierAudio(chemin).Valide);
        EXPECT_EQ(DureeFichierAudio(chemin), 0.0);
    }

    // Random bytes after a valid start decode up to the damage without harm.
    const QString propre = dossier.filePath(QStringLiteral("propre.mp3"));
    ASSERT_TRUE(Tonalite(propre, 2.0, 44100, 2, {"-c:a", "libmp3lame", "-b:a", "128k"}));
    QFile f(propre);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray mp3 = f.readAll();
    const QString abime = dossier.filePath(QStringLiteral("abime.mp3"));
    ASSERT_TRUE(Ecrire(abime, mp3.left(mp3.size() / 2) + hasard));
    auto dec = TDecodeurAudio::Ouvrir(abime);
    ASSERT_NE(dec, nullptr);
    std::vector<uint8_t> pcm;
    while (dec->Lire(pcm)) {
    }
    EXPECT_GT(pcm.size(), 0u);
}

// Damaged copies of valid files (bytes overwritten, cut anywhere) are read
// as far as they go: whatever the reader says must be coherent, and reading,
// repositioning and reading again must end.
TEST(InfosFichierAudio, CorruptedCopiesAreReadSafely)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const std::pair<const char *, QStringList> formats[] = {
        {"mp3", {"-c:a", "libmp3lame", "-b:a", "64k"}},
        {"ogg", {"-c:a", "libvorbis"}},
        {"wma", {"-c:a", "wmav2"}},
        {"aiff", {}},
        {"mp2", {"-c:a", "mp2"}},
    };
    std::mt19937 aleas(42);
    for (const auto &[extension, codage] : formats) {
        SCOPED_TRACE(extension);
        const QString origine = dossier.filePath(QStringLiteral("origine.%1").arg(QLatin1String(extension)));
        ASSERT_TRUE(Tonalite(origine, 1.0, 44100, 2, codage));
        QFile f(origine);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray propre = f.readAll();
        for (int essai = 0; essai < 12; ++essai) {
            SCOPED_TRACE(essai);
            QByteArray abime = propre;
            if (essai % 2 == 0) {
                for (int i = 0; i < 40; ++i)
                    abime[int(aleas() % quint32(abime.size()))] = char(aleas() & 0xFF);
            } else {
                abime.truncate(int(aleas() % quint32(abime.size())));
            }
            const QString chemin = dossier.filePath(
                QStringLiteral("abime-%1.%2").arg(essai).arg(QLatin1String(extension)));
            ASSERT_TRUE(Ecrire(chemin, abime));
            const TInfosFichierAudio infos = InfosFichierAudio(chemin);
            if (infos.Valide) {
                EXPECT_GT(infos.Echantillonnage, 0);
                EXPECT_GT(infos.Canaux, 0);
                EXPECT_TRUE(std::isfinite(infos.DureeSecondes) && infos.DureeSecondes >= 0.0);
            } else {
                EXPECT_EQ(infos.DureeSecondes, 0.0);
            }
            auto dec = TDecodeurAudio::Ouvrir(chemin);
            if (!dec)
                continue;
            std::vector<uint8_t> pcm;
            for (int n = 0; n < 100000 && dec->Lire(pcm); ++n) {
            }
            EXPECT_LT(pcm.size(), size_t(60 * OctetsParSecondeLecture)); // no runaway output
            dec->Positionner(SecondesEnOctetsLecture(0.5));
            for (int n = 0; n < 100000 && dec->Lire(pcm); ++n) {
            }
        }
    }
}

// A cut MP3 (its header frame still claiming the whole length) is read up to
// the cut: the decoder ends cleanly where the data ends.
TEST(InfosFichierAudio, TruncatedMp3DecodesWhatRemains)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString complet = dossier.filePath(QStringLiteral("complet.mp3"));
    ASSERT_TRUE(Tonalite(complet, 4.0, 44100, 2, {"-c:a", "libmp3lame", "-b:a", "128k"}));
    QFile f(complet);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray mp3 = f.readAll();

    const QString coupe = dossier.filePath(QStringLiteral("coupe.mp3"));
    ASSERT_TRUE(Ecrire(coupe, mp3.left(mp3.size() / 4 + 77))); // mid-frame
    const TInfosFichierAudio infos = InfosFichierAudio(coupe);
    EXPECT_TRUE(infos.Valide);
    EXPECT_NEAR(infos.DureeSecondes, 1.0, 0.1); // not the 4 s its header frame claims
    EXPECT_EQ(infos.Echantillonnage, 44100);
    EXPECT_EQ(infos.Bitrate, 128);

    auto dec = TDecodeurAudio::Ouvrir(coupe);
    ASSERT_NE(dec, nullptr);
    std::vector<uint8_t> pcm;
    while (dec->Lire(pcm)) {
    }
    const double entendu = OctetsEnSecondesLecture(qint64(pcm.size()));
    EXPECT_NEAR(entendu, 1.0, 0.1);
    EXPECT_EQ(pcm.size() % OctetsParTrameLecture, 0u);

    // A cut Ogg has lost the last page that tells its length: what it says
    // is what decodes.
    const QString ogg = dossier.filePath(QStringLiteral("complet.ogg"));
    ASSERT_TRUE(Tonalite(ogg, 20.0, 44100, 2, {"-c:a", "libvorbis"}));
    QFile fo(ogg);
    ASSERT_TRUE(fo.open(QIODevice::ReadOnly));
    const QString oggCoupe = dossier.filePath(QStringLiteral("coupe.ogg"));
    ASSERT_TRUE(Ecrire(oggCoupe, fo.readAll().chopped(int(fo.size() / 3))));
    auto decOgg = TDecodeurAudio::Ouvrir(oggCoupe);
    ASSERT_NE(decOgg, nullptr);
    std::vector<uint8_t> pcmOgg;
    while (decOgg->Lire(pcmOgg)) {
    }
    const TInfosFichierAudio infosOgg = InfosFichierAudio(oggCoupe);
    EXPECT_TRUE(infosOgg.Valide);
    EXPECT_LT(infosOgg.DureeSecondes, 19.0);
    EXPECT_NEAR(infosOgg.DureeSecondes, OctetsEnSecondesLecture(qint64(pcmOgg.size())), 0.05);

    // Cut inside the first frames: nothing to decode, or very little.
    for (int taille : {1, 3, 200, 417}) {
        SCOPED_TRACE(taille);
        const QString tres = dossier.filePath(QStringLiteral("tres-coupe-%1.mp3").arg(taille));
        ASSERT_TRUE(Ecrire(tres, mp3.left(taille)));
        const TInfosFichierAudio i = InfosFichierAudio(tres);
        EXPECT_LT(i.DureeSecondes, 4.1);
        if (!i.Valide) {
            EXPECT_EQ(i.DureeSecondes, 0.0);
        }
    }
}

// Paths are passed on as they are: accents, spaces and a colon (which would
// read as a URL scheme) are all plain file names.
TEST(InfosFichierAudio, PathsWithAnyCharactersOpen)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString source = dossier.filePath(QStringLiteral("source.wav"));
    ASSERT_TRUE(Tonalite(source, 1.0, 44100, 2, {}));
    const QString sousDossier = dossier.filePath(QStringLiteral("Émissions d'été ♪"));
    ASSERT_TRUE(QDir().mkpath(sousDossier));
    for (const QString &nom : {QStringLiteral("Chérie FM – « 25 ans ».wav"), QStringLiteral("http:x.wav"),
                               QStringLiteral("concat:a|b.wav")}) {
        SCOPED_TRACE(nom.toStdString());
        const QString chemin = sousDossier + QLatin1Char('/') + nom;
        ASSERT_TRUE(QFile::copy(source, chemin));
        const TInfosFichierAudio infos = InfosFichierAudio(chemin);
        EXPECT_TRUE(infos.Valide);
        EXPECT_NEAR(infos.DureeSecondes, 1.0, 0.05);
    }
}

// The decoder's output is the playing format, and a repositioning lands on
// the asked byte: what follows is the rest of the file, exactly.
TEST(DecodeurAudio, OutputIsPlayingFormatAndRepositioningIsExact)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("mono22.wav"));
    ASSERT_TRUE(Tonalite(chemin, 2.0, 22050, 1, {}));
    auto dec = TDecodeurAudio::Ouvrir(chemin);
    ASSERT_NE(dec, nullptr);
    std::vector<uint8_t> tout;
    while (dec->Lire(tout)) {
    }
    EXPECT_NEAR(double(tout.size()), double(2 * OctetsParSecondeLecture), OctetsParTrameLecture * 64.0);
    // Mono becomes the same sound on both channels.
    for (size_t i = 0; i + 3 < tout.size(); i += 4 * 997)
        ASSERT_TRUE(tout[i] == tout[i + 2] && tout[i + 1] == tout[i + 3]) << "at byte " << i;

    for (qint64 cible : {qint64(0), SecondesEnOctetsLecture(0.5), SecondesEnOctetsLecture(1.25) + 4 * 3}) {
        SCOPED_TRACE(cible);
        ASSERT_TRUE(dec->Positionner(cible));
        std::vector<uint8_t> reste;
        while (dec->Lire(reste)) {
        }
        EXPECT_NEAR(double(reste.size()), double(tout.size() - size_t(cible)), OctetsParTrameLecture * 2.0);
    }

    EXPECT_EQ(SecondesEnOctetsLecture(1.0), 176400);
    EXPECT_EQ(SecondesEnOctetsLecture(0.00001), 0); // under one frame
    EXPECT_EQ(SecondesEnOctetsLecture(-3.0), 0);
    EXPECT_EQ(SecondesEnOctetsLecture(2.5) % OctetsParTrameLecture, 0);
    EXPECT_DOUBLE_EQ(OctetsEnSecondesLecture(176400 * 3 + 2), 3.0); // a part frame is not a frame
    for (double s : {0.0, 1.0, 12.34, 3600.5})
        EXPECT_NEAR(OctetsEnSecondesLecture(SecondesEnOctetsLecture(s)), s, 1.0 / 44100);
}

TEST(ExtensionsAudio, CaseIgnoredAndWmaOnlyWithItsDecoder)
{
    EXPECT_TRUE(ExtensionAudio(QStringLiteral("/radio/Jingle.AIFF")));
    EXPECT_TRUE(ExtensionAudio(QStringLiteral("spot.Mp1")));
    EXPECT_TRUE(ExtensionAudio(QStringLiteral("spot.wma")));
    EXPECT_FALSE(ExtensionAudio(QStringLiteral("spot.WMA"), false));
    EXPECT_TRUE(ExtensionAudio(QStringLiteral("spot.mp3"), false));
    EXPECT_FALSE(ExtensionAudio(QStringLiteral("spot.mp3.txt")));
    EXPECT_FALSE(ExtensionAudio(QStringLiteral("mp3")));
    EXPECT_FALSE(ExtensionAudio(QStringLiteral("spot.aif")));
}

} // namespace
} // namespace ondi
