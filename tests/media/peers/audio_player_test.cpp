// The file player against a real PulseAudio daemon with a null sink (the
// test kit's); skipped outside the kit.
#include "media/audio_player.h"

#include "support/cd_image.h"
#include "support/environment.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace ondi {
namespace {

using namespace std::chrono_literals;

// A helper program started with posix_spawn. QProcess starts its children in
// a way ThreadSanitizer does not follow, and afterwards it loses track of
// this process's own locks: the player's tests would then report races on
// fields that are always read and written under the player's mutex.
class Enfant
{
public:
    Enfant() = default;
    Enfant(const Enfant &) = delete;
    Enfant &operator=(const Enfant &) = delete;
    ~Enfant() { Tuer(); }

    // Its standard output comes back through Lire when `capturer`.
    bool Lancer(const QString &programme, const QStringList &args, bool capturer)
    {
        const QByteArray chemin = QFile::encodeName(QStandardPaths::findExecutable(programme));
        if (chemin.isEmpty())
            return false;
        std::vector<QByteArray> textes{chemin};
        for (const QString &a : args)
            textes.push_back(a.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &t : textes)
            argv.push_back(t.data());
        argv.push_back(nullptr);
        int tube[2] = {-1, -1};
        if (capturer && pipe2(tube, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (capturer)
            posix_spawn_file_actions_adddup2(&actions, tube[1], 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const int erreur = posix_spawn(&m_pid, chemin.constData(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (capturer) {
            ::close(tube[1]);
            m_sortie = tube[0];
        }
        if (erreur != 0) {
            m_pid = -1;
            return false;
        }
        m_code = -1;
        return true;
    }

    // What it wrote, waiting at most the delay for something to come.
    QByteArray Lire(int delaiMs)
    {
        QByteArray lu;
        if (m_sortie < 0)
            return lu;
        pollfd p{m_sortie, POLLIN, 0};
        if (::poll(&p, 1, delaiMs) <= 0)
            return lu;
        char tampon[65536];
        const ssize_t n = ::read(m_sortie, tampon, sizeof tampon);
        if (n > 0)
            lu.append(tampon, n);
        return lu;
    }

    // Its exit code once it has ended by itself; -1 if it did not in time.
    int Finir(int delaiMs)
    {
        const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiMs);
        while (!Fini() && std::chrono::steady_clock::now() < fin)
            std::this_thread::sleep_for(10ms);
        return m_code;
    }

    bool Fini()
    {
        int statut = 0;
        if (m_pid > 0 && ::waitpid(m_pid, &statut, WNOHANG) == m_pid) {
            m_pid = -1;
            m_code = WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
        }
        return m_pid <= 0;
    }

    void Tuer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (m_sortie >= 0) {
            ::close(m_sortie);
            m_sortie = -1;
        }
    }

private:
    pid_t m_pid = -1;
    int m_code = -1;
    int m_sortie = -1;
};

// Runs a program to its end; its exit code (-1: it could not run or hung).
int Executer(const QString &programme, const QStringList &args, QByteArray *sortie = nullptr)
{
    Enfant e;
    if (!e.Lancer(programme, args, sortie != nullptr))
        return -1;
    if (sortie) {
        // Read to the end of its output (it closes at its exit).
        const auto fin = std::chrono::steady_clock::now() + 60s;
        for (;;) {
            const QByteArray lu = e.Lire(100);
            if (lu.isEmpty() && std::chrono::steady_clock::now() >= fin)
                break;
            *sortie += lu;
            if (lu.isEmpty() && e.Fini())
                break;
        }
    }
    return e.Finir(60000);
}

class LecteurAudio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (test::VariableKit("PULSE_SERVER").isEmpty() || test::VariableKit("TEST_PULSE_NULL_SINK").isEmpty())
            GTEST_SKIP() << "needs the test kit's PulseAudio daemon (PULSE_SERVER, TEST_PULSE_NULL_SINK)";
        ASSERT_TRUE(m_dossier.isValid());
        m_sortie = test::VariableKit("TEST_PULSE_NULL_SINK");
    }

    // A tone file made by ffmpeg; `filtre` shapes it (e.g. silence first).
    QString Fichier(const QString &nom, double secondes, const QString &filtre = {})
    {
        const QString chemin = m_dossier.filePath(nom);
        QStringList args{"-nostdin",
                         "-hide_banner",
                         "-loglevel",
                         "error",
                         "-y",
                         "-f",
                         "lavfi",
                         "-i",
                         QStringLiteral("sine=frequency=1000:sample_rate=48000:duration=%1").arg(secondes)};
        if (!filtre.isEmpty())
            args << "-af" << filtre;
        args << "-ac"
             << "2" << chemin;
        if (Executer(QStringLiteral("ffmpeg"), args) != 0)
            return {};
        return chemin;
    }

    QTemporaryDir m_dossier;
    QString m_sortie;
};

// Play, pause, jump, stop and the end of the file, watched through the
// position and the state the callers poll.
TEST_F(LecteurAudio, PlaysPausesJumpsStopsAndEnds)
{
    const QString chemin = Fichier(QStringLiteral("ton.mp3"), 4.0);
    ASSERT_FALSE(chemin.isEmpty());
    auto lecteur = TLecteurAudio::Ouvrir(chemin, m_sortie);
    ASSERT_NE(lecteur, nullptr);

    EXPECT_EQ(lecteur->Etat(), TEtatLecture::Arrete);
    EXPECT_EQ(lecteur->PositionOctets(), 0);
    EXPECT_NEAR(lecteur->LongueurSecondes(), 4.0, 0.05);
    EXPECT_EQ(lecteur->LongueurOctets() % 4, 0);
    EXPECT_EQ(lecteur->Infos().Echantillonnage, 48000);
    EXPECT_FALSE(lecteur->Pause()); // nothing plays

    ASSERT_TRUE(lecteur->Jouer());
    EXPECT_EQ(lecteur->Etat(), TEtatLecture::EnLecture);
    ASSERT_TRUE(test::Attendre([&] { return lecteur->PositionSecondes() > 0.5; }, 8000))
        << "the position stays at " << lecteur->PositionSecondes();

    // Paused: the position holds.
    ASSERT_TRUE(lecteur->Pause());
    EXPECT_EQ(lecteur->Etat(), TEtatLecture::EnPause);
    const qint64 tenue = lecteur->PositionOctets();
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(lecteur->PositionOctets(), tenue);
    EXPECT_EQ(lecteur->Etat(), TEtatLecture::EnPause);

    // A jump while paused lands exactly, and playing goes on from there.
    ASSERT_TRUE(lecteur->DefinirPositionSecondes(2.0));
    EXPECT_EQ(lecteur->PositionOctets(), 2 * 176400);
    EXPECT_EQ(lecteur->Etat(), TEtatLecture::EnPause);
    ASSERT_TRUE(lecteur->Jouer());
    ASSERT_TRUE(test::Attendre([&] { return lecteur->PositionSecondes() > 2.3; }, 8000));
    EXPECT_LT(lecteur->PositionSecondes(), 3.9);

    // Stopped: the position stays where it was heard, and play resumes there.
    ASSERT_TRUE(lecteur->Arreter());
    EXPECT_EQ(lecteur->Etat(), TEtatLecture::Arrete);
    const qint64 arret = lecteur->PositionOctets();
    EXPECT_GE(arret, 2 * 176400);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(lecteur->PositionOctets(), arret);

    // To the end: the player stops by itself at the file's length.
    ASSERT_TRUE(lecteur->DefinirPositionSecondes(3.5));
    ASSERT_TRUE(lecteur->Jouer());
    ASSERT_TRUE(test::Attendre([&] { return lecteur->Etat() == TEtatLecture::Arrete; }, 10000))
        << "still playing at " << lecteur->PositionSecondes();
    EXPECT_NEAR(lecteur->PositionSecondes(), lecteur->LongueurSecondes(), 0.05);

    // Playing at the end ends again at once; a jump back plays again.
    ASSERT_TRUE(lecteur->Jouer());
    EXPECT_TRUE(test::Attendre([&] { return lecteur->Etat() == TEtatLecture::Arrete; }, 5000));
    ASSERT_TRUE(lecteur->DefinirPositionOctets(0));
    EXPECT_EQ(lecteur->PositionOctets(), 0);
    ASSERT_TRUE(lecteur->Jouer());
    EXPECT_TRUE(test::Attendre([&] { return lecteur->PositionSecondes() > 0.2; }, 8000));
    EXPECT_EQ(lecteur->Etat(), TEtatLecture::EnLecture);

    // Jumps out of the file are held to it.
    ASSERT_TRUE(lecteur->DefinirPositionSecondes(-1.0));
    ASSERT_TRUE(lecteur->Pause());
    EXPECT_LT(lecteur->PositionSecondes(), 0.5);
    ASSERT_TRUE(lecteur->DefinirPositionSecondes(3600.0));
    EXPECT_EQ(lecteur->PositionOctets(), lecteur->LongueurOctets());
    ASSERT_TRUE(lecteur->DefinirPositionSecondes(1.0));
    ASSERT_TRUE(lecteur->Jouer());
    // Released while playing: no hang, no sound left behind.
}

// Commands in quick succession, as a user dragging the bar gives them: the
// player keeps its word after each one and still plays to the end.
TEST_F(LecteurAudio, CommandsInQuickSuccession)
{
    const QString chemin = Fichier(QStringLiteral("ton.ogg"), 3.0);
    ASSERT_FALSE(chemin.isEmpty());
    auto lecteur = TLecteurAudio::Ouvrir(chemin, m_sortie);
    ASSERT_NE(lecteur, nullptr);
    std::mt19937 aleas(7);
    for (int i = 0; i < 200; ++i) {
        const qint64 cible = TLecteurAudio::SecondesEnOctets(std::uniform_real_distribution<double>(0.0, 2.9)(aleas));
        ASSERT_TRUE(lecteur->DefinirPositionOctets(cible));
        if (lecteur->Etat() != TEtatLecture::EnLecture) {
            ASSERT_EQ(lecteur->PositionOctets(), cible);
        }
        switch (aleas() % 4) {
        case 0:
            lecteur->Pause();
            break;
        case 1:
            lecteur->Arreter();
            break;
        default:
            ASSERT_TRUE(lecteur->Jouer());
            break;
        }
        if (i % 20 == 0)
            std::this_thread::sleep_for(30ms);
        const double position = lecteur->PositionSecondes();
        ASSERT_GE(position, 0.0);
        ASSERT_LE(position, lecteur->LongueurSecondes());
    }
    ASSERT_TRUE(lecteur->DefinirPositionSecondes(2.5));
    ASSERT_TRUE(lecteur->Jouer());
    EXPECT_TRUE(test::Attendre([&] { return lecteur->Etat() == TEtatLecture::Arrete; }, 8000));
    EXPECT_EQ(lecteur->PositionOctets(), lecteur->LongueurOctets());
}

// A file shorter than the output's buffer still plays to its end.
TEST_F(LecteurAudio, VeryShortFileEnds)
{
    const QString chemin = Fichier(QStringLiteral("court.wav"), 0.05);
    ASSERT_FALSE(chemin.isEmpty());
    auto lecteur = TLecteurAudio::Ouvrir(chemin, m_sortie);
    ASSERT_NE(lecteur, nullptr);
    ASSERT_TRUE(lecteur->Jouer());
    ASSERT_TRUE(test::Attendre([&] { return lecteur->Etat() == TEtatLecture::Arrete; }, 5000));
    EXPECT_EQ(lecteur->PositionOctets(), lecteur->LongueurOctets());
}

// A null sink of the test's own, so what its monitor hears comes from this
// test alone while other tests play on the kit's sink.
class SortiePrivee
{
public:
    SortiePrivee()
    {
        m_nom = QStringLiteral("ondi_files_%1_%2").arg(QCoreApplication::applicationPid()).arg(quintptr(this));
        QByteArray sortie;
        if (Executer(QStringLiteral("pactl"),
                     {"load-module", "module-null-sink", QStringLiteral("sink_name=%1").arg(m_nom)}, &sortie)
            == 0)
            m_module = QString::fromLatin1(sortie).trimmed();
    }
    ~SortiePrivee()
    {
        if (!m_module.isEmpty())
            Executer(QStringLiteral("pactl"), {"unload-module", m_module});
    }
    bool Prete() const { return !m_module.isEmpty(); }
    QString Nom() const { return m_nom; }

private:
    QString m_nom;
    QString m_module;
};

// What is heard is the file from the position: a file silent for its first
// two seconds, played from 2 s, puts sound on the chosen sink's monitor at
// once; paused, the sink goes quiet.
TEST_F(LecteurAudio, PlaysFromTheJumpOnTheChosenOutput)
{
    if (QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
        GTEST_SKIP() << "parec and pactl (pulseaudio-utils) are needed to hear the output";
    SortiePrivee sortie;
    ASSERT_TRUE(sortie.Prete()) << "could not add a null sink to the test daemon";
    m_sortie = sortie.Nom();
    const QString chemin = Fichier(QStringLiteral("silence-puis-ton.ogg"), 6.0,
                                   QStringLiteral("volume=enable='lt(t,2)':volume=0"));
    ASSERT_FALSE(chemin.isEmpty());
    auto lecteur = TLecteurAudio::Ouvrir(chemin, m_sortie);
    ASSERT_NE(lecteur, nullptr);

    // Listen to the sink before playing; parec stops after 1.5 s of sound.
    const QStringList argsEcoute{QStringLiteral("--device=%1.monitor").arg(m_sortie),
                                 "--rate=44100",
                                 "--channels=2",
                                 "--format=s16le",
                                 "--latency-msec=50",
                                 "--raw"};
    Enfant ecoute;
    ASSERT_TRUE(ecoute.Lancer(QStringLiteral("parec"), argsEcoute, true));
    QByteArray capture;
    auto ecouter = [&](qint64 octets) {
        return test::Attendre(
            [&] {
                capture += ecoute.Lire(50);
                return capture.size() >= octets;
            },
            10000);
    };
    auto crete = [](const QByteArray &pcm) {
        int maximum = 0;
        for (qsizetype i = 0; i + 1 < pcm.size(); i += 2)
            maximum = std::max(maximum, std::abs(int(qint16(quint8(pcm[i]) | (quint8(pcm[i + 1]) << 8)))));
        return maximum;
    };

    ASSERT_TRUE(lecteur->DefinirPositionSecondes(2.0));
    ASSERT_TRUE(lecteur->Jouer());
    ASSERT_TRUE(ecouter(176400 * 2));
    ecoute.Tuer();
    EXPECT_GT(crete(capture), 1000) << "nothing heard from 2 s on";

    // And nothing is heard once it is paused.
    ASSERT_TRUE(lecteur->Pause());
    std::this_thread::sleep_for(300ms); // what was already in the sink drains
    capture.clear();
    ASSERT_TRUE(ecoute.Lancer(QStringLiteral("parec"), argsEcoute, true));
    ASSERT_TRUE(ecouter(176400 / 2));
    ecoute.Tuer();
    EXPECT_LT(crete(capture.right(176400 / 4)), 100) << "the paused player is still heard";
}

TEST_F(LecteurAudio, OutputsCanBeChangedAndBadOnesRefused)
{
    const QString chemin = Fichier(QStringLiteral("ton.wav"), 1.0);
    ASSERT_FALSE(chemin.isEmpty());
    EXPECT_EQ(TLecteurAudio::Ouvrir(chemin, QStringLiteral("pas_de_telle_sortie")), nullptr);

    auto lecteur = TLecteurAudio::Ouvrir(chemin); // the default output
    ASSERT_NE(lecteur, nullptr);
    EXPECT_TRUE(lecteur->DefinirSortie(m_sortie));
    EXPECT_TRUE(lecteur->DefinirSortie(QString()));
    EXPECT_FALSE(lecteur->DefinirSortie(QStringLiteral("pas_de_telle_sortie")));
    ASSERT_TRUE(lecteur->Jouer());
    EXPECT_TRUE(test::Attendre([&] { return lecteur->Etat() == TEtatLecture::Arrete; }, 8000));
}

// No player for a file that cannot be played, nor without a sound server;
// neither case hangs.
TEST(LecteurAudioSansServeur, NoPlayerWithoutAFileOrAServer)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString vide = dossier.filePath(QStringLiteral("vide.mp3"));
    QFile f(vide);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ID3");
    f.close();
    EXPECT_EQ(TLecteurAudio::Ouvrir(vide), nullptr);
    EXPECT_EQ(TLecteurAudio::Ouvrir(dossier.filePath(QStringLiteral("absent.wav"))), nullptr);
    EXPECT_EQ(TLecteurAudio::Ouvrir(QString()), nullptr);

    const QString wav = dossier.filePath(QStringLiteral("ton.wav"));
    ASSERT_EQ(Executer(QStringLiteral("ffmpeg"),
                       {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.5", wav}),
              0);
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(dossier.filePath(QStringLiteral("pas-de-serveur"))));
    EXPECT_EQ(TLecteurAudio::Ouvrir(wav, QString(), 3000), nullptr);

    EXPECT_EQ(TLecteurAudio::SecondesEnOctets(2.5), 441000);
    EXPECT_DOUBLE_EQ(TLecteurAudio::OctetsEnSecondes(441000), 2.5);
}

// A CD track plays its own sectors: track 2 of the image is heard at its
// tone's frequency, not at track 1's, and the player's length is the track's.
TEST_F(LecteurAudio, PlaysTheChosenCDTrack)
{
    if (QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
        GTEST_SKIP() << "parec and pactl (pulseaudio-utils) are needed to hear the output";
    SortiePrivee sortie;
    ASSERT_TRUE(sortie.Prete()) << "could not add a null sink to the test daemon";
    const test::TImageCD image = test::EcrireImageCD(m_dossier.path());
    auto lecteur = TLecteurAudio::OuvrirPisteCD(image.Cue, 2, sortie.Nom());
    ASSERT_NE(lecteur, nullptr);
    EXPECT_EQ(lecteur->LongueurOctets(), qint64(test::SecteursPiste2) * 2352);
    EXPECT_EQ(TLecteurAudio::OuvrirPisteCD(image.Cue, 3, sortie.Nom()), nullptr);

    Enfant ecoute;
    ASSERT_TRUE(ecoute.Lancer(QStringLiteral("parec"),
                              {QStringLiteral("--device=%1.monitor").arg(sortie.Nom()), "--rate=44100", "--channels=2",
                               "--format=s16le", "--latency-msec=50", "--raw"},
                              true));
    ASSERT_TRUE(lecteur->Jouer());
    QByteArray capture;
    ASSERT_TRUE(test::Attendre(
        [&] {
            capture += ecoute.Lire(50);
            return capture.size() >= 176400 * 2;
        },
        10000));
    ecoute.Tuer();
    // The zero crossings of the left channel over the loud part.
    int passages = 0;
    int echantillons = 0;
    qint16 avant = 0;
    for (qsizetype i = 0; i + 3 < capture.size(); i += 4) {
        const auto v = qint16(quint8(capture[i]) | (quint8(capture[i + 1]) << 8));
        if (std::abs(int(v)) > 0 || echantillons > 0) {
            if (echantillons > 0 && (avant < 0) != (v < 0))
                ++passages;
            ++echantillons;
            avant = v;
        }
    }
    ASSERT_GT(echantillons, 44100) << "nothing heard";
    EXPECT_NEAR(passages / 2.0 / (echantillons / 44100.0), test::FrequencePiste2, test::FrequencePiste2 * 0.05);
}

} // namespace
} // namespace ondi
