// The audio devices the program relies on, over PulseAudio: the capture
// devices with their inputs, the outputs, and a capture stream. Audio files
// and players are in audio_files.h and audio_player.h.
//
// Every call reaches the server that libpulse picks by itself ($PULSE_SERVER,
// else the user's daemon); none starts a daemon.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>

namespace ondi {

// A capture device: a PulseAudio source. A monitor source (the sound sent
// to an output) is a loopback device, named with " - loopback" added and
// without inputs; a hardware source lists its ports as inputs.
struct TRecordPeripherique
{
    QString Nom;                // shown and stored name
    QString NomSysteme;         // the PulseAudio source name
    int Index = -1;             // device number: position in the list
    QStringList Entrees;        // input (port) names as shown; empty for a loopback device
    QStringList EntreesSysteme; // the PulseAudio port names, in the order of Entrees
    bool Bouclage = false;
};

// The capture devices of the server, in its order; empty when no server can
// be reached within the delay.
QList<TRecordPeripherique> ListerPeripheriquesEnregistrement(int delaiMs = 3000);

// An output device: a PulseAudio sink.
struct TPeripheriqueSortie
{
    QString Nom;
    QString NomSysteme;
    int Index = -1;
};
QList<TPeripheriqueSortie> ListerPeripheriquesSortie(int delaiMs = 3000);

// Switches the source (its system name; empty: the default source) to one of
// its ports, given by port name or shown name. False when the server, the
// source or the port is missing or the server refuses.
bool DefinirEntreeSource(const QString &source, const QString &entree, int delaiMs = 3000);

// One capture stream of signed 16-bit little-endian interleaved samples at
// the asked rate and channel count (the server converts). Each recording owns
// one, so two captures never share a stream. The samples reach the callback
// on the capture's own thread, in order; a gap the server reports comes as
// silence so the timing stays right. The callback must not block for long.
class TCaptureAudio final
{
public:
    using Rappel = std::function<void(const char *donnees, std::size_t taille)>;

    TCaptureAudio();
    ~TCaptureAudio(); // stops
    TCaptureAudio(const TCaptureAudio &) = delete;
    TCaptureAudio &operator=(const TCaptureAudio &) = delete;

    // Connects to the source (system name; empty: the default source), first
    // switching it to the input when one is given, and starts delivering.
    // False, with nothing running, when the server, the source or the input
    // is missing or does not answer within the delay.
    bool Demarrer(const QString &source, const QString &entree, int echantillonnage, int canaux, Rappel rappel,
                  int delaiMs = 5000);
    // Ends the stream; once it returns the callback is no longer called.
    void Arreter();
    // True from a successful start until the stop or a failure of the stream.
    bool EnCours() const;

private:
    struct Etat;
    std::unique_ptr<Etat> m_etat;
};

} // namespace ondi
