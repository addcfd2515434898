/*
 * Records sound from a PulseAudio server into MP3 files through a worker and the lame encoder,
 * then decodes the files to check tone, format and length. A typical test fills the parameters,
 * starts a worker in a slot, waits for its start-up to end, waits for a number of recorded bytes,
 * and stops it before opening the file. That order matters, since the file is complete only once
 * the encoder has ended. Other tests list devices or make the encoder or source fail. Leftover
 * encoders are looked for among the child processes, so one that outlives its recording shows up.
 */
#include "engine_test_support.h"
#include "media/audio_services.h"
#include "media/recording_engine.h"

#include "support/environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegheader.h>

#include <algorithm>
#include <unistd.h>

using namespace ondi;
using namespace ondi::test;

namespace {

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, which
// must be the test itself. The do-while makes it behave as one statement.
#define EXIGER_PULSE()                                                                                                 \
    do {                                                                                                               \
        if (ServeurPulseKit().isEmpty())                                                                               \
            GTEST_SKIP() << "no PulseAudio daemon from the test kit (PULSE_SERVER, "                                   \
                            "TEST_PULSE_SINE_SOURCE): run through scripts/test";                                       \
        if (CheminEncodeur().isEmpty())                                                                                \
            GTEST_SKIP() << "lame is not installed";                                                                   \
    } while (0)

// Size of 16-bit PCM for a duration. The cast drops any fraction of a frame before the
// multiplication, so the result is a whole number of frames: 3 s at 44100 Hz in stereo gives
// 132300 * 2 * 2 = 529200 bytes.
qint64 OctetsPour(const TParametresEnregistrement &p, double secondes)
{
    return qint64(secondes * p.Echantillonnage) * p.Canaux * 2;
}

// The thread finishes once the recording is set up or has failed to start; the capture itself goes
// on afterwards, which is why tests check EnCours() after this wait. qWaitFor keeps the event loop
// running, so calls the worker makes to the main thread are served.
bool AttendreExecution(TThreadEnregistrement *w)
{
    return QTest::qWaitFor([w] { return w->isFinished(); }, 15000);
}

// Record by byte count: the first data of an idle source can take ~2 s.
bool AttendreOctets(TThreadEnregistrement *w, qint64 octets, int delaiMs = 12000)
{
    return QTest::qWaitFor([&] { return w->OctetsEnregistres() >= octets; }, delaiMs);
}

// All fields stay 0 when the file cannot be read, so a comparison with the expected format fails
// plainly.
struct ProprietesMp3
{
    int bitrate = 0, echantillonnage = 0, canaux = 0, dureeMs = 0;
};

ProprietesMp3 LireProprietes(const QString &chemin)
{
    ProprietesMp3 r;
    // The accurate style scans the file for its length instead of estimating it from the first
    // frames.
    TagLib::MPEG::File f(QFile::encodeName(chemin).constData(), true, TagLib::AudioProperties::Accurate);
    if (f.isValid() && f.audioProperties()) {
        // The frame header's rate: the average over the file is a little off.
        r.bitrate = TagLib::MPEG::Header(&f, f.firstFrameOffset()).bitrate();
        r.echantillonnage = f.audioProperties()->sampleRate();
        r.canaux = f.audioProperties()->channels();
        r.dureeMs = f.audioProperties()->lengthInMilliseconds();
    }
    return r;
}

// ---------------------------------------------------------------------------

TEST(PeripheriquesAudio, SourcesMonitorsAndSinksOfTheServer)
{
    // The encoder is not needed to list devices, so only the server is required here.
    if (ServeurPulseKit().isEmpty())
        GTEST_SKIP() << "no PulseAudio daemon from the test kit (PULSE_SERVER): run through scripts/test";
    const QString puits = VariableKit("TEST_PULSE_NULL_SINK");

    const QList<TRecordPeripherique> sources = ListerPeripheriquesEnregistrement();
    // These point into the list, which is const and outlives them; a null pointer after the loop
    // means that the device was not listed.
    const TRecordPeripherique *sinus = nullptr, *moniteur = nullptr;
    for (int i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(sources[i].Index, i);
        if (sources[i].NomSysteme == SourceSinusKit())
            sinus = &sources[i];
        if (sources[i].NomSysteme == puits + ".monitor")
            moniteur = &sources[i];
    }
    ASSERT_TRUE(sinus);
    ASSERT_TRUE(moniteur);
    EXPECT_FALSE(sinus->Bouclage);
    EXPECT_FALSE(sinus->Nom.endsWith(" - loopback"));
    EXPECT_TRUE(moniteur->Bouclage);
    EXPECT_TRUE(moniteur->Nom.endsWith(" - loopback")) << moniteur->Nom.toStdString();
    // A name made of the suffix alone would pass the check above, so something must come before
    // it.
    EXPECT_GT(moniteur->Nom.size(), QStringLiteral(" - loopback").size());
    EXPECT_TRUE(moniteur->Entrees.isEmpty());

    const QList<TPeripheriqueSortie> sorties = ListerPeripheriquesSortie();
    const bool trouve = std::any_of(sorties.begin(), sorties.end(),
                                    [&](const TPeripheriqueSortie &s) { return s.NomSysteme == puits; });
    EXPECT_TRUE(trouve);

    // A virtual source has no port to switch to.
    EXPECT_FALSE(DefinirEntreeSource(SourceSinusKit(), QStringLiteral("analog-input-mic")));
}

TEST(PeripheriquesAudio, UnreachableServerGivesEmptyListsAndNoCapture)
{
    QTemporaryDir dossier;
    // The variable belongs to the whole process and later tests need it. Its presence is kept
    // apart from its value, because qgetenv gives an empty array both for an unset and for an
    // empty variable.
    const QByteArray ancien = qgetenv("PULSE_SERVER");
    const bool avait = qEnvironmentVariableIsSet("PULSE_SERVER");
    // Nothing creates this socket in the fresh folder, so a connection to it cannot succeed.
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(dossier.filePath("absent")));
    QElapsedTimer chrono;
    chrono.start();
    EXPECT_TRUE(ListerPeripheriquesEnregistrement().isEmpty());
    EXPECT_TRUE(ListerPeripheriquesSortie().isEmpty());
    TCaptureAudio capture;
    EXPECT_FALSE(capture.Demarrer({}, {}, 44100, 2, [](const char *, std::size_t) {}));
    EXPECT_FALSE(capture.EnCours());
    // The limit covers both listings and the capture attempt together: an unreachable server must
    // not hang the caller.
    EXPECT_LT(chrono.elapsed(), 8000);
    if (avait)
        qputenv("PULSE_SERVER", ancien);
    else
        qunsetenv("PULSE_SERVER");
}

// ---------------------------------------------------------------------------

struct CasEnregistrement
{
    int echantillonnage, canaux, bitrate;
};

TEST(Enregistrement, SineSourceGivesItsToneAtTheAskedFormat)
{
    EXIGER_PULSE();
    // The rates cover both MPEG-1 (44100 and 48000 Hz) and MPEG-2 (22050 Hz) layer III, and both
    // channel counts.
    const CasEnregistrement cas[] = {{44100, 2, 128}, {22050, 1, 80}, {48000, 2, 192}};
    QTemporaryDir dossier;
    for (const CasEnregistrement &c : cas) {
        SCOPED_TRACE(testing::Message() << c.echantillonnage << " Hz " << c.canaux << " ch " << c.bitrate);
        TParametresEnregistrement p;
        p.Fichier = dossier.filePath(QStringLiteral("sinus %1.mp3").arg(c.echantillonnage));
        p.Echantillonnage = c.echantillonnage;
        p.Canaux = c.canaux;
        p.Bitrate = c.bitrate;
        p.Source = SourceSinusKit();

        EmplacementThread<TThreadEnregistrement> slot;
        TThreadEnregistrement *w = DemarrerThread(slot, p);
        ASSERT_TRUE(w);
        ASSERT_TRUE(AttendreExecution(w));
        EXPECT_TRUE(w->EnCours());
        ASSERT_TRUE(AttendreOctets(w, OctetsPour(p, 3.0)));
        w->ArreterCapture();
        EXPECT_FALSE(w->EnCours());
        EXPECT_TRUE(EnfantsNommes("lame").isEmpty()) << "the encoder outlived the stop";
        // The count is read after the stop, when it no longer grows, and before ArreterThread
        // releases the worker. Dividing by the bytes per second gives the duration: 529200 / (2 *
        // 2 * 44100) = 3.0 s.
        const double secondesEnregistrees = double(w->OctetsEnregistres()) / (2 * c.canaux * c.echantillonnage);
        ArreterThread(slot);

        const ProprietesMp3 mp3 = LireProprietes(p.Fichier);
        EXPECT_EQ(mp3.bitrate, c.bitrate);
        EXPECT_EQ(mp3.echantillonnage, c.echantillonnage);
        EXPECT_EQ(mp3.canaux, c.canaux);
        // At least 3 s were captured; 100 ms are left as tolerance.
        EXPECT_GE(mp3.dureeMs, 2900);
        const QByteArray pcm = DecoderEnMono(p.Fichier, c.echantillonnage);
        // The decoded sound is 16-bit mono, so this asks for two seconds: 2 * 44100 * 2 = 176400
        // bytes at 44100 Hz.
        ASSERT_GE(pcm.size(), 2 * c.echantillonnage * 2);
        EXPECT_NEAR(FrequenceDominante(pcm, c.echantillonnage), FrequenceSinusKit(), 10);
        // Complete: every sample fed to the encoder is in the file, no more.
        EXPECT_NEAR(double(pcm.size()) / (2 * c.echantillonnage), secondesEnregistrees, 0.05);
    }
}

// A tone played into a private null sink is recorded from that sink's
// monitor. The sink is this test's own, so tests playing elsewhere in
// parallel cannot mix in.
TEST(Enregistrement, LoopbackOfAToneSentToAnOutput)
{
    EXIGER_PULSE();
    QTemporaryDir dossier;
    // The process number keeps the sink name distinct between test programs that run at the same
    // time.
    const QString puits = QStringLiteral("ondi_bouclage_%1").arg(getpid());
    QProcess pactl;
    pactl.start("pactl", {"load-module", "module-null-sink", "sink_name=" + puits});
    ASSERT_TRUE(pactl.waitForFinished(10000));
    // pactl prints the index of the loaded module, and unloading needs that index. An empty output
    // means that the load failed.
    const QString module = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(module.isEmpty()) << pactl.readAllStandardError().toStdString();
    // Runs on early ASSERT returns too. The guard of the player is declared later and so runs
    // first: playback ends before its sink is removed.
    auto decharger = qScopeGuard([&] { QProcess::execute("pactl", {"unload-module", module}); });

    const bool listee = std::ranges::any_of(ListerPeripheriquesEnregistrement(), [&](const auto &s) {
        return s.NomSysteme == puits + ".monitor" && s.Bouclage;
    });
    EXPECT_TRUE(listee);

    const QString ton = dossier.filePath("ton880.wav");
    // Twenty seconds of tone, well beyond the three that are recorded, so that the end of the
    // capture still holds sound.
    ASSERT_EQ(
        QProcess::execute("sox", {"-n", "-r", "44100", "-c", "2", ton, "synth", "20", "sine", "880", "vol", "0.5"}), 0);
    QProcess lecteur;
    lecteur.start("paplay", {"--device=" + puits, ton});
    ASSERT_TRUE(lecteur.waitForStarted(5000));
    auto arreterLecteur = qScopeGuard([&] {
        lecteur.kill();
        lecteur.waitForFinished(5000);
    });

    TParametresEnregistrement p;
    p.Fichier = dossier.filePath("bouclage.mp3");
    p.Source = puits + ".monitor";
    EmplacementThread<TThreadEnregistrement> slot;
    TThreadEnregistrement *w = DemarrerThread(slot, p);
    ASSERT_TRUE(w);
    ASSERT_TRUE(AttendreExecution(w));
    ASSERT_TRUE(AttendreOctets(w, OctetsPour(p, 3.0), 15000));
    ArreterThread(slot); // releasing the worker stops the recording too
    EXPECT_TRUE(EnfantsNommes("lame").isEmpty());

    const QByteArray pcm = DecoderEnMono(p.Fichier, 44100);
    // The tail taken below is two seconds of 16-bit mono, 176400 bytes; a shorter decode could not
    // fill it.
    ASSERT_GE(pcm.size(), 2 * 44100 * 2);
    // Skip the silence an idle monitor may give before the tone arrives.
    const QByteArray fin = pcm.right(2 * 44100 * 2);
    EXPECT_NEAR(FrequenceDominante(fin, 44100), 880, 10);
}

// ---------------------------------------------------------------------------

TEST(Enregistrement, MissingEncoderDeviceOrInputLeavesNoFile)
{
    EXIGER_PULSE();
    QTemporaryDir dossier;
    struct Cas
    {
        const char *nom;
        QString encodeur, source, entree;
    };
    const QString sinus = SourceSinusKit();
    // The relative name is refused although lame is installed, as the check at the top ensures.
    // The last case names an input port, which the virtual sine source does not have.
    const Cas cas[] = {
        {"no encoder", dossier.filePath("absent/lame"), sinus, {}},
        {"relative encoder", QStringLiteral("lame"), sinus, {}},
        {"no device", {}, QStringLiteral("ondi_source_absente"), {}},
        {"no input", {}, sinus, QStringLiteral("analog-input-mic")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TParametresEnregistrement p;
        p.Fichier = dossier.filePath(QStringLiteral("%1.mp3").arg(c.nom));
        p.Encodeur = c.encodeur;
        p.Source = c.source;
        p.Entree = c.entree;
        EmplacementThread<TThreadEnregistrement> slot;
        TThreadEnregistrement *w = DemarrerThread(slot, p);
        ASSERT_TRUE(w);
        ASSERT_TRUE(AttendreExecution(w));
        // A recording that could not start is not an error of the thread: it shows as not running
        // with zero bytes, while Echoue() stays false.
        EXPECT_FALSE(w->Echoue()) << w->Erreur().toStdString();
        EXPECT_FALSE(w->EnCours());
        EXPECT_EQ(w->OctetsEnregistres(), 0);
        // Stopping is tried on a recording that did not start, then repeated, since callers may
        // stop without knowing the state.
        w->ArreterCapture();
        w->ArreterCapture();
        ArreterThread(slot);
        EXPECT_FALSE(QFile::exists(p.Fichier));
        EXPECT_TRUE(EnfantsNommes("lame").isEmpty());
    }
}

TEST(Enregistrement, EncoderThatFailsIsReaped)
{
    EXIGER_PULSE();
    QTemporaryDir dossier;
    TParametresEnregistrement p;
    // The parent folder does not exist, so the encoder starts normally and fails only when it
    // opens its output. This differs from the cases above, where no recording starts.
    p.Fichier = dossier.filePath("dossier absent/enregistrement.mp3");
    p.Source = SourceSinusKit();
    EmplacementThread<TThreadEnregistrement> slot;
    TThreadEnregistrement *w = DemarrerThread(slot, p);
    ASSERT_TRUE(w);
    ASSERT_TRUE(AttendreExecution(w));
    // lame cannot open its output and ends; the recording notices.
    EXPECT_TRUE(QTest::qWaitFor([w] { return !w->EnCours(); }, 10000));
    // The encoder has already ended by itself here; the stop must still collect it, as a dead
    // child stays in the process table until it is waited for.
    w->ArreterCapture();
    EXPECT_TRUE(EnfantsNommes("lame").isEmpty()) << "a dead encoder must not stay a zombie";
    ArreterThread(slot);
}

// An encoder that never reads nor ends is killed after a bounded wait, and
// the capture feeding it does not block the stop.
TEST(Enregistrement, HungEncoderIsKilledAtTheStop)
{
    EXIGER_PULSE();
    QTemporaryDir dossier;
    const QString faux = dossier.filePath("encodeur-bloque");
    {
        // The inner block closes the script before it is run: its text must be flushed, and Linux
        // refuses to execute a file that is still open for writing.
        QFile f(faux);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // exec replaces the shell, so the child is called "sleep", the name searched for below,
        // and killing it leaves no grandchild behind.
        f.write("#!/bin/sh\nexec sleep 300\n");
    }
    QFile::setPermissions(faux, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TParametresEnregistrement p;
    p.Fichier = dossier.filePath("bloque.mp3");
    p.Source = SourceSinusKit();
    p.Encodeur = faux;
    EmplacementThread<TThreadEnregistrement> slot;
    TThreadEnregistrement *w = DemarrerThread(slot, p);
    ASSERT_TRUE(w);
    ASSERT_TRUE(AttendreExecution(w));
    // Waits until the script has reached its exec; before that the child still has another name
    // and the final check could pass for the wrong reason.
    ASSERT_TRUE(QTest::qWaitFor([] { return !EnfantsNommes("sleep").isEmpty(); }, 5000));
    QTest::qWait(1500); // long enough to fill the pipe
    w->ArreterCapture();
    EXPECT_TRUE(EnfantsNommes("sleep").isEmpty());
    ArreterThread(slot);
}

// The sound-card test runs while a scheduled recording goes on: each has
// its own stream, and stopping the test leaves the broadcast recording.
TEST(Enregistrement, SoundCardTestBesideAScheduledRecording)
{
    EXIGER_PULSE();
    QTemporaryDir dossier;
    TParametresEnregistrement emission;
    emission.Fichier = dossier.filePath("emission.mp3");
    emission.Source = SourceSinusKit();
    // Copied from the broadcast so that both recordings read the same source at the same time;
    // only the file, the Silencieux flag and the channel count differ.
    TParametresEnregistrement test = emission;
    test.Fichier = dossier.filePath("test.mp3");
    test.Silencieux = false;
    test.Canaux = 1;

    EmplacementThread<TThreadEnregistrement> slotEmission, slotTest;
    TThreadEnregistrement *a = DemarrerThread(slotEmission, emission);
    ASSERT_TRUE(a);
    ASSERT_TRUE(AttendreExecution(a));

    // The countdown starts on the main thread, before the capture.
    bool surPrincipal = false;
    int appels = 0;
    ArreterThread(slotTest);
    // Built by hand because the callback has to be set before start(). The slot does not own this
    // worker, hence the explicit delete at the end.
    auto *b = new TThreadEnregistrement(test);
    b->DebuterTestCarteSon = [&] {
        ++appels;
        surPrincipal = QThread::currentThread() == QCoreApplication::instance()->thread();
    };
    b->start();
    // This wait also runs the event loop, without which the callback could not be executed on the
    // main thread.
    ASSERT_TRUE(AttendreExecution(b));
    EXPECT_EQ(appels, 1);
    EXPECT_TRUE(surPrincipal);
    // In mono, 1.5 s are 66150 * 1 * 2 = 132300 bytes.
    ASSERT_TRUE(AttendreOctets(b, OctetsPour(test, 1.5)));
    b->ArreterCapture();
    delete b;

    EXPECT_TRUE(a->EnCours());
    // The count is cumulative and already large, so progress is measured from its value after the
    // test has stopped: one more second must arrive.
    const qint64 avant = a->OctetsEnregistres();
    EXPECT_TRUE(AttendreOctets(a, avant + OctetsPour(emission, 1.0)))
        << "the broadcast recording stopped with the test";
    ArreterThread(slotEmission);
    EXPECT_TRUE(EnfantsNommes("lame").isEmpty());

    // Both encoders have ended by now, so both files are complete. Each must hold at least one
    // second of 16-bit mono, 88200 bytes, and carry the tone of the shared source.
    for (const QString &f : {emission.Fichier, test.Fichier}) {
        const QByteArray pcm = DecoderEnMono(f, 44100);
        ASSERT_GE(pcm.size(), 44100 * 2) << f.toStdString();
        EXPECT_NEAR(FrequenceDominante(pcm, 44100), FrequenceSinusKit(), 10) << f.toStdString();
    }
}

} // namespace
