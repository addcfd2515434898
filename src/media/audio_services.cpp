/*
 * Lists PulseAudio's recording sources and outputs, selects a source's input port and captures
 * sound. Each listing or port change opens a `ConnexionPulse`, sends its requests under the loop's
 * lock, waits for the callbacks to fill a local structure and closes the connection. A capture
 * instead keeps its connection in `Etat` until `Arreter`: fragments from the server reach
 * `Etat::Lire` on the mainloop thread, which passes them to the caller's callback. One deadline,
 * set when the connection is built, bounds its waits.
 */
#include "media/audio_services.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace ondi {

namespace {

using Horloge = std::chrono::steady_clock;

// PulseAudio gives UTF-8 and may leave a field null, which becomes an empty string.
QString Texte(const char *c)
{
    return c ? QString::fromUtf8(c) : QString();
}

// Takes a `void *` because the loop reaches the callbacks as their user data. The 0 means that it
// does not wait for a waiter to acknowledge the signal.
void SignalerBoucle(void *boucle)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(boucle), 0);
}

// A client connection on its own mainloop thread. The libpulse calls on it are
// made under its lock (Verrouiller/Deverrouiller); waits poll with a deadline
// because pa_threaded_mainloop_wait() has none, and an unreachable or hung
// server must never hang the caller.
class ConnexionPulse final
{
public:
    // Any failed step just returns and leaves `m_prete` false, so callers must test `Prete` before
    // using the connection.
    explicit ConnexionPulse(int delaiMs)
        : m_limite(Horloge::now() + std::chrono::milliseconds(delaiMs))
    {
        m_boucle = pa_threaded_mainloop_new();
        if (!m_boucle)
            return;
        m_contexte = pa_context_new(pa_threaded_mainloop_get_api(m_boucle), "Ondivelkaster");
        if (!m_contexte)
            return;
        pa_context_set_state_callback(
            m_contexte, [](pa_context *, void *b) { SignalerBoucle(b); }, m_boucle);
        // Never start a daemon behind the user's back.
        if (pa_context_connect(m_contexte, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return;
        if (pa_threaded_mainloop_start(m_boucle) < 0)
            return;
        // Tells the destructor that a loop thread exists and has to be stopped.
        m_demarree = true;
        Verrouiller();
        pa_context_state_t etat = PA_CONTEXT_UNCONNECTED;
        Attendre([&] {
            etat = pa_context_get_state(m_contexte);
            return etat == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(etat);
        });
        // The wait also ends on a failed context or at the deadline, so only the recorded state
        // tells success.
        m_prete = etat == PA_CONTEXT_READY;
        Deverrouiller();
    }

    ~ConnexionPulse()
    {
        // The lock is released before the stop, which waits for the loop's thread. The context is
        // then released before the loop whose API it uses.
        if (m_demarree) {
            Verrouiller();
            pa_context_disconnect(m_contexte);
            Deverrouiller();
            pa_threaded_mainloop_stop(m_boucle);
        }
        if (m_contexte)
            pa_context_unref(m_contexte);
        if (m_boucle)
            pa_threaded_mainloop_free(m_boucle);
    }

    ConnexionPulse(const ConnexionPulse &) = delete;
    ConnexionPulse &operator=(const ConnexionPulse &) = delete;

    bool Prete() const { return m_prete; }
    pa_context *Contexte() const { return m_contexte; }
    pa_threaded_mainloop *Boucle() const { return m_boucle; }
    void Verrouiller() { pa_threaded_mainloop_lock(m_boucle); }
    void Deverrouiller() { pa_threaded_mainloop_unlock(m_boucle); }

    // Called with the lock held; true when the condition came true before
    // the deadline.
    template<class Condition> bool Attendre(Condition condition)
    {
        for (;;) {
            // Tested before the deadline, so a condition that is already true succeeds even when
            // no time is left.
            if (condition())
                return true;
            if (Horloge::now() >= m_limite)
                return false;
            // Callbacks need this lock to run; sleeping with it held would keep the condition from
            // ever changing.
            Deverrouiller();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Verrouiller();
        }
    }

    // Called with the lock held: waits for the operation's end (its callbacks
    // have then all run) and releases it. A late operation is cancelled so its
    // callbacks cannot touch the caller's variables afterwards.
    bool AttendreOperation(pa_operation *operation)
    {
        // libpulse returns null when it could not even send the request.
        if (!operation)
            return false;
        const bool finie = Attendre([&] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
        if (!finie)
            pa_operation_cancel(operation);
        // An operation can also end cancelled, for instance when the connection drops, so its
        // final state is read again: only a completed one counts.
        const bool faite = pa_operation_get_state(operation) == PA_OPERATION_DONE;
        pa_operation_unref(operation);
        return faite;
    }

private:
    Horloge::time_point m_limite;
    pa_threaded_mainloop *m_boucle = nullptr;
    pa_context *m_contexte = nullptr;
    bool m_demarree = false;
    bool m_prete = false;
};

// The server is addressed by `nom`; `description` is the readable text, and may be empty.
struct PortSource
{
    QString nom;
    QString description;
};

struct InfosSource
{
    QString nom;
    QString description;
    // True for a source that records what an output is playing.
    bool moniteur = false;
    std::vector<PortSource> ports;
    QString portActif;
};

// Copies the strings, because the server's structure is valid only during the callback.
InfosSource LireSource(const pa_source_info &i)
{
    InfosSource s;
    s.nom = Texte(i.name);
    s.description = Texte(i.description);
    s.moniteur = i.monitor_of_sink != PA_INVALID_INDEX;
    for (uint32_t k = 0; k < i.n_ports; ++k) {
        if (i.ports && i.ports[k])
            s.ports.push_back({Texte(i.ports[k]->name), Texte(i.ports[k]->description)});
    }
    if (i.active_port)
        s.portActif = Texte(i.active_port->name);
    return s;
}

struct ListeSources
{
    std::vector<InfosSource> sources;
    bool erreur = false;
};

// Called once per source with `fin` 0, then a last time with a positive value, which needs no
// action, or a negative one on error.
void RecevoirSource(pa_context *, const pa_source_info *i, int fin, void *u)
{
    auto *liste = static_cast<ListeSources *>(u);
    if (fin < 0)
        liste->erreur = true;
    else if (fin == 0 && i)
        liste->sources.push_back(LireSource(*i));
}

// Called with the connection locked.
bool ChoisirPort(ConnexionPulse &connexion, const QString &source, const QString &entree)
{
    // `@DEFAULT_SOURCE@` is the name the server itself resolves to the current default source.
    const QByteArray nomSource = source.isEmpty() ? QByteArrayLiteral("@DEFAULT_SOURCE@") : source.toUtf8();
    ListeSources liste;
    if (!connexion.AttendreOperation(
            pa_context_get_source_info_by_name(connexion.Contexte(), nomSource.constData(), &RecevoirSource, &liste))
        || liste.erreur || liste.sources.size() != 1)
        return false;
    const InfosSource &infos = liste.sources.front();
    QString port;
    // System names are tried on all ports before any description, so an exact name wins. With a
    // port named "mic-a" and described as "Front mic", either text selects it; if two ports share
    // a description, the first is taken.
    for (const PortSource &p : infos.ports) {
        if (p.nom == entree) {
            port = p.nom;
            break;
        }
    }
    if (port.isEmpty()) {
        for (const PortSource &p : infos.ports) {
            if (p.description == entree) {
                port = p.nom;
                break;
            }
        }
    }
    if (port.isEmpty())
        return false;
    // Already selected: success without asking the server to change anything.
    if (port == infos.portActif)
        return true;
    struct Reponse
    {
        int succes = 0;
    } reponse;
    const QByteArray nomPort = port.toUtf8();
    // The name the server returned, since `source` may have been empty.
    const QByteArray nomReel = infos.nom.toUtf8();
    const bool faite = connexion.AttendreOperation(pa_context_set_source_port_by_name(
        connexion.Contexte(), nomReel.constData(), nomPort.constData(),
        [](pa_context *, int succes, void *u) { static_cast<Reponse *>(u)->succes = succes; }, &reponse));
    return faite && reponse.succes;
}

} // namespace

QList<TRecordPeripherique> ListerPeripheriquesEnregistrement(int delaiMs)
{
    QList<TRecordPeripherique> resultat;
    ConnexionPulse connexion(delaiMs);
    if (!connexion.Prete())
        return resultat;
    ListeSources liste;
    connexion.Verrouiller();
    const bool faite = connexion.AttendreOperation(
        pa_context_get_source_info_list(connexion.Contexte(), &RecevoirSource, &liste));
    connexion.Deverrouiller();
    // A list cut short by an error or the deadline is dropped, so an empty result can mean failure
    // as well as no device.
    if (!faite || liste.erreur)
        return resultat;
    for (const InfosSource &s : liste.sources) {
        TRecordPeripherique p;
        const QString nom = s.description.isEmpty() ? s.nom : s.description;
        p.NomSysteme = s.nom;
        // The rank in the returned list, from 0, not the server's own index.
        p.Index = int(resultat.size());
        p.Bouclage = s.moniteur;
        if (s.moniteur) {
            p.Nom = nom + QStringLiteral(" - loopback");
        } else {
            p.Nom = nom;
            for (const PortSource &port : s.ports) {
                // The two lists grow together, so entry n of `Entrees` is the label of the port
                // named in entry n of `EntreesSysteme`. `ChoisirPort` accepts either.
                p.Entrees << (port.description.isEmpty() ? port.nom : port.description);
                p.EntreesSysteme << port.nom;
            }
        }
        resultat << p;
    }
    return resultat;
}

QList<TPeripheriqueSortie> ListerPeripheriquesSortie(int delaiMs)
{
    QList<TPeripheriqueSortie> resultat;
    ConnexionPulse connexion(delaiMs);
    if (!connexion.Prete())
        return resultat;
    struct Liste
    {
        QList<TPeripheriqueSortie> sorties;
        bool erreur = false;
    } liste;
    connexion.Verrouiller();
    const bool faite = connexion.AttendreOperation(pa_context_get_sink_info_list(
        connexion.Contexte(),
        [](pa_context *, const pa_sink_info *i, int fin, void *u) {
            auto *l = static_cast<Liste *>(u);
            if (fin < 0) {
                l->erreur = true;
            } else if (fin == 0 && i) {
                TPeripheriqueSortie s;
                s.NomSysteme = Texte(i->name);
                s.Nom = i->description ? Texte(i->description) : s.NomSysteme;
                // Taken before the append, so the first output gets 0.
                s.Index = int(l->sorties.size());
                l->sorties << s;
            }
        },
        &liste));
    connexion.Deverrouiller();
    if (!faite || liste.erreur)
        return {};
    return liste.sorties;
}

bool DefinirEntreeSource(const QString &source, const QString &entree, int delaiMs)
{
    ConnexionPulse connexion(delaiMs);
    // An empty input is refused here, whereas `Demarrer` takes it as "keep the current port".
    if (!connexion.Prete() || entree.isEmpty())
        return false;
    connexion.Verrouiller();
    const bool fait = ChoisirPort(connexion, source, entree);
    connexion.Deverrouiller();
    return fait;
}

// ---------------------------------------------------------------------------
// Capture

struct TCaptureAudio::Etat
{
    std::unique_ptr<ConnexionPulse> connexion;
    pa_stream *flux = nullptr;
    Rappel rappel;
    // Zeros handed out in place of gaps; it grows to the largest gap met and is then reused.
    std::vector<char> silence;
    // Written on the mainloop thread when the stream fails and read by `EnCours` from the caller's
    // thread, hence the atomic.
    std::atomic<bool> enCours{false};

    // Runs on the mainloop thread: hands every fragment the server has
    // delivered to the callback.
    static void Lire(pa_stream *flux, size_t, void *u)
    {
        auto *etat = static_cast<Etat *>(u);
        while (pa_stream_readable_size(flux) > 0) {
            const void *donnees = nullptr;
            size_t taille = 0;
            if (pa_stream_peek(flux, &donnees, &taille) < 0)
                return;
            // Nothing is buffered, so there is no fragment to drop.
            if (taille == 0)
                return;
            // A null pointer with a size is a gap in the recording. Passing silence of the same
            // length keeps the recorded time right.
            if (donnees) {
                // Runs under the loop's lock, so a slow callback delays the other calls on this
                // connection. The data is valid only until the drop below.
                etat->rappel(static_cast<const char *>(donnees), taille);
            } else {
                if (etat->silence.size() < taille)
                    etat->silence.assign(taille, 0);
                etat->rappel(etat->silence.data(), taille);
            }
            pa_stream_drop(flux);
        }
    }

    static void Changer(pa_stream *flux, void *u)
    {
        auto *etat = static_cast<Etat *>(u);
        // Catches a stream that fails or ends during the capture; `EnCours` then turns false
        // without `Arreter` having been called.
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(flux)))
            etat->enCours = false;
        SignalerBoucle(etat->connexion->Boucle());
    }
};

TCaptureAudio::TCaptureAudio() = default;

TCaptureAudio::~TCaptureAudio()
{
    Arreter();
}

bool TCaptureAudio::Demarrer(const QString &source, const QString &entree, int echantillonnage, int canaux,
                             Rappel rappel, int delaiMs)
{
    // Done before the arguments are checked, so even a refused call ends the previous capture.
    Arreter();
    if (!rappel || canaux < 1 || canaux > 2 || echantillonnage < 8000 || echantillonnage > 192000)
        return false;

    auto etat = std::make_unique<Etat>();
    etat->rappel = std::move(rappel);
    etat->connexion = std::make_unique<ConnexionPulse>(delaiMs);
    ConnexionPulse &connexion = *etat->connexion;
    // No stream exists yet, so destroying the local `etat` is enough.
    if (!connexion.Prete())
        return false;

    const pa_sample_spec format{PA_SAMPLE_S16LE, uint32_t(echantillonnage), uint8_t(canaux)};
    connexion.Verrouiller();
    bool pret = entree.isEmpty() || ChoisirPort(connexion, source, entree);
    if (pret) {
        etat->flux = pa_stream_new(connexion.Contexte(), "Enregistrement", &format, nullptr);
        pret = etat->flux != nullptr;
    }
    if (pret) {
        // The raw pointer stays valid when `etat` moves to `m_etat`, because the object itself
        // stays in place on the heap.
        pa_stream_set_state_callback(etat->flux, &Etat::Changer, etat.get());
        pa_stream_set_read_callback(etat->flux, &Etat::Lire, etat.get());
        // Small fragments: with the server's default an idle source can hold
        // back seconds of sound, which a short recording would lose.
        pa_buffer_attr tampon{};
        tampon.maxlength = uint32_t(-1);
        tampon.tlength = uint32_t(-1);
        tampon.prebuf = uint32_t(-1);
        tampon.minreq = uint32_t(-1);
        // 50 ms of sound: 8820 bytes at 44100 Hz in stereo.
        tampon.fragsize = uint32_t(pa_usec_to_bytes(50 * PA_USEC_PER_MSEC, &format));
        const QByteArray nom = source.toUtf8();
        pret = pa_stream_connect_record(etat->flux, source.isEmpty() ? nullptr : nom.constData(), &tampon,
                                        PA_STREAM_ADJUST_LATENCY)
            == 0;
    }
    if (pret) {
        pa_stream_state_t e = PA_STREAM_UNCONNECTED;
        connexion.Attendre([&] {
            e = pa_stream_get_state(etat->flux);
            return e == PA_STREAM_READY || !PA_STREAM_IS_GOOD(e);
        });
        pret = e == PA_STREAM_READY;
        // Set with the lock still held, so `Changer` cannot report a failure between the check and
        // this store and have it overwritten.
        etat->enCours = pret;
    }
    connexion.Deverrouiller();

    // Stored even on failure, so that `Arreter` releases the stream in the same way in both cases.
    // The lock is already released, as closing the connection requires.
    m_etat = std::move(etat);
    if (!pret) {
        Arreter();
        return false;
    }
    return true;
}

void TCaptureAudio::Arreter()
{
    if (!m_etat)
        return;
    // Emptying `m_etat` first makes a second call do nothing.
    std::unique_ptr<Etat> etat = std::move(m_etat);
    etat->enCours = false;
    if (etat->flux) {
        etat->connexion->Verrouiller();
        // Under the lock no callback is running, and once they are removed the disconnection
        // cannot call back into `etat`.
        pa_stream_set_read_callback(etat->flux, nullptr, nullptr);
        pa_stream_set_state_callback(etat->flux, nullptr, nullptr);
        pa_stream_disconnect(etat->flux);
        pa_stream_unref(etat->flux);
        etat->flux = nullptr;
        etat->connexion->Deverrouiller();
    }
    // The connection's end stops the mainloop thread: no callback runs after.
    etat->connexion.reset();
}

bool TCaptureAudio::EnCours() const
{
    // False also after the server has dropped the stream, although the resources are held until
    // `Arreter`.
    return m_etat && m_etat->enCours;
}

} // namespace ondi
