/*
 * Checks the conversion of text to and from two single-byte encodings, and the decoding of files
 * whose encoding is not known. Both conversions are tested with exact bytes, then by sending all
 * 256 byte values through and back, so no two bytes may share a character.
 */
#include "foundation/encodings.h"

#include <gtest/gtest.h>

using namespace ondi;

TEST(Encodages, AnsiBothWays)
{
    const QString texte = QStringLiteral("Été € “œ” ÿ");
    const QByteArray octets("\xC9t\xE9 \x80 \x93\x9C\x94 \xFF");
    EXPECT_EQ(VersAnsi(texte), octets);
    EXPECT_EQ(DepuisAnsi(octets), texte);
}

TEST(Encodages, OemBothWays)
{
    const QString texte = QStringLiteral("Été ç ü ░ ß");
    const QByteArray octets("\x90t\x82 \x87 \x81 \xB0 \xE1");
    EXPECT_EQ(VersOem(texte), octets);
    EXPECT_EQ(DepuisOem(octets), texte);
    // Control characters stay themselves in both directions.
    const QByteArray controles("\x1A\x1C\x7F");
    EXPECT_EQ(VersOem(DepuisOem(controles)), controles);
    EXPECT_EQ(DepuisOem(controles), QString::fromLatin1(controles));
}

TEST(Encodages, EveryByteSurvivesARoundTrip)
{
    QByteArray tous;
    for (int b = 0; b < 256; ++b)
        tous.append(char(b));
    EXPECT_EQ(VersAnsi(DepuisAnsi(tous)), tous);
    EXPECT_EQ(VersOem(DepuisOem(tous)), tous);
}

TEST(Encodages, UnmappedCharactersBecomeQuestionMarks)
{
    // One "?" per character, a surrogate pair included; a lone surrogate too.
    const QString texte = QStringLiteral("a漢😀b") + QChar(0xD800) + QStringLiteral("c");
    // The emoji is two UTF-16 units but counts as one character, so it and the Chinese sign give
    // two marks, not three.
    EXPECT_EQ(VersAnsi(texte), QByteArray("a??b?c"));
    EXPECT_EQ(VersOem(QStringLiteral("€")), QByteArray("?"));
}

TEST(Encodages, TextFilesOfUnknownEncoding)
{
    // Bytes that form valid UTF-8 are read as such and others as ANSI: a lone E9 or 80 cannot be
    // UTF-8. A leading byte order mark is dropped, even when nothing follows.
    const struct
    {
        QByteArray octets;
        QString attendu;
    } cas[] = {
        {QByteArray("caf\xC3\xA9"), QStringLiteral("café")},
        {QByteArray("caf\xE9"), QStringLiteral("café")},
        {QByteArray("\xEF\xBB\xBF"
                    "caf\xC3\xA9"),
         QStringLiteral("café")},
        {QByteArray("\xEF\xBB\xBF"), QString()},
        {QByteArray(), QString()},
        {QByteArray("\x80 10"), QStringLiteral("€ 10")},
    };
    for (const auto &c : cas)
        EXPECT_EQ(DecoderTexteFichier(c.octets), c.attendu) << c.octets.toHex(' ').constData();
}
