/*
 * Checks shortcuts stored as desktop entry files, and the quoting and escaping beneath them.
 * Callers may pass Windows-style names ending in .lnk or .URL; writing and reading both turn these
 * into the same .desktop path, so a shortcut can be read back under the name it was created with.
 * Most checks are round trips with awkward text, backed by the desktop's own validator where it is
 * present. The last two tests take the Exec line alone, first splitting it, then composing and
 * splitting it again.
 */
#include "foundation/platform/desktop_entry.h"
#include "foundation/platform/shortcuts.h"

#include "support/environment.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

QString lire(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// For a file owned by the caller, Qt reports the owner's rights a second time as the user's, so
// both sets are needed for an exact comparison.
constexpr QFileDevice::Permissions k0644 = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
    | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// The desktop's own checker, where it is installed.
void verifierConforme(const QString &fichier)
{
    const QString outil = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // Without the tool the check passes silently, so the tests also run where it is not installed.
    if (outil.isEmpty())
        return;
    QProcess p;
    // Merging the channels puts the tool's messages into the failure text, whichever stream it
    // uses.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(outil, {fichier});
    ASSERT_TRUE(p.waitForFinished());
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
}

} // namespace

TEST(Raccourcis, NomDuFichier)
{
    // Only known shortcut endings are replaced, in any letter case. The ".0" of "Radio 1.0" is
    // part of the name and stays, and a dot in the folder's name does not count.
    const struct
    {
        const char *donne;
        const char *attendu;
    } cas[] = {
        {"/d/Ondivelkaster", "/d/Ondivelkaster.desktop"},
        {"/d/Ondivelkaster.lnk", "/d/Ondivelkaster.desktop"},
        {"/d/Ondivelkaster (2).LNK", "/d/Ondivelkaster (2).desktop"},
        {"/d/Site.URL", "/d/Site.desktop"},
        {"/d/x.desktop", "/d/x.desktop"},
        {"/d.v2/Ondivelkaster", "/d.v2/Ondivelkaster.desktop"},
        {"/d/Radio 1.0", "/d/Radio 1.0.desktop"},
    };
    for (const auto &k : cas)
        EXPECT_EQ(CheminFichierRaccourci(QString::fromUtf8(k.donne)), QString::fromUtf8(k.attendu)) << k.donne;
}

TEST(Raccourcis, AllerRetourAvecUnCheminHostile)
{
    test::DomicileTemporaire domicile;
    // The last part holds a backslash followed by the letter n, not a line break; unescaping once
    // too often would turn it into one.
    const QString cible = QStringLiteral("/tmp/a b/it's \"$HOME\" `x` 100%/prog\\n");
    const QString lien = domicile.configuration() + QStringLiteral("/autostart/Ondivelkaster.lnk");
    // The leading blank and the line break both have to survive, although an entry keeps each
    // value on one line.
    const QString description = QStringLiteral(" Ondivelkaster 1.0\nsur deux lignes \\ fin");

    ASSERT_TRUE(CreerRaccourci(cible, lien, description, QStringLiteral("/P")));
    const QString fichier = domicile.configuration() + QStringLiteral("/autostart/Ondivelkaster.desktop");
    ASSERT_TRUE(QFileInfo::exists(fichier));
    EXPECT_FALSE(QFileInfo::exists(lien));
    EXPECT_EQ(QFile::permissions(fichier), k0644);
    verifierConforme(fichier);
    const QString texte = lire(fichier);
    EXPECT_TRUE(texte.startsWith(QStringLiteral("[Desktop Entry]\n"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("\nType=Application\n"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("\nName=Ondivelkaster\n"))) << texte.toStdString();
    // One line per key: the description's line break is escaped.
    EXPECT_EQ(texte.count(u'\n'), 7) << texte.toStdString();

    const auto r = LireRaccourciComplet(lien);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->cible, cible);
    EXPECT_EQ(r->arguments, QStringLiteral("/P"));
    EXPECT_EQ(r->description, description);
    EXPECT_EQ(r->dossier, QString());
    // Fields are numbered from 1, so field 4, the description, is champs[3]. Number 9 is past the
    // last field and gives an empty string.
    const QString champs[] = {cible, "/P", "", description, "", "0", "0 0", "1"};
    for (int champ = 1; champ <= 8; ++champ)
        EXPECT_EQ(LireRaccourci(fichier, champ), champs[champ - 1]) << champ;
    EXPECT_EQ(LireRaccourci(fichier, 9), QString());

    // Several arguments, one of them holding blanks; no arguments at all.
    ASSERT_TRUE(CreerRaccourci(cible, lien, QString(), QStringLiteral("/P  \"un fichier.odk\"")));
    // The two blanks come back as one: the arguments are split and joined again, and quotes remain
    // around the one that holds a blank.
    EXPECT_EQ(LireRaccourci(lien, 2), QStringLiteral("/P \"un fichier.odk\""));
    ASSERT_TRUE(CreerRaccourci(cible, lien, QString()));
    EXPECT_EQ(LireRaccourci(lien, 1), cible);
    EXPECT_EQ(LireRaccourci(lien, 2), QString());
}

TEST(Raccourcis, LienWeb)
{
    test::DomicileTemporaire domicile;
    // The "%20" must come back as it is: the doubling of percent signs belongs to Exec lines, not
    // to addresses.
    const QString url = QStringLiteral("https://exemple.org/radio?a=1&b=%20");
    const QString lien = domicile.donnees() + QStringLiteral("/applications/Site de la radio.URL");
    ASSERT_TRUE(CreerRaccourci(url, lien, QStringLiteral("Le site")));
    const QString fichier = domicile.donnees() + QStringLiteral("/applications/Site de la radio.desktop");
    verifierConforme(fichier);
    const auto cles = LireEntreeBureau(fichier);
    ASSERT_TRUE(cles.has_value());
    EXPECT_EQ(cles->value("Type"), QStringLiteral("Link"));
    EXPECT_EQ(cles->value("URL"), url);
    EXPECT_EQ(cles->value("Name"), QStringLiteral("Site de la radio"));
    // A link entry names an address and runs nothing, so it has no Exec key.
    EXPECT_FALSE(cles->contains("Exec"));
    EXPECT_EQ(LireRaccourci(lien, 1), url);
    EXPECT_EQ(LireRaccourci(lien, 4), QStringLiteral("Le site"));
}

TEST(Raccourcis, EntreesIllisibles)
{
    test::DomicileTemporaire domicile;
    const QString d = domicile.temporaire() + u'/';
    const struct
    {
        const char *nom;
        QByteArray contenu;
    } cas[] = {
        {"vide.desktop", ""},
        {"sans-groupe.desktop", "Type=Application\nExec=/bin/true\n"},
        {"autre-type.desktop", "[Desktop Entry]\nType=Directory\nName=x\n"},
    };
    for (const auto &k : cas) {
        QFile f(d + k.nom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(k.contenu);
        f.close();
        EXPECT_FALSE(LireRaccourciComplet(d + k.nom).has_value()) << k.nom;
        // Field 6 is "0" for a readable shortcut, so an empty result here shows that the default
        // is not given for an unreadable one.
        EXPECT_EQ(LireRaccourci(d + k.nom, 6), QString()) << k.nom;
    }
    EXPECT_FALSE(LireRaccourciComplet(d + "absent.lnk").has_value());
    // A shortcut needs both a place and a target; either one missing is refused.
    EXPECT_FALSE(CreerRaccourci(QStringLiteral("/bin/true"), QString(), QString()));
    EXPECT_FALSE(CreerRaccourci(QString(), d + "x.lnk", QString()));
}

TEST(EntreesBureau, DecoupageDeExec)
{
    // Field codes such as %U are dropped and "%%" becomes one percent sign, inside quotes too.
    // Within quotes a backslash protects the next character. An unclosed quote, or a line with no
    // program left once its codes are dropped, gives no list at all.
    const struct
    {
        const char *exec;
        std::optional<QStringList> attendu;
    } cas[] = {
        {"foo %U", QStringList{"foo"}},
        {"\"/opt/a b/prog\" %f", QStringList{"/opt/a b/prog"}},
        {"prog --taux=50%% \"%%f\"", QStringList{"prog", "--taux=50%", "%f"}},
        {"prog \"\" x", QStringList{"prog", "", "x"}},
        {"prog \"a\\\"b\\$c\\`d\\\\e\"", QStringList{"prog", "a\"b$c`d\\e"}},
        {"  env  A=1   prog  ", QStringList{"env", "A=1", "prog"}},
        {"prog \"non fermé", std::nullopt},
        {"", std::nullopt},
        {"%f", std::nullopt},
    };
    for (const auto &k : cas)
        EXPECT_EQ(DecouperExec(QString::fromUtf8(k.exec)), k.attendu) << k.exec;
}

TEST(EntreesBureau, ComposerPuisDecouperRendLesMemesArguments)
{
    // "%f" is ordinary text here, so composing must protect it from being dropped as a field code
    // when the line is split.
    const QStringList arguments{"/tmp/a b/it's \"$HOME\" `x` 100%/prog", "%f", "\\", "a\tb\nc", "", "-x"};
    // There are two layers: ComposerExec quotes the arguments, then the value as a whole is
    // escaped to fit on one line. Reading has to undo them in reverse order, unescaping before
    // splitting.
    const QString valeur = EchapperValeurBureau(ComposerExec(arguments));
    EXPECT_FALSE(valeur.contains(u'\n'));
    EXPECT_EQ(DecouperExec(DesechapperValeurBureau(valeur)), arguments);
}
