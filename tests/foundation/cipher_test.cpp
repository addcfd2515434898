#include "foundation/cipher.h"

#include <gtest/gtest.h>

using namespace ondi;

namespace {
const QString kPhrase = QStringLiteral("exemple@domaine.fr");
}

TEST(Chiffrement, RC4ReferenceVector)
{
    EXPECT_EQ(detail::AppliquerRC4("Key", "Plaintext").toHex().toUpper(), QByteArray("BBF316E8D940AF0AD3"));
    EXPECT_EQ(detail::AppliquerRC4("Key", detail::AppliquerRC4("Key", "Plaintext")), QByteArray("Plaintext"));
}

TEST(Chiffrement, KnownValuesUnderTheTestPhrase)
{
    const std::pair<QString, QString> cas[] = {
        {QStringLiteral("secret"), QStringLiteral("BJ7fCeKy")},
        {QStringLiteral("a"), QStringLiteral("Fg==")},
        {QStringLiteral("é"), QStringLiteral("tFI=")}, // UTF-8 bytes C3 A9
    };
    for (const auto &[clair, chiffre] : cas) {
        EXPECT_EQ(ChiffrerChaine(clair, kPhrase), chiffre) << qPrintable(clair);
        EXPECT_EQ(DechiffrerChaine(chiffre, kPhrase), clair) << qPrintable(chiffre);
    }
}

TEST(Chiffrement, ValuesFromOlderInstallationsAreWindows1252)
{
    // "é" stored as the single byte E9 by an older installation.
    EXPECT_EQ(DechiffrerChaine(QStringLiteral("ng=="), kPhrase), QStringLiteral("é"));
    EXPECT_EQ(DechiffrerChaine(QStringLiteral("OpTIW+Oj48hZXNboVb7OEcD8eSoJ7w=="), kPhrase),
              QStringLiteral("Mot de passe ünïcode €"));
}

TEST(Chiffrement, RoundTripsAndLengths)
{
    const QString textes[] = {
        QStringLiteral("x"),
        QStringLiteral("mot de passe"),
        QStringLiteral("Crème brûlée € 漢字 😀"),
        QString(1000, u'z'),
    };
    for (const QString &texte : textes) {
        const QString chiffre = ChiffrerChaine(texte, kPhrase);
        const qsizetype n = texte.toUtf8().size();
        EXPECT_EQ(chiffre.size(), 4 * ((n + 2) / 3));
        EXPECT_EQ(DechiffrerChaine(chiffre, kPhrase), texte);
        EXPECT_EQ(ChiffrerChaine(texte, kPhrase), chiffre); // the key stream restarts
    }
    EXPECT_TRUE(ChiffrerChaine(QString(), kPhrase).isEmpty());
    EXPECT_TRUE(DechiffrerChaine(QString(), kPhrase).isEmpty());
    EXPECT_TRUE(ChiffrerChaine(QStringLiteral("a"), kPhrase).endsWith(QStringLiteral("==")));
}

TEST(Chiffrement, WrongPhraseOrBadInputGivesNoSecret)
{
    const QString chiffre = ChiffrerChaine(QStringLiteral("secret"), kPhrase);
    const QString autre = DechiffrerChaine(chiffre, QStringLiteral("autre@domaine.fr"));
    EXPECT_NE(autre, QStringLiteral("secret"));
    EXPECT_FALSE(autre.isEmpty());

    const QString invalides[] = {
        QStringLiteral("pas du base64 !"),
        QStringLiteral("Fg"), // missing padding
        QStringLiteral("F"),
        QStringLiteral("Fg==Fg=="), // data after the end
        QStringLiteral("Fé=="),
        QStringLiteral("===="),
    };
    for (const QString &texte : invalides)
        EXPECT_TRUE(DechiffrerChaine(texte, kPhrase).isEmpty()) << qPrintable(texte);
}

TEST(Chiffrement, PhraseInForce)
{
    const QString defaut = PhraseChiffrement();
    ASSERT_FALSE(defaut.isEmpty());
    const QString chiffre = ChiffrerChaine(QStringLiteral("secret"));
    EXPECT_EQ(chiffre, ChiffrerChaine(QStringLiteral("secret"), defaut));

    DefinirPhraseChiffrement(kPhrase);
    EXPECT_EQ(PhraseChiffrement(), kPhrase);
    EXPECT_EQ(ChiffrerChaine(QStringLiteral("secret")), QStringLiteral("BJ7fCeKy"));
    EXPECT_NE(DechiffrerChaine(chiffre), QStringLiteral("secret"));

    DefinirPhraseChiffrement(QString());
    EXPECT_EQ(PhraseChiffrement(), defaut);
    EXPECT_EQ(DechiffrerChaine(chiffre), QStringLiteral("secret"));
}
