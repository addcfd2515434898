// Audio files read through the FFmpeg libraries: what a file tells about
// itself (length, rate, channels, bit rate) and a decoder that turns any
// supported file into the one PCM format the players send to PulseAudio.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdint>
#include <memory>
#include <vector>

namespace ondi {

// What a decoding stream of an audio file tells. A file that cannot be
// opened gives Valide false and a length of 0.
struct TInfosFichierAudio
{
    bool Valide = false;
    double DureeSecondes = 0.0; // length in seconds
    int Duree = 0;              // the length to the nearest whole second
    int Echantillonnage = 0;    // Hz
    int Canaux = 0;
    int Bitrate = 0; // kbit/s (the MPEG frame header's for an MP3)
};
TInfosFichierAudio InfosFichierAudio(const QString &chemin);

// A file's length in seconds; 0 when it cannot be opened. Callers round it
// their own way (to the nearest second, or up).
double DureeFichierAudio(const QString &chemin);

// The extensions of the files the program treats as audio, with their dot:
// ".mp3", ".mp2", ".mp1", ".ogg", ".wav", ".aiff", ".wma".
const QStringList &ExtensionsAudio();
// The file's extension is one of them (case ignored); ".wma" only when
// avecWMA (the callers that need a WMA decoder pass DecodeurWMADisponible()).
bool ExtensionAudio(const QString &chemin, bool avecWMA = true);

// True when WMA files can be decoded here (what the start-up's WMA plug-in
// handle stands for: without it ".wma" files are left out of the lists).
bool DecodeurWMADisponible();

// The PCM every player plays: signed 16-bit little-endian, interleaved stereo
// at 44100 Hz, so a position in bytes is always a whole number of frames.
inline constexpr int EchantillonnageLecture = 44100;
inline constexpr int CanauxLecture = 2;
inline constexpr int OctetsParTrameLecture = 4; // 2 channels x 16 bits
inline constexpr qint64 OctetsParSecondeLecture = qint64(EchantillonnageLecture) * OctetsParTrameLecture;

// Conversions between the playing format's bytes and seconds; a byte count
// always falls on a frame boundary (rounded down, as a position must).
qint64 SecondesEnOctetsLecture(double secondes);
double OctetsEnSecondesLecture(qint64 octets);

// Decodes one file to the playing format. Used by one thread at a time.
class TDecodeurAudio final
{
public:
    // Nothing (a null pointer) when the file cannot be opened or holds no
    // decodable audio.
    static std::unique_ptr<TDecodeurAudio> Ouvrir(const QString &chemin);
    ~TDecodeurAudio();
    TDecodeurAudio(const TDecodeurAudio &) = delete;
    TDecodeurAudio &operator=(const TDecodeurAudio &) = delete;

    const TInfosFichierAudio &Infos() const { return m_infos; }

    // Appends the next block of PCM to `sortie`; false at the end of the
    // file (or on a read error, which ends the file there).
    bool Lire(std::vector<uint8_t> &sortie);

    // Places the decoder so that the next PCM read starts at this byte of
    // the playing format (clamped to the file). False when the file cannot
    // be repositioned.
    bool Positionner(qint64 octets);

private:
    TDecodeurAudio();
    // `mesurer`: decode the whole file once when nothing else tells its length.
    static std::unique_ptr<TDecodeurAudio> Ouvrir(const QString &chemin, bool mesurer);
    static std::unique_ptr<TDecodeurAudio> OuvrirSansMesure(const QString &chemin);
    struct Etat;
    std::unique_ptr<Etat> d;
    TInfosFichierAudio m_infos;
};

} // namespace ondi
