/*
 * Runs FormaterSansErreur over a table of formats and arguments and compares each result with the
 * expected text. The lower half of the table holds calls that cannot be honoured, where the format
 * comes back unchanged instead of a partly filled text.
 */
#include "foundation/safe_format.h"

#include <gtest/gtest.h>

using namespace ondi;

TEST(FormaterSansErreur, RemplitOuRendLeFormat)
{
    struct Cas
    {
        const char *format;
        QVariantList arguments;
        const char *attendu;
    };
    // An index moves the running position: in "%1:s %0:s %s" the last %s follows index 0 and so
    // takes argument 1, giving "b a b". Surplus arguments are ignored, %x writes capitals, and %u
    // reads -1 as 64 bits unsigned.
    const Cas cas[] = {
        {"Ecran publicitaire de %s", {QStringLiteral("10:15")}, "Ecran publicitaire de 10:15"},
        {"Planning de ce jour généré |%s à %s|",
         {QStringLiteral("dddd"), QStringLiteral("hh:mm:ss")},
         "Planning de ce jour généré |dddd à hh:mm:ss|"},
        {"%d titres, 100%%", {42}, "42 titres, 100%"},
        {"[%5d|%-4s|%.3d|%.3d]", {42, QStringLiteral("ab"), 7, -5}, "[   42|ab  |007|-005]"},
        {"%.2s %x %u", {QStringLiteral("abcdef"), 255, -1}, "ab FF 18446744073709551615"},
        {"%1:s %0:s %s", {QStringLiteral("a"), QStringLiteral("b")}, "b a b"},
        {"%s", {QStringLiteral("a"), QStringLiteral("de trop")}, "a"},
        {"%D et %S", {qint64(-3), QChar(u'x')}, "-3 et x"},
        // Arguments that do not fit: the format itself.
        {"%d", {QStringLiteral("x")}, "%d"},
        {"%s", {12}, "%s"},
        {"%s et %s", {QStringLiteral("un")}, "%s et %s"},
        {"50%", {}, "50%"},
        {"%5", {1}, "%5"},
        {"%f", {1.5}, "%f"},
        {"%n%s%999999d", {QStringLiteral("a"), 1}, "%n%s%999999d"},
        {"%999999d", {1}, "%999999d"},
        {"%.99999999999s", {QStringLiteral("a")}, "%.99999999999s"},
        {"%9:s", {QStringLiteral("a")}, "%9:s"},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(FormaterSansErreur(QString::fromUtf8(c.format), c.arguments), QString::fromUtf8(c.attendu))
            << c.format;
}
