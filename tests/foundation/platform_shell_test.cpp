/*
 * Checks which texts may be handed to the desktop for opening. OuvertureAutorisee returns the
 * address to open, or an invalid one as refusal, and OuvrirFichier must refuse the same texts. The
 * fixture prepares harmless files beside ones that a desktop might run.
 */
#include "foundation/platform/shell.h"

#include "support/environment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

void creer(const QString &chemin, QFileDevice::Permissions droits = QFileDevice::ReadOwner | QFileDevice::WriteOwner)
{
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << chemin.toStdString();
    f.write("%PDF-1.4\n");
    f.close();
    // Set after creation, because the mode of a new file also depends on the process's umask.
    ASSERT_TRUE(QFile::setPermissions(chemin, droits));
}

} // namespace

class Ouverture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        d = m_domicile.temporaire() + u'/';
        creer(d + "rapport.pdf");
        creer(d + "lanceur.desktop");
        creer(d + "programme", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The name looks like a document and the owner may not execute it; the execute bit for
        // others alone is enough for refusal.
        creer(d + "script.pdf", QFileDevice::ReadOwner | QFileDevice::ExeOther);
        // The link is named like a document but leads to a launcher, so a check of the name alone
        // would let it pass.
        ASSERT_TRUE(QFile::link(d + "lanceur.desktop", d + "deguise.pdf"));
        ASSERT_TRUE(QDir().mkpath(d + "un dossier"));
    }

    test::DomicileTemporaire m_domicile;
    QString d;
};

TEST_F(Ouverture, AccepteDossiersDocumentsEtAdressesWeb)
{
    // Local paths come back as canonical file addresses, hence canonicalPath in the expected
    // values. The scheme is matched in any case and comes back in lower case.
    const struct
    {
        QString texte;
        QUrl attendu;
    } cas[] = {
        {d + "rapport.pdf", QUrl::fromLocalFile(QDir(d).canonicalPath() + "/rapport.pdf")},
        {d + "un dossier", QUrl::fromLocalFile(QDir(d).canonicalPath() + "/un dossier")},
        {"https://exemple.org/page?a=1&b=2", QUrl("https://exemple.org/page?a=1&b=2")},
        {"HTTP://exemple.org", QUrl("http://exemple.org")},
    };
    for (const auto &k : cas)
        EXPECT_EQ(OuvertureAutorisee(k.texte), k.attendu) << k.texte.toStdString();
}

TEST_F(Ouverture, RefuseCeQueLeBureauExecuterait)
{
    // Besides launchers and executables, the list holds a missing file, a file address in place of
    // a plain path, other schemes, web addresses without a host, and a device, which is neither
    // document nor folder.
    const QString refuses[] = {
        d + "lanceur.desktop",
        d + "programme",
        d + "script.pdf",
        d + "deguise.pdf",
        d + "absent.pdf",
        "file://" + d + "rapport.pdf",
        "javascript:alert(1)",
        "ftp://exemple.org/x",
        "http://",
        "https:///chemin",
        "",
        "   ",
        "/dev/null",
    };
    for (const QString &texte : refuses) {
        EXPECT_FALSE(OuvertureAutorisee(texte).isValid()) << texte.toStdString();
        // Refused before anything reaches the desktop.
        EXPECT_FALSE(OuvrirFichier(texte, QStringLiteral("--x"), d, 1)) << texte.toStdString();
    }
}
