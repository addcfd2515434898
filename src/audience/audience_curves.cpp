/*
 * Turns the stored audience rows of a day into per-minute curves and writes such rows out as CSV.
 * LireCourbesJour() feeds rows in date order to TCalculCourbes, which keeps a total curve, a
 * single server's curve or both, and Terminer() then adds the maximum and mean and smooths on
 * request. A zero minute counts as no data throughout: the mean and the smoothing both skip it.
 * The CSV side is separate and streams one line per row, from a table chosen by the caller.
 */
#include "audience/audience_curves.h"

#include "audience/polling_answers.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/encodings.h"
#include "foundation/texts.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ondi {

namespace {

constexpr int kTexteDate = 295;
constexpr int kTexteServeur = 193;
constexpr int kTexteEtat = 157;
constexpr int kTexteAuditeurs = 279;
constexpr int kTexteNonCommunique = 506;

} // namespace

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The caller must keep finite values
// within the range of int.
int ArrondiPair(double x)
{
    if (!std::isfinite(x))
        return 0;
    // The default rounding mode rounds halves to even.
    return static_cast<int>(std::nearbyint(x));
}

int MaximumCourbe(const TValeursCourbe &valeurs)
{
    return *std::max_element(valeurs.begin(), valeurs.end());
}

// Averages only the minutes that hold a value: 0, 10 and 15 give 12.5, rounded to 12. A curve of
// zeros gives 0 without dividing.
int MoyenneCourbe(const TValeursCourbe &valeurs)
{
    qint64 somme = 0;
    int nombre = 0;
    for (int v : valeurs)
        if (v != 0) {
            somme += v;
            ++nombre;
        }
    return nombre == 0 ? 0 : ArrondiPair(double(somme) / nombre);
}

void LisserCourbe(TValeursCourbe &valeurs)
{
    // The averages are taken from this copy; reading the array being written would let minutes
    // already smoothed leak into the next ones.
    const TValeursCourbe source = valeurs;
    for (int i = 1; i < kMinutesCourbe - 1; ++i) {
        // A gap stays a gap. Past this test the window holds at least source[i] itself, so nombre
        // cannot be zero below.
        if (source[i] == 0)
            continue;
        qint64 somme = 0;
        int nombre = 0;
        for (int j = std::max(0, i - kDemiFenetreLissage); j <= std::min(kMinutesCourbe - 1, i + kDemiFenetreLissage);
             ++j)
            if (source[j] != 0) {
                somme += source[j];
                ++nombre;
            }
        valeurs[i] = ArrondiPair(double(somme) / nombre);
    }
}

TCalculCourbes::TCalculCourbes(qint64 debutJour, qint64 serveurId, bool uniqueCourbe)
    : m_debutJour(debutJour)
    , m_serveurId(serveurId)
    , m_precedentTotal(debutJour)
    , m_precedentServeur(debutJour)
{
    m_courbes.AvecServeur = serveurId >= 0;
    // The total is dropped only when there is a server curve to show instead: with serveurId -1,
    // uniqueCourbe has no effect.
    m_courbes.AvecTotal = !(uniqueCourbe && m_courbes.AvecServeur);
}

int TCalculCourbes::minute(qint64 date) const
{
    // Whole minutes since the start of the day, so 125 seconds gives 2. The clamp keeps a date
    // outside the day within the array.
    return int(std::clamp<qint64>((date - m_debutJour) / 60, 0, kMinutesCourbe - 1));
}

// Moves a curve on to a new date, which must not be earlier than the previous one. With 40 at
// minute 3 and the next date at minute 6, close enough in time, minutes 4 and 5 receive 40; after
// a longer silence they are left as they were.
void TCalculCourbes::avancer(TValeursCourbe &valeurs, qint64 &precedent, qint64 date)
{
    // Rows sharing a date belong to one poll; returning here lets Ajouter() sum them instead of
    // starting again.
    if (date == precedent)
        return;
    const int fin = minute(date);
    if (date - precedent < kEcartComble) {
        const int debut = minute(precedent);
        for (int m = debut + 1; m < fin; ++m)
            valeurs[m] = valeurs[debut];
    }
    // Clears the minute even if an earlier poll filled it: polls at seconds 125 and 170 both fall
    // in minute 2, and the later one replaces the earlier instead of adding to it.
    valeurs[fin] = 0;
    precedent = date;
}

void TCalculCourbes::Ajouter(qint64 date, qint64 serveurId, int auditeurs)
{
    if (m_courbes.AvecTotal) {
        avancer(m_courbes.Total.Valeurs, m_precedentTotal, date);
        // Held at the top of the range: rows an older run stored may sum
        // past it.
        int &total = m_courbes.Total.Valeurs[minute(date)];
        total = int(std::min<qint64>(qint64(total) + auditeurs, std::numeric_limits<int>::max()));
    }
    if (m_courbes.AvecServeur && serveurId == m_serveurId) {
        avancer(m_courbes.Serveur.Valeurs, m_precedentServeur, date);
        // Assigned, not summed: a second row for this server at the same date replaces the first.
        m_courbes.Serveur.Valeurs[minute(date)] = auditeurs;
    }
}

TCourbesJour TCalculCourbes::Terminer(bool lisser)
{
    // Computed before the smoothing, so both figures describe the recorded values and not the
    // flattened peaks.
    for (TCourbe *courbe : {&m_courbes.Total, &m_courbes.Serveur}) {
        courbe->Maximum = MaximumCourbe(courbe->Valeurs);
        courbe->Moyenne = MoyenneCourbe(courbe->Valeurs);
    }
    if (lisser) {
        if (m_courbes.AvecTotal)
            LisserCourbe(m_courbes.Total.Valeurs);
        if (m_courbes.AvecServeur)
            LisserCourbe(m_courbes.Serveur.Valeurs);
    }
    return m_courbes;
}

TCourbesJour LireCourbesJour(qint64 debutJour, qint64 serveurId, bool uniqueCourbe, bool lisser,
                             const std::function<bool()> &arret)
{
    TCalculCourbes calcul(debutJour, serveurId, uniqueCourbe);
    const bool filtrer = uniqueCourbe && serveurId >= 0;
    QString sql = QStringLiteral("SELECT date, serveur_id, auditeurs FROM statistiques WHERE date>=? AND date<?");
    if (filtrer)
        sql += QStringLiteral(" AND serveur_id=?");
    // avancer() relies on this order to fill gaps forwards.
    sql += QStringLiteral(" ORDER BY date ASC");
    Requete requete(sql);
    // The upper bound is excluded, so a row at the next midnight belongs to the next day alone.
    requete.lier(1, debutJour).lier(2, debutJour + 86400);
    if (filtrer)
        requete.lier(3, serveurId);
    while (requete.suivante()) {
        // Stopping early still returns finished curves, built from the rows read so far.
        if (arret && arret())
            break;
        calcul.Ajouter(requete.entier(0), requete.entier(1), int(requete.entier(2)));
    }
    return calcul.Terminer(lisser);
}

// --- CSV ---------------------------------------------------------------------------------

QByteArray LigneCsv(const QStringList &champs)
{
    QString ligne;
    for (qsizetype i = 0; i < champs.size(); ++i) {
        if (i > 0)
            ligne += u';';
        // A copy, because replace() edits in place. Quotes inside a field are doubled, so a"b is
        // written "a""b".
        QString champ = champs.at(i);
        ligne += u'"' + champ.replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    return VersAnsi(ligne);
}

// The column order must match that of ChampsCsv().
QStringList EnTeteCsv()
{
    const QString date = Texte(kTexteDate);
    return {date, date + QStringLiteral(" (Unix)"), Texte(kTexteServeur), Texte(kTexteEtat), Texte(kTexteAuditeurs)};
}

// A server that is not online gets state 0 and an empty listener field, which keeps it apart from
// one online with 0 listeners.
QStringList ChampsCsv(const TLigneStatistique &ligne)
{
    const bool enLigne = ligne.Etat == kEtatAudienceOK;
    return {FormaterDate(QStringLiteral("- hh:nn:ss"), false, false, DateHeureDepuisUnixLocale(ligne.Date)),
            QString::number(ligne.Date), ligne.PseudoNul ? Texte(kTexteNonCommunique) : ligne.Pseudo,
            enLigne ? QStringLiteral("1") : QStringLiteral("0"),
            enLigne ? QString::number(ligne.Auditeurs) : QString()};
}

// Returns false only when a write fails; a stop requested through arret ends the file early and
// still returns true.
bool EcrireCsvJour(QIODevice &flux, const QString &table, qint64 debut, qint64 fin, const std::function<bool()> &arret)
{
    if (flux.write(LigneCsv(EnTeteCsv())) < 0)
        return false;
    // The table name is one of ours ("statistiques" or its temporary copy),
    // never the operator's.
    Requete requete(QStringLiteral("SELECT date, pseudo, etat, auditeurs FROM %1 LEFT JOIN serveurs ON serveur_id=id "
                                   "WHERE date>=? AND date<? ORDER BY date ASC")
                        .arg(table));
    requete.lier(1, debut).lier(2, fin);
    while (requete.suivante()) {
        if (arret && arret())
            break;
        TLigneStatistique ligne;
        ligne.Date = requete.entier(0);
        // The left join keeps rows whose server has no entry in serveurs; their name is null,
        // which ChampsCsv() replaces with a text.
        ligne.PseudoNul = requete.estNul(1);
        ligne.Pseudo = requete.texte(1);
        ligne.Etat = int(requete.entier(2));
        ligne.Auditeurs = int(requete.entier(3));
        // The line break comes before each row, so the output does not end with an empty line.
        const QByteArray octets = "\r\n" + LigneCsv(ChampsCsv(ligne));
        if (flux.write(octets) != octets.size())
            return false;
    }
    return true;
}

} // namespace ondi
