// The companion script "phpmessages.php" as the script viewer saves it, with
// a password that would break a naively filled PHP string, checked by PHP
// and run under the test kit's PHP server: the post with the right password
// is kept, carriage returns removed; a wrong one is refused; the message is
// printed as text.
#include "shell/embedded_resources.h"
#include "shell/ui/script_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "foundation/http.h"
#include "titling/custom_messages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>
#include <gtest/gtest.h>

using namespace ondi;
using namespace ondi::test;

TEST(ScriptMessages, EnregistreParLaVisionneuseSousPHP)
{
    const QString base = VariableKit("TEST_PHP_URL");
    const QString racine = VariableKit("TEST_PHP_ROOT");
    if (base.isEmpty() || racine.isEmpty())
        GTEST_SKIP() << "TEST_PHP_URL is not set: run under scripts/test to start the PHP server";
    InitialiserRessources();

    const QString sous = QStringLiteral("messages-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString dossier = racine + u'/' + sous;
    ASSERT_TRUE(QDir().mkpath(dossier));
    struct Nettoyage
    {
        QString dossier;
        ~Nettoyage() { QDir(dossier).removeRecursively(); }
    } nettoyage{dossier};
    const QString chemin = dossier + QStringLiteral("/phpmessages.php");
    const QString url = base + u'/' + sous + QStringLiteral("/phpmessages.php");
    const QString motDePasse = QStringLiteral("a'b\\c$d\\");

    // What the Messages page's "PHP..." button asks of the viewer.
    TFicheCode fiche;
    test::DialoguesCaptures dialogues;
    dialogues.ChoisirToujours(chemin);
    fiche.AfficherScript(QStringLiteral("PHPMessages"), QStringLiteral("*"), EchapperChainePHP(motDePasse),
                         QStringLiteral("phpmessages.php"), url, QString(), QString());
    ASSERT_TRUE(fiche.texte().contains(QStringLiteral("hash_equals")));
    fiche.EnregistrerClick();
    ASSERT_TRUE(dialogues.boites.isEmpty()) << dialogues.Textes().join(u'\n').toStdString();
    ASSERT_TRUE(QFile::exists(chemin));

    const QString php = QStandardPaths::findExecutable(QStringLiteral("php"));
    ASSERT_FALSE(php.isEmpty());
    QProcess verification;
    verification.start(php, {QStringLiteral("-l"), chemin});
    ASSERT_TRUE(verification.waitForFinished(30000));
    EXPECT_EQ(verification.exitCode(), 0) << verification.readAllStandardOutput().constData();

    // A wrong password (the escaped form among them) is refused, the right one taken.
    EXPECT_FALSE(TThreadMessages::Poster(url, QStringLiteral("intrus"), QStringLiteral("a'b"), 5000));
    EXPECT_FALSE(TThreadMessages::Poster(url, QStringLiteral("intrus"), EchapperChainePHP(motDePasse), 5000));
    EXPECT_FALSE(QFile::exists(dossier + QStringLiteral("/message.txt")));
    EXPECT_TRUE(TThreadMessages::Poster(url, QStringLiteral("<b>Café</b>\r\nen direct"), motDePasse, 5000));
    QFile garde(dossier + QStringLiteral("/message.txt"));
    ASSERT_TRUE(garde.open(QIODevice::ReadOnly));
    EXPECT_EQ(garde.readAll(), QStringLiteral("<b>Café</b>\nen direct").toUtf8());

    TIDHttp http;
    EXPECT_EQ(http.Get(url), QStringLiteral("&lt;b&gt;Café&lt;/b&gt;\nen direct").toUtf8());
}
