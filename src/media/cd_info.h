// Audio CDs: the drives, a disc's tracks with their lengths and start
// sectors, its CD-TEXT and catalogue number (UPC/EAN), and each track's ISRC
// read from the Q sub-channel. A drive is reached through libcdio, opened
// read-only; its MMC commands go through a transport so the reading rules can
// run on a scripted drive. A ".cue" image (libcdio's BIN/CUE driver) stands
// for a disc too: its sheet gives the catalogue number, CD-TEXT and ISRCs.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ondi {

// Bytes of one CD-DA second: 44100 Hz, 16-bit stereo.
inline constexpr qint64 OctetsParSecondeCD = 176400;
inline constexpr int OctetsParSecteurCD = 2352;

// The channel of MMC commands to a drive.
class TTransportMMC
{
public:
    virtual ~TTransportMMC() = default;
    // Runs one command block (at most 16 bytes). With `entree` the drive
    // sends `longueur` bytes into `tampon`, else it receives them. True when
    // the drive accepted the command and the transfer was made.
    virtual bool Executer(std::span<const uint8_t> commande, bool entree, int delaiSecondes, uint8_t *tampon,
                          unsigned longueur) = 0;
};

// One command on the device; false without a device, with a command block
// longer than 16 bytes, or when the drive refuses.
bool EnvoyerCommandeSCSI(TTransportMMC *peripherique, std::span<const uint8_t> commande, bool entree, int delaiSecondes,
                         uint8_t *tampon, unsigned longueur);

// The twelve characters of the ISRC carried by bytes 1 to 8 of a mode-3 Q
// frame (`q` holds the frame from its control/ADR byte, at least 9 bytes).
QString DecoderISRC(std::span<const uint8_t> q);
// "CC-OOO-YY-NNNNN" for a twelve-character ISRC; other texts as they are.
QString FormaterISRC(const QString &isrc);

// Scans the sub-channel from the sector for a confirmed ISRC: at most 1000
// sectors, read 6 (else 1) at a time, giving up after 100 failed reads.
// Empty when none is confirmed.
QString LireISRCSousCanal(TTransportMMC &peripherique, int lbaDebut);

struct TCDTrackItem
{
    TTransportMMC *Peripherique = nullptr; // set once the table of contents gives the track
    QString ISRC;
    int LBA = 0;
    QString Titre;
    QString Interprete;  // performer
    QString Parolier;    // songwriter
    QString Compositeur; // composer
    int Numero = 0;      // from 1
    int Longueur = 0;    // seconds, rounded up

    // The ISRC, scanned once from the track's start when not known yet;
    // empty when the track has no device or none is confirmed.
    QString LireISRC();
};

using TCDTrackList = std::vector<TCDTrackItem>;

// Reads the table of contents into the tracks: each descriptor with the
// first descriptor's control/ADR gives the start sector and the device of
// the track of its number. False when the drive refuses the command or no
// descriptor names a track of the list.
bool LireTableDesMatieres(TTransportMMC &peripherique, TCDTrackList &pistes);

// The CD drives of the machine (device paths), in libcdio's order.
QStringList LecteursCD();
// True for a path read as a disc: a drive of the list or a ".cue" image.
bool EstSourceCD(const QString &chemin);

class TCDInfos final
{
public:
    TCDInfos();
    ~TCDInfos(); // closes the device
    TCDInfos(const TCDInfos &) = delete;
    TCDInfos &operator=(const TCDInfos &) = delete;

    // A drive (device path) or a ".cue" image: tracks, device and table of
    // contents. False, with the drive forgotten, when any of them fails.
    bool Ouvrir(const QString &lecteur);
    // The track count and lengths (bytes / 176400, rounded up).
    bool LirePistes();
    // The MMC transport of a drive; an image has none and needs none.
    bool OuvrirPeripherique();
    bool LireTableDesMatieres();
    // CD-TEXT of the tracks (title, performer, songwriter, composer) and the
    // catalogue number. False when the disc is not open.
    bool LireTexte();

    TCDTrackList &Pistes() { return m_pistes; }
    const QString &UPC() const { return m_upc; }

private:
    void Fermer();
    struct Disque;
    std::unique_ptr<Disque> m_disque;
    std::unique_ptr<TTransportMMC> m_peripherique;
    TCDTrackList m_pistes;
    QString m_upc;
};

} // namespace ondi
