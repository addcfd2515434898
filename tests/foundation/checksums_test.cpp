#include "foundation/checksums.h"

#include <gtest/gtest.h>

using namespace ondi;

TEST(CRC32, HexaFormIsEightUpperCaseDigits)
{
    const std::pair<quint32, const char *> cas[] = {
        {0u, "00000000"},
        {0xABCDEFu, "00ABCDEF"},
        {0xFFFFFFFFu, "FFFFFFFF"},
        {0x0123abcdu, "0123ABCD"},
    };
    for (const auto &[valeur, attendu] : cas)
        EXPECT_EQ(CRC32EnHexa(valeur), QString::fromLatin1(attendu)) << valeur;
}

TEST(CRC32, StandardCheckValues)
{
    EXPECT_EQ(CRC32EnHexa(CRC32Chaine(QByteArray("123456789"))), QStringLiteral("CBF43926"));
    EXPECT_EQ(CRC32Chaine(QByteArray("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
    EXPECT_EQ(CRC32Chaine(QByteArray()), 0u);
    // The text overload works on UTF-8 bytes: "é" is C3 A9.
    EXPECT_EQ(CRC32Chaine(QStringLiteral("é")), 0x0E048D3Eu);
}

TEST(CRC32, UpdatingInPiecesEqualsOneBuffer)
{
    const QByteArray donnees("123456789");
    quint32 registre = 0xFFFFFFFFu;
    registre = MettreAJourCRC32(donnees.constData(), 4, registre);
    registre = MettreAJourCRC32(donnees.constData() + 4, 5, registre);
    EXPECT_EQ(~registre, 0xCBF43926u);
    EXPECT_EQ(CRC32Tampon(donnees.constData(), donnees.size()), 0xCBF43926u);
}

TEST(MD5, UpperCaseHexDigest)
{
    EXPECT_EQ(CalculerMD5(QByteArray()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_EQ(CalculerMD5(QByteArray("abc")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(CalculerMD5(QStringLiteral("é")), QStringLiteral("66DDCD97CFDEABB2F6FB8A999B4BC76F"));
}
