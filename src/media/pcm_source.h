// What the player reads its sound from: a decoded file or the sectors of a
// CD track, both already in the playing format (44100 Hz, 16-bit stereo).
#pragma once

#include "media/audio_files.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace ondi {

class TSourcePCM
{
public:
    virtual ~TSourcePCM() = default;
    virtual const TInfosFichierAudio &Infos() const = 0;
    // Appends the next block; false at the end (or on a read error).
    virtual bool Lire(std::vector<uint8_t> &sortie) = 0;
    // The next block starts at this byte (clamped); false when impossible.
    virtual bool Positionner(qint64 octets) = 0;
};

// Nothing when the file cannot be decoded.
std::unique_ptr<TSourcePCM> OuvrirSourceFichier(const QString &chemin);
// Track `piste` (from 1) of a drive or ".cue" image; nothing when the disc
// cannot be opened or has no such audio track.
std::unique_ptr<TSourcePCM> OuvrirSourcePisteCD(const QString &lecteur, int piste);

} // namespace ondi
