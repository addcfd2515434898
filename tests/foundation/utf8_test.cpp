/*
 * Checks UTF-8 detection at three levels: whole buffers, the length announced by a lead byte, and
 * a raw pointer with a length. The check is structural, so overlong forms and surrogates pass
 * while cut sequences fail.
 */
#include "foundation/utf8.h"

#include <gtest/gtest.h>

using namespace ondi;

TEST(UTF8, StructureOfBuffers)
{
    // The explicit length of "a\0b" keeps the bytes after the zero, where the constructor would
    // otherwise stop.
    const struct
    {
        QByteArray octets;
        bool attendu;
    } cas[] = {
        {QByteArray("\xC3\xA9t"), true},
        {QByteArray("\xE9t"), false},    // Windows-1252 "ét"
        {QByteArray("ab\xC3"), false},   // sequence cut by the end
        {QByteArray("\xE2\x82"), false}, // three announced, two present
        {QByteArray("plain ASCII"), true},
        {QByteArray(), true},
        {QByteArray("\xC0\x80", 2), true},  // overlong: structure only
        {QByteArray("\xED\xA0\x80"), true}, // surrogate: structure only
        {QByteArray("\xF0\x9F\x98\x80"), true},
        {QByteArray("\xF8\x88\x80\x80\x80"), false}, // five-byte lead
        {QByteArray("\x80"), false},                 // continuation without lead
        {QByteArray("\xC3\x28"), false},             // lead followed by ASCII
        {QByteArray("a\0b", 3), true},
    };
    for (const auto &c : cas)
        EXPECT_EQ(EstUTF8(c.octets), c.attendu) << c.octets.toHex(' ').constData();
}

TEST(UTF8, LeadAndContinuationBytes)
{
    // Pairs sit on both sides of each boundary; -1 marks a byte that cannot start a sequence.
    const std::pair<quint8, int> longueurs[] = {
        {0x00, 1}, {0x7F, 1}, {0x80, -1}, {0xBF, -1}, {0xC0, 2},  {0xDF, 2},
        {0xE0, 3}, {0xEF, 3}, {0xF0, 4},  {0xF7, 4},  {0xF8, -1}, {0xFF, -1},
    };
    for (const auto &[octet, longueur] : longueurs)
        EXPECT_EQ(LongueurSequenceUTF8(octet), longueur) << int(octet);
    EXPECT_FALSE(EstOctetSuiteUTF8(0x7F));
    EXPECT_TRUE(EstOctetSuiteUTF8(0x80));
    EXPECT_TRUE(EstOctetSuiteUTF8(0xBF));
    EXPECT_FALSE(EstOctetSuiteUTF8(0xC0));
}

TEST(UTF8, LengthBoundsTheWalk)
{
    const char octets[] = "\xC3\xA9\xC3\xA9";
    EXPECT_TRUE(EstTamponUTF8(octets, 2));
    // Three bytes end just after the second lead, although its continuation follows in memory: the
    // length decides, not the terminator.
    EXPECT_FALSE(EstTamponUTF8(octets, 3));
    EXPECT_TRUE(EstTamponUTF8(nullptr, 0));
}
