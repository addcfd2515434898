/*
 * Converts weekly schedules to and from their stored text and answers what runs now, what comes
 * next and which ranges collide. A moment is a count of seconds in local time, split into a
 * weekday from 0 and a minute of the day; that pair indexes either an event's Jours or the week
 * map. RemplirPlanning has to paint the map before the searches for the next event or
 * TextePlanning read it, and from the same list in the same order, because its cells hold list
 * indices. The questions about the current event and about overlaps read the lists directly and
 * need no map.
 */
#include "titling/weekly_planning.h"

#include "foundation/dates.h"
#include "foundation/texts.h"

#include <QStringView>

#include <algorithm>

namespace ondi {

namespace {

// Tells lireMinute which end of a range it reads, because the same number is treated differently:
// -30 gives 0 as a start but -1 as an end.
enum class Bout { Debut, Fin };

// A stored minute: -1 is the unset mark. Any other number outside the day can
// only come from an imported or hand-edited row; the day keeps the part of
// the range that falls inside it, as the advertising planner always meant to
// (an ad-free broadcast ending "at 25:00" blocks up to 23:59): a start before
// the day reads 0 and an end past it 1439, while a start past the day or an
// end before it leaves nothing of the day (unset). Text that is not a number
// stays unset.
qint32 lireMinute(QStringView texte, Bout bout)
{
    bool ok = false;
    // Parsed as 64 bits so that a large number is still clamped by the tests below; one too long
    // even for that clears ok and reads as unset.
    const qlonglong valeur = texte.toLongLong(&ok);
    if (!ok || valeur == -1)
        return -1;
    if (valeur < 0)
        return bout == Bout::Debut ? 0 : -1;
    if (valeur >= kMinutesJour)
        return bout == Bout::Fin ? kMinutesJour - 1 : -1;
    return qint32(valeur);
}

// Reads one day's item: "1*480$600" gives an active day from minute 480 to minute 600. A part
// whose mark is absent keeps the default of TPlageJour.
TPlageJour lireItem(QStringView item)
{
    TPlageJour plage;
    // Only the first character decides, so "0", a space or a minus sign gives an inactive day, and
    // an empty item is tested before front() is called.
    plage.Actif = !item.isEmpty() && item.front() >= u'1' && item.front() <= u'9' ? 1 : 0;
    const qsizetype etoile = item.indexOf(u'*');
    const qsizetype dollar = item.indexOf(u'$');
    // The start needs both marks in this order, while the end below needs only the "$".
    if (etoile >= 0 && dollar > etoile)
        plage.Debut = lireMinute(item.mid(etoile + 1, dollar - etoile - 1), Bout::Debut);
    if (dollar >= 0)
        plage.Fin = lireMinute(item.mid(dollar + 1), Bout::Fin);
    return plage;
}

int minuteDuJour(qint64 moment)
{
    // The division drops the seconds: 08:30:59 is minute 510, the same as 08:30:00.
    return int((moment - DebutJour(moment)) / 60);
}

int indexJour(qint64 moment)
{
    // JourSemaine counts from 1, the day arrays from 0.
    return JourSemaine(moment) - 1;
}

const TPlageJour &plage(const TJoursPlanning &jours, int jour)
{
    // The % of a negative number stays negative in C++, hence the second step: day -1 becomes 6,
    // the last day of the week before.
    return jours[std::size_t(((jour % 7) + 7) % 7)];
}

// Minutes of the days before today that belong to an occurrence starting at
// 00:00 today.
int minutesAvant(const TJoursPlanning &jours, int aujourdhui)
{
    int minutes = 0;
    // Stops at six days back, so an event that fills the whole week does not count today a second
    // time.
    for (int k = 1; k < 7; ++k) {
        const TPlageJour &p = plage(jours, aujourdhui - k);
        if (!PlageValide(p) || p.Fin != kMinutesJour - 1)
            break;
        minutes += p.Fin - p.Debut + 1;
        // A day that does not start at 00:00 is where the occurrence began. With 22:00 to 23:59
        // yesterday the result is 120 minutes.
        if (p.Debut != 0)
            break;
    }
    return minutes;
}

// Mirror of minutesAvant: minutes of the days after today that continue an occurrence running up
// to 23:59. A range of 00:00 to 01:59 tomorrow adds 120 and ends the walk.
int minutesApres(const TJoursPlanning &jours, int aujourdhui)
{
    int minutes = 0;
    for (int k = 1; k < 7; ++k) {
        const TPlageJour &p = plage(jours, aujourdhui + k);
        if (!PlageValide(p) || p.Debut != 0)
            break;
        minutes += p.Fin - p.Debut + 1;
        if (p.Fin != kMinutesJour - 1)
            break;
    }
    return minutes;
}

} // namespace

// --- Planning text ----------------------------------------------------------

QString EncoderPlanning(const TJoursPlanning &jours)
{
    QString texte;
    for (const TPlageJour &p : jours) {
        // Each day, the last included, ends with "|", and any non-zero Actif is written as 1.
        texte += QString::number(p.Actif != 0 ? 1 : 0) + u'*' + QString::number(p.Debut) + u'$' + QString::number(p.Fin)
            + u'|';
    }
    return texte;
}

// Days the text does not reach keep their defaults, and items after the seventh are ignored. An
// empty item between two bars still uses up its day.
TJoursPlanning DecoderPlanning(const QString &texte)
{
    TJoursPlanning jours{};
    const QStringView vue(texte);
    qsizetype position = 0;
    for (std::size_t jour = 0; jour < jours.size() && position < vue.size(); ++jour) {
        // A last item without its "|" (a cut text) still counts up to the end.
        const qsizetype barre = vue.indexOf(u'|', position);
        const qsizetype fin = barre < 0 ? vue.size() : barre;
        jours[jour] = lireItem(vue.mid(position, fin - position));
        position = fin + 1;
    }
    return jours;
}

// --- Days -------------------------------------------------------------------

bool PlageValide(const TPlageJour &p)
{
    // Both ends are inclusive, so a range of one minute has Debut equal to Fin. The unset mark -1
    // fails here for either end.
    return p.Actif != 0 && p.Debut >= 0 && p.Debut <= p.Fin && p.Fin < kMinutesJour;
}

bool PlageCouvre(const TPlageJour &p, int minute)
{
    // Unlike PlageValide, this sets no upper limit on Fin: an end past the day still covers the
    // day's minutes, in step with RemplirPlanning, which cuts such an end at the last minute.
    return p.Actif != 0 && p.Debut >= 0 && p.Debut <= minute && minute <= p.Fin;
}

bool PlagesSeChevauchent(const TPlageJour &a, const TPlageJour &b)
{
    // As the ends are inclusive, 480 to 600 and 600 to 660 overlap on minute 600, while 480 to 599
    // and 600 to 660 do not.
    return PlageValide(a) && PlageValide(b) && a.Debut <= b.Fin && b.Debut <= a.Fin;
}

// --- Week map ---------------------------------------------------------------

TPlanningSemaine PlanningVide()
{
    TPlanningSemaine planning;
    for (auto &jour : planning)
        jour.fill(-1);
    return planning;
}

// Writes into each cell the index of the event that holds that minute, or -1 when it is free.
void RemplirPlanning(TPlanningSemaine &planning, const QList<TEvenement> &elements, const std::function<bool()> &arret)
{
    for (auto &jour : planning)
        jour.fill(-1);
    // Item by item rather than cell by cell: an earlier item's cell is never
    // overwritten, which is "the first item in list order" for every cell.
    for (qsizetype i = 0; i < elements.size(); ++i) {
        // Asked once before each item. A stop leaves the map with the earlier items only, so the
        // caller has to treat it as incomplete.
        if (arret && arret())
            return;
        for (std::size_t jour = 0; jour < 7; ++jour) {
            const TPlageJour &p = elements[i].Jours[jour];
            if (p.Actif == 0 || p.Debut < 0)
                continue;
            // An unset end gives -1 here and the loop below paints nothing, as it does for a start
            // after the end.
            const int derniere = std::min(p.Fin, kMinutesJour - 1);
            for (int minute = p.Debut; minute <= derniere; ++minute) {
                qint32 &cellule = planning[jour][std::size_t(minute)];
                // With item 0 on 480 to 600 and item 1 on 540 to 660, item 1 gets only 601 to 660.
                if (cellule < 0)
                    cellule = qint32(i);
            }
        }
    }
}

qint32 CellulePlanning(const TPlanningSemaine &planning, qint64 moment)
{
    return planning[std::size_t(indexJour(moment))][std::size_t(minuteDuJour(moment))];
}

// Lists each day's runs of equal cells as lines with their inclusive end. It works day by day, so
// an event that crosses midnight appears once under each day.
QString TextePlanning(const TPlanningSemaine &planning, const QStringList &noms, const QString &aucun,
                      const QStringList &nomsJours)
{
    QStringList lignes;
    for (std::size_t jour = 0; jour < 7; ++jour) {
        if (jour > 0)
            lignes << QString();
        const QString nomJour = jour < std::size_t(nomsJours.size()) ? nomsJours[qsizetype(jour)] : QString();
        lignes << nomJour.left(1).toUpper() + nomJour.mid(1);
        lignes << QString(nomJour.size(), u'-');
        const auto &cellules = planning[jour];
        bool vide = true;
        int minute = 0;
        while (minute < kMinutesJour) {
            const qint32 index = cellules[std::size_t(minute)];
            int fin = minute;
            // Extends the run while the next minute holds the same index; free stretches are
            // grouped too, then passed over without a line.
            while (fin + 1 < kMinutesJour && cellules[std::size_t(fin + 1)] == index)
                ++fin;
            if (index >= 0) {
                vide = false;
                lignes << MinutesVersHeure(minute) + QStringLiteral(" - ") + MinutesVersHeure(fin)
                        + QStringLiteral(" : ") + (index < noms.size() ? noms[index] : QString());
            }
            minute = fin + 1;
        }
        if (vide)
            lignes << aucun;
    }
    return lignes.join(u'\n');
}

// --- The occurrence running now ---------------------------------------------

namespace {

// Broadcasts and messages share their planning part (TEvenement); the
// questions below are asked of either list.
template<class E> int indexElementEnCours(const QList<E> &elements, qint64 maintenant)
{
    const int jour = indexJour(maintenant);
    const int minute = minuteDuJour(maintenant);
    // The first match in list order wins, the same precedence as in the week map.
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (PlageCouvre(elements[i].Jours[std::size_t(jour)], minute))
            return int(i);
    }
    return -1;
}

} // namespace

int IndexElementEnCours(const QList<TEvenement> &elements, qint64 maintenant)
{
    return indexElementEnCours(elements, maintenant);
}

int IndexElementEnCours(const QList<TEvenementPodcastable> &elements, qint64 maintenant)
{
    return indexElementEnCours(elements, maintenant);
}

// Start of the occurrence on the day of maintenant, or -1 when that day has no valid range. It
// does not check that maintenant falls within the range.
qint64 DebutOccurrence(const TJoursPlanning &jours, qint64 maintenant)
{
    const int jour = indexJour(maintenant);
    const TPlageJour &p = plage(jours, jour);
    if (!PlageValide(p))
        return -1;
    // Only a range starting at 00:00 can continue the day before. If yesterday ran 22:00 to 23:59,
    // avant is 120 and the start becomes 22:00 yesterday.
    const int avant = p.Debut == 0 ? minutesAvant(jours, jour) : 0;
    return DebutJour(maintenant) + qint64(p.Debut - avant) * 60;
}

qint64 FinOccurrence(const TJoursPlanning &jours, qint64 maintenant)
{
    const int jour = indexJour(maintenant);
    const TPlageJour &p = plage(jours, jour);
    if (!PlageValide(p))
        return -1;
    const int apres = p.Fin == kMinutesJour - 1 ? minutesApres(jours, jour) : 0;
    // Fin is the last minute included, so its last second is returned: a range ending at 539 gives
    // 08:59:59.
    return DebutJour(maintenant) + qint64(p.Fin + 1 + apres) * 60 - 1;
}

qint64 DebutEmissionEnCours(const QList<TEvenementPodcastable> &emissions, int index, qint64 maintenant)
{
    if (index < 0 || index >= emissions.size())
        return -1;
    return DebutOccurrence(emissions[index].Jours, maintenant);
}

qint64 FinEmissionEnCours(const QList<TEvenementPodcastable> &emissions, int index, qint64 maintenant)
{
    if (index < 0 || index >= emissions.size())
        return -1;
    return FinOccurrence(emissions[index].Jours, maintenant);
}

// --- The next occurrence ----------------------------------------------------

TOccurrencePlanning ChercherProchainElement(const TPlanningSemaine &planning, int nombre, qint64 maintenant)
{
    // Rounded down to the minute, so the moments returned fall on the exact start of a cell.
    const qint64 minute0 = maintenant - (maintenant - DebutJour(maintenant)) % 60;
    auto cellule = [&](int decalage) {
        const qint32 index = CellulePlanning(planning, minute0 + qint64(decalage) * 60);
        // An index beyond the caller's list, as from a map painted with a longer one, counts as a
        // free minute.
        return index < nombre ? index : -1;
    };
    // Skipping the running item's cells, rather than stopping at its end
    // today, keeps an occurrence that runs past midnight from being announced
    // as its own successor at 00:00.
    int depart = 1;
    const qint32 enCours = cellule(0);
    if (enCours >= 0) {
        while (depart < kMinutesSemaine && cellule(depart) == enCours)
            ++depart;
        // The running item fills the whole week, so nothing follows it.
        if (depart == kMinutesSemaine)
            return {};
    }
    // The scan wraps round the week, so a single weekly event running now is found again at its
    // start next week.
    for (int i = 0; i < kMinutesSemaine - 1; ++i) {
        const qint32 index = cellule(depart + i);
        if (index >= 0)
            return {index, minute0 + qint64(depart + i) * 60};
    }
    return {};
}

namespace {

template<class E>
TProchainEvenement prochainElement(const TPlanningSemaine &planning, const QList<E> &elements, qint64 maintenant,
                                   const QString &aucun, const QString &prochain)
{
    // Passing the list's size keeps any index found inside the list, which the name lookup below
    // relies on.
    const TOccurrencePlanning occurrence = ChercherProchainElement(planning, int(elements.size()), maintenant);
    if (occurrence.index < 0)
        return {aucun, prochain + QStringLiteral(" :")};
    // The search reaches the same weekday a week on: "today" only for today's date.
    const QString jour = DebutJour(occurrence.moment) == DebutJour(maintenant)
        ? Texte(8)
        : NomsJours().value(indexJour(occurrence.moment)).toLower();
    return {elements[occurrence.index].Nom,
            prochain + u' ' + jour + u' ' + Texte(9) + u' ' + MinutesVersHeure(minuteDuJour(occurrence.moment))
                + QStringLiteral(" :")};
}

} // namespace

TProchainEvenement ProchainElement(const TPlanningSemaine &planning, const QList<TEvenement> &elements,
                                   qint64 maintenant, const QString &aucun, const QString &prochain)
{
    return prochainElement(planning, elements, maintenant, aucun, prochain);
}

TProchainEvenement ProchainElement(const TPlanningSemaine &planning, const QList<TEvenementPodcastable> &elements,
                                   qint64 maintenant, const QString &aucun, const QString &prochain)
{
    return prochainElement(planning, elements, maintenant, aucun, prochain);
}

TProchainEvenement ProchaineEmission(const TPlanningSemaine &planning, const QList<TEvenementPodcastable> &emissions,
                                     qint64 maintenant)
{
    return ProchainElement(planning, emissions, maintenant, Texte(44), Texte(42));
}

TProchainEvenement ProchainMessage(const TPlanningSemaine &planning, const QList<TEvenement> &evenements,
                                   qint64 maintenant)
{
    return ProchainElement(planning, evenements, maintenant, u'(' + Texte(94) + u')', Texte(92));
}

TProchainEvenementEntier ProchaineEmissionEntier(const TPlanningSemaine &planning,
                                                 const QList<TEvenementPodcastable> &emissions, qint64 maintenant)
{
    const TOccurrencePlanning prochaine = ChercherProchainElement(planning, int(emissions.size()), maintenant);
    if (prochaine.index < 0)
        return {};
    TProchainEvenementEntier resultat;
    resultat.Nom = emissions[prochaine.index].Nom;
    resultat.Debut = UnixLocaleVersUTC(prochaine.moment);
    // FinOccurrence works on local days, so it gets the local moment and not the converted Debut.
    const qint64 fin = FinOccurrence(emissions[prochaine.index].Jours, prochaine.moment);
    // In minutes, following days included: 22:00 to 00:59 the next day gives 180. The 1 is added
    // because fin is the last second; a day without a valid range gives 0.
    resultat.Duree = fin < prochaine.moment ? 0 : qint32((fin - prochaine.moment + 1) / 60);
    return resultat;
}

// --- Editor checks ----------------------------------------------------------

namespace {

template<class E> int indexChevauchement(const QList<E> &elements, int exclu, int jour, int debut, int fin)
{
    if (jour < 0 || jour > 6)
        return -1;
    TPlageJour candidat{1, debut, fin};
    // The edited event's own active flag is used, so a day left unticked collides with nothing.
    // Without a valid exclu the candidate counts as active.
    if (exclu >= 0 && exclu < elements.size())
        candidat.Actif = elements[exclu].Jours[std::size_t(jour)].Actif;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (i != exclu && PlagesSeChevauchent(candidat, elements[i].Jours[std::size_t(jour)]))
            return int(i);
    }
    return -1;
}

template<class E> QString chevauchement(const QList<E> &elements, int exclu, int jour, int debut, int fin)
{
    const int autre = indexChevauchement(elements, exclu, jour, debut, fin);
    // An empty text means no overlap; otherwise the message names the first event in the way.
    if (autre < 0)
        return {};
    return Texte(40) + u'\n' + u'"' + elements[autre].Nom + u'"';
}

} // namespace

int IndexChevauchement(const QList<TEvenement> &elements, int exclu, int jour, int debut, int fin)
{
    return indexChevauchement(elements, exclu, jour, debut, fin);
}

int IndexChevauchement(const QList<TEvenementPodcastable> &elements, int exclu, int jour, int debut, int fin)
{
    return indexChevauchement(elements, exclu, jour, debut, fin);
}

QString ChevauchementEmission(const QList<TEvenementPodcastable> &emissions, int exclu, int jour, int debut, int fin)
{
    return chevauchement(emissions, exclu, jour, debut, fin);
}

QString ChevauchementEvenement(const QList<TEvenement> &evenements, int exclu, int jour, int debut, int fin)
{
    return chevauchement(evenements, exclu, jour, debut, fin);
}

// --- Advertising ------------------------------------------------------------

int MasqueRecalculPublicites(const TEvenementPodcastable *ancien, const TEvenementPodcastable *nouveau)
{
    // Stands in for a null side, so an added or deleted event goes through the same comparison as
    // a changed one.
    static const TEvenementPodcastable absent;
    const TEvenementPodcastable &a = ancien ? *ancien : absent;
    const TEvenementPodcastable &n = nouveau ? *nouveau : absent;
    auto joursSansPub = [](const TEvenementPodcastable &e) {
        int masque = 0;
        if (e.PubDesactivee) {
            for (int jour = 0; jour < 7; ++jour) {
                const TPlageJour &p = e.Jours[std::size_t(jour)];
                if (p.Actif != 0 && p.Debut >= 0)
                    masque |= 1 << jour;
            }
        }
        return masque;
    };
    int masque = 0;
    if (a.PubDesactivee || n.PubDesactivee) {
        for (int jour = 0; jour < 7; ++jour) {
            const TPlageJour &pa = a.Jours[std::size_t(jour)];
            const TPlageJour &pn = n.Jours[std::size_t(jour)];
            // Catches an ad-free day whose times moved: it is in both masks, so the exclusive or
            // below would cancel it.
            if ((pa.Actif != 0 || pn.Actif != 0) && (pa.Debut != pn.Debut || pa.Fin != pn.Fin))
                masque |= 1 << jour;
        }
    }
    // Adds the days that are ad-free on one side only. Turning PubDesactivee on for an event set
    // on days 0 and 2, times unchanged, gives bits 0 and 2, that is 5.
    return masque | (joursSansPub(a) ^ joursSansPub(n));
}

} // namespace ondi
