// The one date-time formatter behind every date or time text of the program
// and every user pattern (file names, URLs, report titles).
#pragma once

#include <QDateTime>
#include <QString>

namespace ondi {

// Formats the wall-clock date and time of dateHeure (its own date() and
// time(), whatever its time spec) by reading format left to right. Letters
// are case-insensitive and a run of the same letter is its count:
//   c          locale short date, then " " + long time unless 00:00:00
//   d dd       day; ddd dddd locale short/long day name;
//   ddddd      locale short date; dddddd (and more) locale long date
//   m mm       month, or minutes right after an h (the previous letter);
//   mmm mmmm   locale short/long month name
//   y yy       two-digit year; yyy and more: four digits
//   h hh       hour, 12-hour clock when am/pm, a/p or ampm follows before
//              the next h (outside quotes)
//   n nn, s ss minutes, seconds; z zz zzz milliseconds
//   t tt       locale short/long time
//   am/pm a/p  those letters as written, by the hour; ampm the locale's
//              AM/PM text; aaa aaaa locale short/long day name
//   e          year of the calendar; g its era (empty: Qt has no era names)
//   w          ISO 8601 week number, two digits, once per "w"
//   / :        themselves, on every machine (the named formats alone
//              follow the locale)
//   '..' ".."  the text inside
// The locale is QLocale() (the default). Its formats, which Qt writes in
// its own letters, are translated into these. A named format ("c",
// "ddddd", "t"...) inside a named format is expanded, one inside that is
// not: two levels at most.
QString FormaterDateHeure(const QString &format, const QDateTime &dateHeure);

} // namespace ondi
