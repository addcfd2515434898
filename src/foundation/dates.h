// Dates, times of day, durations and day masks as the program shows, reads
// and stores them.
//
// "Local Unix time": moments in the database are whole seconds of LOCAL
// wall-clock time counted as if the local clock were UTC, i.e. the local
// date and time of day encoded with the Unix epoch arithmetic. 2026-07-01
// 12:00 in Paris is 1782907200 (the UTC reading of those digits), not the
// true instant 1782900000. Day boundaries are therefore multiples of 86400
// and no routine here needs the time-zone rules, except the conversions to
// true UTC for what is sent to web scripts.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>

namespace ondi {

// --- Dates as text --------------------------------------------------------

// Formats date with the language's short pattern FormatDateCourt(), whose
// "YYYY"/"YY" (upper case only) are dropped or shortened:
//   selonAnnee=false, abreger=false: the pattern unchanged;
//   selonAnnee=false, abreger=true:  years removed, one leading and one
//                                    trailing "/" or "-" removed, trimmed;
//   selonAnnee=true,  abreger=false: years removed for the current year
//                                    (separators kept), else unchanged;
//   selonAnnee=true,  abreger=true:  current year removed, other years as
//                                    "YY"; then the "/"/"-" ends and blanks go.
// A non-blank suffixe (a time pattern such as "hh:nn") follows after a
// blank; avecJour puts the translated day name (NomsJours) and a blank first.
QString FormaterDate(const QString &suffixe, bool abreger, bool avecJour, const QDateTime &date,
                     bool selonAnnee = false);

// modele is prefix % pattern % suffix. In the pattern "mmmm" and "dddd"
// become the translated month and day names, lower-cased and quoted; the
// result is prefix + formatted date + suffix. A model without two "%" has
// no date part and is returned as it is.
QString FormaterDateTraduite(const QString &modele, const QDateTime &date);

// --- Durations and times of day ---------------------------------------------

// Clock form: hours (two digits at least, may pass 24) ":" minutes, and with
// avecSecondes ":" seconds. Long form (seconds always shown): "1j 01h 01' 01"
// followed by a double quote. A negative duration counts as 0.
QString FormaterDuree(qint64 secondes, bool formeHorloge, bool avecSecondes);

// "hh:mm" for 0..1439 minutes, else an empty text.
QString MinutesVersHeure(int minute);
// "h:m" (blanks ignored) to minutes since midnight; -1 when not a valid
// time of day (hours 0..23, minutes 0..59, decimal digits only).
int HeureVersMinutes(const QString &texte);
// "hh:mm-hh:mm" (blanks ignored) into two minute counts; true when the start
// is valid and the end not before it.
bool AnalyserPlageHoraire(const QString &texte, int &debut, int &fin);

// --- Local Unix time (see the top of this file) -----------------------------

// The local wall-clock reading of a moment, as local Unix time.
qint64 UnixLocale(const QDateTime &dateHeure);
// The local date-time (Qt::LocalTime) whose wall clock a local Unix time
// holds. For a reading skipped by the spring daylight-saving change Qt
// reports the value invalid, yet date() and time() still hold the reading,
// which is all the formatter uses.
QDateTime DateHeureDepuisUnixLocale(qint64 t);
// Now, as local Unix time.
qint64 MaintenantUnixLocale();

qint64 DebutJour(qint64 t); // 00:00:00 of t's day
qint64 FinJour(qint64 t);   // DebutJour(t) + 86399
int JourSemaine(qint64 t);  // 1 Monday .. 7 Sunday

// The same instant in UTC under the time-zone rules now in force; the value
// unchanged when it cannot be converted. The QDateTime result carries
// Qt::UTC; the wall-clock reading of the argument is what is converted.
QDateTime LocaleVersUTC(const QDateTime &dateHeure);
// Local Unix time to true Unix time (every moment sent to a web script).
qint64 UnixLocaleVersUTC(qint64 t);

// The true Unix time of a local Unix time under the system's time-zone
// rules, for lengths and orders that must not jump with the clock. A
// reading the clock shows twice (the hour repeated when it goes back) is
// the first pass unless secondPassage; a reading the clock skips (the hour
// lost when it goes forward) cannot have been seen and is read with the
// offset in force before the change, so it keeps its distance to the
// readings before it. Cheap for readings away from a change: reports call
// it for every row.
qint64 UnixLocaleVersVraie(qint64 t, bool secondPassage = false);
// The local wall-clock reading (local Unix time) of the true Unix time u.
qint64 UnixVraieVersLocale(qint64 u);
// The local readings the clock shows twice after it went back: [Debut, Fin)
// in local Unix time; Debut is -1 when t is not one of them.
struct TPlageRepetee
{
    qint64 Debut = -1;
    qint64 Fin = -1;
};
TPlageRepetee PlageRepetee(qint64 t);

// --- Day numbers ------------------------------------------------------------

// Days since 1899-12-30 (stored day dates such as telechargements.debut/fin).
int NumeroJour(const QDate &date);
QDate DateDepuisNumeroJour(int numero);

// --- Day flags and masks ----------------------------------------------------

// Seven flags, Monday first.
using TJours = std::array<bool, 7>;
// Bit 0 Monday .. bit 6 Sunday.
int JoursVersMasque(const TJours &jours);
// The flags of a mask 0..127, weights taken from Sunday (64) down to Monday.
TJours MasqueVersJours(int masque);

} // namespace ondi
