// The running program fetches a scheduled download at its minute from an FTP
// server started for the test (pyftpdlib), into its folder, and leaves no
// ".part" behind.
#include "foundation/database.h"
#include "foundation/lists.h"
#include "shell/data_folder.h"
#include "support/environment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <csignal>

using namespace ondi;

TEST(TelechargementPlanifie, TheProgramFetchesTheFileAtItsMinute)
{
    QProcess sonde;
    sonde.start(QStringLiteral("/usr/bin/python3"), {"-c", "import pyftpdlib"});
    if (!sonde.waitForFinished(20000) || sonde.exitStatus() != QProcess::NormalExit || sonde.exitCode() != 0)
        GTEST_SKIP() << "python3-pyftpdlib is missing";

    test::DomicileTemporaire domicile;
    const QString racine = domicile.racine() + "/ftp";
    const QString recus = domicile.racine() + "/recus";
    ASSERT_TRUE(QDir().mkpath(racine));
    ASSERT_TRUE(QDir().mkpath(recus));
    QByteArray source(300000, Qt::Uninitialized);
    QRandomGenerator generateur(9);
    for (char &c : source)
        c = char(generateur.bounded(256));
    test::EcrireFichier(racine + "/emission.mp3", source);

    QProcess serveur;
    serveur.setStandardErrorFile(QProcess::nullDevice());
    serveur.start(QStringLiteral("/usr/bin/python3"),
                  {test::DossierSources() + "/tests/support/ftp_tls_server.py", racine, "u", "p"});
    ASSERT_TRUE(serveur.waitForStarted(10000) && serveur.waitForReadyRead(15000));
    const uint port = serveur.readLine().trimmed().toUInt();
    ASSERT_NE(port, 0u);
    const auto arretServeur = qScopeGuard([&] {
        serveur.kill();
        serveur.waitForFinished(5000);
    });

    // Due in the current minute, or the next when this one is nearly over.
    QDateTime maintenant = QDateTime::currentDateTime();
    if (maintenant.time().second() > 45)
        maintenant = maintenant.addSecs(60);
    const int heure = maintenant.time().hour() * 60 + maintenant.time().minute();

    const QString binaire = test::CheminBinaire();
    const QString dossier = CalculerDossierDonnees(domicile.donnees(), QFileInfo(binaire).absolutePath());
    ASSERT_TRUE(QDir().mkpath(dossier));
    DefinirCheminBDD(dossier + QFileInfo(binaire).completeBaseName() + ".db");
    ASSERT_TRUE(OuvrirBaseDonnees());
    Executer(
        "INSERT INTO telechargements (source, login, passe, repertoire, nom, heure, jours, debit_max, date, debut, "
        "fin, actif, supprimer, passif) VALUES (?, 'u', ?, ?, '', ?, 127, 0, 0, 0, 0, -1, -1, -1)",
        {QStringLiteral("ftp://127.0.0.1:%1/emission.mp3").arg(port), ChiffrerPasseListe(QStringLiteral("p")),
         recus + '/', heure});
    FermerBaseDonnees();

    QProcess programme;
    programme.setProcessChannelMode(QProcess::MergedChannels);
    programme.start(binaire, {"/M"});
    ASSERT_TRUE(programme.waitForStarted());
    const auto fin = qScopeGuard([&] {
        if (programme.state() != QProcess::NotRunning) {
            programme.kill();
            programme.waitForFinished(5000);
        }
    });

    const QString cible = recus + "/emission.mp3";
    ASSERT_TRUE(test::Attendre([&] { return QFileInfo(cible).size() == source.size(); }, 80000))
        << programme.readAll().toStdString();
    EXPECT_EQ(test::LireFichier(cible), source);
    EXPECT_FALSE(QFile::exists(cible + ".part"));

    ::kill(pid_t(programme.processId()), SIGTERM);
    ASSERT_TRUE(programme.waitForFinished(30000));
    EXPECT_EQ(programme.exitCode(), 0) << programme.readAll().toStdString();
}
