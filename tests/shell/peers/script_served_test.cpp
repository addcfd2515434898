// A companion script saved from the viewer runs on a real PHP server: the
// placeholder carries the password, the file is UTF-8 with CR LF line ends.
#include "foundation/checksums.h"
#include "shell/ui/script_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

// The viewer saves the script straight into the web server's folder, then an HTTP request runs it
// and its output is compared byte for byte.
TEST(ScriptServi, SavedFromTheViewerRunsOnTheWebServer)
{
    const QString url = test::VariableKit("TEST_PHP_URL");
    const QString racine = test::VariableKit("TEST_PHP_ROOT");
    if (url.isEmpty() || racine.isEmpty())
        GTEST_SKIP()
            << "TEST_PHP_URL / TEST_PHP_ROOT unset: run through scripts/test (the php service of the test kit)";

    // The process id keeps test runs sharing the folder from overwriting each other's script.
    const QString nom = QStringLiteral("script_servi_%1.php").arg(QCoreApplication::applicationPid());
    const QString chemin = QDir(racine).filePath(nom);
    const QString motDePasse = QStringLiteral("s3cret-é");

    TFicheCode fiche;
    test::DialoguesCaptures dialogues;
    // The answer must be in place before the save click asks for a path.
    dialogues.ChoisirToujours(chemin);
    fiche.AfficherScript(QStringLiteral("testservi"), QStringLiteral("*"), motDePasse, nom, QString(), QString(),
                         QString());
    fiche.EnregistrerClick();
    ASSERT_TRUE(dialogues.boites.isEmpty()) << dialogues.Textes().join(u'\n').toStdString();
    ASSERT_TRUE(QFile::exists(chemin));

    QNetworkAccessManager reseau;
    // Declared after the manager, the reply is destroyed first; the manager, its parent, would
    // otherwise delete it too.
    std::unique_ptr<QNetworkReply> reponse(reseau.get(QNetworkRequest(QUrl(url + u'/' + nom))));
    // A timeout must not end the test here, or the removal below would be skipped.
    EXPECT_TRUE(test::Attendre([&] {
        QCoreApplication::processEvents();
        return reponse->isFinished();
    }));
    // Removed before the assertions that follow, since a failing one returns at once.
    QFile::remove(chemin);

    ASSERT_EQ(reponse->error(), QNetworkReply::NoError) << reponse->errorString().toStdString();
    const QByteArray corps = reponse->readAll();
    // The bytes c3 a9 are "é" in UTF-8, so "texte" must read "été".
    EXPECT_EQ(corps,
              QByteArray("somme=42\n"
                         "empreinte=")
                  + CalculerMD5(motDePasse).toLower().toLatin1()
                  + QByteArray("\n"
                               "fins=8\n"
                               "texte=\xc3\xa9t\xc3\xa9\n"));
}
