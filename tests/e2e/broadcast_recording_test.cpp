// The running program records the broadcast on air whose recording is on,
// from the test kit's PulseAudio sine source, and leaves a whole MP3 and no
// encoder behind when it is told to end.
#include "foundation/database.h"
#include "media/audio_files.h"
#include "media/audio_services.h"
#include "shell/data_folder.h"
#include "support/environment.h"
#include "titling/weekly_planning.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

using namespace ondi;

namespace {

// The processes whose command line names this file (an encoder writing it).
QList<qint64> ProcessusEcrivant(const QString &fichier)
{
    QList<qint64> pids;
    // /proc gives command lines as raw bytes, so the path is put in the local 8-bit encoding
    // before it is compared.
    const QByteArray cible = fichier.toLocal8Bit();
    for (const QString &entree : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool nombre = false;
        const qint64 pid = entree.toLongLong(&nombre);
        // Only folders with a numeric name are processes; the conversion fails on others, such as
        // "self" or "sys", and they are passed over.
        if (!nombre)
            continue;
        QFile ligne(QStringLiteral("/proc/%1/cmdline").arg(entree));
        // The arguments in cmdline are separated by NUL bytes, so the split makes the path match
        // as one whole argument: a longer argument that merely contains it does not count. A
        // process that ends between the listing and this open is skipped, since its file no longer
        // opens.
        if (ligne.open(QIODevice::ReadOnly) && ligne.readAll().split('\0').contains(cible))
            pids << pid;
    }
    return pids;
}

} // namespace

TEST(EnregistrementEmission, TheBroadcastOnAirIsRecordedAndTheEncoderEndsWithTheProgram)
{
    const QString sinus = test::VariableKit("TEST_PULSE_SINE_SOURCE");
    if (sinus.isEmpty() || test::VariableKit("PULSE_SERVER").isEmpty())
        GTEST_SKIP() << "needs the test kit's PulseAudio sine source";
    // The kit names its source by system name, while the configuration row below takes the name
    // held in Nom, so the device list is used to go from one to the other. It stays empty when no
    // device matches, which the assertion turns into a failure.
    QString peripherique;
    for (const TRecordPeripherique &p : ListerPeripheriquesEnregistrement()) {
        if (p.NomSysteme == sinus)
            peripherique = p.Nom;
    }
    ASSERT_FALSE(peripherique.isEmpty()) << "the kit's sine source is not listed";

    test::DomicileTemporaire domicile;
    const QString binaire = test::CheminBinaire();
    const QString dossier = CalculerDossierDonnees(domicile.donnees(), QFileInfo(binaire).absolutePath());
    ASSERT_TRUE(QDir().mkpath(dossier));
    const QString nom = QFileInfo(binaire).completeBaseName();
    const QString enregistrements = domicile.racine() + "/enregistrements";
    ASSERT_TRUE(QDir().mkpath(enregistrements));

    // A broadcast on air all week, recorded from source 0 at 22050 Hz mono, 80 kbit/s.
    DefinirCheminBDD(dossier + nom + ".db");
    ASSERT_TRUE(OuvrirBaseDonnees());
    TJoursPlanning semaine;
    // Minutes count from midnight: 1439 is 23 × 60 + 59, the last minute of the day, so the test
    // can run at any hour.
    for (TPlageJour &jour : semaine)
        jour = {1, 0, 1439};
    Executer("INSERT INTO emissions (message, parametres, enregistrement, source, repertoire, nom, podcast, "
             "podcast_repertoire, podcast_nom, podcast_delai) VALUES ('Matinale', ?, -1, 0, ?, ?, 0, '', '', 0)",
             {EncoderPlanning(semaine), enregistrements, QStringLiteral("Matinale \\yyyy-mm-dd\\")});
    Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Enregistrement 0 Périphérique', ?)", {peripherique});
    Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Enregistrement 0 Canaux', '1')");
    Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Enregistrement 0 Echantillonnage', '22050')");
    Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Enregistrement 0 Bitrate', '80')");
    // The rows must be in place and this connection closed before the program starts on the same
    // database.
    FermerBaseDonnees();

    QProcess programme;
    programme.setProcessChannelMode(QProcess::MergedChannels);
    programme.start(binaire, {"/M"});
    ASSERT_TRUE(programme.waitForStarted());
    // A failed assertion returns from the test at once, so this guard is what keeps a started
    // program from being left running. After a normal end the process is already stopped and it
    // does nothing.
    const auto fin = qScopeGuard([&] {
        if (programme.state() != QProcess::NotRunning) {
            programme.kill();
            programme.waitForFinished(5000);
        }
    });

    // Two seconds of sound at 80 kbit/s are some 20 kB of MP3.
    QString fichier;
    ASSERT_TRUE(test::Attendre(
        [&] {
            const QStringList mp3 = QDir(enregistrements).entryList({"*.mp3"}, QDir::Files);
            // With no file yet, or more than one, the wait goes on. Once it succeeds, fichier
            // holds the path that the checks below rely on.
            if (mp3.size() != 1)
                return false;
            fichier = enregistrements + "/" + mp3[0];
            return QFileInfo(fichier).size() > 20000;
        },
        30000))
        << programme.readAll().toStdString();
    EXPECT_TRUE(QFileInfo(fichier).fileName().startsWith("Matinale "));
    // This has to be checked before the program is told to end: it shows that the search does find
    // the encoder, without which the empty result expected afterwards would prove nothing.
    EXPECT_FALSE(ProcessusEcrivant(fichier).isEmpty()) << "the encoder writes the file while the broadcast runs";

    ::kill(pid_t(programme.processId()), SIGTERM);
    ASSERT_TRUE(programme.waitForFinished(30000));
    EXPECT_EQ(programme.exitCode(), 0) << programme.readAll().toStdString();

    // The encoder ended with the program, and the file it leaves reads whole.
    EXPECT_TRUE(ProcessusEcrivant(fichier).isEmpty());
    const TInfosFichierAudio infos = InfosFichierAudio(fichier);
    EXPECT_TRUE(infos.Valide);
    // The wait asked for more than 20000 bytes, and 20000 × 8 / 80000 gives 2 seconds; the lower
    // bound of 1.5 leaves some margin.
    EXPECT_GT(infos.DureeSecondes, 1.5);
    // These three values are the ones stored as text in the configuration, read back from the
    // finished file, so they show that the settings reached the encoder.
    EXPECT_EQ(infos.Echantillonnage, 22050);
    EXPECT_EQ(infos.Canaux, 1);
    EXPECT_EQ(infos.Bitrate, 80);
}
