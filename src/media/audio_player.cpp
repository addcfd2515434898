/*
 * Plays one PCM source on a PulseAudio output and reports the position being heard. `Ouvrir` reads
 * the length, connects a context and a corked stream, then starts a thread running `Boucler`,
 * which takes blocks from the source and writes them as the stream has room. The public methods
 * change shared state under `m`; a jump goes through `Sauter`, which flushes the output, raises
 * `generation` and leaves a request that `Boucler` carries out. Positions are worked out as the
 * bytes sent since the last jump less the output's latency. When the source is exhausted, a drain
 * tells `Boucler` when the last sound has been heard.
 */
#include "media/audio_player.h"

#include "media/pcm_source.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ondi {

namespace {

using namespace std::chrono_literals;

// Small enough that a pause or a jump is heard at once, large enough that a
// busy machine does not starve the output.
constexpr pa_usec_t kTamponCibleUs = 200 * 1000;

// Must stay in step with `OctetsParTrameLecture`: 2 channels of 2 bytes make the 4-byte frame by
// which positions and writes are rounded. Latencies are turned into bytes with this same format.
const pa_sample_spec kFormatLecture = {PA_SAMPLE_S16LE, EchantillonnageLecture, CanauxLecture};

} // namespace

// Locking order: `m` first, then the PulseAudio main loop's lock. PulseAudio
// callbacks run under the loop's lock and so touch only atomics.
struct TLecteurAudio::Interne
{
    // Once `fil` runs, read and repositioned by that thread alone, with `m` released; that is why
    // the other methods leave a jump request instead of calling it.
    std::unique_ptr<TSourcePCM> decodeur;
    TInfosFichierAudio infos;
    // In bytes of the playing format. Set before the thread starts and not changed afterwards, so
    // it is read without `m`.
    qint64 longueur = 0;

    pa_threaded_mainloop *boucle = nullptr;
    pa_context *contexte = nullptr;
    pa_stream *flux = nullptr;
    pa_operation *vidage = nullptr; // the pending drain at the end of the file

    mutable std::mutex m;
    std::condition_variable reveil;
    std::thread fil;

    // Under `m`.
    TEtatLecture etat = TEtatLecture::Arrete;
    bool quitter = false;
    quint64 generation = 0; // changes at each jump: older PCM is dropped
    qint64 base = 0;        // where the audio sent since the last jump starts
    qint64 ecrits = 0;      // bytes sent since then
    // The last position given out. It keeps the reported position from going backwards when the
    // latency estimate wavers, and is mutable because the const `PositionCourante` updates it.
    mutable qint64 dernierePosition = 0;
    qint64 positionFigee = 0; // the position while paused or stopped
    // Set by `Sauter`, cleared by `Boucler` when it takes the request. Several jumps made before
    // that collapse into one, to the latest `cible`.
    bool positionDemandee = false;
    qint64 cible = 0;
    // The source has nothing more to give, though PCM already read may still be waiting to be
    // sent. A jump clears it.
    bool finDecodage = false;
    // Makes the drain be requested once after the last block; without it, each 20 ms pass at the
    // end would start another.
    bool vidageLance = false;
    // Set when the stream is lost while playing and not cleared again: from then on `Jouer` and
    // the position setters return false.
    bool defaillance = false;

    // Set by the drain callback, which must not take `m`, hence the atomic. It stays true after
    // the end of the file, so a new `Jouer` without a jump ends at once.
    std::atomic<bool> vidageFini{false};

    // Also runs on a half-built object when `Ouvrir` gives up, so each part is tested before it is
    // released.
    ~Interne()
    {
        // The thread goes first: it uses the stream, the loop and the source, which are released
        // below.
        if (fil.joinable()) {
            {
                std::lock_guard verrou(m);
                quitter = true;
            }
            reveil.notify_all();
            fil.join();
        }
        if (boucle) {
            pa_threaded_mainloop_lock(boucle);
            AnnulerVidage();
            if (flux) {
                pa_stream_set_state_callback(flux, nullptr, nullptr);
                pa_stream_disconnect(flux);
                pa_stream_unref(flux);
            }
            if (contexte) {
                pa_context_set_state_callback(contexte, nullptr, nullptr);
                pa_context_disconnect(contexte);
                pa_context_unref(contexte);
            }
            // The loop must be unlocked before it is stopped, since stopping waits for its thread,
            // which needs the lock to finish.
            pa_threaded_mainloop_unlock(boucle);
            pa_threaded_mainloop_stop(boucle);
            pa_threaded_mainloop_free(boucle);
        }
    }

    // Polls with the loop unlocked in between, so the callbacks can run; the
    // loop's own wait has no time limit and a dead server must not hang us.
    bool AttendreQue(const std::function<bool()> &condition, int delaiMs)
    {
        // The caller must not hold the loop's lock. The condition is tested before the deadline,
        // so even a delay of 0 gives it one chance.
        const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiMs);
        for (;;) {
            pa_threaded_mainloop_lock(boucle);
            const bool ok = condition();
            pa_threaded_mainloop_unlock(boucle);
            if (ok)
                return true;
            if (std::chrono::steady_clock::now() >= fin)
                return false;
            std::this_thread::sleep_for(5ms);
        }
    }

    // Waits for an operation; false when it did not complete in time.
    bool AttendreOperation(pa_operation *op, int delaiMs)
    {
        if (!op)
            return false;
        // "Not running" also covers a cancelled operation, so true means that it ended, not that
        // the server agreed; callers read the outcome from their callback's data.
        const bool fini = AttendreQue([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; }, delaiMs);
        pa_threaded_mainloop_lock(boucle);
        // Cancelling guarantees that the callback no longer fires, which matters because callers
        // pass it pointers to their local variables.
        if (!fini)
            pa_operation_cancel(op);
        pa_operation_unref(op);
        pa_threaded_mainloop_unlock(boucle);
        return fini;
    }

    // Loop locked.
    void AnnulerVidage()
    {
        if (vidage) {
            // A drain left pending across a jump could complete later and mark the new position as
            // the end of the file.
            pa_operation_cancel(vidage);
            pa_operation_unref(vidage);
            vidage = nullptr;
        }
        vidageFini = false;
    }

    // Loop locked.
    void Bloquer(bool bloque)
    {
        // Corking keeps what the output has buffered, so uncorking goes on from the same sample.
        // Nobody waits for the result, so the operation is released at once.
        if (pa_operation *op = pa_stream_cork(flux, bloque ? 1 : 0, nullptr, nullptr))
            pa_operation_unref(op);
    }

    bool FluxPret() const { return flux && pa_stream_get_state(flux) == PA_STREAM_READY; }

    // Under `m`: what is heard now.
    qint64 PositionCourante() const
    {
        // `positionFigee` is valid only outside playback, so whoever leaves `EnLecture` must set
        // it.
        if (etat != TEtatLecture::EnLecture)
            return positionFigee;
        qint64 position = dernierePosition;
        pa_threaded_mainloop_lock(boucle);
        pa_usec_t latence = 0;
        int negative = 0;
        if (FluxPret() && pa_stream_get_latency(flux, &latence, &negative) == 0) {
            // The latency is the sound sent but not yet heard. With `base` 0, 176400 bytes sent
            // and a latency of 200 ms, 35280 bytes are waiting and the position is 141120. A
            // negative latency counts as nothing waiting.
            const qint64 enAttente = negative ? 0 : qint64(pa_usec_to_bytes(latence, &kFormatLecture));
            position = std::max(dernierePosition, base + ecrits - enAttente);
        }
        pa_threaded_mainloop_unlock(boucle);
        // Keeps an estimate within what was sent since the jump; the next line then keeps it
        // within the announced length, which the decoded audio may exceed.
        position = std::clamp(position, base, base + ecrits);
        position = std::min(position, longueur);
        dernierePosition = position;
        return position;
    }

    // Under `m`: drops what the output holds and has the decoder restart at
    // the byte.
    void Sauter(qint64 octets)
    {
        // Rounds down to a whole frame, so 1003 becomes 1000; a start inside a frame would swap or
        // split the channels' samples.
        octets = std::clamp<qint64>(octets, 0, longueur) / OctetsParTrameLecture * OctetsParTrameLecture;
        pa_threaded_mainloop_lock(boucle);
        AnnulerVidage();
        if (FluxPret())
            if (pa_operation *op = pa_stream_flush(flux, nullptr, nullptr))
                pa_operation_unref(op);
        pa_threaded_mainloop_unlock(boucle);
        // Tells `Boucler` that a block it may be decoding right now, with `m` released, belongs to
        // the old position and must be thrown away.
        ++generation;
        base = octets;
        ecrits = 0;
        dernierePosition = octets;
        positionFigee = octets;
        // The source cannot be moved here, since the thread may be inside it; the request is left
        // for `Boucler`.
        positionDemandee = true;
        cible = octets;
        finDecodage = false;
        vidageLance = false;
        reveil.notify_all();
    }

    // Under `m`: the output or the file has come to its end.
    void Terminer()
    {
        etat = TEtatLecture::Arrete;
        // Computed from the bytes sent, so after a failure it may lie slightly beyond what was
        // heard.
        positionFigee = std::min(base + ecrits, longueur);
        dernierePosition = positionFigee;
        pa_threaded_mainloop_lock(boucle);
        if (FluxPret())
            Bloquer(true);
        pa_threaded_mainloop_unlock(boucle);
    }

    // The player thread. Each pass takes the first step that applies, then starts again, so a quit
    // or a jump is noticed between steps: carry out a jump, wait if not playing, end after the
    // drain, decode, write, drain. `m` is held except during source calls and waits.
    void Boucler()
    {
        std::vector<uint8_t> pcm;
        size_t envoyes = 0;
        quint64 generationPcm = 0;
        std::unique_lock verrou(m);
        while (!quitter) {
            if (positionDemandee) {
                positionDemandee = false;
                const quint64 g = generation;
                const qint64 ou = cible;
                pcm.clear();
                envoyes = 0;
                // Decoding and seeking may be slow; with `m` released, the position can still be
                // read and a pause or a new jump accepted meanwhile.
                verrou.unlock();
                const bool ok = decodeur->Positionner(ou);
                verrou.lock();
                // A failed seek is treated as the end of the source, unless a newer jump came in
                // the meantime and will be tried on the next pass.
                if (!ok && g == generation)
                    finDecodage = true;
                continue;
            }
            if (generationPcm != generation) {
                pcm.clear();
                envoyes = 0;
                generationPcm = generation;
            }
            // Placed after the jump handling, so a jump made while paused or stopped moves the
            // source at once and the next play does not wait for it.
            if (etat != TEtatLecture::EnLecture) {
                reveil.wait_for(verrou, 100ms);
                continue;
            }
            if (vidageFini) {
                Terminer();
                continue;
            }
            // The next block is read only once the current one is fully sent, so one block at most
            // waits here.
            if (envoyes == pcm.size() && !finDecodage) {
                const quint64 g = generation;
                pcm.clear();
                envoyes = 0;
                verrou.unlock();
                const bool suite = decodeur->Lire(pcm);
                verrou.lock();
                // A jump came during the read: the block is from the old place, and its
                // end-of-file answer must not mark the new position as finished.
                if (g != generation) {
                    pcm.clear();
                    continue;
                }
                if (!suite)
                    finDecodage = true;
                continue;
            }
            pa_threaded_mainloop_lock(boucle);
            if (!FluxPret()) {
                // Released here because `Terminer` takes the loop's lock itself.
                pa_threaded_mainloop_unlock(boucle);
                defaillance = true;
                Terminer();
                continue;
            }
            if (envoyes < pcm.size()) {
                size_t place = pa_stream_writable_size(flux);
                // `size_t(-1)` is the library's error value; taken as a size it would look like
                // unlimited room.
                if (place == size_t(-1))
                    place = 0;
                // Writes whole frames: with 4098 bytes of room and 10000 left to send, 4096 go
                // out.
                place = std::min(place, pcm.size() - envoyes) / OctetsParTrameLecture * OctetsParTrameLecture;
                if (place > 0
                    && pa_stream_write(flux, pcm.data() + envoyes, place, nullptr, 0, PA_SEEK_RELATIVE) == 0) {
                    envoyes += place;
                    // Counted only after a successful write, because `PositionCourante` derives
                    // the position from it.
                    ecrits += qint64(place);
                }
                pa_threaded_mainloop_unlock(boucle);
                // The output is full. The wait releases `m`, and 10 ms is short against the 200 ms
                // target buffer, so it is refilled well before it runs dry.
                if (place == 0)
                    reveil.wait_for(verrou, 10ms);
                continue;
            }
            // Everything is sent: have the tail played, then learn when it is.
            if (!vidageLance) {
                // A file shorter than the prebuffering threshold would otherwise never start; the
                // trigger makes the server play what it has.
                vidageLance = true;
                if (pa_operation *op = pa_stream_trigger(flux, nullptr, nullptr))
                    pa_operation_unref(op);
                vidage = pa_stream_drain(
                    flux,
                    [](pa_stream *, int succes, void *donnees) {
                        if (succes)
                            static_cast<Interne *>(donnees)->vidageFini = true;
                    },
                    this);
            }
            pa_threaded_mainloop_unlock(boucle);
            // The drain callback sets the flag without notifying `reveil`, so the flag is looked
            // at every 20 ms.
            reveil.wait_for(verrou, 20ms);
        }
    }
};

TLecteurAudio::TLecteurAudio()
    : d(std::make_unique<Interne>())
{
}
TLecteurAudio::~TLecteurAudio() = default;

namespace {

// Gives a file decoder the `TSourcePCM` interface, so that `Boucler` treats files and CD tracks
// alike. It owns the decoder and is never built around a null one.
class TSourceFichier final : public TSourcePCM
{
public:
    explicit TSourceFichier(std::unique_ptr<TDecodeurAudio> decodeur)
        : m_decodeur(std::move(decodeur))
    {
    }
    const TInfosFichierAudio &Infos() const override { return m_decodeur->Infos(); }
    bool Lire(std::vector<uint8_t> &sortie) override { return m_decodeur->Lire(sortie); }
    bool Positionner(qint64 octets) override { return m_decodeur->Positionner(octets); }

private:
    std::unique_ptr<TDecodeurAudio> m_decodeur;
};

} // namespace

std::unique_ptr<TSourcePCM> OuvrirSourceFichier(const QString &chemin)
{
    auto decodeur = TDecodeurAudio::Ouvrir(chemin);
    if (!decodeur)
        return nullptr;
    return std::make_unique<TSourceFichier>(std::move(decodeur));
}

std::unique_ptr<TLecteurAudio> TLecteurAudio::Ouvrir(const QString &fichier, const QString &sortie, int delaiMs)
{
    // A file that did not open arrives as a null source, which the shared `Ouvrir` turns into a
    // null player.
    return Ouvrir(OuvrirSourceFichier(fichier), sortie, delaiMs);
}

std::unique_ptr<TLecteurAudio> TLecteurAudio::OuvrirPisteCD(const QString &lecteur, int piste, const QString &sortie,
                                                            int delaiMs)
{
    return Ouvrir(OuvrirSourcePisteCD(lecteur, piste), sortie, delaiMs);
}

// Every early return destroys `lecteur`, whose `Interne` releases what was built so far. `delaiMs`
// applies to the context and then again to the stream, so 5000 can mean up to about 10 seconds.
std::unique_ptr<TLecteurAudio> TLecteurAudio::Ouvrir(std::unique_ptr<TSourcePCM> decodeur, const QString &sortie,
                                                     int delaiMs)
{
    if (!decodeur)
        return nullptr;
    std::unique_ptr<TLecteurAudio> lecteur(new TLecteurAudio);
    Interne &e = *lecteur->d;
    e.infos = decodeur->Infos();
    e.decodeur = std::move(decodeur);
    // 2.5 seconds give 441000 bytes. Positions and jumps are limited to this length.
    e.longueur = SecondesEnOctetsLecture(e.infos.DureeSecondes);

    e.boucle = pa_threaded_mainloop_new();
    if (!e.boucle)
        return nullptr;
    e.contexte = pa_context_new(pa_threaded_mainloop_get_api(e.boucle), "Ondivelkaster");
    if (!e.contexte)
        return nullptr;
    // Never start a sound server of our own: no server means no player.
    if (pa_context_connect(e.contexte, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return nullptr;
    if (pa_threaded_mainloop_start(e.boucle) < 0)
        return nullptr;
    pa_context_state_t etatContexte = PA_CONTEXT_UNCONNECTED;
    // The wait also ends when the connection fails, so the state it recorded, not its return
    // value, decides.
    e.AttendreQue(
        [&] {
            etatContexte = pa_context_get_state(e.contexte);
            return etatContexte == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(etatContexte);
        },
        delaiMs);
    if (etatContexte != PA_CONTEXT_READY)
        return nullptr;

    pa_threaded_mainloop_lock(e.boucle);
    e.flux = pa_stream_new(e.contexte, "Lecture", &kFormatLecture, nullptr);
    bool connecte = false;
    if (e.flux) {
        pa_buffer_attr attributs;
        attributs.maxlength = uint32_t(-1);
        // 200 ms at 176400 bytes a second is 35280 bytes. The fields set to `uint32_t(-1)` leave
        // the choice to the server.
        attributs.tlength = uint32_t(pa_usec_to_bytes(kTamponCibleUs, &kFormatLecture));
        attributs.prebuf = uint32_t(-1);
        attributs.minreq = uint32_t(-1);
        attributs.fragsize = uint32_t(-1);
        const QByteArray nom = sortie.toUtf8();
        // Starting corked keeps the stream silent until `Jouer`. The timing flags keep latency
        // data fresh, so `PositionCourante` can ask for it without a round trip to the server.
        const auto drapeaux = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING
                                                | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
        connecte = pa_stream_connect_playback(e.flux, sortie.isEmpty() ? nullptr : nom.constData(), &attributs,
                                              drapeaux, nullptr, nullptr)
            == 0;
    }
    pa_threaded_mainloop_unlock(e.boucle);
    if (!connecte)
        return nullptr;
    pa_stream_state_t etatFlux = PA_STREAM_UNCONNECTED;
    e.AttendreQue(
        [&] {
            etatFlux = pa_stream_get_state(e.flux);
            return etatFlux == PA_STREAM_READY || !PA_STREAM_IS_GOOD(etatFlux);
        },
        delaiMs);
    if (etatFlux != PA_STREAM_READY)
        return nullptr;

    // Started last, when everything it uses exists. The reference stays valid because `Interne`
    // lives on the heap and does not move with the returned pointer.
    e.fil = std::thread([&e] { e.Boucler(); });
    return lecteur;
}

const TInfosFichierAudio &TLecteurAudio::Infos() const
{
    return d->infos;
}

bool TLecteurAudio::Jouer()
{
    std::lock_guard verrou(d->m);
    if (d->defaillance)
        return false;
    if (d->etat == TEtatLecture::EnLecture)
        return true;
    // Resumes from the held position: what was heard stays heard.
    d->dernierePosition = d->positionFigee;
    pa_threaded_mainloop_lock(d->boucle);
    // If the stream is not ready, the state is left unchanged and false is returned.
    const bool pret = d->FluxPret();
    if (pret)
        d->Bloquer(false);
    pa_threaded_mainloop_unlock(d->boucle);
    if (!pret)
        return false;
    d->etat = TEtatLecture::EnLecture;
    d->reveil.notify_all();
    return true;
}

bool TLecteurAudio::Pause()
{
    std::lock_guard verrou(d->m);
    if (d->etat != TEtatLecture::EnLecture)
        return false;
    // Read while the state is still `EnLecture`; afterwards `PositionCourante` would just return
    // the old `positionFigee`.
    d->positionFigee = d->PositionCourante();
    pa_threaded_mainloop_lock(d->boucle);
    if (d->FluxPret())
        d->Bloquer(true);
    pa_threaded_mainloop_unlock(d->boucle);
    d->etat = TEtatLecture::EnPause;
    return true;
}

bool TLecteurAudio::Arreter()
{
    std::lock_guard verrou(d->m);
    const qint64 position = d->PositionCourante();
    // After a natural end everything was heard. Skipping the jump keeps `vidageFini` set, so the
    // player stays at its end.
    const bool finFichier = d->etat == TEtatLecture::Arrete && d->vidageFini;
    d->etat = TEtatLecture::Arrete;
    pa_threaded_mainloop_lock(d->boucle);
    if (d->FluxPret())
        d->Bloquer(true);
    pa_threaded_mainloop_unlock(d->boucle);
    // Sending again what was not heard keeps a later play seamless.
    if (!finFichier)
        d->Sauter(position);
    return true;
}

TEtatLecture TLecteurAudio::Etat() const
{
    // `Boucler` itself switches to `Arrete` at the end of the file, so a caller learns of the end
    // by asking again.
    std::lock_guard verrou(d->m);
    return d->etat;
}

qint64 TLecteurAudio::LongueurOctets() const
{
    return d->longueur;
}

double TLecteurAudio::LongueurSecondes() const
{
    return OctetsEnSecondesLecture(d->longueur);
}

qint64 TLecteurAudio::PositionOctets() const
{
    std::lock_guard verrou(d->m);
    return d->PositionCourante();
}

double TLecteurAudio::PositionSecondes() const
{
    // Takes no lock here: `PositionOctets` does, and `m` cannot be locked twice by one thread.
    return OctetsEnSecondesLecture(PositionOctets());
}

bool TLecteurAudio::DefinirPositionOctets(qint64 octets)
{
    std::lock_guard verrou(d->m);
    if (d->defaillance)
        return false;
    d->Sauter(octets);
    return true;
}

bool TLecteurAudio::DefinirPositionSecondes(double secondes)
{
    return DefinirPositionOctets(SecondesEnOctetsLecture(secondes));
}

// Works without `m`, so playback and the other methods go on during the wait. With an empty name
// there are two requests, each with its own `delaiMs`.
bool TLecteurAudio::DefinirSortie(const QString &sortie, int delaiMs)
{
    Interne &e = *d;
    QByteArray nom = sortie.toUtf8();
    if (nom.isEmpty()) {
        // "Default" is a name only the server knows.
        struct Reponse
        {
            QByteArray nom;
            std::atomic<bool> recue{false};
        } reponse;
        pa_threaded_mainloop_lock(e.boucle);
        pa_operation *op = pa_context_get_server_info(
            e.contexte,
            [](pa_context *, const pa_server_info *info, void *donnees) {
                auto *r = static_cast<Reponse *>(donnees);
                if (info && info->default_sink_name)
                    r->nom = info->default_sink_name;
                r->recue = true;
            },
            &reponse);
        pa_threaded_mainloop_unlock(e.boucle);
        if (!e.AttendreOperation(op, delaiMs) || reponse.nom.isEmpty())
            return false;
        nom = reponse.nom;
    }
    struct Resultat
    {
        std::atomic<bool> succes{false};
    } resultat;
    pa_threaded_mainloop_lock(e.boucle);
    // Stays null when the stream is not ready, which `AttendreOperation` reports as false.
    pa_operation *op = nullptr;
    if (e.FluxPret())
        op = pa_context_move_sink_input_by_name(
            e.contexte, pa_stream_get_index(e.flux), nom.constData(),
            [](pa_context *, int succes, void *donnees) { static_cast<Resultat *>(donnees)->succes = succes != 0; },
            &resultat);
    pa_threaded_mainloop_unlock(e.boucle);
    return e.AttendreOperation(op, delaiMs) && resultat.succes;
}

} // namespace ondi
