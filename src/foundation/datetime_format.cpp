/*
 * Writes a date and time by walking a pattern letter by letter and appending to one output text.
 * FormaterDateHeure builds a Formateur for the moment and starts ajouter at level 1. When a letter
 * names a locale format, ajouter takes Qt's pattern from the locale, has depuisFormatQt rewrite it
 * in this formatter's own letters, and calls itself one level deeper on the result. That
 * translation must therefore quote whatever the formatter would otherwise read as a letter or a
 * quote.
 */
#include "foundation/datetime_format.h"

#include <QLocale>

namespace ondi {
namespace {

// The caller's pattern is level 1 and a locale format it names is level 2. At level 3 ajouter
// writes nothing, which bounds the recursion whatever a locale format contains.
constexpr int kNiveauxMax = 2;

// Changes a to z only; accented letters and signs keep their own code and so match none of the
// pattern letters.
char16_t majuscule(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? char16_t(u - 32) : u;
}

bool estLettre(char16_t u)
{
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// chiffres is a minimum width: longer numbers are not cut.
QString nombre(int valeur, int chiffres)
{
    return QString::number(valeur).rightJustified(chiffres, u'0');
}

// Literal text for our formatter, in whichever quote it does not contain.
QString citer(const QString &texte)
{
    if (texte.isEmpty())
        return {};
    if (!texte.contains(u'"'))
        return u'"' + texte + u'"';
    if (!texte.contains(u'\''))
        return u'\'' + texte + u'\'';
    // Text holding both kinds of quote loses its double ones, as nothing can escape them in a
    // pattern.
    QString sans = texte;
    sans.remove(u'"');
    return u'"' + sans + u'"';
}

// Qt writes the locale's formats in its own letters (M month, m minutes, H
// hour, AP, t time zone); our letters differ. The time zone has no letter of
// ours and is left out, as the formats this mirrors never carried one.
QString depuisFormatQt(const QString &qt)
{
    // For example "h:mm AP" becomes "h:nn ampm", and "HH 'h' mm" becomes hh "h" nn, where the
    // quotes keep the middle h from being read as an hour.
    QString sortie;
    const qsizetype n = qt.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = qt[i];
        if (c == u'\'') {
            // '' is a quote character, inside or outside quoted text.
            QString litteral;
            ++i;
            if (i < n && qt[i] == u'\'') {
                sortie += citer(QStringLiteral("'"));
                ++i;
                continue;
            }
            // Reads up to the closing quote, a doubled quote standing for one apostrophe. Without
            // a closing quote the rest of the pattern is literal.
            while (i < n) {
                if (qt[i] == u'\'') {
                    if (i + 1 < n && qt[i + 1] == u'\'') {
                        litteral += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                litteral += qt[i++];
            }
            sortie += citer(litteral);
            continue;
        }
        if (!estLettre(c.unicode())) {
            // A bare double quote is plain text to Qt but would open quoted text in our patterns,
            // so it is wrapped in apostrophes.
            if (c == u'"')
                sortie += citer(QStringLiteral("\""));
            else
                sortie += c;
            ++i;
            continue;
        }
        qsizetype compte = 1;
        while (i + compte < n && qt[i + compte] == c)
            ++compte;
        const int k = int(compte);
        switch (c.unicode()) {
        case u'd':
            // Capped at four because five or more "d" name a whole locale date in our letters.
            sortie += QString(qMin(k, 4), u'd');
            break;
        case u'M':
            sortie += QString(qMin(k, 4), u'm');
            break;
        case u'y':
            sortie += k <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case u'h':
        case u'H':
            sortie += QString(qMin(k, 2), u'h');
            break;
        case u'm':
            // Minutes become "n" rather than "m", so they stay minutes even where no hour stands
            // before them.
            sortie += QString(qMin(k, 2), u'n');
            break;
        case u's':
            sortie += QString(qMin(k, 2), u's');
            break;
        case u'z':
            sortie += k == 1 ? QStringLiteral("z") : QStringLiteral("zzz");
            break;
        case u't':
            // Nothing is written for the zone; if it stood at the end, the blank before it goes
            // with the final trim.
            break;
        case u'A':
        case u'a':
            sortie += QStringLiteral("ampm");
            // "AP" is one marker made of two different letters, so the P is counted in here;
            // otherwise it would come out as literal text on the next turn.
            if (k == 1 && i + 1 < n && (qt[i + 1] == u'P' || qt[i + 1] == u'p'))
                ++compte;
            break;
        default:
            // A letter without a meaning to Qt is text, and is quoted because it may have one
            // here, as "w" does.
            sortie += citer(QString(k, c));
            break;
        }
        i += compte;
    }
    return sortie.trimmed();
}

// Holds one moment and the default locale as it was at construction. ajouter keeps its position
// and last letter in local variables, so a nested call does not disturb the pattern that called
// it.
class Formateur
{
public:
    explicit Formateur(const QDateTime &dateHeure)
        : m_date(dateHeure.date())
        , m_heure(dateHeure.time().isValid() ? dateHeure.time() : QTime(0, 0))
    {
    }

    void ajouter(const QString &format, int niveau, QString &sortie);

private:
    QString formatLocale(bool date, QLocale::FormatType type) const
    {
        return depuisFormatQt(date ? m_locale.dateFormat(type) : m_locale.timeFormat(type));
    }
    bool douzeHeures(const QString &format, qsizetype depuis) const;

    QLocale m_locale;
    QDate m_date;
    QTime m_heure;
};

// Whether an "h" at this point shows the 12-hour clock: an am/pm, a/p or
// ampm comes later, outside quotes, before the next "h".
bool Formateur::douzeHeures(const QString &format, qsizetype depuis) const
{
    // The scan covers only this pattern from depuis on. In "hh:nn hh am/pm" the first hour meets
    // the second "h" and stays on 24 hours, while the second finds the marker. An unclosed quote
    // makes the rest literal, so no marker can follow.
    const qsizetype n = format.size();
    qsizetype i = depuis;
    while (i < n) {
        const char16_t c = majuscule(format[i]);
        if (c == u'\'' || c == u'"') {
            const qsizetype fin = format.indexOf(format[i], i + 1);
            if (fin < 0)
                return false;
            i = fin + 1;
            continue;
        }
        if (c == u'H')
            return false;
        if (c == u'A') {
            const QStringView reste = QStringView(format).mid(i);
            if (reste.startsWith(u"am/pm", Qt::CaseInsensitive) || reste.startsWith(u"a/p", Qt::CaseInsensitive)
                || reste.startsWith(u"ampm", Qt::CaseInsensitive))
                return true;
        }
        ++i;
    }
    return false;
}

void Formateur::ajouter(const QString &format, int niveau, QString &sortie)
{
    if (niveau > kNiveauxMax)
        return;
    const qsizetype n = format.size();
    qsizetype i = 0;
    // Only unquoted letters update this, so separators and quoted text between "h" and "m" do not
    // matter: "hh:mm" gives minutes. In "hh:nn mm" the last letter is N, so "mm" is the month.
    char16_t derniereLettre = u' ';
    const int annee = m_date.year();

    while (i < n) {
        const QChar depart = format[i++];
        char16_t jeton = majuscule(depart);
        // Keeps the letter as typed, since jeton may turn from M to N below while the run to count
        // is still made of "m".
        const char16_t lettre = jeton;
        if (estLettre(jeton)) {
            if (jeton == u'M' && derniereLettre == u'H')
                jeton = u'N';
            derniereLettre = jeton;
        }
        // Consumes the rest of the run and returns its full length. The cases that cap the result
        // still skip every letter, so "hhhh" prints one hour of at least two digits.
        auto compter = [&] {
            int compte = 1;
            while (i < n && majuscule(format[i]) == lettre) {
                ++i;
                ++compte;
            }
            return compte;
        };
        // i has already passed the current letter, hence i - 1 here, and hence the skips below are
        // one less than the marker's length: 4 for "am/pm".
        const QStringView ici = QStringView(format).mid(i - 1);

        switch (jeton) {
        case u'Y': {
            const int compte = compter();
            sortie += compte <= 2 ? nombre(qAbs(annee) % 100, 2) : nombre(annee, 4);
            break;
        }
        case u'E': {
            const int compte = compter();
            // Differs from "y" in the long form only, which is not padded: the year 987 gives
            // "987" here and "0987" there.
            sortie += compte <= 2 ? nombre(qAbs(annee) % 100, 2) : QString::number(annee);
            break;
        }
        case u'G':
            compter();
            break;
        case u'M': {
            const int compte = compter();
            if (compte <= 2)
                sortie += nombre(m_date.month(), compte);
            else
                sortie += m_locale.monthName(m_date.month(), compte == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        }
        case u'D': {
            const int compte = compter();
            switch (compte) {
            case 1:
            case 2:
                sortie += nombre(m_date.day(), compte);
                break;
            case 3:
                sortie += m_locale.dayName(m_date.dayOfWeek(), QLocale::ShortFormat);
                break;
            case 4:
                sortie += m_locale.dayName(m_date.dayOfWeek(), QLocale::LongFormat);
                break;
            case 5:
                ajouter(formatLocale(true, QLocale::ShortFormat), niveau + 1, sortie);
                break;
            default:
                ajouter(formatLocale(true, QLocale::LongFormat), niveau + 1, sortie);
                break;
            }
            break;
        }
        case u'H': {
            // The run must be consumed before douzeHeures looks ahead from i; otherwise the second
            // "h" of "hh" would end its search at once.
            const int compte = qMin(compter(), 2);
            int heure = m_heure.hour();
            if (douzeHeures(format, i)) {
                // On the 12-hour clock 0 becomes 12, 13 becomes 1, and 12 stays 12.
                if (heure == 0)
                    heure = 12;
                else if (heure > 12)
                    heure -= 12;
            }
            sortie += nombre(heure, compte);
            break;
        }
        case u'N':
            sortie += nombre(m_heure.minute(), qMin(compter(), 2));
            break;
        case u'S':
            sortie += nombre(m_heure.second(), qMin(compter(), 2));
            break;
        case u'Z':
            sortie += nombre(m_heure.msec(), qMin(compter(), 3));
            break;
        case u'T':
            ajouter(formatLocale(false, compter() == 1 ? QLocale::ShortFormat : QLocale::LongFormat), niveau + 1,
                    sortie);
            break;
        case u'W':
            sortie += nombre(m_date.weekNumber(), 2);
            break;
        case u'A': {
            const bool apresMidi = m_heure.hour() >= 12;
            if (ici.startsWith(u"am/pm", Qt::CaseInsensitive)) {
                // Copied from the pattern itself, so its case is kept: at 15:00 "AM/PM" gives "PM"
                // and "am/pm" gives "pm".
                sortie += ici.mid(apresMidi ? 3 : 0, 2);
                i += 4;
            } else if (ici.startsWith(u"a/p", Qt::CaseInsensitive)) {
                sortie += ici.mid(apresMidi ? 2 : 0, 1);
                i += 2;
            } else if (ici.startsWith(u"ampm", Qt::CaseInsensitive)) {
                sortie += apresMidi ? m_locale.pmText() : m_locale.amText();
                i += 3;
            } else if (ici.startsWith(u"aaaa", Qt::CaseInsensitive)) {
                sortie += m_locale.dayName(m_date.dayOfWeek(), QLocale::LongFormat);
                i += 3;
            } else if (ici.startsWith(u"aaa", Qt::CaseInsensitive)) {
                sortie += m_locale.dayName(m_date.dayOfWeek(), QLocale::ShortFormat);
                i += 2;
            } else {
                sortie += depart;
            }
            break;
        }
        case u'C':
            compter();
            ajouter(formatLocale(true, QLocale::ShortFormat), niveau + 1, sortie);
            // Milliseconds are not looked at, so half a second past midnight still shows the date
            // alone.
            if (m_heure.hour() != 0 || m_heure.minute() != 0 || m_heure.second() != 0) {
                sortie += u' ';
                ajouter(formatLocale(false, QLocale::LongFormat), niveau + 1, sortie);
            }
            break;
        // The pattern's own separators, whatever the machine's locale: the
        // same pattern gives the same text on every machine, and the
        // declarations, reports and archive built from it stay the files
        // their readers expect.
        case u'/':
        case u':':
            sortie += depart;
            break;
        case u'\'':
        case u'"': {
            // A quote that is never closed takes the rest of the pattern as text, and the qMin
            // below then keeps i from passing the end.
            qsizetype fin = format.indexOf(depart, i);
            if (fin < 0)
                fin = n;
            sortie += QStringView(format).mid(i, fin - i);
            i = qMin(fin + 1, n);
            break;
        }
        default:
            // Anything else is copied as typed, including letters without a meaning here; depart
            // rather than jeton keeps their case.
            sortie += depart;
            break;
        }
    }
}

} // namespace

QString FormaterDateHeure(const QString &format, const QDateTime &dateHeure)
{
    QString sortie;
    Formateur(dateHeure).ajouter(format, 1, sortie);
    return sortie;
}

} // namespace ondi
