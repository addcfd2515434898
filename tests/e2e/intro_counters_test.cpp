// The running program with its counters window shown counts down the intro
// of a title written into the local title file the station reads.
#include "foundation/database.h"
#include "shell/data_folder.h"
#include "support/environment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

TEST(CompteursIntro, TheRunningProgramCountsDownATitleWrittenToItsTitleFile)
{
    test::DomicileTemporaire domicile;
    const QString binaire = test::CheminBinaire();
    const QString dossier = CalculerDossierDonnees(domicile.donnees(), QFileInfo(binaire).absolutePath());
    ASSERT_TRUE(QDir().mkpath(dossier));
    const QString nom = QFileInfo(binaire).completeBaseName();
    const QString titres = domicile.racine() + "/playout.txt";
    const QString antenne = dossier + nom + ".txt";
    test::EcrireFichier(titres, "Jingle - Station\n");
    DefinirCheminBDD(dossier + nom + ".db");
    ASSERT_TRUE(OuvrirBaseDonnees());
    test::InscrireSourcePlayout(titres);
    Executer("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (1, 'Artiste')");
    Executer("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, intro_timing) VALUES (1, 'Titre', 1, 2.5)");
    Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Intro_timing Visible', '-1')");
    FermerBaseDonnees();

    QProcess programme;
    programme.setProcessChannelMode(QProcess::MergedChannels);
    programme.start(binaire, {"/M"});
    ASSERT_TRUE(programme.waitForStarted());
    QByteArray sortie;
    const auto lire = [&] {
        programme.waitForReadyRead(20);
        sortie += programme.readAll();
        return sortie;
    };

    // The title reading has read the file once: the window follows it.
    ASSERT_TRUE(test::Attendre([&] { return test::LireFichier(antenne).startsWith("Jingle - Station"); }, 20000))
        << lire().toStdString();
    // The playout's crossfading mark is cut, as the history cuts it.
    test::EcrireFichier(titres, "Artiste - Titre~3\r\n");
    EXPECT_TRUE(test::Attendre([&] { return lire().contains("on-air intro from 02."); }, 10000))
        << sortie.toStdString();
    // ... down to its end, after it started.
    EXPECT_TRUE(test::Attendre(
        [&] {
            const QByteArray &s = lire();
            const qsizetype debut = s.indexOf("on-air intro from 02.");
            return debut >= 0 && s.indexOf("on-air intro over", debut) > debut;
        },
        10000))
        << sortie.toStdString();

    programme.kill();
    programme.waitForFinished(5000);
}

} // namespace
