// "phpuploadgraphe.php" under the test kit's PHP server: what it keeps of an
// upload, what it refuses, the shared password, and its listing page.
#include "analysis_script.h"

#include "foundation/http.h"
#include "support/environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace ondi;
using namespace ondi::test;

namespace {

// The uploads of all copies of the script land in one shared folder, so each test starts its file
// names with m_prefixe, which holds the process id. TearDown() deletes by that prefix; a file
// uploaded without it would stay behind.
class ScriptGraphiques : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString raison;
        if (!ScriptCompagnon::Disponible(raison))
            GTEST_SKIP() << raison.toStdString();
        m_dossier = QDir(VariableKit("TEST_PHP_ROOT")).filePath(QStringLiteral("audience"));
        m_prefixe = QStringLiteral("g%1_").arg(QCoreApplication::applicationPid());
    }
    void TearDown() override
    {
        // A skipped SetUp leaves no folder: an empty one would be the
        // current directory, and every file in it would match.
        if (m_dossier.isEmpty() || m_prefixe.isEmpty())
            return;
        // Matching on the prefix also catches files that a failed test did not expect to be kept.
        for (const QString &nom : QDir(m_dossier).entryList({m_prefixe + u'*'}, QDir::Files))
            QFile::remove(QDir(m_dossier).filePath(nom));
    }

    struct Reponse
    {
        int statut = 0;
        QString corps;
    };
    // Sends the file as the "archive" field, with the password field before it. An empty
    // motDePasse leaves that field out altogether. When the request throws, the body stays empty,
    // so only a normal reply can compare equal to "ok".
    static Reponse poster(const ScriptCompagnon &script, const QString &nomFichier, const QByteArray &octets,
                          const QString &motDePasse = {})
    {
        TIDHttp http;
        http.ReadTimeout = 30000;
        TIdMultiPartFormDataStreamEx formulaire;
        if (!motDePasse.isEmpty())
            formulaire.AddFormField(QStringLiteral("motdepasse"), motDePasse);
        formulaire.AddFormFieldStream(QStringLiteral("archive"), nomFichier, octets,
                                      QStringLiteral("application/octet-stream"));
        Reponse r;
        try {
            r.corps = TexteReponse(http.Post(script.url(), formulaire));
            r.statut = http.CodeReponse();
        } catch (const ErreurHttp &e) {
            r.statut = e.statutHttp();
        }
        return r;
    }
    QString garde(const QString &nom) const { return QDir(m_dossier).filePath(nom); }

    QString m_dossier;
    QString m_prefixe;
};

TEST_F(ScriptGraphiques, GardeLesImagesEtRefuseLesScripts)
{
    ScriptCompagnon script(QStringLiteral("phpuploadgraphe.php"));
    ASSERT_TRUE(script.erreur().isEmpty()) << script.erreur().toStdString();
    struct Cas
    {
        QString envoye;
        QString garde; // empty: refused, nothing kept
    };
    const QString p = m_prefixe;
    // Kept: a plain picture, an extension in capitals, and a path of which only the file name
    // remains. Refused: script extensions, a name whose last extension is a script's though ".png"
    // comes before it, and a name with no extension.
    for (const Cas &cas :
         {Cas{p + "a.png", p + "a.png"}, Cas{p + "b.CSV", p + "b.CSV"}, Cas{"../" + p + "c.png", p + "c.png"},
          Cas{p + "x.php", {}}, Cas{p + "a.png.php", {}}, Cas{p + "x.phtml", {}}, Cas{p + "sans", {}}}) {
        SCOPED_TRACE(cas.envoye.toStdString());
        // The bytes are no real picture, so the outcome rests on the name. The first one is above
        // 127 and would be changed by any conversion to text on the way.
        const Reponse r = poster(script, cas.envoye, "\x89PNG data");
        if (cas.garde.isEmpty()) {
            EXPECT_NE(r.corps.trimmed().toLower(), QStringLiteral("ok"));
            // The trailing "*" also finds a file kept under the sent name with something added.
            // The refused "a.png.php" does not match the "a.png" kept earlier in the loop.
            EXPECT_TRUE(QDir(m_dossier).entryList({QFileInfo(cas.envoye).fileName() + u'*'}, QDir::Files).isEmpty());
            // The server's own folder is checked too, since PHP files placed there are run on
            // request.
            EXPECT_FALSE(
                QFileInfo::exists(QDir(VariableKit("TEST_PHP_ROOT")).filePath(QFileInfo(cas.envoye).fileName())));
        } else {
            EXPECT_EQ(r.corps, QStringLiteral("ok"));
            // Read back under the expected name and compared byte for byte.
            EXPECT_EQ(LireFichier(garde(cas.garde)), QByteArray("\x89PNG data"));
        }
    }
}

TEST_F(ScriptGraphiques, AvecUnMotDePasseIlLeDemande)
{
    ScriptCompagnon script(QStringLiteral("phpuploadgraphe.php"),
                           {{QStringLiteral("ondi_motdepasse"), QStringLiteral("s3cret")}});
    ASSERT_TRUE(script.erreur().isEmpty()) << script.erreur().toStdString();
    // The empty text stands for a post with no password field, the other for a wrong password.
    for (const QString &mauvais : {QString(), QStringLiteral("autre")}) {
        EXPECT_NE(poster(script, m_prefixe + "p.png", "x", mauvais).corps, QStringLiteral("ok"));
        EXPECT_FALSE(QFileInfo::exists(garde(m_prefixe + "p.png")));
    }
    // The same name and content as the refused posts, so the password alone makes the difference.
    EXPECT_EQ(poster(script, m_prefixe + "p.png", "x", QStringLiteral("s3cret")).corps, QStringLiteral("ok"));
    EXPECT_TRUE(QFileInfo::exists(garde(m_prefixe + "p.png")));
}

TEST_F(ScriptGraphiques, LaPageListeLesImagesRecentesDAbordNomsEchappes)
{
    ScriptCompagnon script(QStringLiteral("phpuploadgraphe.php"));
    ASSERT_TRUE(script.erreur().isEmpty());
    // The three uploads happen within moments of each other, so their order on the page would not
    // be certain; the first is made older below.
    ASSERT_EQ(poster(script, m_prefixe + "vieux.gif", "g").corps, QStringLiteral("ok"));
    ASSERT_EQ(poster(script, m_prefixe + "<b>&\"n\".png", "p").corps, QStringLiteral("ok"));
    ASSERT_EQ(poster(script, m_prefixe + "donnees.csv", "c").corps, QStringLiteral("ok"));
    // The old picture is two days old: no time in its address.
    QFile vieux(garde(m_prefixe + "vieux.gif"));
    // setFileTime() works on an open file only. The file is closed again before the page is asked
    // for.
    ASSERT_TRUE(vieux.open(QIODevice::ReadWrite));
    ASSERT_TRUE(vieux.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    vieux.close();

    TIDHttp http;
    const QString page = TexteReponse(http.Get(script.url()));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>Audience</title>")));
    EXPECT_TRUE(page.contains(QStringLiteral("content=\"90\"")));
    // Lower-cased because the case of header names and of the charset may vary.
    EXPECT_TRUE(http.EnTetesReponse().toLower().contains("charset=iso-8859-1"));
    EXPECT_FALSE(page.contains(QStringLiteral("<b>"))) << "names are escaped";
    // The alternative text needs HTML escapes, while the address of the same picture needs percent
    // codes: "<b>&" is "&lt;b&gt;&amp;" here and "%3Cb%3E%26" in the search below.
    EXPECT_TRUE(page.contains(QStringLiteral("alt=\"") + m_prefixe + QStringLiteral("&lt;b&gt;&amp;")));
    EXPECT_FALSE(page.contains(m_prefixe + QStringLiteral("donnees.csv"))) << "pictures only";
    const qsizetype recent = page.indexOf(m_prefixe + QStringLiteral("%3Cb%3E%26"));
    // The closing quote right after "vieux.gif" is part of the check: an address with "?date="
    // added would not be found, and the ASSERT on ancien would fail.
    const qsizetype ancien = page.indexOf(QStringLiteral("audience/") + m_prefixe + QStringLiteral("vieux.gif\""));
    // A text that is not found gives -1, which would pass as "before" in the comparison, so both
    // positions are checked first.
    ASSERT_GE(recent, 0) << page.toStdString();
    ASSERT_GE(ancien, 0) << page.toStdString();
    EXPECT_LT(recent, ancien) << "newest first";
    // Cuts the page from the picture's name to the next quote, which is the rest of its address
    // and nothing beyond.
    EXPECT_TRUE(page.mid(recent).section(u'"', 0, 0).contains(QStringLiteral(".png?date="))) << "recent: dated";
}

} // namespace
