#include "foundation/datetime_format.h"

#include "french_locale_fixture.h"

using namespace ondi;

namespace {

QDateTime moment(int a, int mo, int j, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(a, mo, j), QTime(h, mi, s, ms));
}

struct CasFormat
{
    const char *format;
    QDateTime quand;
    const char *attendu;
};

class FormateurDateHeure : public test::SousLocaleFrancaise
{
};

} // namespace

TEST_F(FormateurDateHeure, LettresDuTableau)
{
    // Monday 14 December 2026, ISO week 51.
    const QDateTime lundi = moment(2026, 12, 14, 13, 5, 9, 42);
    const CasFormat cas[] = {
        {"dd/mm/yyyy hh:nn:ss", lundi, "14/12/2026 13:05:09"},
        {"d/m/y h:n:s", moment(2026, 1, 5, 7, 8, 9), "5/1/26 7:8:9"},
        {"DD/MM/YYYY", lundi, "14/12/2026"},
        {"yyy|yyyyy", lundi, "2026|2026"},
        {"hh:mm", lundi, "13:05"},
        // Only right after an "h" is "m" the minutes.
        {"hh:nn:mm", lundi, "13:05:12"},
        {"hhh:nnn:sss", moment(2026, 1, 5, 7, 8, 9), "07:08:09"},
        {"ddd dddd mmm mmmm", lundi, "lun. lundi déc. décembre"},
        {"aaa|aaaa", lundi, "lun.|lundi"},
        {"z|zz|zzz|zzzz", lundi, "42|42|042|042"},
        {"ww", lundi, "5151"},
        {"w", moment(2026, 1, 1, 0, 0, 0), "01"},
        {"W-w", moment(2027, 1, 1, 0, 0, 0), "53-53"},
        {"h am/pm", lundi, "1 pm"},
        {"hh AM/PM", moment(2026, 1, 5, 0, 30, 0), "12 AM"},
        {"h a/p", moment(2026, 1, 5, 12, 0, 0), "12 p"},
        {"h:nn ampm", lundi, "1:05 PM"},
        // The am/pm after the next "h" belongs to that one.
        {"hh hh am/pm", lundi, "13 01 pm"},
        // A quoted am/pm is text and does not switch the clock.
        {"h 'am/pm'", lundi, "13 am/pm"},
        {"'le' d \"de\" mmmm", lundi, "le 14 de décembre"},
        {"'ouvert", lundi, "ouvert"},
        {"x#!", lundi, "x#!"},
        {"ddddd", lundi, "14/12/2026"},
        {"dddddd", lundi, "lundi 14 décembre 2026"},
        {"t|tt", lundi, "13:05|13:05:09"},
        {"c", moment(2026, 12, 14, 0, 0, 0), "14/12/2026"},
        {"c", lundi, "14/12/2026 13:05:09"},
        {"e", lundi, "26"},
        {"eeee", lundi, "2026"},
    };
    for (const CasFormat &c : cas)
        EXPECT_EQ(FormaterDateHeure(QString::fromUtf8(c.format), c.quand), QString::fromUtf8(c.attendu)) << c.format;
}

// A pattern's "/" and ":" are its own on every machine: a file made from it
// is the same whatever the system's locale. The named formats alone follow
// the locale, separators and order.
TEST_F(FormateurDateHeure, SeparateursDuModeleSousToutesLesLocales)
{
    const struct
    {
        QLocale locale;
        const char *c; // the locale's short date
    } cas[] = {
        {QLocale(QLocale::French, QLocale::France), "14/12/2026"},
        {QLocale(QLocale::German, QLocale::Germany), "14.12.26"},
        {QLocale(QLocale::Finnish, QLocale::Finland), "14.12.2026"},
        {QLocale(QLocale::Turkish, QLocale::Turkey), "14.12.2026"},
        {QLocale::c(), "14 Dec 2026"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        EXPECT_EQ(FormaterDateHeure(QStringLiteral("dd/mm/yyyy - hh:nn:ss"), moment(2026, 12, 14, 13, 5, 9)),
                  QStringLiteral("14/12/2026 - 13:05:09"));
        EXPECT_EQ(FormaterDateHeure(QStringLiteral("yyyy/mm/dd':'hh:mm"), moment(2026, 12, 14, 13, 5, 9)),
                  QStringLiteral("2026/12/14:13:05"));
        EXPECT_EQ(FormaterDateHeure(QStringLiteral("c"), moment(2026, 12, 14, 0, 0, 0)), QString::fromUtf8(c.c));
    }
}
