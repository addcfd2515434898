/*
 * Builds a small audio disc image out of computed sine tones and a cue sheet describing them. The
 * sector counts in the header set both the length of the audio and the second track's start in the
 * sheet, so the two files agree when a count changes.
 */
#include "support/cd_image.h"

#include "support/environment.h"

#include <QDir>

#include <cmath>
#include <numbers>

namespace ondi::test {

namespace {

QByteArray Ton(int frequence, int secteurs)
{
    // An audio sector is 2352 bytes and a stereo sample takes 4, which makes 588 samples a sector:
    // 188 sectors give 110544 samples, or 2.507 s at 44100 Hz.
    const int trames = secteurs * 2352 / 4;
    QByteArray pcm(trames * 4, Qt::Uninitialized);
    for (int i = 0; i < trames; ++i) {
        const auto v = qint16(std::lround(12000 * std::sin(2 * std::numbers::pi * frequence * i / 44100.0)));
        for (int c = 0; c < 2; ++c) {
            // Low byte first, the same value on both channels, whatever the byte order of the
            // machine.
            pcm[i * 4 + c * 2] = char(v & 0xFF);
            pcm[i * 4 + c * 2 + 1] = char((v >> 8) & 0xFF);
        }
    }
    return pcm;
}

} // namespace

TImageCD EcrireImageCD(const QString &dossier)
{
    TImageCD image{QDir(dossier).filePath(QStringLiteral("disque.cue")),
                   QDir(dossier).filePath(QStringLiteral("disque.bin"))};
    // The tracks follow each other without a gap, so the second starts at sector SecteursPiste1.
    EcrireFichier(image.Bin, Ton(FrequencePiste1, SecteursPiste1) + Ton(FrequencePiste2, SecteursPiste2));
    // Cue times are minutes, seconds and frames, with 75 frames to a second: sector 188 is written
    // 00:02:38.
    const QString debut2 = QStringLiteral("%1:%2:%3")
                               .arg(SecteursPiste1 / 75 / 60, 2, 10, QLatin1Char('0'))
                               .arg(SecteursPiste1 / 75 % 60, 2, 10, QLatin1Char('0'))
                               .arg(SecteursPiste1 % 75, 2, 10, QLatin1Char('0'));
    const QString feuille = QStringLiteral("CATALOG 3760123456789\n"
                                           "TITLE \"L'album\"\n"
                                           "PERFORMER \"Groupe\"\n"
                                           "FILE \"disque.bin\" BINARY\n"
                                           "  TRACK 01 AUDIO\n"
                                           "    TITLE \"Première\"\n"
                                           "    PERFORMER \"Artiste Un\"\n"
                                           "    SONGWRITER \"Auteur Un\"\n"
                                           "    COMPOSER \"Compositeur Un\"\n"
                                           "    ISRC FRZ039800212\n"
                                           "    INDEX 01 00:00:00\n"
                                           "  TRACK 02 AUDIO\n"
                                           "    TITLE \"  Seconde  \"\n"
                                           "    PERFORMER \"Artiste Deux\"\n"
                                           "    ISRC USRC17607839\n"
                                           "    INDEX 01 %1\n")
                                .arg(debut2);
    // CD-TEXT is ISO-8859-1 on the disc, as in the sheet.
    EcrireFichier(image.Cue, feuille.toLatin1());
    return image;
}

} // namespace ondi::test
