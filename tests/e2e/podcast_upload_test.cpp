// The running program uploads a recording waiting in its podcast queue to
// the test kit's FTP server once its time comes, and the row leaves the queue.
#include "foundation/cipher.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "shell/data_folder.h"
#include "support/environment.h"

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

TEST(PodcastProgramme, ARecordingIsUploadedAtItsTimeAndLeavesTheQueue)
{
    if (test::VariableKit("TEST_FTP_PORT").isEmpty())
        GTEST_SKIP() << "no FTP server from the test kit (TEST_FTP_PORT): run through scripts/test";
    const QString utilisateur = QStringLiteral("e2e-podcast-%1").arg(QCoreApplication::applicationPid());
    const QString distant = test::VariableKit("TEST_FTP_ROOT") + u'/' + utilisateur + QStringLiteral("/podcasts");
    ASSERT_TRUE(QDir().mkpath(distant));

    test::DomicileTemporaire domicile;
    const QString binaire = test::CheminBinaire();
    const QString dossier = CalculerDossierDonnees(domicile.donnees(), QFileInfo(binaire).absolutePath());
    ASSERT_TRUE(QDir().mkpath(dossier));
    const QString nom = QFileInfo(binaire).completeBaseName();

    // A recording as the recorder leaves it, due a few seconds after the start.
    const QString fichier = domicile.racine() + QStringLiteral("/Matinale 2025-12-15.mp3");
    QByteArray octets(400'000, Qt::Uninitialized);
    for (char &c : octets)
        c = char(QRandomGenerator::global()->generate());
    test::EcrireFichier(fichier, octets);

    DefinirCheminBDD(dossier + nom + ".db");
    ASSERT_TRUE(OuvrirBaseDonnees());
    const auto cle = [](const char *c, const QString &v) {
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES (?, ?)", {QString::fromUtf8(c), v});
    };
    cle("FTP Hôte", test::VariableKit("TEST_FTP_HOST"));
    cle("FTP Port", test::VariableKit("TEST_FTP_PORT"));
    cle("FTP Login", utilisateur);
    cle("FTP Passe", ChiffrerChaine(test::VariableKit("TEST_FTP_PASSWORD")));
    cle("FTP Passif", QStringLiteral("-1"));
    Executer("INSERT INTO podcasting (etat, date, nom, repertoire_ftp, nom_ftp) VALUES (1, ?, ?, 'podcasts', "
             "'matinale.mp3')",
             {MaintenantUnixLocale() + 8, fichier});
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

    const QString cible = distant + QStringLiteral("/matinale.mp3");
    ASSERT_TRUE(test::Attendre([&] { return test::LireFichier(cible) == octets; }, 40000))
        << programme.readAll().toStdString();

    // The row goes once the upload's end report reaches the main thread,
    // a moment after the server holds the whole file.
    QThread::msleep(1500);
    ::kill(pid_t(programme.processId()), SIGTERM);
    ASSERT_TRUE(programme.waitForFinished(30000));
    EXPECT_EQ(programme.exitCode(), 0) << programme.readAll().toStdString();
    DefinirCheminBDD(dossier + nom + ".db");
    ASSERT_TRUE(OuvrirBaseDonnees());
    int lignes = -1;
    Requete q(QStringLiteral("SELECT COUNT(*) FROM podcasting"));
    while (q.suivante())
        lignes = int(q.entier(0));
    FermerBaseDonnees();
    EXPECT_EQ(lignes, 0);
}
