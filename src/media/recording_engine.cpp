#include "media/recording_engine.h"

#include "foundation/encodings.h"
#include "media/audio_services.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tstring.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace ondi {

namespace {

// The encoder gets this long to finish the file once its input has closed;
// lame needs a fraction of a second, a hung one is killed.
constexpr int DelaiFinEncodeurMs = 10000;

QString TexteKHz(int hertz)
{
    // QString::number ignores the locale: always a "." and the shortest form.
    return QString::number(hertz / 1000.0, 'g', QLocale::FloatingPointShortest);
}

// True once the child has ended and been reaped (or is not ours any more).
bool AttendreFinProcessus(pid_t pid, int delaiMs)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiMs);
    for (;;) {
        int statut = 0;
        const pid_t r = waitpid(pid, &statut, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            return true;
        if (std::chrono::steady_clock::now() >= limite)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Starts the encoder with its standard input on the read end of a new pipe;
// stdout and stderr go nowhere (lame reports progress there). Returns the pid
// and the write end, or -1.
pid_t LancerEncodeur(const QString &programme, const QStringList &arguments, int *ecriture)
{
    int tube[2];
    // Close-on-exec: another child started meanwhile (a second recording's
    // encoder) must not inherit the write end, or this encoder would never
    // see the end of its input.
    if (pipe2(tube, O_CLOEXEC) != 0)
        return -1;

    std::vector<QByteArray> octets;
    octets.push_back(QFile::encodeName(programme));
    for (const QString &a : arguments)
        octets.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &o : octets)
        argv.push_back(o.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, tube[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    posix_spawnattr_t attributs;
    posix_spawnattr_init(&attributs);
    sigset_t aucun;
    sigemptyset(&aucun);
    posix_spawnattr_setsigmask(&attributs, &aucun);
    // Its own process group: a Ctrl+C in the program's terminal must not
    // cut the encoder before the program has closed the file properly.
    posix_spawnattr_setpgroup(&attributs, 0);
    posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    pid_t pid = -1;
    const int erreur = posix_spawn(&pid, argv[0], &actions, &attributs, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributs);
    close(tube[0]);
    if (erreur != 0) {
        close(tube[1]);
        return -1;
    }
    *ecriture = tube[1];
    return pid;
}

} // namespace

QStringList ArgumentsEncodeur(const TParametresEnregistrement &p)
{
    QStringList a{QStringLiteral("-r"), QStringLiteral("-s"), TexteKHz(p.Echantillonnage)};
    if (p.Canaux == 1)
        a << QStringLiteral("-m") << QStringLiteral("m");
    a << QStringLiteral("--cbr") << QStringLiteral("-b") << QString::number(p.Bitrate) << QStringLiteral("-")
      << p.Fichier;
    return a;
}

QString CheminEncodeur()
{
    const QString chemin = QStandardPaths::findExecutable(QStringLiteral("lame"));
    return chemin.isEmpty() ? QString() : QFileInfo(chemin).absoluteFilePath();
}

// ---------------------------------------------------------------------------

// The capture thread only queues the samples; a writer thread feeds them to
// the encoder, so a slow or hung encoder never blocks the capture, and the
// stop can always end the capture first.
struct TThreadEnregistrement::Etat
{
    std::mutex sequence; // the setup against the stop
    bool arrete = false;
    TCaptureAudio capture;

    std::mutex mutexFile;
    std::condition_variable signalFile;
    std::deque<QByteArray> file;
    bool finFile = false;
    std::atomic<bool> encodeurFini{false};

    std::thread ecrivain;
    int ecriture = -1;
    std::atomic<pid_t> pid{-1};
    std::atomic<bool> enCours{false};
    std::atomic<qint64> octetsEcrits{0};

    void Empiler(const char *donnees, std::size_t taille)
    {
        {
            std::lock_guard<std::mutex> verrou(mutexFile);
            if (encodeurFini || finFile)
                return;
            file.emplace_back(donnees, qsizetype(taille));
        }
        signalFile.notify_one();
    }

    void Ecrire()
    {
        // A write to an encoder that has died must fail with EPIPE, not kill
        // the program: the signal is blocked in this thread only.
        sigset_t tube;
        sigemptyset(&tube);
        sigaddset(&tube, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &tube, nullptr);
        for (;;) {
            QByteArray bloc;
            {
                std::unique_lock<std::mutex> verrou(mutexFile);
                signalFile.wait(verrou, [this] { return !file.empty() || finFile; });
                if (file.empty())
                    break;
                bloc = std::move(file.front());
                file.pop_front();
            }
            qsizetype fait = 0;
            while (fait < bloc.size()) {
                const ssize_t n = ::write(ecriture, bloc.constData() + fait, size_t(bloc.size() - fait));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                fait += n;
                octetsEcrits += n;
            }
            if (fait < bloc.size()) {
                std::lock_guard<std::mutex> verrou(mutexFile);
                encodeurFini = true;
                file.clear();
                break;
            }
        }
        // The end of the encoder's input: it finishes the file and ends.
        close(ecriture);
        ecriture = -1;
        // A SIGPIPE left pending on this thread is dropped with the thread.
    }

    // Called under `sequence`.
    void Terminer()
    {
        enCours = false;
        capture.Arreter();
        if (ecrivain.joinable()) {
            {
                std::lock_guard<std::mutex> verrou(mutexFile);
                finFile = true;
            }
            signalFile.notify_all();
        }
        const pid_t enfant = pid.exchange(-1);
        if (enfant > 0 && !AttendreFinProcessus(enfant, DelaiFinEncodeurMs)) {
            kill(enfant, SIGKILL);
            AttendreFinProcessus(enfant, DelaiFinEncodeurMs);
        }
        // After the encoder's end a blocked write returns at once.
        if (ecrivain.joinable())
            ecrivain.join();
        std::lock_guard<std::mutex> verrou(mutexFile);
        file.clear();
    }
};

TThreadEnregistrement::TThreadEnregistrement(const TParametresEnregistrement &parametres)
    : m_parametres(parametres)
    , m_etat(std::make_unique<Etat>())
{
}

TThreadEnregistrement::~TThreadEnregistrement()
{
    ArreterCapture();
}

void TThreadEnregistrement::Executer()
{
    if (!m_parametres.Silencieux && DebuterTestCarteSon)
        Synchroniser(DebuterTestCarteSon);

    Etat &e = *m_etat;
    std::lock_guard<std::mutex> verrou(e.sequence);
    if (e.arrete || Termine())
        return;
    const QString encodeur = m_parametres.Encodeur.isEmpty() ? CheminEncodeur() : m_parametres.Encodeur;
    const QFileInfo infosEncodeur(encodeur);
    if (encodeur.isEmpty() || !infosEncodeur.isAbsolute() || !infosEncodeur.isFile() || !infosEncodeur.isExecutable()
        || m_parametres.Fichier.isEmpty())
        return;

    // The capture first: a missing device must leave no file, and the encoder
    // creates its file as it starts. What arrives meanwhile waits in the queue.
    if (!e.capture.Demarrer(m_parametres.Source, m_parametres.Entree, m_parametres.Echantillonnage, m_parametres.Canaux,
                            [&e](const char *d, std::size_t n) { e.Empiler(d, n); }))
        return;

    int ecriture = -1;
    const pid_t pid = LancerEncodeur(encodeur, ArgumentsEncodeur(m_parametres), &ecriture);
    if (pid <= 0) {
        e.Terminer();
        return;
    }
    e.ecriture = ecriture;
    e.pid = pid;
    e.ecrivain = std::thread([&e] { e.Ecrire(); });
    e.enCours = true;
}

void TThreadEnregistrement::ArreterCapture()
{
    if (!m_etat)
        return;
    std::lock_guard<std::mutex> verrou(m_etat->sequence);
    m_etat->arrete = true;
    m_etat->Terminer();
}

bool TThreadEnregistrement::EnCours() const
{
    // The capture is looked at only once the setup has published it
    // (enCours), so this never races the worker that builds it.
    if (!m_etat || !m_etat->enCours || m_etat->encodeurFini || !m_etat->capture.EnCours())
        return false;
    const pid_t pid = m_etat->pid;
    if (pid <= 0)
        return false;
    // WNOWAIT: look without reaping, the stop reaps it.
    siginfo_t infos{};
    if (waitid(P_PID, id_t(pid), &infos, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    return infos.si_pid == 0;
}

qint64 TThreadEnregistrement::OctetsEnregistres() const
{
    return m_etat ? m_etat->octetsEcrits.load() : 0;
}

// ---------------------------------------------------------------------------

namespace {

TagLib::String TexteTag(const QString &texte, int longueur)
{
    // The tag holds Windows-1252 bytes. TagLib writes an ID3v1 text as
    // Latin-1, one byte per character below 256, so handing it the
    // Windows-1252 bytes as Latin-1 characters writes exactly those bytes.
    const QByteArray octets = VersAnsi(texte.left(longueur));
    return TagLib::String(std::string(octets.constData(), size_t(octets.size())), TagLib::String::Latin1);
}

// Fields TagLib cannot carry go straight into the 128-byte block: a year that
// is not a plain number ("0999", "199?"), a comment of 29 or 30 characters
// (TagLib keeps its last two bytes for a track number). Offsets in the block.
struct ChampBrut
{
    int position;
    int longueur;
    QByteArray octets;
};

bool EcrireChampsBruts(const QString &chemin, const QList<ChampBrut> &champs)
{
    if (champs.isEmpty())
        return true;
    QFile f(chemin);
    if (!f.open(QIODevice::ReadWrite) || f.size() < 128 || !f.seek(f.size() - 128))
        return false;
    if (f.read(3) != "TAG")
        return false;
    for (const ChampBrut &c : champs) {
        QByteArray champ = c.octets.left(c.longueur);
        champ.append(c.longueur - champ.size(), '\0');
        if (!f.seek(f.size() - 128 + c.position) || f.write(champ) != c.longueur)
            return false;
    }
    return true;
}

} // namespace

bool EcrireTagID3v1(const QString &chemin, const TListIDMP3 &tags)
{
    QList<ChampBrut> bruts;
    auto remplacerBrut = [&bruts](int position, std::optional<ChampBrut> champ) {
        bruts.removeIf([position](const ChampBrut &c) { return c.position == position; });
        if (champ)
            bruts << *champ;
    };
    try {
        const QByteArray nom = QFile::encodeName(chemin);
        TagLib::MPEG::File fichier(nom.constData(), false);
        // TagLib opens any file as MPEG; without one audio frame it is not an
        // MP3, and appending a tag would only damage it.
        if (!fichier.isValid() || fichier.readOnly() || fichier.firstFrameOffset() < 0)
            return false;
        TagLib::ID3v1::Tag *tag = fichier.ID3v1Tag(true);
        if (!tag)
            return false;
        for (const TIDMP3 &id : tags) {
            switch (id.Type) {
            case 0:
                tag->setArtist(TexteTag(id.Valeur, 30));
                break;
            case 1: {
                const QString annee = id.Valeur.left(4);
                bool nombre = false;
                const uint valeur = annee.toUInt(&nombre);
                const bool numerique = nombre && valeur > 0 && QString::number(valeur) == annee;
                tag->setYear(numerique ? valeur : 0);
                remplacerBrut(93,
                              numerique || annee.isEmpty() ? std::nullopt
                                                           : std::optional<ChampBrut>({93, 4, VersAnsi(annee)}));
                break;
            }
            case 2:
                tag->setTitle(TexteTag(id.Valeur, 30));
                break;
            case 3: {
                const QByteArray commentaire = VersAnsi(id.Valeur.left(30));
                tag->setComment(TexteTag(id.Valeur, 30));
                remplacerBrut(
                    97, commentaire.size() <= 28 ? std::nullopt : std::optional<ChampBrut>({97, 30, commentaire}));
                break;
            }
            default:
                break;
            }
        }
        // An unknown genre name is stored as 255, "none".
        tag->setGenre(TagLib::String());
        if (!fichier.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripNone, TagLib::ID3v2::v4,
                          TagLib::File::DoNotDuplicate))
            return false;
    } catch (...) {
        return false;
    }
    // Once TagLib has let go of the file.
    return EcrireChampsBruts(chemin, bruts);
}

} // namespace ondi
