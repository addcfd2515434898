// The running program with "Messages animateurs" on posts the message
// planned now to "phpmessages.php" under the test kit's PHP server, with the
// shared password of its settings file.
#include "foundation/database.h"
#include "foundation/ini_file.h"
#include "shell/data_folder.h"
#include "shell/embedded_resources.h"
#include "shell/script_viewer.h"
#include "shell/settings.h"
#include "support/environment.h"
#include "titling/custom_messages.h"
#include "titling/weekly_planning.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>

using namespace ondi;

TEST(MessagesAnimateurs, ThePlannedMessageReachesTheScriptOnTheWebServer)
{
    const QString base = test::VariableKit("TEST_PHP_URL");
    const QString racine = test::VariableKit("TEST_PHP_ROOT");
    if (base.isEmpty() || racine.isEmpty())
        GTEST_SKIP() << "TEST_PHP_URL is not set: run under scripts/test to start the PHP server";

    // The script as the viewer saves it, with the station's password.
    const QString motDePasse = QStringLiteral("mot'de\\passe$1");
    InitialiserRessources();
    const std::optional<QByteArray> ressource = LireRessourceScript(QStringLiteral("PHPMessages"));
    ASSERT_TRUE(ressource.has_value());
    // A folder name unique to this run keeps a message.txt left by another run from satisfying the
    // wait below.
    const QString sous = QStringLiteral("messages-e2e-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString site = racine + u'/' + sous;
    ASSERT_TRUE(QDir().mkpath(site));
    // Guards run in reverse order of declaration, so the folder is removed after the later guard
    // has stopped the program, even when an assertion ends the test early.
    const auto nettoyage = qScopeGuard([&] { QDir(site).removeRecursively(); });
    QString erreur;
    ASSERT_TRUE(EcrireScript(site + QStringLiteral("/phpmessages.php"),
                             TexteScript(*ressource, QStringLiteral("*"), EchapperChainePHP(motDePasse)), erreur))
        << erreur.toStdString();

    test::DomicileTemporaire domicile;
    const QString binaire = test::CheminBinaire();
    const QString dossier = CalculerDossierDonnees(domicile.donnees(), QFileInfo(binaire).absolutePath());
    ASSERT_TRUE(QDir().mkpath(dossier));
    const QString nom = QFileInfo(binaire).completeBaseName();

    // The settings file and the database share the data folder and the executable's base name, and
    // differ only by extension.
    TFichierIni ini(dossier + nom + ".ini");
    ini.EcrireBooleen(QString::fromUtf8(kSectionOptions), QStringLiteral("Messages animateurs"), true);
    ini.EcrireChaine(QString::fromUtf8(kSectionOptions), QStringLiteral("Password"), motDePasse);
    ASSERT_TRUE(ini.Enregistrer());

    // A message planned all week, the tool on and pointed at the script.
    DefinirCheminBDD(dossier + nom + ".db");
    ASSERT_TRUE(OuvrirBaseDonnees());
    TJoursPlanning semaine;
    for (TPlageJour &jour : semaine)
        jour = {1, 0, 1439};
    Executer("INSERT INTO evenements (message, parametres) VALUES (?, ?)",
             {QStringLiteral("Bonjour <b>Café</b>"), EncoderPlanning(semaine)});
    Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Message_Actif', '-1')");
    // The same subfolder is seen from two sides: under racine it is where the script was written
    // on disk, under base it is the address the program posts to.
    Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Message_URL', ?)",
             {base + u'/' + sous + QStringLiteral("/phpmessages.php")});
    // The default text differs from the planned message, so the final comparison also tells which
    // of the two was sent.
    Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Message_Defaut', 'Par défaut')");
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

    // The result is read from the script's own folder and not from the program, so it shows what
    // came through the web server.
    const QString garde = site + QStringLiteral("/message.txt");
    QByteArray recu;
    EXPECT_TRUE(test::Attendre(
        [&] {
            QFile f(garde);
            // A file that does not exist yet and one still empty both give an empty array, which
            // keeps the wait going. The last content read stays in recu for the comparison.
            recu = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            return !recu.isEmpty();
        },
        30000))
        << programme.readAll().toStdString();
    // The comparison is made on bytes: the tags must arrive unescaped, and the accented letter as
    // its two UTF-8 bytes, so an encoding slip anywhere on the way fails here.
    EXPECT_EQ(recu, QStringLiteral("Bonjour <b>Café</b>").toUtf8());

    ::kill(pid_t(programme.processId()), SIGTERM);
    // The exit code means something only once the process has ended, hence a fatal check on the
    // wait before it is read.
    ASSERT_TRUE(programme.waitForFinished(30000));
    EXPECT_EQ(programme.exitCode(), 0) << programme.readAll().toStdString();
}
