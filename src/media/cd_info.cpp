/*
 * Reads audio discs, from a drive or a .cue image, either as a track list or as PCM sound.
 * TCDInfos::Ouvrir sizes the list from libcdio, makes an MMC transport over the same handle, then
 * fills in the start sectors. On a drive the tracks keep a pointer to that transport so that each
 * can scan for its ISRC later, on demand; closing has to clear those pointers first. CD-TEXT is a
 * separate call once the disc is open. A track opened as a sound source shares nothing with an
 * open TCDInfos: it has a libcdio handle of its own and closes it.
 */
#include "media/cd_info.h"

#include "media/pcm_source.h"

#include <QFileInfo>

#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/logging.h>
#include <cdio/mmc.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>

namespace ondi {

namespace {

// At 75 sectors per second, 1000 sectors are a little over 13 seconds of sound.
constexpr int kSecteursMaxISRC = 1000;
constexpr int kEchecsMaxISRC = 100;
constexpr int kSecteursParLecture = 6;
// 2352 bytes of sector and 96 of raw P-W sub-channel.
constexpr unsigned kOctetsSecteurBrut = 2448;
// In seconds; the libcdio transport turns it into milliseconds, 3 giving 3000.
constexpr int kDelaiCommande = 3;

// A drive through libcdio: the MMC commands of the Parts go out as they are.
class TTransportLibcdio final : public TTransportMMC
{
public:
    explicit TTransportLibcdio(CdIo_t *cd)
        : m_cd(cd)
    {
    }
    bool Executer(std::span<const uint8_t> commande, bool entree, int delaiSecondes, uint8_t *tampon,
                  unsigned longueur) override
    {
        mmc_cdb_t cdb;
        std::memset(&cdb, 0, sizeof cdb);
        // The copy has no bound of its own: it relies on EnvoyerCommandeSCSI having refused blocks
        // longer than the 16 bytes of cdb.field.
        std::copy(commande.begin(), commande.end(), cdb.field);
        const driver_return_code_t r = mmc_run_cmd_len(
            m_cd, unsigned(delaiSecondes) * 1000, &cdb, unsigned(commande.size()),
            entree ? SCSI_MMC_DATA_READ : SCSI_MMC_DATA_WRITE, longueur, tampon);
        return r == DRIVER_OP_SUCCESS;
    }

private:
    // Borrowed: the handle belongs to TCDInfos::Disque and must outlive this transport.
    CdIo_t *m_cd;
};

// libcdio's own log handler ends the whole program on an error message (a
// sheet it cannot parse is one); ours drops them, a failed call says enough.
void IgnorerJournal(cdio_log_level_t, const char *) {}

void PreparerLibcdio()
{
    // A static initialised by a lambda runs once, even when several threads arrive together, so
    // the handler is set a single time.
    static const bool prete = [] {
        cdio_log_set_handler(IgnorerJournal);
        return true;
    }();
    (void)prete;
}

// Every opening goes through here, after the log handler is in place.
CdIo_t *OuvrirCD(const QString &lecteur, bool image)
{
    PreparerLibcdio();
    const QByteArray chemin = QFile::encodeName(lecteur);
    // The default access mode opens a drive read-only; the MMC reads of the
    // table of contents and the sub-channel need no more.
    return image ? cdio_open_cue(chemin.constData()) : cdio_open(chemin.constData(), DRIVER_DEVICE);
}

bool EstImageCue(const QString &chemin)
{
    // Looks at the name only; whether the file exists is checked by EstSourceCD or found out when
    // opening.
    return chemin.endsWith(QLatin1String(".cue"), Qt::CaseInsensitive);
}

QString TexteCD(const cdtext_t *texte, cdtext_field_t champ, track_t piste)
{
    // A disc without CD-TEXT gives a null `texte`, and a track may lack one field; both end as an
    // empty string.
    const char *valeur = texte ? cdtext_get_const(texte, champ, piste) : nullptr;
    return valeur ? QString::fromUtf8(valeur).trimmed() : QString();
}

} // namespace

bool EnvoyerCommandeSCSI(TTransportMMC *peripherique, std::span<const uint8_t> commande, bool entree, int delaiSecondes,
                         uint8_t *tampon, unsigned longueur)
{
    if (!peripherique || commande.empty() || commande.size() > 16)
        return false;
    return peripherique->Executer(commande, entree, delaiSecondes, tampon, longueur);
}

QString DecoderISRC(std::span<const uint8_t> q)
{
    // Byte 8 is the last one used, hence the minimum of 9.
    if (q.size() < 9)
        return {};
    // Five characters of 6 bits are packed across bytes 1 to 4, then seven digits of 4 bits follow
    // from byte 5 on. With q[1] = 0x5A and q[2] = 0x20, the first value is 0x5A >> 2 = 22 and the
    // second is (2 << 4) | 2 = 34.
    const std::array<int, 12> valeurs = {
        q[1] >> 2,
        ((q[1] & 0x03) << 4) | (q[2] >> 4),
        ((q[2] & 0x0F) << 2) | (q[3] >> 6),
        q[3] & 0x3F,
        q[4] >> 2,
        q[5] >> 4,
        q[5] & 0x0F,
        q[6] >> 4,
        q[6] & 0x0F,
        q[7] >> 4,
        q[7] & 0x0F,
        q[8] >> 4,
    };
    QString isrc;
    for (int v : valeurs)
        isrc += QChar(char16_t(v + 48));
    return isrc;
}

QString FormaterISRC(const QString &isrc)
{
    if (isrc.size() != 12)
        return isrc;
    // "FRABC2400001" becomes "FR-ABC-24-00001".
    return isrc.mid(0, 2) + QLatin1Char('-') + isrc.mid(2, 3) + QLatin1Char('-') + isrc.mid(5, 2) + QLatin1Char('-')
        + isrc.mid(7, 5);
}

// Reads raw sectors from the track's start, rebuilds the Q frame of each and stops once two
// successive mode-3 frames carry the same code. The commands run on the calling thread, so a track
// without an ISRC costs the whole scan.
QString LireISRCSousCanal(TTransportMMC &peripherique, int lbaDebut)
{
    const qint64 fin = qint64(lbaDebut) + kSecteursMaxISRC;
    std::vector<uint8_t> tampon(kOctetsSecteurBrut * kSecteursParLecture);
    // Last mode-3 frame met, kept from one read to the next, so a code seen at the end of one
    // block can be confirmed in a later one. The zeros mean that none was met yet.
    std::array<uint8_t, 9> precedente{};
    auto lire = [&](qint64 lba, int secteurs) {
        std::fill(tampon.begin(), tampon.end(), 0);
        std::array<uint8_t, 12> cdb{};
        cdb[0] = 0xBE;
        cdb[2] = uint8_t(lba >> 24);
        cdb[3] = uint8_t(lba >> 16);
        cdb[4] = uint8_t(lba >> 8);
        cdb[5] = uint8_t(lba);
        cdb[8] = uint8_t(secteurs);
        cdb[9] = 0xF8;  // sync, all headers, user data, EDC and ECC
        cdb[10] = 0x01; // raw P-W sub-channel
        return EnvoyerCommandeSCSI(&peripherique, cdb, true, kDelaiCommande, tampon.data(),
                                   kOctetsSecteurBrut * unsigned(secteurs));
    };
    // True when this sector's Q frame confirms the previous one.
    auto examiner = [&](const uint8_t *secteur) {
        std::array<uint8_t, 12> q{};
        // The sub-channel bytes follow the 2352 bytes of sound. Each of the 96 carries one bit of
        // every channel, Q being bit 6, so eight of them make one byte of the frame, highest bit
        // first: Q bits set in bytes 6 and 7 alone give q[0] = 0x03.
        const uint8_t *sousCanal = secteur + OctetsParSecteurCD;
        for (int i = 0; i < 96; ++i)
            if (sousCanal[i] & 0x40)
                q[i / 8] |= uint8_t(0x80 >> (i % 8));
        // Frames of other modes lie between the ISRC ones; they are passed over without forgetting
        // the frame kept.
        if (q[0] != 0x03)
            return false;
        // The comparison stops at byte 8 because byte 9 holds a frame count that changes from
        // sector to sector. A first byte of zero is an empty code and confirms nothing, which also
        // covers the initial zeros.
        if (precedente[1] != 0 && std::equal(q.begin() + 1, q.begin() + 9, precedente.begin() + 1))
            return true;
        // A different code replaces the one kept, so A, B, A confirms nothing while A, B, B gives
        // B.
        std::copy(q.begin(), q.begin() + 9, precedente.begin());
        return false;
    };

    qint64 lba = lbaDebut;
    int echecs = 0;
    while (lba < fin && echecs < kEchecsMaxISRC) {
        // The last block is shortened to stay within the limit: after 166 blocks of 6, 996 sectors
        // are done and 4 remain.
        int secteurs = int(std::min<qint64>(kSecteursParLecture, fin - lba));
        if (!lire(lba, secteurs)) {
            // When the block is refused, one sector is tried alone. The count drops to 1 so that
            // the examination and the advance below cover only what was read.
            secteurs = 1;
            if (!lire(lba, 1)) {
                ++echecs;
                continue;
            }
        }
        for (int s = 0; s < secteurs; ++s)
            if (examiner(tampon.data() + size_t(s) * kOctetsSecteurBrut))
                return DecoderISRC(precedente);
        lba += secteurs;
    }
    return {};
}

QString TCDTrackItem::LireISRC()
{
    // Only a found code is kept: after an empty result the next call scans again. An ISRC taken
    // from an image's sheet is returned without any scan.
    if (ISRC.isEmpty() && Peripherique)
        ISRC = LireISRCSousCanal(*Peripherique, LBA);
    return ISRC;
}

// Asks twice: first for the 4-byte header, to learn the length, then for the whole table. The list
// must already have its tracks, since descriptors fill existing entries and add none.
bool LireTableDesMatieres(TTransportMMC &peripherique, TCDTrackList &pistes)
{
    auto lireToc = [&](std::vector<uint8_t> &tampon) {
        std::fill(tampon.begin(), tampon.end(), 0);
        std::array<uint8_t, 10> cdb{};
        cdb[0] = 0x43; // READ TOC, LBA form, format 0
        cdb[7] = uint8_t(tampon.size() >> 8);
        cdb[8] = uint8_t(tampon.size());
        return EnvoyerCommandeSCSI(&peripherique, cdb, true, kDelaiCommande, tampon.data(), unsigned(tampon.size()));
    };
    std::vector<uint8_t> entete(4);
    if (!lireToc(entete))
        return false;
    // The allocation length is two bytes: a larger announce cannot be read.
    const unsigned longueur = std::min<unsigned>((unsigned(entete[0]) << 8) | entete[1], 0xFFFF - 4);
    // The announced length leaves out its own two bytes, so the buffer must be larger than it. One
    // track and the lead-out announce 2 + 2 * 8 = 18, with descriptors at offsets 4 and 12.
    std::vector<uint8_t> toc(longueur + 4);
    if (!lireToc(toc))
        return false;
    // The drive may answer with less than it first announced: only what it
    // says now, within the buffer, is read.
    const unsigned fin = std::min<unsigned>({longueur, (unsigned(toc[0]) << 8) | toc[1], unsigned(toc.size())});
    bool trouve = false;
    const uint8_t controle = toc.size() > 5 ? toc[5] : 0;
    for (unsigned o = 4; o < fin && o + 8 <= toc.size(); o += 8) {
        const uint8_t *d = toc.data() + o;
        const int numero = d[2];
        // Skips tracks whose control/ADR differs from the first one's, such as data tracks after
        // audio ones, and the lead-out, 0xAA. The range check protects the index below.
        if (d[1] != controle || numero == 0xAA || numero < 1 || numero > int(pistes.size()))
            continue;
        TCDTrackItem &piste = pistes[size_t(numero - 1)];
        piste.LBA = int((uint32_t(d[4]) << 24) | (uint32_t(d[5]) << 16) | (uint32_t(d[6]) << 8) | d[7]);
        piste.Peripherique = &peripherique;
        trouve = true;
    }
    return trouve;
}

QStringList LecteursCD()
{
    QStringList lecteurs;
    PreparerLibcdio();
    char **liste = cdio_get_devices(DRIVER_DEVICE);
    if (!liste)
        return lecteurs;
    // libcdio ends the list with a null pointer, and the list must go back through its own release
    // function.
    for (char **p = liste; *p; ++p)
        lecteurs << QString::fromLocal8Bit(*p);
    cdio_free_device_list(liste);
    return lecteurs;
}

bool EstSourceCD(const QString &chemin)
{
    return (EstImageCue(chemin) && QFileInfo(chemin).isFile()) || LecteursCD().contains(chemin);
}

// --- The disc -------------------------------------------------------------------------------

struct TCDInfos::Disque
{
    CdIo_t *cd = nullptr;
    bool image = false;
    ~Disque()
    {
        if (cd)
            cdio_destroy(cd);
    }
};

TCDInfos::TCDInfos() = default;
TCDInfos::~TCDInfos()
{
    Fermer();
}

void TCDInfos::Fermer()
{
    // The tracks stay in the list after closing, so their pointers are cleared before the
    // transport goes; LireISRC then returns what it already knows. The transport goes before the
    // disc because it uses the disc's handle.
    for (TCDTrackItem &p : m_pistes)
        p.Peripherique = nullptr;
    m_peripherique.reset();
    m_disque.reset();
}

bool TCDInfos::Ouvrir(const QString &lecteur)
{
    Fermer();
    m_pistes.clear();
    m_upc.clear();
    auto disque = std::make_unique<Disque>();
    disque->image = EstImageCue(lecteur);
    if (disque->image || LecteursCD().contains(lecteur))
        disque->cd = OuvrirCD(lecteur, disque->image);
    if (!disque->cd)
        return false;
    m_disque = std::move(disque);
    // The order matters: the table of contents needs both the sized list and the transport. On
    // failure everything is undone, so no half-filled list remains.
    if (LirePistes() && OuvrirPeripherique() && LireTableDesMatieres())
        return true;
    Fermer();
    m_pistes.clear();
    return false;
}

bool TCDInfos::LirePistes()
{
    if (!m_disque)
        return false;
    CdIo_t *cd = m_disque->cd;
    const track_t premiere = cdio_get_first_track_num(cd);
    const track_t nombre = cdio_get_num_tracks(cd);
    if (premiere == CDIO_INVALID_TRACK || nombre == CDIO_INVALID_TRACK || nombre == 0
        || int(premiere) + int(nombre) - 1 > CDIO_CD_MAX_TRACKS)
        return false;
    m_pistes.clear();
    for (int i = 0; i < nombre; ++i) {
        TCDTrackItem piste;
        piste.Numero = i + 1;
        const qint64 octets = qint64(cdio_get_track_sec_count(cd, track_t(premiere + i))) * OctetsParSecteurCD;
        // Adding one second less a byte before dividing rounds up: 75 sectors give 1 second, 76
        // give 2.
        piste.Longueur = int((octets + OctetsParSecondeCD - 1) / OctetsParSecondeCD);
        m_pistes.push_back(piste);
    }
    return true;
}

bool TCDInfos::OuvrirPeripherique()
{
    if (!m_disque)
        return false;
    if (m_disque->image)
        return true;
    m_peripherique = std::make_unique<TTransportLibcdio>(m_disque->cd);
    return true;
}

bool TCDInfos::LireTableDesMatieres()
{
    if (!m_disque)
        return false;
    // The namespace is spelled out because the member of the same name hides the free function.
    if (!m_disque->image)
        return m_peripherique && ondi::LireTableDesMatieres(*m_peripherique, m_pistes);
    // An image has no sub-channel: its sheet gives the starts and the ISRCs.
    CdIo_t *cd = m_disque->cd;
    const track_t premiere = cdio_get_first_track_num(cd);
    for (TCDTrackItem &piste : m_pistes) {
        const track_t numero = track_t(premiere + piste.Numero - 1);
        const lsn_t lsn = cdio_get_track_lsn(cd, numero);
        if (lsn == CDIO_INVALID_LSN)
            return false;
        piste.LBA = lsn;
        if (char *isrc = cdio_get_track_isrc(cd, numero)) {
            piste.ISRC = QString::fromLatin1(isrc).trimmed();
            cdio_free(isrc);
        }
    }
    return true;
}

bool TCDInfos::LireTexte()
{
    if (!m_disque)
        return false;
    CdIo_t *cd = m_disque->cd;
    // The catalogue number is a copy to be freed here, while the CD-TEXT below belongs to the
    // handle and must not be.
    if (char *mcn = cdio_get_mcn(cd)) {
        m_upc = QString::fromLatin1(mcn).trimmed();
        cdio_free(mcn);
    }
    const cdtext_t *texte = cdio_get_cdtext(cd);
    const track_t premiere = cdio_get_first_track_num(cd);
    for (TCDTrackItem &piste : m_pistes) {
        const track_t numero = track_t(premiere + piste.Numero - 1);
        piste.Titre = TexteCD(texte, CDTEXT_FIELD_TITLE, numero);
        piste.Interprete = TexteCD(texte, CDTEXT_FIELD_PERFORMER, numero);
        piste.Parolier = TexteCD(texte, CDTEXT_FIELD_SONGWRITER, numero);
        piste.Compositeur = TexteCD(texte, CDTEXT_FIELD_COMPOSER, numero);
    }
    // Missing texts are no failure: the fields are then simply empty.
    return true;
}

// --- A track as a sound source ------------------------------------------------------------

namespace {

// Delivers one track as PCM, from a byte position counted from the track's start. It owns the
// handle and destroys it, so the handle must not be shared.
class TSourcePisteCD final : public TSourcePCM
{
public:
    TSourcePisteCD(CdIo_t *cd, lsn_t debut, unsigned secteurs)
        : m_cd(cd)
        , m_debut(debut)
        , m_secteurs(secteurs)
    {
        m_infos.Valide = true;
        m_infos.Echantillonnage = EchantillonnageLecture;
        m_infos.Canaux = CanauxLecture;
        m_infos.DureeSecondes = double(qint64(secteurs) * OctetsParSecteurCD) / OctetsParSecondeCD;
        // Rounded to the nearest second, unlike TCDTrackItem::Longueur: 76 sectors give 1 here and
        // 2 there.
        m_infos.Duree = int(std::lround(m_infos.DureeSecondes));
        // 176400 bytes * 8 / 1000 = 1411.2 kbit/s.
        m_infos.Bitrate = 1411;
    }
    ~TSourcePisteCD() override { cdio_destroy(m_cd); }

    const TInfosFichierAudio &Infos() const override { return m_infos; }

    bool Lire(std::vector<uint8_t> &sortie) override
    {
        if (m_position >= qint64(m_secteurs) * OctetsParSecteurCD)
            return false;
        // Sectors can only be read whole, so after a seek the first block is cut at the front.
        // Position 5000 is sector 2, offset 296: 16 sectors are read, 37336 bytes are appended and
        // the position becomes 18 * 2352 = 42336. A failed read returns false like the end of the
        // track and leaves the position unchanged.
        const unsigned secteur = unsigned(m_position / OctetsParSecteurCD);
        const int decalage = int(m_position % OctetsParSecteurCD);
        const unsigned nombre = std::min<unsigned>(kSecteursParBloc, m_secteurs - secteur);
        std::vector<uint8_t> bloc(size_t(nombre) * OctetsParSecteurCD);
        if (cdio_read_audio_sectors(m_cd, bloc.data(), lsn_t(m_debut + lsn_t(secteur)), nombre) != DRIVER_OP_SUCCESS)
            return false;
        sortie.insert(sortie.end(), bloc.begin() + decalage, bloc.end());
        m_position = qint64(secteur + nombre) * OctetsParSecteurCD;
        return true;
    }

    bool Positionner(qint64 octets) override
    {
        // Dividing and multiplying back rounds down to a whole frame; a cut inside one would shift
        // the samples between channels.
        m_position = std::clamp<qint64>(octets, 0, qint64(m_secteurs) * OctetsParSecteurCD) / OctetsParTrameLecture
            * OctetsParTrameLecture;
        return true;
    }

private:
    static constexpr unsigned kSecteursParBloc = 16;
    CdIo_t *m_cd;
    lsn_t m_debut;
    unsigned m_secteurs;
    qint64 m_position = 0;
    TInfosFichierAudio m_infos;
};

} // namespace

std::unique_ptr<TSourcePCM> OuvrirSourcePisteCD(const QString &lecteur, int piste)
{
    CdIo_t *cd = nullptr;
    if (EstImageCue(lecteur) || LecteursCD().contains(lecteur))
        cd = OuvrirCD(lecteur, EstImageCue(lecteur));
    if (!cd)
        return nullptr;
    const track_t premiere = cdio_get_first_track_num(cd);
    const track_t nombre = cdio_get_num_tracks(cd);
    // `piste` counts from 1 whatever number the disc starts at: on a disc starting at 3, piste 2
    // is track 4. The value is used only after the checks below.
    const track_t numero = track_t(int(premiere) + piste - 1);
    lsn_t debut = CDIO_INVALID_LSN;
    unsigned secteurs = 0;
    if (premiere != CDIO_INVALID_TRACK && nombre != CDIO_INVALID_TRACK && piste >= 1 && piste <= int(nombre)
        && cdio_get_track_format(cd, numero) == TRACK_FORMAT_AUDIO) {
        debut = cdio_get_track_lsn(cd, numero);
        secteurs = cdio_get_track_sec_count(cd, numero);
    }
    // The handle has no owner until the source is built, so this exit has to destroy it.
    if (debut == CDIO_INVALID_LSN || secteurs == 0) {
        cdio_destroy(cd);
        return nullptr;
    }
    return std::make_unique<TSourcePisteCD>(cd, debut, secteurs);
}

} // namespace ondi
