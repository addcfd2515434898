/*
 * Checks how a file extension is tied to a program through three files: a MIME package, a desktop
 * entry and a default line in mimeapps.list. Each test starts from a mimeapps.list that already
 * holds the user's own lines, written under a temporary home, then associates or dissociates "odk"
 * and reads the files back. The state asked for in between is 1 when this program is the default,
 * 0 when another one is, and -1 when there is no usable owner. Throughout, lines that belong to
 * others must survive unchanged.
 */
#include "foundation/platform/association.h"
#include "foundation/platform/desktop_entry.h"
#include "foundation/platform/program.h"

#include "support/environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// A file that is missing or cannot be opened reads as an empty string, the same as an empty file.
QString lire(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void ecrire(const QString &chemin, const QString &texte)
{
    // The folders may not exist yet in a new home, and opening a file does not create them.
    QDir().mkpath(QFileInfo(chemin).path());
    QFile f(chemin);
    // In a helper, ASSERT leaves only the helper: the test is marked as failed but its body goes
    // on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texte.toUtf8());
}

// The user's part of the file: a comment with an accented letter, a second section and a default
// with two candidates, so that a careless rewrite shows. The defaults come last, which puts an
// added line at the very end.
const QString kAutresLignes = QStringLiteral("# réglages de l'utilisateur\n"
                                             "[Added Associations]\n"
                                             "text/plain=editeur.desktop;\n"
                                             "\n"
                                             "[Default Applications]\n"
                                             "text/html=navigateur.desktop\n"
                                             "image/png=visionneuse.desktop;autre.desktop;\n");

} // namespace

class Association : public ::testing::Test
{
protected:
    // m_domicile is a member, so the temporary home already exists when this writes into it.
    void SetUp() override { ecrire(FichierMimeApps(), kAutresLignes); }

    // mimeapps.list without our line must be what the user had.
    void autresLignesIntactes()
    {
        QString texte = lire(FichierMimeApps());
        // Only our line is cut out; the rest is compared as a whole, so a change in order, spacing
        // or blank lines also fails.
        texte.remove(QRegularExpression(QStringLiteral("application/x-ondivelkaster-odk=[^\n]*\n")));
        EXPECT_EQ(texte, kAutresLignes);
    }

    // Built for each test and destroyed with it, so no association carries over to the next one.
    test::DomicileTemporaire m_domicile;
};

TEST_F(Association, SansProprietaireAPuisAutrePuisPlusRien)
{
    EXPECT_EQ(EtatAssociationExtension(QStringLiteral(".odk")), -1);
    EXPECT_FALSE(ExtensionAssociee(QStringLiteral("odk")));

    ASSERT_TRUE(AssocierExtension(QStringLiteral(".odk"), CheminExecutable(), QStringLiteral("Ondivelkaster"), 0));
    EXPECT_EQ(EtatAssociationExtension(QStringLiteral(".odk")), 1);
    // The extension is accepted with or without its dot and in either case: ".odk", "odk" and
    // "ODK" mean the same one.
    EXPECT_TRUE(ExtensionAssociee(QStringLiteral("ODK")));
    autresLignesIntactes();
    // Checks the place as well as the text: the new line follows the existing defaults within
    // their section.
    EXPECT_TRUE(lire(FichierMimeApps())
                    .contains(QStringLiteral(
                        "[Default Applications]\ntext/html=navigateur.desktop\nimage/png=visionneuse.desktop;"
                        "autre.desktop;\napplication/x-ondivelkaster-odk=ondivelkaster-odk.desktop\n")));

    const QString paquet = lire(FichierPaquetMime(QStringLiteral("odk")));
    EXPECT_TRUE(paquet.contains(QStringLiteral("type=\"application/x-ondivelkaster-odk\""))) << paquet.toStdString();
    EXPECT_TRUE(paquet.contains(QStringLiteral("<glob pattern=\"*.odk\"/>"))) << paquet.toStdString();
    EXPECT_TRUE(paquet.contains(QStringLiteral("<comment>Ondivelkaster</comment>"))) << paquet.toStdString();
    const auto entree = LireEntreeBureau(FichierEntreeAssociation(QStringLiteral("odk")));
    ASSERT_TRUE(entree.has_value());
    EXPECT_EQ(entree->value("MimeType"), QStringLiteral("application/x-ondivelkaster-odk;"));
    // The program path is composed as an Exec argument, then %f is added outside it, since a field
    // code must not be quoted.
    EXPECT_EQ(entree->value("Exec"), ComposerExec({CheminExecutable()}) + QStringLiteral(" %f"));

    // The same entry, now running another program.
    ASSERT_TRUE(AssocierExtension(QStringLiteral("odk"), QStringLiteral("/bin/true")));
    // The default still names our desktop entry, yet the state is 0: what counts is the program
    // the entry runs, not the name of the entry.
    EXPECT_EQ(EtatAssociationExtension(QStringLiteral(".odk")), 0);
    // No description was given this time, so one is made from the extension.
    EXPECT_TRUE(
        lire(FichierPaquetMime(QStringLiteral("odk"))).contains(QStringLiteral("<comment>Fichier odk</comment>")));
    // Associating again replaces the line instead of adding a second one.
    EXPECT_EQ(lire(FichierMimeApps()).count(QStringLiteral("application/x-ondivelkaster-odk=")), 1);

    ASSERT_TRUE(DissocierExtension(QStringLiteral(".odk")));
    EXPECT_EQ(EtatAssociationExtension(QStringLiteral(".odk")), -1);
    EXPECT_FALSE(QFile::exists(FichierPaquetMime(QStringLiteral("odk"))));
    EXPECT_FALSE(QFile::exists(FichierEntreeAssociation(QStringLiteral("odk"))));
    // Equal to the starting text, so removing the association leaves no blank line or other trace.
    EXPECT_EQ(lire(FichierMimeApps()), kAutresLignes);
}

TEST_F(Association, LeDefautDUnAutreProgrammeResteEnPlace)
{
    // An entry of another program, which exists and can be read, so that it counts as the owner.
    ecrire(m_domicile.donnees() + QStringLiteral("/applications/lecteur-tiers.desktop"),
           QStringLiteral("[Desktop Entry]\nType=Application\nName=Tiers\nExec=/bin/true %F\n"));
    const QString ligne = QStringLiteral("application/x-ondivelkaster-odk=lecteur-tiers.desktop;\n");
    ecrire(FichierMimeApps(), kAutresLignes + ligne);
    EXPECT_EQ(EtatAssociationExtension(QStringLiteral("odk")), 0);

    // Succeeds although the default is not ours: there is nothing of ours to remove, and the other
    // program's line has to stay.
    EXPECT_TRUE(DissocierExtension(QStringLiteral("odk")));
    EXPECT_EQ(lire(FichierMimeApps()), kAutresLignes + ligne);
    EXPECT_EQ(EtatAssociationExtension(QStringLiteral("odk")), 0);

    // A default whose entry is missing or unreadable has no owner.
    ecrire(FichierMimeApps(), kAutresLignes + QStringLiteral("application/x-ondivelkaster-odk=disparu.desktop\n"));
    EXPECT_EQ(EtatAssociationExtension(QStringLiteral("odk")), -1);
    // The Exec value opens a quote that it never closes, so no command can be read from it.
    ecrire(m_domicile.donnees() + QStringLiteral("/applications/casse.desktop"),
           QStringLiteral("[Desktop Entry]\nType=Application\nExec=\"/bin/true\n"));
    ecrire(FichierMimeApps(), kAutresLignes + QStringLiteral("application/x-ondivelkaster-odk=casse.desktop\n"));
    EXPECT_EQ(EtatAssociationExtension(QStringLiteral("odk")), -1);
}

TEST_F(Association, SansFichierMimeAppsNiSection)
{
    // Takes away the file SetUp wrote, so that both the file and its section have to be created.
    QFile::remove(FichierMimeApps());
    ASSERT_TRUE(AssocierExtension(QStringLiteral("odk"), CheminExecutable()));
    EXPECT_EQ(lire(FichierMimeApps()),
              QStringLiteral("[Default Applications]\napplication/x-ondivelkaster-odk=ondivelkaster-odk.desktop\n"));
    EXPECT_EQ(EtatAssociationExtension(QStringLiteral("odk")), 1);
    ASSERT_TRUE(DissocierExtension(QStringLiteral("odk")));
    EXPECT_EQ(EtatAssociationExtension(QStringLiteral("odk")), -1);
}

TEST_F(Association, ExtensionsInutilisables)
{
    // In turn: nothing, a dot with nothing after it, a path leading out of the folder, a space,
    // the separator of mimeapps.list and a glob wildcard. The extension becomes part of file
    // names, a MIME type and a pattern, so each one has to be refused.
    for (const QString &e : {QString(), QStringLiteral("."), QStringLiteral("../odk"), QStringLiteral("o dk"),
                             QStringLiteral("odk;x"), QStringLiteral("*")}) {
        EXPECT_FALSE(AssocierExtension(e, CheminExecutable())) << e.toStdString();
        EXPECT_EQ(EtatAssociationExtension(e), -1) << e.toStdString();
        EXPECT_FALSE(DissocierExtension(e)) << e.toStdString();
    }
    // Refusing must also happen before anything is written: the user's lines are still there after
    // all the attempts.
    autresLignesIntactes();
}
