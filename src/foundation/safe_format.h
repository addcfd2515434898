// Filling the "%s"/"%d" texts of the language file. Those texts are edited
// by translators and users, so they are read by our own parser and never
// handed to a printf-style routine.
#pragma once

#include <QString>
#include <QVariantList>

namespace ondi {

// Fills format with arguments, in order. Placeholders:
//   %%                 a percent sign
//   %[n:][-][w][.p]s   a text (QString, QChar or QByteArray as UTF-8);
//                      p cuts it to p characters
//   %[n:][-][w][.p]d   a signed integer; p pads the digits with zeros
//   %[n:][-][w][.p]u   an integer shown unsigned (a negative one as 64 bits)
//   %[n:][-][w][.p]x   an integer in upper-case hexadecimal
// n: takes argument n (0 first) and goes on from there; w pads with blanks
// on the left (on the right with "-"). Letters are case-insensitive.
// When the arguments do not fit (a missing or wrongly typed argument, an
// unknown or unfinished placeholder, a width or precision above 1024) the
// result is format itself. Extra arguments are ignored.
QString FormaterSansErreur(const QString &format, const QVariantList &arguments);

} // namespace ondi
