/*
 * Turns dates, durations, times of day and day masks into text or numbers, and some of them back.
 * A date's text starts as a pattern that is adjusted first (years dropped, names quoted, suffix
 * added) and then handed to FormaterDateHeure. Local Unix time comes from reading the local clock
 * and labelling its digits as UTC, so day arithmetic is a floor division by 86400. Conversions
 * that follow the zone rules either ask Qt for one value or walk a per-thread window of offset
 * segments, which fenetreDecalages refills when the queried moment lies outside it.
 */
#include "foundation/dates.h"

#include <vector>

#include <QTimeZone>

#include "foundation/datetime_format.h"
#include "foundation/strings.h"
#include "foundation/texts.h"

namespace ondi {
namespace {

constexpr qint64 kSecondesJour = 86400;

QString sansAnnees(QString format)
{
    format = RemplacerTout(QStringLiteral("YYYY"), QString(), format);
    return RemplacerTout(QStringLiteral("YY"), QString(), format);
}

bool estSeparateurDate(QChar c)
{
    return c == u'/' || c == u'-';
}

// Takes at most one separator from each end: "DD/MM/YYYY" without its year is "DD/MM/", which
// becomes "DD/MM".
QString sansSeparateursAuxBouts(QString format)
{
    format = format.trimmed();
    if (!format.isEmpty() && estSeparateurDate(format.front()))
        format.remove(0, 1);
    if (!format.isEmpty() && estSeparateurDate(format.back()))
        format.chop(1);
    return format.trimmed();
}

// A translated name enters a pattern as literal text, so its letters are
// not read as pattern letters.
QString litteral(const QString &texte)
{
    // The quote chosen is one the text does not contain. When it contains both kinds, the
    // apostrophes are dropped, since the pattern has no way to escape a quote inside quotes.
    const QChar guillemet = texte.contains(u'"') ? u'\'' : u'"';
    QString propre = texte;
    propre.remove(guillemet);
    return guillemet + propre + guillemet;
}

QString deuxChiffres(qint64 valeur)
{
    return QString::number(valeur).rightJustified(2, u'0');
}

// Decimal digits only: the sign and hexadecimal forms a general integer
// reader would take are not times of day.
bool lireEntier(QStringView texte, int &valeur)
{
    // Nine digits at most keep the value below 1000000000, which fits an int, so toInt cannot
    // overflow.
    if (texte.isEmpty() || texte.size() > 9)
        return false;
    for (const QChar c : texte) {
        if (c < u'0' || c > u'9')
            return false;
    }
    valeur = texte.toInt();
    return true;
}

// Floor division for a positive b. C++ truncates toward zero, which would put -1 in day 0; here -1
// / 86400 gives q = 0 with a remainder, hence day -1.
qint64 diviserVersLeBas(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The zone's offsets around a moment: each segment is a span of true time
// [Debut, Fin) under one offset, in order.
struct TSegmentDecalage
{
    qint64 Debut;
    qint64 Fin;
    // Seconds to add to true time to get the local reading.
    qint64 Decalage;
};

struct TFenetreDecalages
{
    // The defaults form an empty range, so the first call on a thread fails the test and fills the
    // window.
    qint64 DebutLocal = 1; // the local readings the window answers for
    qint64 FinLocal = 0;
    std::vector<TSegmentDecalage> Segments;
};

const TFenetreDecalages &fenetreDecalages(qint64 t)
{
    // One per thread: the report workers convert at the same time as the
    // main thread. A window spans two years, so that a report read in
    // another order than its dates seldom asks the zone again. No offset
    // passes a day, so the local readings within a year of t lie in the
    // instants within a year and a day.
    constexpr qint64 kDemiFenetre = 366 * kSecondesJour;
    thread_local TFenetreDecalages f;
    // The reference returned is to the thread's own window: a later call on the same thread may
    // refill it, so callers finish with the segments before asking again.
    if (t >= f.DebutLocal && t < f.FinLocal)
        return f;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const qint64 debut = t - kDemiFenetre - kSecondesJour;
    const qint64 fin = t + kDemiFenetre + kSecondesJour;
    f.Segments.clear();
    qint64 depuis = debut;
    qint64 decalage = zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(debut, QTimeZone::utc()));
    const auto changements = zone.transitions(QDateTime::fromSecsSinceEpoch(debut + 1, QTimeZone::utc()),
                                              QDateTime::fromSecsSinceEpoch(fin - 1, QTimeZone::utc()));
    for (const QTimeZone::OffsetData &c : changements) {
        const qint64 a = c.atUtc.toSecsSinceEpoch();
        // A change that keeps the same offset opens no new segment, so two neighbouring segments
        // differ in offset, and the segments cover the window without gaps.
        if (a <= depuis || a >= fin || c.offsetFromUtc == decalage)
            continue;
        f.Segments.push_back({depuis, a, decalage});
        depuis = a;
        decalage = c.offsetFromUtc;
    }
    // Closes the last span. A zone without changes still gets this one segment, so the list is not
    // empty.
    f.Segments.push_back({depuis, fin, decalage});
    f.DebutLocal = t - kDemiFenetre;
    f.FinLocal = t + kDemiFenetre;
    return f;
}

} // namespace

QString FormaterDate(const QString &suffixe, bool abreger, bool avecJour, const QDateTime &date, bool selonAnnee)
{
    QString format = FormatDateCourt();
    if (!selonAnnee) {
        if (abreger)
            format = sansAnnees(format);
    } else if (date.date().year() == QDate::currentDate().year()) {
        format = sansAnnees(format);
    } else if (abreger) {
        format = RemplacerTout(QStringLiteral("YYYY"), QStringLiteral("YY"), format);
    }
    // The ends are cleaned before the suffix is added; afterwards the separator left by the year
    // would sit inside the text, as in "DD/MM/ hh:nn".
    if (abreger)
        format = sansSeparateursAuxBouts(format);

    const QString suite = suffixe.trimmed();
    if (!suite.isEmpty())
        format = (format + u' ' + suite).trimmed();

    QString texte = FormaterDateHeure(format, date);
    const int jour = date.date().dayOfWeek();
    // An invalid date has day of week 0 and gets no name. The name is added after formatting, so
    // its letters are not read as pattern letters.
    if (avecJour && jour >= 1)
        texte = NomsJours().value(jour - 1) + u' ' + texte;
    return texte;
}

QString FormaterDateTraduite(const QString &modele, const QDateTime &date)
{
    // The first two "%" delimit the pattern; a later one stays in the suffix as text.
    const qsizetype debut = modele.indexOf(u'%');
    const qsizetype fin = debut < 0 ? -1 : modele.indexOf(u'%', debut + 1);
    if (fin < 0)
        return modele;

    QString format = modele.mid(debut + 1, fin - debut - 1);
    const QDate jour = date.date();
    // With the month name "mars", "dd mmmm" becomes dd "mars", and the formatter then copies the
    // quoted part unchanged. An invalid date has no month or day to look up, so the pattern stays
    // as it is.
    if (jour.isValid()) {
        format = RemplacerTout(QStringLiteral("mmmm"), litteral(NomsMois().value(jour.month() - 1).toLower()), format);
        format = RemplacerTout(QStringLiteral("dddd"), litteral(NomsJours().value(jour.dayOfWeek() - 1).toLower()),
                               format);
    }
    return modele.left(debut) + FormaterDateHeure(format, date) + modele.mid(fin + 1);
}

QString FormaterDuree(qint64 secondes, bool formeHorloge, bool avecSecondes)
{
    if (secondes < 0)
        secondes = 0;
    // The clock form uses the total hours, the long form splits off days: 90061 seconds is
    // 25:01:01 or 1j 01h 01' 01".
    const qint64 heures = secondes / 3600;
    const qint64 minutes = (secondes % 3600) / 60;
    const qint64 reste = secondes % 60;

    if (formeHorloge) {
        QString texte = deuxChiffres(heures) + u':' + deuxChiffres(minutes);
        if (avecSecondes)
            texte += u':' + deuxChiffres(reste);
        return texte;
    }

    // A number is padded only when a larger unit precedes it.
    QString texte;
    // Once a unit has been written, the smaller ones follow even when zero: 3605 seconds gives 1h
    // 00' 05", while 5 seconds gives 5".
    bool precede = false;
    auto ajouter = [&](qint64 valeur, const QString &unite) {
        texte += u' ' + (precede ? deuxChiffres(valeur) : QString::number(valeur)) + unite;
        precede = true;
    };
    if (secondes >= kSecondesJour)
        ajouter(secondes / kSecondesJour, QStringLiteral("j"));
    if (heures % 24 != 0 || precede)
        ajouter(heures % 24, QStringLiteral("h"));
    if (minutes != 0 || precede)
        ajouter(minutes, QStringLiteral("'"));
    ajouter(reste, QString());
    return texte.trimmed() + u'"';
}

QString MinutesVersHeure(int minute)
{
    if (minute < 0 || minute > 1439)
        return {};
    return deuxChiffres(minute / 60) + u':' + deuxChiffres(minute % 60);
}

int HeureVersMinutes(const QString &texte)
{
    QString propre = texte;
    propre.remove(u' ');
    const qsizetype deuxPoints = propre.indexOf(u':');
    if (deuxPoints < 0)
        return -1;
    int heures = 0;
    int minutes = 0;
    // The split is at the first colon, so "8:05:00" fails on the second part "05:00". "8:05" gives
    // 8 * 60 + 5 = 485.
    if (!lireEntier(QStringView(propre).left(deuxPoints), heures)
        || !lireEntier(QStringView(propre).mid(deuxPoints + 1), minutes))
        return -1;
    if (heures > 23 || minutes > 59)
        return -1;
    return heures * 60 + minutes;
}

bool AnalyserPlageHoraire(const QString &texte, int &debut, int &fin)
{
    QString propre = texte;
    propre.remove(u' ');
    const qsizetype tiret = propre.indexOf(u'-');
    if (tiret < 0)
        return false;
    debut = HeureVersMinutes(propre.left(tiret));
    fin = HeureVersMinutes(propre.mid(tiret + 1));
    // An end before the start is refused, so "22:00-06:00" (1320 and 360) returns false, as does
    // an unreadable end, which is -1. Both outputs have been written by then, so they hold usable
    // values only on true.
    return debut >= 0 && fin >= debut;
}

qint64 UnixLocale(const QDateTime &dateHeure)
{
    const QDateTime locale = dateHeure.toLocalTime();
    return QDateTime(locale.date(), locale.time(), Qt::UTC).toSecsSinceEpoch();
}

QDateTime DateHeureDepuisUnixLocale(qint64 t)
{
    const QDateTime horloge = QDateTime::fromSecsSinceEpoch(t, Qt::UTC);
    return QDateTime(horloge.date(), horloge.time(), Qt::LocalTime);
}

qint64 MaintenantUnixLocale()
{
    return UnixLocale(QDateTime::currentDateTime());
}

qint64 DebutJour(qint64 t)
{
    // Flooring keeps moments before 1970 in their own day: -1 gives -86400, and FinJour then gives
    // -1.
    return diviserVersLeBas(t, kSecondesJour) * kSecondesJour;
}

qint64 FinJour(qint64 t)
{
    return DebutJour(t) + kSecondesJour - 1;
}

int JourSemaine(qint64 t)
{
    // Day 0, 1970-01-01, was a Thursday.
    const qint64 jour = diviserVersLeBas(t, kSecondesJour);
    // The second % 7 is needed because the remainder is negative before 1970: day -4 gives -1,
    // then 6, hence 7, a Sunday. Day 0 gives 3, hence 4.
    return int(((jour + 3) % 7 + 7) % 7) + 1;
}

QDateTime LocaleVersUTC(const QDateTime &dateHeure)
{
    const QDateTime locale(dateHeure.date(), dateHeure.time(), Qt::LocalTime);
    if (!locale.isValid())
        return dateHeure;
    return locale.toUTC();
}

qint64 UnixLocaleVersUTC(qint64 t)
{
    const QDateTime horloge = QDateTime::fromSecsSinceEpoch(t, Qt::UTC);
    const QDateTime locale(horloge.date(), horloge.time(), Qt::LocalTime);
    return locale.isValid() ? locale.toSecsSinceEpoch() : t;
}

qint64 UnixLocaleVersVraie(qint64 t, bool secondPassage)
{
    const std::vector<TSegmentDecalage> &segments = fenetreDecalages(t).Segments;
    qint64 premier = 0;
    bool trouve = false;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const TSegmentDecalage &s = segments[i];
        const qint64 u = t - s.Decalage;
        // Each offset is tried in turn, and a candidate counts only if it falls within that
        // offset's own span. In Paris in autumn, 02:30 matches 00:30 UTC under +2 h and again
        // 01:30 UTC under +1 h; secondPassage waits for the second match.
        if (u >= s.Debut && u < s.Fin) {
            if (trouve || !secondPassage)
                return u;
            premier = u;
            trouve = true;
        } else if (!trouve && i + 1 < segments.size() && u >= s.Fin
                   && t < segments[i + 1].Debut + segments[i + 1].Decalage) {
            // Skipped by the change that ends this segment.
            return u;
        }
    }
    // A reading shown once has no second match, so secondPassage then gets the only one found.
    return trouve ? premier : t;
}

qint64 UnixVraieVersLocale(qint64 u)
{
    // The window around u read as a local time holds the instant u too.
    for (const TSegmentDecalage &s : fenetreDecalages(u).Segments) {
        if (u >= s.Debut && u < s.Fin)
            return u + s.Decalage;
    }
    return u;
}

TPlageRepetee PlageRepetee(qint64 t)
{
    const std::vector<TSegmentDecalage> &segments = fenetreDecalages(t).Segments;
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        const qint64 changement = segments[i].Fin;
        // When the clock goes back, the new offset is smaller and debut comes before fin: a change
        // at 01:00 UTC from +2 h to +1 h repeats 02:00 to 03:00. When it goes forward, debut lies
        // after fin and the test cannot hold.
        const qint64 debut = changement + segments[i + 1].Decalage;
        const qint64 fin = changement + segments[i].Decalage;
        if (t >= debut && t < fin)
            return {debut, fin};
    }
    return {};
}

// 1970-01-01 is day 25569.
int NumeroJour(const QDate &date)
{
    return int(QDate(1899, 12, 30).daysTo(date));
}

QDate DateDepuisNumeroJour(int numero)
{
    return QDate(1899, 12, 30).addDays(numero);
}

int JoursVersMasque(const TJours &jours)
{
    int masque = 0;
    for (int i = 0; i < 7; ++i) {
        if (jours[i])
            masque |= 1 << i;
    }
    return masque;
}

TJours MasqueVersJours(int masque)
{
    TJours jours{};
    // Weights are subtracted from the largest down: 5 skips 64 to 8, takes 4 (Wednesday), then 1
    // (Monday). This relies on a mask of at most 127; 128 would set all seven flags.
    for (int i = 6; i >= 0; --i) {
        const int poids = 1 << i;
        if (masque >= poids) {
            jours[i] = true;
            masque -= poids;
        }
    }
    return jours;
}

} // namespace ondi
