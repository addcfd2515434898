/*
 * Checks a registry with Windows-style roots, keys and values that is kept in an ini file under
 * the user's configuration folder. The tests write through the public functions and read back
 * through them, so storage and escaping are checked together. Each test has its own temporary home
 * and thus starts with no keys.
 */
#include "foundation/platform/registry.h"

#include "support/environment.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace ondi;

TEST(Registre, EcrireLireSupprimer)
{
    test::DomicileTemporaire domicile;
    const auto M = RacineRegistre::LocalMachine;
    const QString cle = QStringLiteral("\\SOFTWARE\\Editeur\\Desinstaller\\ODK_0A1B2C3D");
    // Quotes, semicolon, brackets, equals sign, percent, backslash and an accented letter can all
    // upset an ini file, so they must come back unchanged.
    const QString valeurBizarre = QStringLiteral("\"/opt/a b/ondivelkaster\" /U ; [x] = %1 \\ é");

    EXPECT_EQ(LireValeurRegistre(M, cle, QStringLiteral("DisplayName")), std::nullopt);
    EXPECT_FALSE(CleRegistreExiste(M, cle));

    ASSERT_TRUE(EcrireValeurRegistre(M, cle, QStringLiteral("DisplayName"), QStringLiteral("Ondivelkaster 1.0.0.1")));
    ASSERT_TRUE(EcrireValeurRegistre(M, cle, QStringLiteral("UninstallString"), valeurBizarre));
    // A null name addresses the key's default value, which is separate from the named ones.
    ASSERT_TRUE(EcrireValeurRegistre(M, cle, QString(), QStringLiteral("défaut")));
    // This subkey and the neighbour written next show how far the deletion reaches: the subkey
    // goes with its parent, the neighbour stays.
    ASSERT_TRUE(EcrireValeurRegistre(M, cle + QStringLiteral("\\Sous\\Cle"), QStringLiteral("v"), QStringLiteral("1")));
    ASSERT_TRUE(EcrireValeurRegistre(M, QStringLiteral("SOFTWARE\\Editeur\\Voisine"), QStringLiteral("v"),
                                     QStringLiteral("2")));
    EXPECT_TRUE(QFile::exists(domicile.configuration() + QStringLiteral("/Ondivelkaster/registre.ini")));

    // Leading and trailing separators name the same key.
    EXPECT_EQ(LireValeurRegistre(M, cle.mid(1) + u'\\', QStringLiteral("UninstallString")), valeurBizarre);
    EXPECT_EQ(LireValeurRegistre(M, cle, QString()), QStringLiteral("défaut"));
    // The same key under another root is a different key.
    EXPECT_EQ(LireValeurRegistre(RacineRegistre::CurrentUser, cle, QStringLiteral("DisplayName")), std::nullopt);
    // No value was written directly in this key; it exists because keys below it do.
    EXPECT_TRUE(CleRegistreExiste(M, QStringLiteral("SOFTWARE\\Editeur")));

    EXPECT_TRUE(SupprimerCleRegistre(M, cle));
    EXPECT_FALSE(CleRegistreExiste(M, cle));
    EXPECT_FALSE(CleRegistreExiste(M, cle + QStringLiteral("\\Sous\\Cle")));
    EXPECT_EQ(LireValeurRegistre(M, QStringLiteral("SOFTWARE\\Editeur\\Voisine"), QStringLiteral("v")),
              QStringLiteral("2"));
    // The key is already gone, and deleting a missing key reports failure.
    EXPECT_FALSE(SupprimerCleRegistre(M, cle));
}

TEST(Registre, NomsInutilisablesRefuses)
{
    test::DomicileTemporaire domicile;
    const auto C = RacineRegistre::ClassesRoot;
    // Refused are a null key, a lone separator, a ".." part and an empty part between two
    // separators.
    for (const QString &cle : {QString(), QStringLiteral("\\"), QStringLiteral("a\\..\\b"), QStringLiteral("a\\\\b")}) {
        EXPECT_FALSE(EcrireValeurRegistre(C, cle, QStringLiteral("n"), QStringLiteral("v"))) << cle.toStdString();
        EXPECT_FALSE(SupprimerCleRegistre(C, cle)) << cle.toStdString();
    }
    // A value name may hold neither kind of slash, even under a valid key.
    EXPECT_FALSE(EcrireValeurRegistre(C, QStringLiteral(".odk"), QStringLiteral("a\\b"), QStringLiteral("v")));
    EXPECT_FALSE(EcrireValeurRegistre(C, QStringLiteral(".odk"), QStringLiteral("a/b"), QStringLiteral("v")));
}
