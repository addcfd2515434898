// A player of one audio file or CD track on a PulseAudio output: the sound is
// decoded (or read) on the player's own thread and played at 44100 Hz, 16-bit
// stereo, so its positions in bytes are those of that format (176400 bytes a second).
#pragma once

#include "media/audio_files.h"

#include <QString>
#include <QtGlobal>

#include <memory>

namespace ondi {

class TSourcePCM;

enum class TEtatLecture { Arrete, EnLecture, EnPause };

class TLecteurAudio final
{
public:
    // A player placed at the start of the file, not yet playing, on the
    // output (a PulseAudio sink name; empty: the server's default). Nothing
    // (a null pointer) when the file cannot be opened, the server cannot be
    // reached within the delay or the output does not exist; callers treat
    // that as a stopped player of length 0.
    static std::unique_ptr<TLecteurAudio> Ouvrir(const QString &fichier, const QString &sortie = {},
                                                 int delaiMs = 5000);
    // A track (from 1) of an audio CD in a drive or of a ".cue" image; its
    // sectors are already the playing format. Nothing as above, or when the
    // disc has no such track.
    static std::unique_ptr<TLecteurAudio> OuvrirPisteCD(const QString &lecteur, int piste, const QString &sortie = {},
                                                        int delaiMs = 5000);
    ~TLecteurAudio(); // stops and releases the output
    TLecteurAudio(const TLecteurAudio &) = delete;
    TLecteurAudio &operator=(const TLecteurAudio &) = delete;

    const TInfosFichierAudio &Infos() const;

    // Plays from the current position; at the end of the file it ends again
    // at once. False when the output has failed.
    bool Jouer();
    // Holds the position; false when not playing.
    bool Pause();
    // Stops, keeping the position, so a later play resumes there.
    bool Arreter();
    // Stopped also once the whole file has been heard.
    TEtatLecture Etat() const;

    qint64 LongueurOctets() const;
    double LongueurSecondes() const;
    // What is being heard now, not what has been decoded.
    qint64 PositionOctets() const;
    double PositionSecondes() const;
    // Jumps (clamped to the file); the state does not change.
    bool DefinirPositionOctets(qint64 octets);
    bool DefinirPositionSecondes(double secondes);

    static qint64 SecondesEnOctets(double secondes) { return SecondesEnOctetsLecture(secondes); }
    static double OctetsEnSecondes(qint64 octets) { return OctetsEnSecondesLecture(octets); }

    // Moves the playing sound to another output (sink name; empty: the
    // default). False when that output does not exist or the server refuses.
    bool DefinirSortie(const QString &sortie, int delaiMs = 3000);

private:
    TLecteurAudio();
    static std::unique_ptr<TLecteurAudio> Ouvrir(std::unique_ptr<TSourcePCM> source, const QString &sortie,
                                                 int delaiMs);
    struct Interne;
    std::unique_ptr<Interne> d;
};

} // namespace ondi
