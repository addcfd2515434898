// The scheduler and the sound-card test on the real engine, against the test
// kit's PulseAudio sine source: a scheduled recording gives a tagged MP3 and
// leaves no encoder behind; the test asked for 22050 Hz at 320 kbit/s reports
// the 160 kbit/s the encoder actually writes.
#include "recording_fixture.h"

#include "support/environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <unistd.h>

using namespace ondi;
using namespace ondi::test;

namespace {

// The children of this process running `lame`, reaped or not.
int EncodeursEnfants()
{
    int n = 0;
    const QString moi = QString::number(getpid());
    for (const QString &entree : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entree));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString texte = QString::fromLatin1(stat.readAll());
        const qsizetype fin = texte.lastIndexOf(u')');
        const QStringList apres = texte.mid(fin + 2).split(u' ');
        if (texte.contains(QStringLiteral("(lame)")) && apres.value(1) == moi)
            ++n;
    }
    return n;
}

// Real time for the capture, with the event loop and the workers' calls served.
void Patienter(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

class MoteurReel : public FixtureEnregistrement
{
protected:
    void SetUp() override
    {
        const QString source = VariableKit("TEST_PULSE_SINE_SOURCE");
        if (source.isEmpty() || VariableKit("PULSE_SERVER").isEmpty())
            GTEST_SKIP() << "needs the test kit's PulseAudio sine source";
        FixtureEnregistrement::SetUp();
        enr->Fabrique = CreerEnregistreurMoteur;
        enr->EcrireTag = EcrireTagID3v1;
        enr->InfosFichier = InfosFichierAudio;
        enr->PeripheriquesEnregistrement = {peripherique(0, "sine440", source.toUtf8().constData(), {})};
    }
    void TearDown() override
    {
        if (!emissions)
            return; // skipped
        enr.reset();
        EXPECT_EQ(EncodeursEnfants(), 0);
        emissions.reset();
        FermerBaseDonnees();
    }
};

TEST_F(MoteurReel, AScheduledRecordingIsTaggedAndLeavesNoEncoder)
{
    EcrireSourceEnregistrement(0, {QStringLiteral("sine440"), {}, 2, QStringLiteral("44100"), QStringLiteral("128")});
    ajouterEmission(QStringLiteral("Morning"), 8 * 60, 8 * 60);
    cycles(T(2025, 12, 15, 8, 0), T(2025, 12, 15, 8, 0, 0));
    ASSERT_EQ(enr->EmissionEnregistree, 0);
    Patienter(2000);
    cycles(T(2025, 12, 15, 8, 1), T(2025, 12, 15, 8, 1, 0));

    EXPECT_EQ(EncodeursEnfants(), 0);
    const QString fichier = QDir(repertoire()).filePath(QStringLiteral("Morning 2025-12-15.mp3"));
    ASSERT_TRUE(QFileInfo(fichier).isFile());
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    f.seek(f.size() - 128);
    const QByteArray tag = f.read(128);
    EXPECT_TRUE(tag.startsWith("TAG"));
    EXPECT_EQ(tag.mid(3, 7), QByteArray("Morning"));
    EXPECT_EQ(tag.mid(93, 4), QByteArray("2025"));
    EXPECT_TRUE(journal.last().startsWith(QStringLiteral("Fin de l'enregistrement de l'émission : Morning (")));
}

TEST_F(MoteurReel, AShutdownDuringARecordingLeavesNoEncoder)
{
    ajouterEmission(QStringLiteral("Morning"), 8 * 60, 9 * 60);
    cycles(T(2025, 12, 15, 8, 0), T(2025, 12, 15, 8, 0, 0));
    Patienter(1500);
    ASSERT_EQ(EncodeursEnfants(), 1) << "the encoder runs";
    enr.reset();
    EXPECT_EQ(EncodeursEnfants(), 0);
    EXPECT_TRUE(QFileInfo(QDir(repertoire()).filePath(QStringLiteral("Morning 2025-12-15.mp3"))).size() > 0);
}

TEST_F(MoteurReel, TheSoundCardTestReportsTheBitRateTheEncoderChose)
{
    QList<std::pair<int, QString>> messages;
    enr->Message = [&messages](int type, const QString &texte) {
        messages.append({type, texte});
        return false;
    };
    TParametresEnregistrement p;
    p.Source = VariableKit("TEST_PULSE_SINE_SOURCE");
    p.Echantillonnage = 22050;
    p.Canaux = 2;
    p.Bitrate = 320;
    enr->TesterSource(p);
    QElapsedTimer attente;
    attente.start();
    while (!enr->HorlogeTestCarteSon().isActive() && attente.elapsed() < 5000)
        Patienter(20); // the worker's first step is a call served by the event loop
    ASSERT_TRUE(enr->HorlogeTestCarteSon().isActive());
    Patienter(2000);
    // The rest of the countdown at once: the length of the file does not matter.
    while (enr->HorlogeTestCarteSon().isActive())
        enr->HorlogeTestCarteSonTimer();

    EXPECT_EQ(EncodeursEnfants(), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, TEnregistrementsEmissions::kMessageAvertissement);
    EXPECT_TRUE(messages[0].second.contains(QStringLiteral("||- Bitrate : 160 kbits/s\n|Ouvrir")))
        << messages[0].second.toStdString();
}

} // namespace
