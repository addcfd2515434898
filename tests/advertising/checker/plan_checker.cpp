/*
 * Judges the rows a planning run wrote for advertising breaks against the settings, the campaigns
 * and the rows that stood before it, and collects broken rules as TViolation records. LireEtatPub
 * supplies the state before the run, LireDiffusions the rows after it, and VerifierPlan hands both
 * to a Verificateur that lives for one call. That object works out which times were planned again,
 * separates kept, deleted and newly written rows, then judges the new ones by break and by day.
 * Schema and TableAutopromotions recompute where and how many self-promotions belong among
 * advertiser spots. The phases share member maps, so they must run in the order executer gives
 * them.
 */
#include "plan_checker.h"

#include "foundation/database.h"
#include "foundation/dates.h"
#include "titling/weekly_planning.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <set>

namespace ondi::verif {

namespace {

// Seconds in a day. The checks step from one midnight to the next by adding it, which holds
// because times are kept as plain clock time without daylight shifts.
constexpr qint64 kJour = 86400;

// The result, 0 to 23, serves as a bit number in the hours mask and as an index into the 24-entry
// counters of verifierQuantite. A moment 30600 seconds after midnight gives 8.
int heureDe(qint64 t)
{
    return int((t - DebutJour(t)) / 3600);
}

// Formatting in UTC adds no zone offset, so a message shows the stored seconds as they are,
// whatever the zone of the machine running the check.
QString momentTexte(qint64 t)
{
    return QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Keeps NULL apart from an empty string; verifierNoms compares optionals and reports a NULL
// campaign name even when the expected name is empty.
std::optional<QString> texteOuNul(const Requete &requete, int colonne)
{
    if (requete.estNul(colonne))
        return std::nullopt;
    return requete.texte(colonne);
}

// A campaign as the planner must see it on one planned day.
struct TCampagneJour
{
    // Points into the campaign list of the state before the run, so that list must stay alive and
    // unmodified while the day is judged.
    const TCampagneVerif *campagne = nullptr;
    int restant = 0;       // R: spots still wanted that day
    QList<qint64> places;  // E: the day's breaks it may stand in, in time order
    QSet<qint64> ensemble; // the same, for look-ups
    // Advertiser id 0 is what marks a self-promotion in all the checks; such campaigns fill breaks
    // and are not held to a daily count.
    bool autopromotion() const { return campagne->IdAnnonceur == 0; }
};

// One object checks one plan. It keeps references and pointers to the caller's data, and executer
// is for a single call: m_nouvelles and m_violations are only appended to, so a second call would
// count rows and findings twice.
class Verificateur
{
public:
    Verificateur(const TReglagesPlan &reglages, const TEtatPub &avant, const QList<TLigneDiffusion> &apres)
        : m_reglages(reglages)
        , m_avant(avant)
        , m_apres(apres)
    {
        // The clamp bounds the size of the self-promotion table and turns a negative maximum into
        // 0, which means no spots at all.
        m_maximum = std::clamp(reglages.Maximum, 0, 20);
        m_table = TableAutopromotions(reglages.Ratio, m_maximum);
        // The last table entry is the number of self-promotions a fullest break needs; what
        // remains is the advertiser cap. With ratio 3 and maximum 8 the table ends in 2, so at
        // most 6 advertiser spots fit.
        m_pmax = m_maximum - m_table.last();
        m_entreeMin = reglages.DateEntreeMin;
        m_entreeMax = reglages.DateEntreeMax;
        // Both bounds at 0 mean no range was given; date_entree must then equal the run's own
        // moment exactly.
        if (m_entreeMin == 0 && m_entreeMax == 0)
            m_entreeMin = m_entreeMax = reglages.Maintenant;
        // Stores addresses of the list's own elements, not copies.
        for (const TCampagneVerif &c : avant.Campagnes)
            m_campagnes.insert(c.Id, &c);
        for (const TAnnonceurVerif &a : avant.Annonceurs)
            m_annonceurs.insert(a.Id, a.Nom);
        // The set drops duplicates and sorts the minutes, which lets verifierJour build its breaks
        // in time order without sorting them. Minutes outside 0 to 59 are ignored.
        for (int m : reglages.Minutes)
            if (m >= 0 && m <= 59)
                m_minutes.insert(m);
    }

    QList<TViolation> executer()
    {
        // The map of ad-free minutes and the planned days must exist before rows are classed, and
        // comparerLignes must have filled m_nouvelles before any day is judged.
        construireCarte();
        parcourirPeriodes();
        comparerLignes();
        for (auto it = m_jours.cbegin(); it != m_jours.cend(); ++it)
            verifierJour(it->first, it->second);
        // A stable sort keeps findings of the same moment in the order the checks raised them, so
        // the report is the same on each run over the same data.
        std::stable_sort(m_violations.begin(), m_violations.end(),
                         [](const TViolation &a, const TViolation &b) { return a.Date < b.Date; });
        return m_violations;
    }

private:
    // An idCampagne of 0 marks a finding about the whole break, and Texte then leaves the campaign
    // out.
    void signaler(const QString &regle, qint64 date, qint64 idCampagne, const QString &detail)
    {
        m_violations.append(TViolation{regle, date, idCampagne, detail});
    }

    // Minutes of the week (Monday 00:00 = 0) inside the times of a broadcast
    // whose advertising is off, both ends included.
    void construireCarte()
    {
        m_bloque.fill(false);
        for (const TEmissionVerif &emission : m_avant.Emissions) {
            if (!emission.PubDesactivee)
                continue;
            const TJoursPlanning jours = DecoderPlanning(emission.Parametres);
            for (int j = 0; j < 7; ++j) {
                const TPlageJour &plage = jours[j];
                // Days switched off, with a negative start or ending before they start, block
                // nothing.
                if (plage.Actif == 0 || plage.Debut < 0 || plage.Fin < plage.Debut)
                    continue;
                // Cutting the end at the last minute of the day keeps the range from spilling into
                // the next day's part of the map, or past the array on the seventh day.
                const int fin = std::min(plage.Fin, kMinutesJour - 1);
                for (int m = plage.Debut; m <= fin; ++m)
                    m_bloque[j * kMinutesJour + m] = true;
            }
        }
    }

    // Which days are planned again, from which moment, and the final clearing.
    void parcourirPeriodes()
    {
        const qint64 t0 = m_reglages.Maintenant;
        // Gives the first whole minute strictly after now: 125 becomes 180, and so does 120.
        // Adding 60 before the second modulo keeps the remainder positive for a negative time.
        const qint64 prochaineMinute = t0 - (((t0 % 60) + 60) % 60) + 60;
        m_horizon = FinJour(t0 + kJour * m_reglages.JoursAPlanifier);
        bool horizonAtteint = false;
        qint64 dernierJour = -1;
        for (const TReglagesPlan::TPeriode &periode : m_reglages.Periodes) {
            // A period that has already begun is planned from the next minute on, so the first day
            // can start in its middle; later days start at midnight.
            const qint64 debut = std::max(DebutJour(periode.Debut), prochaineMinute);
            const qint64 fin = std::min(FinJour(periode.Fin), m_horizon);
            if (fin == m_horizon)
                horizonAtteint = true;
            qint64 d = debut;
            // Recorded before the test for ad minutes, because the final clearing below needs a
            // period's start even when no day of it is planned.
            dernierJour = std::max(d, dernierJour);
            if (m_minutes.empty())
                continue;
            while (d <= fin) {
                // Bit 0 of the mask is Monday. The value stored is the first moment planned, which
                // differs from the key when the day is already under way.
                if (m_reglages.Masque & (1 << (JourSemaine(d) - 1)))
                    m_jours[DebutJour(d)] = d; // a later period planning the same day wins
                d = DebutJour(d) + kJour;
                dernierJour = std::max(d, dernierJour);
            }
        }
        // With ad minutes set, a period reaching the horizon leaves dernierJour beyond it, so this
        // window opens only when there are none. Rows after the latest period start, up to the
        // horizon, must then be gone.
        if (horizonAtteint && dernierJour < m_horizon) {
            m_effacementDebut = dernierJour; // exclusive
            m_effacementFin = m_horizon;
        }
    }

    // The planned day whose re-planned part holds date, or -1.
    qint64 jourReplanifie(qint64 date) const
    {
        // For a day planned again from 14:31, a row at 14:00 gives -1 and must survive, while one
        // at 14:40 gives that day's midnight.
        const auto it = m_jours.find(DebutJour(date));
        if (it == m_jours.end() || date < it->second)
            return -1;
        return it->first;
    }

    // True for rows the run had to delete, either in a planned day or in the final clearing. New
    // rows are allowed only in the first kind, which is why comparerLignes asks jourReplanifie
    // separately.
    bool efface(qint64 date) const
    {
        return jourReplanifie(date) >= 0 || (date > m_effacementDebut && date <= m_effacementFin);
    }

    // Rows outside the re-planned windows stay as they were; rows inside are
    // gone; whatever else is there was written by the run.
    void comparerLignes()
    {
        // Rows are matched by id, in two passes: the first judges the old rows, the second takes
        // what is left as written by the run.
        QHash<qint64, const TLigneDiffusion *> apresParId;
        for (const TLigneDiffusion &ligne : m_apres)
            apresParId.insert(ligne.Id, &ligne);
        QHash<qint64, const TLigneDiffusion *> conservees;
        QSet<qint64> gardeesATort;
        for (const TLigneDiffusion &ligne : m_avant.Diffusions) {
            const TLigneDiffusion *apres = apresParId.value(ligne.Id, nullptr);
            if (efface(ligne.Date)) {
                // A deleted row's id may come back on a new row, so the same id is not enough;
                // only identical content counts as a row that was kept.
                if (apres && *apres == ligne) {
                    gardeesATort.insert(ligne.Id);
                    signaler(QStringLiteral("suppression"), ligne.Date, ligne.IdCampagne,
                             QStringLiteral("row %1 of a re-planned time was kept").arg(ligne.Id));
                }
                continue;
            }
            // Entered even when the row is missing or changed, so a changed row is reported once
            // here and not again as a new one.
            conservees.insert(ligne.Id, &ligne);
            if (!apres)
                signaler(QStringLiteral("conservation"), ligne.Date, ligne.IdCampagne,
                         QStringLiteral("row %1 outside the re-planned times was deleted (auditeurs %2)")
                             .arg(ligne.Id)
                             .arg(ligne.Auditeurs));
            else if (!(*apres == ligne))
                signaler(QStringLiteral("conservation"), ligne.Date, ligne.IdCampagne,
                         QStringLiteral("row %1 outside the re-planned times was changed").arg(ligne.Id));
        }
        for (const TLigneDiffusion &ligne : m_apres) {
            const TLigneDiffusion *avant = conservees.value(ligne.Id, nullptr);
            if (avant || gardeesATort.contains(ligne.Id))
                continue; // judged above
            const qint64 jour = jourReplanifie(ligne.Date);
            if (jour >= 0) {
                // Grouping by day and then by moment makes each key of the inner map one break, in
                // time order, holding spots and error rows alike.
                m_nouvelles[jour][ligne.Date].append(&ligne);
                continue;
            }
            // What remains lies outside the planned parts. A row in the final clearing window also
            // ends up here and is reported as hors-plan.
            if (ligne.Date > m_horizon)
                signaler(
                    QStringLiteral("horizon"), ligne.Date, ligne.IdCampagne,
                    QStringLiteral("row %1 written after the horizon %2").arg(ligne.Id).arg(momentTexte(m_horizon)));
            else
                signaler(QStringLiteral("hors-plan"), ligne.Date, ligne.IdCampagne,
                         QStringLiteral("row %1 written outside the re-planned days and times").arg(ligne.Id));
        }
    }

    // Why a campaign takes no part on a day (empty: it does).
    QString raisonExclusion(const TCampagneVerif &c, qint64 d, int restant) const
    {
        // The tests run in a fixed order and the first that fails gives the reason. verifierEcran
        // recognises "weekday" and "day outside" by the start of the text, so changing those words
        // changes the rule reported.
        const qint64 d0 = DebutJour(d);
        if (!c.Actif)
            return QStringLiteral("campaign suspended");
        // A quantity of 0 shuts out an advertiser but not a self-promotion, which can still fill
        // breaks.
        if (c.Quantite <= 0 && c.IdAnnonceur != 0)
            return QStringLiteral("advertiser campaign with quantity 0");
        // The campaign must begin before the day ends and still run at d, not at midnight: one
        // that ended this morning has no part in a day planned from the afternoon.
        if (c.Debut > d0 + kJour - 1 || c.Fin < d)
            return QStringLiteral("day outside the campaign's period");
        if (!(c.Jours & (1 << (JourSemaine(d) - 1))))
            return QStringLiteral("weekday %1 not allowed").arg(JourSemaine(d));
        // Reached when the earlier, kept part of the day already holds the whole quantity.
        if (c.IdAnnonceur != 0 && restant < 1)
            return QStringLiteral("daily quantity already aired");
        return {};
    }

    // Rebuilds what the planner had to work with on this day (breaks, campaigns, remaining
    // quantities), then checks the new rows one break at a time and finally with the rules that
    // need the whole day. d0 is midnight and d the first moment planned.
    void verifierJour(qint64 d0, qint64 d)
    {
        const int jourSemaine = JourSemaine(d);

        QList<qint64> ecrans;
        QSet<qint64> ecransPermis;
        for (int h = heureDe(d); h <= 23; ++h)
            for (int m : m_minutes) {
                // The sum gives a number even for a clock time that does not exist, so the local
                // calendar is asked separately below.
                const qint64 t = d0 + h * 3600 + m * 60;
                // A minute the spring change skips gets no break.
                const bool existe =
                    QDateTime(QDate(1970, 1, 1).addDays(d0 / 86400), QTime(h, m), Qt::LocalTime).isValid();
                // The first hour may hold ad minutes that fall before d; they belong to the kept
                // part of the day and are dropped here.
                if (t >= d && existe && !m_bloque[(jourSemaine - 1) * kMinutesJour + h * 60 + m]) {
                    ecrans.append(t);
                    ecransPermis.insert(t);
                }
            }

        // Counts the campaign spots in the part of the day before d. Rows with Auditeurs at -2,
        // the value of a new row, are left out; a day planned from midnight has nothing to count.
        QHash<qint64, int> diffuses;
        if (d != d0)
            for (const TLigneDiffusion &ligne : m_avant.Diffusions)
                if (ligne.IdCampagne > 0 && ligne.Auditeurs >= -1 && ligne.Date >= d0 && ligne.Date < d)
                    ++diffuses[ligne.IdCampagne];

        std::map<qint64, TCampagneJour> campagnes;
        QHash<qint64, QString> exclusions;
        for (const TCampagneVerif &c : m_avant.Campagnes) {
            // With a quantity of 6 and 2 spots counted earlier in the day, 4 remain; more spots
            // than the quantity give 0 rather than a negative number.
            const int restant = std::max(0, c.Quantite - diffuses.value(c.Id));
            const QString raison = raisonExclusion(c, d, restant);
            if (!raison.isEmpty()) {
                exclusions.insert(c.Id, raison);
                continue;
            }
            TCampagneJour &cj = campagnes[c.Id];
            cj.campagne = &c;
            cj.restant = restant;
            // The places come out in time order because ecrans is. A campaign can take part in the
            // day and still have no place, when its hours match none of the breaks.
            for (qint64 t : ecrans)
                if (c.Debut <= t && t <= c.Fin && (c.Heures & (1 << heureDe(t)))) {
                    cj.places.append(t);
                    cj.ensemble.insert(t);
                }
        }

        // Breaks where more advertiser campaigns compete than a break holds:
        // only there may a campaign lose spots to the cap.
        QSet<qint64> satures;
        for (qint64 t : ecrans) {
            int n = 0;
            for (const auto &[id, cj] : campagnes)
                if (!cj.autopromotion() && cj.ensemble.contains(t))
                    ++n;
            // With a cap of 6, seven advertiser campaigns allowed at the same moment make the
            // break saturated, while six all fit.
            if (n > m_pmax)
                satures.insert(t);
        }

        const QMap<qint64, QList<const TLigneDiffusion *>> lignesJour = m_nouvelles.value(d0);
        // Per break, the campaigns it holds (for the day-wide rules below).
        QMap<qint64, QSet<qint64>> contenu;
        QHash<qint64, QList<const TLigneDiffusion *>> spotsParCampagne;

        for (auto it = lignesJour.cbegin(); it != lignesJour.cend(); ++it) {
            const qint64 t = it.key();
            // The last argument is filled by the call with the campaigns found in the break; the
            // rotation and cut checks read it afterwards.
            verifierEcran(t, d, jourSemaine, it.value(), ecransPermis, campagnes, exclusions, contenu[t]);
            for (const TLigneDiffusion *ligne : it.value())
                if (ligne->IdCampagne > 0)
                    spotsParCampagne[ligne->IdCampagne].append(ligne);
        }

        // A break must stand wherever a self-promotion could fill it.
        if (m_maximum >= 1)
            for (qint64 t : ecrans) {
                // A break with any new row counts as present, even one holding nothing but an
                // error row.
                if (lignesJour.contains(t))
                    continue;
                for (const auto &[id, cj] : campagnes)
                    if (cj.autopromotion() && cj.ensemble.contains(t)) {
                        signaler(QStringLiteral("ecran-manquant"), t, id,
                                 QStringLiteral("no break although self-promotion %1 may stand in it").arg(id));
                        // One self-promotion is proof enough, so a missing break is reported once,
                        // under the lowest id that could have filled it.
                        break;
                    }
            }

        // Campaigns without any spot are visited too, with an empty list, so one that was left out
        // entirely is still found short.
        for (const auto &[id, cj] : campagnes)
            verifierQuantite(d0, cj, spotsParCampagne.value(id), satures);
        // Must come after the loop over breaks, since verifierEcran records there which error rows
        // carry bit 4.
        if (m_reglages.ErreurMaximumSurCoupe && m_maximum > 0)
            verifierCoupes(campagnes, spotsParCampagne, contenu, satures);

        verifierRotation(campagnes, contenu);
    }

    // Checks the position, columns, ranks, campaigns, fill, error row and order of one break. It
    // goes on after a finding, so one break can raise several, and it leaves the campaigns found
    // in presentes.
    void verifierEcran(qint64 t, qint64 d, int jourSemaine, const QList<const TLigneDiffusion *> &lignes,
                       const QSet<qint64> &ecransPermis, const std::map<qint64, TCampagneJour> &campagnes,
                       const QHash<qint64, QString> &exclusions, QSet<qint64> &presentes)
    {
        if (!ecransPermis.contains(t)) {
            const int minuteJour = int((t - DebutJour(t)) / 60);
            QString raison;
            if ((t % 60) != 0 || !m_minutes.contains(minuteJour % 60))
                raison = QStringLiteral("not at an ad minute");
            else if (t < d)
                raison = QStringLiteral("before the re-planned start %1").arg(momentTexte(d));
            else
                raison = QStringLiteral("inside an ad-free broadcast");
            // The rule name is taken from the first word of the reason, so the texts above and
            // this test must change together.
            signaler(raison.startsWith(QStringLiteral("inside")) ? QStringLiteral("sans-pub")
                                                                 : QStringLiteral("minute"),
                     t, 0, QStringLiteral("break %1").arg(raison));
        }

        QList<const TLigneDiffusion *> spots;
        QList<const TLigneDiffusion *> erreurs;
        for (const TLigneDiffusion *ligne : lignes) {
            if (ligne->Auditeurs != -2 || ligne->Transmis != 0)
                signaler(QStringLiteral("colonnes"), t, ligne->IdCampagne,
                         QStringLiteral("row %1 written with auditeurs %2, transmis %3 (a new row is -2, 0)")
                             .arg(ligne->Id)
                             .arg(ligne->Auditeurs)
                             .arg(ligne->Transmis));
            if (ligne->DateEntree < m_entreeMin || ligne->DateEntree > m_entreeMax)
                signaler(QStringLiteral("colonnes"), t, ligne->IdCampagne,
                         QStringLiteral("row %1 has date_entree %2 outside the run")
                             .arg(ligne->Id)
                             .arg(momentTexte(ligne->DateEntree)));
            // A campaign id above 0 makes a spot; id 0 with rank 0 makes the row that carries the
            // break's error bits. Other combinations are reported and left out of the checks that
            // follow.
            if (ligne->IdCampagne > 0)
                spots.append(ligne);
            else if (ligne->IdCampagne == 0 && ligne->Rang == 0)
                erreurs.append(ligne);
            else
                signaler(QStringLiteral("colonnes"), t, ligne->IdCampagne,
                         QStringLiteral("row %1 is neither a spot nor a break error row (id_campagne %2, rang %3)")
                             .arg(ligne->Id)
                             .arg(ligne->IdCampagne)
                             .arg(ligne->Rang));
        }

        std::sort(spots.begin(), spots.end(),
                  [](const TLigneDiffusion *a, const TLigneDiffusion *b) { return a->Rang < b->Rang; });
        // After sorting, position i must hold rank i + 1, which catches gaps and duplicates alike:
        // ranks 1, 3 fail at the second place, and ranks 1, 1 do too.
        for (int i = 0; i < spots.size(); ++i)
            if (spots[i]->Rang != i + 1) {
                QStringList rangs;
                for (const TLigneDiffusion *s : spots)
                    rangs << QString::number(s->Rang);
                signaler(
                    QStringLiteral("rangs"), t, 0,
                    QStringLiteral("ranks %1 are not 1 to %2").arg(rangs.join(QLatin1Char(','))).arg(spots.size()));
                break;
            }

        int annonceurs = 0;
        int autopromotions = 0;
        // Turned off when a spot should not be in the break. The self-promotion count and error
        // bits are then not judged, as they would only repeat that finding in another form.
        bool formeValide = true;
        for (const TLigneDiffusion *spot : spots) {
            const qint64 id = spot->IdCampagne;
            if (presentes.contains(id)) {
                signaler(QStringLiteral("doublon"), t, id, QStringLiteral("campaign twice in one break"));
                // The repeated spot is not counted again, so the figures below are those of the
                // distinct campaigns in the break.
                continue;
            }
            presentes.insert(id);
            const TCampagneVerif *c = m_campagnes.value(id, nullptr);
            if (!c) {
                signaler(QStringLiteral("eligibilite"), t, id, QStringLiteral("no such campaign"));
                formeValide = false;
                continue;
            }
            if (c->IdAnnonceur != 0)
                ++annonceurs;
            else
                ++autopromotions;
            if (spot->Erreur != 0 && spot->Erreur != 1)
                signaler(QStringLiteral("colonnes"), t, id, QStringLiteral("spot error %1 (0 or 1)").arg(spot->Erreur));
            verifierNoms(t, *c, *spot);

            const auto cj = campagnes.find(id);
            // The campaign exists but takes no part in the day; the stored reason decides whether
            // the finding is about the weekday, the period or something else.
            if (cj == campagnes.end()) {
                const QString raison = exclusions.value(id);
                QString regle = QStringLiteral("eligibilite");
                if (raison.startsWith(QStringLiteral("weekday")))
                    regle = QStringLiteral("jour");
                else if (raison.startsWith(QStringLiteral("day outside")))
                    regle = QStringLiteral("periode");
                signaler(regle, t, id, QStringLiteral("campaign may not be planned that day: %1").arg(raison));
                formeValide = false;
                continue;
            }
            if (!cj->second.ensemble.contains(t)) {
                // The hour is tested first, so it is what gets reported when both hour and period
                // refuse. If neither does, the break itself is not a permitted one and was
                // reported at the top.
                if (!(c->Heures & (1 << heureDe(t))))
                    signaler(
                        QStringLiteral("heure"), t, id,
                        QStringLiteral("hour %1 not allowed (hours mask %2)").arg(heureDe(t)).arg(c->Heures, 0, 16));
                else if (t < c->Debut || t > c->Fin)
                    signaler(QStringLiteral("periode"), t, id,
                             QStringLiteral("break outside the campaign's period %1 to %2")
                                 .arg(momentTexte(c->Debut), momentTexte(c->Fin)));
                formeValide = false;
            }
        }

        // Capacity and the self-promotion fill.
        if (annonceurs > m_pmax)
            signaler(QStringLiteral("maximum"), t, 0,
                     QStringLiteral("%1 advertiser spots, at most %2").arg(annonceurs).arg(m_pmax));
        if (annonceurs + autopromotions > m_maximum)
            signaler(QStringLiteral("maximum"), t, 0,
                     QStringLiteral("%1 spots, at most %2").arg(annonceurs + autopromotions).arg(m_maximum));

        // Self-promotions that could stand here, whether or not they do; the fill cannot be
        // expected to exceed them.
        int eligibles = 0;
        for (const auto &[id, cj] : campagnes)
            if (cj.autopromotion() && cj.ensemble.contains(t))
                ++eligibles;
        int voulues = 0;
        // With advertiser spots the table gives the fill, and counts beyond its end use the last
        // entry. Without any, a single self-promotion holds the break, provided one is eligible
        // and the maximum is not 0.
        if (annonceurs > 0)
            voulues = annonceurs < m_table.size() ? m_table[annonceurs] : m_table.last();
        else
            voulues = std::min(m_maximum, std::min(eligibles, 1));
        const int attendues = std::min(voulues, eligibles);
        if (formeValide && autopromotions != attendues)
            signaler(QStringLiteral("autopromotion"), t, 0,
                     QStringLiteral("%1 self-promotions with %2 advertiser spots; expected %3 (%4 wanted, %5 allowed)")
                         .arg(autopromotions)
                         .arg(annonceurs)
                         .arg(attendues)
                         .arg(voulues)
                         .arg(eligibles));

        // Bit 2 means fewer self-promotions than wanted, even when no more were eligible: three
        // advertiser spots that call for one self-promotion, with none allowed, give 2. Bit 4
        // means more advertiser spots than the cap.
        int bits = (autopromotions < voulues ? 2 : 0) | (annonceurs > m_pmax ? 4 : 0);
        if (m_reglages.ErreurMaximumSurCoupe) {
            // Whether a campaign lost a spot here is judged day-wide (see
            // verifierCoupes); the other bits must still be right.
            if (ecritesBit4(erreurs))
                bits |= 4;
            // Kept for verifierCoupes, which can judge this bit only once all breaks of the day
            // are known.
            m_bit4.insert(t, ecritesBit4(erreurs));
        }
        if (erreurs.size() > 1)
            signaler(QStringLiteral("erreur-ecran"), t, 0, QStringLiteral("%1 break error rows").arg(erreurs.size()));
        // A break without an error row counts as 0, so an error that should have been written and
        // was not shows up in the comparison below.
        const qint64 ecrites = erreurs.isEmpty() ? 0 : erreurs.first()->Erreur;
        if (!erreurs.isEmpty() && ecrites == 0)
            signaler(QStringLiteral("erreur-ecran"), t, 0, QStringLiteral("break error row without error bits"));
        if (spots.isEmpty() && !erreurs.isEmpty())
            signaler(QStringLiteral("erreur-ecran"), t, 0, QStringLiteral("break error row in a break without spots"));
        if (formeValide && ecrites != bits)
            signaler(QStringLiteral("erreur-ecran"), t, 0,
                     QStringLiteral("break error bits %1, expected %2").arg(ecrites).arg(bits));

        // Relies on spots having been sorted by rank above.
        verifierOrdre(t, spots);
    }

    static bool ecritesBit4(const QList<const TLigneDiffusion *> &erreurs)
    {
        return !erreurs.isEmpty() && (erreurs.first()->Erreur & 4);
    }

    // Corrected reading of bit 4: a cut that leaves the campaign short
    // happens only in a break the cap had to trim, and marks it. A cut that
    // leaves the campaign its quantity (surplus above 0) never does.
    void verifierCoupes(const std::map<qint64, TCampagneJour> &campagnes,
                        const QHash<qint64, QList<const TLigneDiffusion *>> &spotsParCampagne,
                        const QMap<qint64, QSet<qint64>> &contenu, const QSet<qint64> &satures)
    {
        QSet<qint64> justifies;
        for (const auto &[id, cj] : campagnes) {
            if (cj.autopromotion())
                continue;
            const int n = int(spotsParCampagne.value(id).size());
            // Being short is measured against what was possible. With 10 wanted and 6 allowed
            // breaks, 6 spots are enough; with 5 wanted and 8 allowed, 4 are not.
            if (n >= std::min(cj.restant, int(cj.places.size())))
                continue;
            bool marque = false;
            // The search goes through all the places without stopping, since each marked break
            // that left this campaign out is justified by it and must be recorded for the second
            // loop.
            for (qint64 t : cj.places)
                if (m_bit4.value(t) && !contenu.value(t).contains(id)) {
                    marque = true;
                    justifies.insert(t);
                }
            if (!marque)
                signaler(QStringLiteral("erreur-ecran"), DebutJour(cj.places.isEmpty() ? 0 : cj.places.first()), id,
                         QStringLiteral("campaign short of its quantity (%1 of %2) with no break marked as cut")
                             .arg(n)
                             .arg(cj.restant));
        }
        for (auto it = m_bit4.cbegin(); it != m_bit4.cend(); ++it) {
            // m_bit4 gathers the breaks of all days judged so far, so those not in this day's
            // contenu are passed over.
            if (!it.value() || !contenu.contains(it.key()))
                continue;
            if (!satures.contains(it.key()))
                signaler(QStringLiteral("erreur-ecran"), it.key(), 0,
                         QStringLiteral("bit 4 in a break the cap did not have to trim"));
            else if (!justifies.contains(it.key()))
                signaler(QStringLiteral("erreur-ecran"), it.key(), 0,
                         QStringLiteral("bit 4 although no campaign left out of it misses its quantity"));
        }
    }

    void verifierNoms(qint64 t, const TCampagneVerif &c, const TLigneDiffusion &spot)
    {
        // Comparing optionals makes a NULL name differ from an empty one.
        if (spot.NomCampagne != std::optional<QString>(c.Nom))
            signaler(QStringLiteral("noms"), t, c.Id,
                     QStringLiteral("nom_campagne \"%1\", expected \"%2\"")
                         .arg(spot.NomCampagne.value_or(QStringLiteral("NULL")), c.Nom));
        const auto annonceur = m_annonceurs.constFind(c.IdAnnonceur);
        // The stored name must match the advertiser's. For an id without an advertiser row, NULL
        // and an empty string are both accepted.
        if (annonceur != m_annonceurs.cend()) {
            if (spot.NomAnnonceur != std::optional<QString>(*annonceur))
                signaler(QStringLiteral("noms"), t, c.Id,
                         QStringLiteral("nom_annonceur \"%1\", expected \"%2\"")
                             .arg(spot.NomAnnonceur.value_or(QStringLiteral("NULL")), *annonceur));
        } else if (spot.NomAnnonceur && !spot.NomAnnonceur->isEmpty()) {
            signaler(
                QStringLiteral("noms"), t, c.Id,
                QStringLiteral("nom_annonceur \"%1\" for a campaign without advertiser row").arg(*spot.NomAnnonceur));
        }
    }

    // Lowest degree first; inside a run of equal degree the self-promotions
    // stand at the "A" places of the pattern of that run.
    void verifierOrdre(qint64 t, const QList<const TLigneDiffusion *> &spots)
    {
        QList<const TCampagneVerif *> campagnes;
        for (const TLigneDiffusion *spot : spots) {
            const TCampagneVerif *c = m_campagnes.value(spot->IdCampagne, nullptr);
            // An unknown campaign has no degree to compare, and verifierEcran has already reported
            // it, so the order is not judged.
            if (!c)
                return;
            campagnes.append(c);
        }
        for (int i = 1; i < campagnes.size(); ++i)
            if (campagnes[i]->Degre < campagnes[i - 1]->Degre) {
                signaler(QStringLiteral("ordre"), t, campagnes[i]->Id,
                         QStringLiteral("degree %1 at rank %2 after degree %3")
                             .arg(campagnes[i]->Degre)
                             .arg(i + 1)
                             .arg(campagnes[i - 1]->Degre));
                // Runs of equal degree mean nothing once the degrees are out of order, so the
                // pattern check is skipped.
                return;
            }
        // Each pass takes the longest stretch of one degree. Degrees 1, 1, 1, 2 give a run of
        // three and a run of one, each compared with its own pattern.
        for (int debut = 0; debut < campagnes.size();) {
            int fin = debut;
            while (fin + 1 < campagnes.size() && campagnes[fin + 1]->Degre == campagnes[debut]->Degre)
                ++fin;
            QString vu;
            int s = 0;
            for (int i = debut; i <= fin; ++i) {
                const bool autopromo = campagnes[i]->IdAnnonceur == 0;
                vu += autopromo ? QLatin1Char('A') : QLatin1Char('P');
                s += autopromo;
            }
            // The pattern is built from the run's real length and number of self-promotions, so a
            // wrong count is left to verifierEcran and only the placing is judged here.
            const QString attendu = Schema(int(vu.size()), s);
            if (vu != attendu)
                signaler(
                    QStringLiteral("ordre"), t, 0,
                    QStringLiteral("degree %1 run is %2, expected %3").arg(campagnes[debut]->Degre).arg(vu, attendu));
            debut = fin + 1;
        }
    }

    // Judges one campaign over the whole day: the number of spots, the error flag they carry,
    // whether a shortage is explained by a full break, and how evenly the spots spread over the
    // hours.
    void verifierQuantite(qint64 d0, const TCampagneJour &cj, const QList<const TLigneDiffusion *> &spots,
                          const QSet<qint64> &satures)
    {
        const qint64 id = cj.campagne->Id;
        const int n = int(spots.size());
        const int possibles = int(cj.places.size());
        if (cj.autopromotion()) {
            // Self-promotions are flagged for having too few allowed breaks, whatever number was
            // really placed, and only when the setting asks for it.
            const int attendue = m_reglages.ErreurQuantiteAutopromotions && possibles < cj.restant ? 1 : 0;
            for (const TLigneDiffusion *spot : spots)
                if (spot->Erreur != attendue) {
                    signaler(
                        QStringLiteral("quantite"), spot->Date, id,
                        QStringLiteral("self-promotion spot error %1, expected %2 (quantity %3, %4 breaks allowed)")
                            .arg(spot->Erreur)
                            .arg(attendue)
                            .arg(cj.restant)
                            .arg(possibles));
                    break;
                }
            return;
        }

        if (n > cj.restant)
            signaler(QStringLiteral("quantite"), d0, id,
                     QStringLiteral("%1 spots in the day, %2 wanted").arg(n).arg(cj.restant));
        // The flag belongs to the campaign's day and not to one spot: with 4 wanted and 3 planned,
        // all three spots must carry 1.
        const int attendue = n < cj.restant ? 1 : 0;
        for (const TLigneDiffusion *spot : spots)
            if (spot->Erreur != attendue) {
                signaler(QStringLiteral("quantite"), spot->Date, id,
                         QStringLiteral("spot error %1 with %2 of %3 spots planned")
                             .arg(spot->Erreur)
                             .arg(n)
                             .arg(cj.restant));
                break;
            }

        // The cap takes a spot only in a break where more advertiser
        // campaigns compete than it holds; only such a cut may leave the
        // campaign short of min(quantity, breaks allowed).
        QSet<qint64> tenus;
        for (const TLigneDiffusion *spot : spots)
            tenus.insert(spot->Date);
        bool plafonnee = false;
        bool coupee = false;
        for (qint64 t : cj.places)
            if (satures.contains(t)) {
                plafonnee = true;
                // True once a saturated break the campaign was allowed in does not hold it, which
                // is the one accepted explanation for a shortage.
                coupee = coupee || !tenus.contains(t);
            }
        // With 10 wanted and 6 allowed breaks, 6 spots carry the error flag but raise nothing
        // here, because no more could be placed.
        const int voulus = std::min(cj.restant, possibles);
        if (n < voulus && !coupee)
            signaler(
                QStringLiteral("quantite"), d0, id,
                QStringLiteral("%1 spots in the day, %2 wanted in %3 allowed breaks, and no full break left it out")
                    .arg(n)
                    .arg(cj.restant)
                    .arg(possibles));
        if (plafonnee)
            return; // the cap may have thinned it out of turn: the spread below need not hold

        // Spread: an hour that lost a spot keeps at least as many as any
        // other hour less one.
        std::array<int, 24> permis{};
        std::array<int, 24> gardes{};
        for (qint64 t : cj.places)
            ++permis[heureDe(t)];
        for (const TLigneDiffusion *spot : spots)
            ++gardes[heureDe(spot->Date)];
        int plusGrand = 0;
        for (int h = 0; h < 24; ++h)
            plusGrand = std::max(plusGrand, gardes[h]);
        // Take two hours with 3 allowed breaks each. Four spots as 2 and 2 pass, five as 3 and 2
        // pass, but four as 3 and 1 fail because 3 is more than 1 + 1. An hour that kept all its
        // breaks is not compared.
        for (int h = 0; h < 24; ++h)
            if (gardes[h] < permis[h] && plusGrand > gardes[h] + 1) {
                signaler(QStringLiteral("repartition"), d0 + h * 3600, id,
                         QStringLiteral("hour %1 keeps %2 of %3 allowed breaks while another hour keeps %4")
                             .arg(h)
                             .arg(gardes[h])
                             .arg(permis[h])
                             .arg(plusGrand));
                break;
            }
    }

    // A self-promotion left out of a break has stood at least as often in
    // the earlier breaks of that hour as every one kept in it.
    void verifierRotation(const std::map<qint64, TCampagneJour> &campagnes, const QMap<qint64, QSet<qint64>> &contenu)
    {
        QHash<qint64, int> precedents; // campaign -> breaks of the current hour holding it
        int heure = -1;
        for (auto it = contenu.cbegin(); it != contenu.cend(); ++it) {
            const qint64 t = it.key();
            if (heureDe(t) != heure) {
                // contenu runs in time order, so a change of hour means the earlier hour is
                // finished and the counts start again from nothing.
                heure = heureDe(t);
                precedents.clear();
            }
            // These starting values make the comparison below false when no eligible
            // self-promotion was kept or none was left out.
            int maxGardee = -1;
            qint64 gardee = 0;
            int minLaissee = INT_MAX;
            qint64 laissee = 0;
            for (const auto &[id, cj] : campagnes) {
                if (!cj.autopromotion() || !cj.ensemble.contains(t))
                    continue;
                // Counts earlier breaks only, since the current one is added after the judgement.
                const int n = precedents.value(id);
                if (it.value().contains(id)) {
                    if (n > maxGardee) {
                        maxGardee = n;
                        gardee = id;
                    }
                } else if (n < minLaissee) {
                    minLaissee = n;
                    laissee = id;
                }
            }
            // Equal counts are fine. With two self-promotions and one place per break, keeping the
            // first twice running gives 1 against 0 and is reported.
            if (maxGardee > minLaissee)
                signaler(QStringLiteral("rotation"), t, gardee,
                         QStringLiteral(
                             "self-promotion %1 kept after %2 earlier breaks this hour while %3 was left out after %4")
                             .arg(gardee)
                             .arg(maxGardee)
                             .arg(laissee)
                             .arg(minLaissee));
            // Advertiser campaigns are counted along with the others, but their counts are not
            // read.
            for (qint64 id : it.value())
                ++precedents[id];
        }
    }

    // The three references are not copies; the caller's objects must outlive this one.
    const TReglagesPlan &m_reglages;
    const TEtatPub &m_avant;
    const QList<TLigneDiffusion> &m_apres;

    int m_maximum = 0;
    // Indexed by the number of advertiser spots in a break; the value is the number of
    // self-promotions wanted with them.
    QList<int> m_table;
    int m_pmax = 0;
    qint64 m_entreeMin = 0;
    qint64 m_entreeMax = 0;
    QHash<qint64, const TCampagneVerif *> m_campagnes;
    QHash<qint64, QString> m_annonceurs;
    std::set<int> m_minutes;
    // One flag for each minute of the week, at day (Monday 0) times kMinutesJour plus the minute
    // of the day.
    std::array<bool, kMinutesSemaine> m_bloque{};
    qint64 m_horizon = 0;
    std::map<qint64, qint64> m_jours; // 00:00:00 of a planned day -> first moment planned
    qint64 m_effacementDebut = 0;
    // An end below the start makes the window empty, so efface matches nothing through it until
    // parcourirPeriodes sets both ends.
    qint64 m_effacementFin = -1;
    QHash<qint64, QMap<qint64, QList<const TLigneDiffusion *>>> m_nouvelles; // day -> break -> rows
    QMap<qint64, bool> m_bit4; // break -> its error row carries bit 4 (corrected reading only)
    QList<TViolation> m_violations;
};

} // namespace

// Pattern of n spots of which k are self-promotions, spread evenly: Schema(8, 2) puts an A at
// places 3 and 6 and gives PPAPPAPP. With k at 0 it is all P, and a size of 0 or less gives an
// empty string.
QString Schema(int n, int k)
{
    if (n <= 0)
        return {};
    // More self-promotions than places would make positions collide, so the pattern is filled with
    // A.
    if (n < k)
        return QString(n, QLatin1Char('A'));
    QString s(n, QLatin1Char('P'));
    for (int i = 1; i <= k; ++i)
        s[(n * i + k) / (k + 1) - 1] = QLatin1Char('A'); // ceil(n*i/(k+1)), 1-based
    return s;
}

// Builds the table by drawing the pattern for each break size up to maximum and noting how many A
// stand beside how many P. With ratio 3 and maximum 8 it is 0, 0, 0, 1, 1, 1, 2 for 0 to 6
// advertiser spots.
QList<int> TableAutopromotions(int ratio, int maximum)
{
    QList<int> table;
    for (int n = 1; n <= maximum; ++n) {
        const QString s = Schema(n, n / (ratio + 1));
        const int p = int(s.count(QLatin1Char('P')));
        while (table.size() < p + 1)
            table.append(0);
        // Two sizes can have the same number of P, and the larger one, coming later, wins: at
        // ratio 3, size 3 writes 0 for three P, then size 4 (PAPP) replaces it with 1.
        table[p] = int(s.size()) - p;
    }
    // Zero entries are gaps, filled by interpolation from the entry before.
    QList<bool> rempli;
    for (int v : table)
        rempli.append(v != 0);
    // A maximum of 0 draws no pattern; one entry is added so that callers can take the last
    // element and index 0.
    if (table.isEmpty()) {
        table.append(0);
        rempli.append(false);
    }
    // Set by hand and marked filled, so the interpolation has a starting point. Breaks without
    // advertiser spots have their own rule in verifierEcran.
    table[0] = 0;
    rempli[0] = true;
    for (int j = 1; j < table.size(); ++j) {
        if (rempli[j])
            continue;
        const int a = j - 1;
        int b = j;
        // Finds the next filled entry, or the end of the table when the gap has none after it.
        while (b < table.size() && !rempli[b])
            ++b;
        for (int x = j; x < b; ++x) {
            // The value lies on the straight line between the filled neighbours, cut to a whole
            // number, and held so that x plus its self-promotions stays within maximum. At ratio
            // 3, entry 2 becomes int(1 / 3 * 2), which is 0. A gap open to the end repeats the
            // entry before it.
            if (b < table.size())
                table[x] = std::min(maximum - x,
                                    table[a] + int(double(table[b] - table[a]) / double(b - a) * double(x - a)));
            else
                table[x] = table[a];
        }
        // The loop's own increment then lands on b, the next filled entry.
        j = b - 1;
    }
    return table;
}

// Must be called before the planning run, because the rows it reads are the ones comparerLignes
// expects to be kept or deleted.
TEtatPub LireEtatPub()
{
    TEtatPub etat;
    {
        // Columns are read by position, so the indexes below must follow the order of the SELECT.
        // The braces end each query object before the next one is opened.
        Requete requete(QStringLiteral(
            "SELECT id, nom, id_annonceur, actif, diffusion_jours, diffusion_heures, diffusion_quantite, degre, "
            "periode_debut, periode_fin FROM pub_campagnes ORDER BY id"));
        while (requete.suivante()) {
            TCampagneVerif c;
            c.Id = requete.entier(0);
            c.Nom = requete.texte(1);
            c.IdAnnonceur = requete.entier(2);
            c.Actif = requete.entier(3) != 0;
            c.Jours = int(requete.entier(4));
            c.Heures = int(requete.entier(5));
            c.Quantite = int(requete.entier(6));
            // A NULL degree is taken as 0, which places the campaign ahead of those with a higher
            // degree in verifierOrdre.
            c.Degre = requete.estNul(7) ? 0 : int(requete.entier(7));
            c.Debut = requete.entier(8);
            c.Fin = requete.entier(9);
            etat.Campagnes.append(c);
        }
    }
    {
        Requete requete(QStringLiteral("SELECT id, nom FROM pub_annonceurs ORDER BY id"));
        while (requete.suivante())
            etat.Annonceurs.append(TAnnonceurVerif{requete.entier(0), requete.texte(1)});
    }
    {
        Requete requete(QStringLiteral("SELECT parametres, pub_desactivee FROM emissions ORDER BY id"));
        // NULL in pub_desactivee means advertising stays on during the broadcast.
        while (requete.suivante())
            etat.Emissions.append(TEmissionVerif{requete.texte(0), !requete.estNul(1) && requete.entier(1) != 0});
    }
    etat.Diffusions = LireDiffusions();
    return etat;
}

// Reads the whole table, past rows included, so that a change anywhere outside the planned times
// can be noticed. The same function serves for the rows before and after the run.
QList<TLigneDiffusion> LireDiffusions()
{
    QList<TLigneDiffusion> lignes;
    Requete requete(QStringLiteral(
        "SELECT id, date, date_entree, rang, id_campagne, auditeurs, erreur, transmis, nom_campagne, nom_annonceur "
        "FROM pub_diffusions ORDER BY id"));
    while (requete.suivante()) {
        TLigneDiffusion l;
        l.Id = requete.entier(0);
        l.Date = requete.entier(1);
        l.DateEntree = requete.entier(2);
        l.Rang = requete.entier(3);
        l.IdCampagne = requete.entier(4);
        l.Auditeurs = requete.entier(5);
        l.Erreur = requete.entier(6);
        l.Transmis = requete.entier(7);
        l.NomCampagne = texteOuNul(requete, 8);
        l.NomAnnonceur = texteOuNul(requete, 9);
        lignes.append(l);
    }
    return lignes;
}

// A negative date stands for a finding without a moment and prints as a dash, without a weekday.
QString TViolation::Texte() const
{
    QString texte = Date >= 0 ? momentTexte(Date) : QStringLiteral("-");
    if (Date >= 0)
        texte += QStringLiteral(" (weekday %1)").arg(JourSemaine(Date));
    if (IdCampagne != 0)
        texte += QStringLiteral(" campaign %1").arg(IdCampagne);
    return texte + QStringLiteral(" [%1] %2").arg(Regle, Detail);
}

// The checker is a temporary that holds references to the arguments for the length of this call;
// the list comes back by value and depends on none of them. An empty list means no rule was found
// broken.
QList<TViolation> VerifierPlan(const TReglagesPlan &reglages, const TEtatPub &avant,
                               const QList<TLigneDiffusion> &apres)
{
    return Verificateur(reglages, avant, apres).executer();
}

// One finding per line without a final line break; no findings give an empty string.
QString TexteViolations(const QList<TViolation> &violations)
{
    QStringList lignes;
    for (const TViolation &v : violations)
        lignes << v.Texte();
    return lignes.join(QLatin1Char('\n'));
}

} // namespace ondi::verif
