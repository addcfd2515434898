// The companion script "phpenvoi.php" under the test kit's PHP server: what
// it keeps of a send, what it prints back, and its password.
#include "foundation/http.h"
#include "send_test_data.h"
#include "support/environment.h"
#include "support/script_folder.h"
#include "support/zip_reader.h"
#include "titling/send_queue.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace ondi;
using namespace ondi::test;

namespace {

// The base class supplies installer(), lire() and url; this fixture only tells it the folder
// prefix, the script's resource and the file name to serve it under.
class ScriptPHP : public ScriptDansDossier
{
protected:
    ScriptPHP()
        : ScriptDansDossier(QStringLiteral("envoi-"), QStringLiteral(":/scripts/PHPEnvoi"),
                            QStringLiteral("phpenvoi.php"))
    {
    }
};

} // namespace

TEST_F(ScriptPHP, EnvoiAccepteEtFichiersEcrits)
{
    installer(QString());
    TParametresEnvoiURL p = parametresComplets(url);
    QByteArray archive;
    bool succes = false;
    // The archive that was sent is handed back, so the file kept by the script can be compared
    // with it below.
    TThreadEnvoiURL::Envoyer(p, &archive, &succes);
    EXPECT_TRUE(succes);
    EXPECT_EQ(lire("title.txt"), p.Envoi.TitreAffiche.toUtf8());
    // The quotes are stored as they are; escaping happens only when the script prints.
    EXPECT_EQ(lire("emission.txt"), QByteArray("1797242400\n15\nJournal \"midi\""));
    QString nom;
    // The archive holds a single entry, which the script keeps unpacked as onair.xml.
    EXPECT_EQ(lire("onair.xml"), test::contenuUniqueZip(archive, nom));

    // Asked without a post, it prints what it keeps, escaped.
    TIDHttp http;
    const QByteArray titre = http.Get(url + QStringLiteral("?mode=titre"));
    EXPECT_EQ(titre, QByteArray("Nina Simone - Feeling Good &amp; &lt;live&gt;"));
    const QByteArray emission = http.Get(url + QStringLiteral("?mode=emission"));
    // Only the beginning is compared, up to the bracket that opens after the name.
    EXPECT_TRUE(emission.startsWith("Journal &quot;midi&quot; (")) << emission.constData();
}

TEST_F(ScriptPHP, MotDePasseExige)
{
    installer(QStringLiteral("s3cret"));
    TParametresEnvoiURL p = parametresComplets(url);
    // Starts at true so that the false expected below must come from the send itself.
    bool succes = true;
    const QString ligne = TThreadEnvoiURL::Envoyer(p, nullptr, &succes);
    EXPECT_FALSE(succes);
    EXPECT_TRUE(ligne.contains(QStringLiteral("Erreur"))) << ligne.toStdString();
    // lire() gives this marker for a file that does not exist: a refused send writes nothing.
    EXPECT_EQ(lire("title.txt"), QByteArray("<absent>"));

    p.MotDePasse = QStringLiteral("faux");
    TThreadEnvoiURL::Envoyer(p, nullptr, &succes);
    EXPECT_FALSE(succes);
    EXPECT_EQ(lire("title.txt"), QByteArray("<absent>"));

    // Only the password changes between the sends, so it alone decides the outcome.
    p.MotDePasse = QStringLiteral("s3cret");
    TThreadEnvoiURL::Envoyer(p, nullptr, &succes);
    EXPECT_TRUE(succes);
    EXPECT_EQ(lire("title.txt"), p.Envoi.TitreAffiche.toUtf8());
}
