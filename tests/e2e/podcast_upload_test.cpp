// The running program uploads podcasts to the test kit's FTP server at their
// time and drops their rows: a recording already waiting in the queue, and a
// broadcast it records itself, queued when the broadcast ends.
#include "foundation/cipher.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "media/audio_services.h"
#include "shell/data_folder.h"
#include "support/environment.h"
#include "titling/weekly_planning.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

using namespace ondi;

namespace {

class PodcastProgramme : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (test::VariableKit("TEST_FTP_PORT").isEmpty())
            GTEST_SKIP() << "no FTP server from the test kit (TEST_FTP_PORT): run through scripts/test";
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_utilisateur =
            QStringLiteral("e2e-%1-%2").arg(QString::fromLatin1(info->name())).arg(QCoreApplication::applicationPid());
        m_distant = test::VariableKit("TEST_FTP_ROOT") + u'/' + m_utilisateur + QStringLiteral("/podcasts");
        ASSERT_TRUE(QDir().mkpath(m_distant));
        m_binaire = test::CheminBinaire();
        m_dossier = CalculerDossierDonnees(m_domicile.donnees(), QFileInfo(m_binaire).absolutePath());
        ASSERT_TRUE(QDir().mkpath(m_dossier));
        m_base = m_dossier + QFileInfo(m_binaire).completeBaseName() + QStringLiteral(".db");

        // The FTP settings as the settings page stores them.
        DefinirCheminBDD(m_base);
        ASSERT_TRUE(OuvrirBaseDonnees());
        cle("FTP Hôte", test::VariableKit("TEST_FTP_HOST"));
        cle("FTP Port", test::VariableKit("TEST_FTP_PORT"));
        cle("FTP Login", m_utilisateur);
        cle("FTP Passe", ChiffrerChaine(test::VariableKit("TEST_FTP_PASSWORD")));
        cle("FTP Passif", QStringLiteral("-1"));
    }

    void TearDown() override
    {
        if (m_programme.state() != QProcess::NotRunning) {
            m_programme.kill();
            m_programme.waitForFinished(5000);
        }
        FermerBaseDonnees();
    }

    static void cle(const char *c, const QString &v)
    {
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES (?, ?)", {QString::fromUtf8(c), v});
    }

    void lancer()
    {
        FermerBaseDonnees();
        m_programme.setProcessChannelMode(QProcess::MergedChannels);
        m_programme.start(m_binaire, {"/M"});
        ASSERT_TRUE(m_programme.waitForStarted());
    }

    // Ends the program as the session's end does; the rows left in `podcasting`.
    int arreterPuisCompterLignes()
    {
        ::kill(pid_t(m_programme.processId()), SIGTERM);
        EXPECT_TRUE(m_programme.waitForFinished(30000));
        EXPECT_EQ(m_programme.exitCode(), 0) << m_programme.readAll().toStdString();
        DefinirCheminBDD(m_base);
        EXPECT_TRUE(OuvrirBaseDonnees());
        int lignes = -1;
        Requete q(QStringLiteral("SELECT COUNT(*) FROM podcasting"));
        while (q.suivante())
            lignes = int(q.entier(0));
        return lignes;
    }

    test::DomicileTemporaire m_domicile;
    QString m_utilisateur, m_distant, m_binaire, m_dossier, m_base;
    QProcess m_programme;
};

TEST_F(PodcastProgramme, AQueuedRecordingIsUploadedAtItsTimeAndLeavesTheQueue)
{
    const QString fichier = m_domicile.racine() + QStringLiteral("/Matinale 2025-12-15.mp3");
    QByteArray octets(400'000, Qt::Uninitialized);
    for (char &c : octets)
        c = char(QRandomGenerator::global()->generate());
    test::EcrireFichier(fichier, octets);
    // Due a few seconds after the start: a row already due at the start
    // would be failed by the load.
    Executer("INSERT INTO podcasting (etat, date, nom, repertoire_ftp, nom_ftp) VALUES (1, ?, ?, 'podcasts', "
             "'matinale.mp3')",
             {MaintenantUnixLocale() + 8, fichier});
    ASSERT_NO_FATAL_FAILURE(lancer());

    ASSERT_TRUE(test::Attendre([&] { return test::LireFichier(m_distant + "/matinale.mp3") == octets; }, 40000))
        << m_programme.readAll().toStdString();
    // The row goes once the upload's end report reaches the main thread, a
    // moment after the server holds the whole file.
    QThread::msleep(1500);
    EXPECT_EQ(arreterPuisCompterLignes(), 0);
}

TEST_F(PodcastProgramme, ARecordedBroadcastIsUploadedWhenItEnds)
{
    const QString sinus = test::VariableKit("TEST_PULSE_SINE_SOURCE");
    if (sinus.isEmpty() || test::VariableKit("PULSE_SERVER").isEmpty())
        GTEST_SKIP() << "needs the test kit's PulseAudio sine source";
    QString peripherique;
    for (const TRecordPeripherique &p : ListerPeripheriquesEnregistrement())
        if (p.NomSysteme == sinus)
            peripherique = p.Nom;
    ASSERT_FALSE(peripherique.isEmpty()) << "the kit's sine source is not listed";
    const QString enregistrements = m_domicile.racine() + "/enregistrements";
    ASSERT_TRUE(QDir().mkpath(enregistrements));

    // A one-minute broadcast, recorded, podcast with no delay (the recorder
    // gives the FTP name its ".mp3"): it ends at the next minute and is
    // uploaded then. Far enough from the minute's end for
    // the program to start within it.
    if (MaintenantUnixLocale() % 60 > 40)
        QThread::msleep(quint64(61 - MaintenantUnixLocale() % 60) * 1000);
    const int minute = int((MaintenantUnixLocale() - DebutJour(MaintenantUnixLocale())) / 60);
    TJoursPlanning semaine;
    for (TPlageJour &jour : semaine)
        jour = {1, minute, minute};
    Executer("INSERT INTO emissions (message, parametres, enregistrement, source, repertoire, nom, podcast, "
             "podcast_repertoire, podcast_nom, podcast_delai) VALUES ('Matinale', ?, -1, 0, ?, 'Matinale', -1, "
             "'podcasts', 'matinale', 0)",
             {EncoderPlanning(semaine), enregistrements});
    cle("Enregistrement 0 Périphérique", peripherique);
    cle("Enregistrement 0 Canaux", "1");
    cle("Enregistrement 0 Echantillonnage", "22050");
    cle("Enregistrement 0 Bitrate", "80");
    ASSERT_NO_FATAL_FAILURE(lancer());

    const QString local = enregistrements + "/Matinale.mp3";
    const QString cible = m_distant + "/matinale.mp3";
    ASSERT_TRUE(test::Attendre(
        [&] {
            const QByteArray distant = test::LireFichier(cible);
            return !distant.isEmpty() && distant == test::LireFichier(local);
        },
        100000))
        << "recorded: " << QDir(enregistrements).entryList(QDir::Files).join(u',').toStdString()
        << " on the server: " << QDir(m_distant).entryList(QDir::Files).join(u',').toStdString() << "\n"
        << test::LireFichier(test::VariableKit("TEST_FTP_STATE") + u'/' + m_utilisateur + ".log").toStdString()
        << m_programme.readAll().toStdString();
    EXPECT_GT(QFileInfo(cible).size(), 1000);
    QThread::msleep(1500);
    EXPECT_EQ(arreterPuisCompterLignes(), 0);
}

} // namespace
