#include "audience/period_statistics.h"

#include "audience/polling_answers.h"
#include "foundation/database.h"

#include <QHash>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <vector>

Q_LOGGING_CATEGORY(lcStatistiques, "ondivelkaster.audience.statistics", QtInfoMsg)

namespace ondi {
namespace {

// Each statement stands alone: one that fails leaves what the others
// computed.
template<class F> void sansErreur(F &&etape)
{
    try {
        etape();
    } catch (const ErreurBase &e) {
        qCWarning(lcStatistiques).noquote() << "period statistics:" << e.what();
    }
}

// One server's records so far.
struct Cumul
{
    qint64 minimum = 0, maximum = 0, somme = 0, nombre = 0;
};

// The servers' records by id. Each record of the pass looks its server up:
// the ids the server list hands out are small numbers, read straight from a
// table, and only another id (written by hand, far off) goes through a hash.
class CumulsServeurs final
{
public:
    Cumul &operator[](qint64 id)
    {
        if (id < 0 || id >= kIdsDirects)
            return m_autres[id];
        if (std::size_t(id) >= m_parId.size())
            m_parId.resize(std::size_t(id) + 1);
        return m_parId[std::size_t(id)];
    }
    Cumul value(qint64 id) const
    {
        if (id < 0 || id >= kIdsDirects)
            return m_autres.value(id);
        return std::size_t(id) < m_parId.size() ? m_parId[std::size_t(id)] : Cumul{};
    }

private:
    static constexpr qint64 kIdsDirects = 1 << 16;
    std::vector<Cumul> m_parId;
    QHash<qint64, Cumul> m_autres;
};

} // namespace

int HeuresPeriode(int periode)
{
    static constexpr int heures[kNombrePeriodes] = {0, 24, 168, 720, 8760, 0};
    return periode >= 0 && periode < kNombrePeriodes ? heures[periode] : 0;
}

std::optional<qint64> ProchaineDateStatistiques(qint64 apres, qint64 fin, qint64 serveur)
{
    if (apres >= fin)
        return std::nullopt;
    try {
        const QVariant date = serveur < 0
            ? ValeurUnique(QStringLiteral("SELECT MIN(date) FROM statistiques WHERE date>? AND date<=?"), {apres, fin})
            : ValeurUnique(QStringLiteral("SELECT MIN(date) FROM statistiques WHERE date>? AND date<=? "
                                          "AND serveur_id=?"),
                           {apres, fin, serveur});
        if (date.isValid() && !date.isNull())
            return date.toLongLong();
    } catch (const ErreurBase &e) {
        qCWarning(lcStatistiques).noquote() << "period statistics:" << e.what();
    }
    return std::nullopt;
}

void CalculerStatistiques(TResultatsStatistiques &r, const std::function<bool()> &arret)
{
    const bool complet = r.HistoriqueComplet;
    // The first slice: the period's start, or the first record for the
    // whole history (none without records: the start then reads 0).
    std::optional<qint64> jour;
    if (complet) {
        r.Debut = 0;
        sansErreur([&] {
            const QVariant debut = ValeurUnique(
                QStringLiteral("SELECT MIN(date) FROM statistiques WHERE date<=? LIMIT 1"), {r.Fin});
            if (debut.isValid() && !debut.isNull())
                jour = r.Debut = debut.toLongLong();
        });
    } else {
        jour = r.Debut;
    }

    // One pass over the period's records in date order, a day at a time:
    // between two days the connection is free for the polls and the history,
    // and a stop is heard. Each server's figures and each poll date's total
    // build up as the records go by; a copy of the records in a temporary
    // table, sorted again for each server and for the dates, took over a
    // minute for a year of polls of thirty servers.
    CumulsServeurs cumuls;
    qint64 dates = 0, sommeTotaux = 0, minimum = 0, maximum = 0, pic = -1;
    bool dateEnCours = false;
    qint64 dateCourante = 0, totalCourant = 0;
    const auto fermerDate = [&] {
        if (!dateEnCours)
            return;
        if (dates == 0)
            minimum = maximum = totalCourant;
        minimum = std::min(minimum, totalCourant);
        // ">=": among equal peaks the latest date wins.
        if (totalCourant >= maximum) {
            maximum = totalCourant;
            pic = dateCourante;
        }
        sommeTotaux += totalCourant;
        ++dates;
        dateEnCours = false;
    };

    bool arrete = false;
    for (; jour && *jour <= r.Fin; jour = ProchaineDateStatistiques(finTranche(*jour, r.Fin), r.Fin)) {
        if (arret && arret()) {
            arrete = true;
            break;
        }
        // The dates and the state are bound, never written into the text.
        sansErreur([&] {
            Requete requete(QStringLiteral("SELECT date, serveur_id, auditeurs FROM statistiques WHERE date<=? AND "
                                           "date>=? AND etat=? AND serveur_id IN (SELECT id AS serveur_id FROM "
                                           "serveurs) ORDER BY date ASC"));
            requete.lier(1, finTranche(*jour, r.Fin)).lier(2, *jour).lier(3, kEtatAudienceOK);
            while (requete.suivante()) {
                const qint64 date = requete.entier(0);
                const qint64 auditeurs = requete.entier(2);
                Cumul &c = cumuls[requete.entier(1)];
                if (c.nombre == 0)
                    c.minimum = c.maximum = auditeurs;
                c.minimum = std::min(c.minimum, auditeurs);
                c.maximum = std::max(c.maximum, auditeurs);
                c.somme += auditeurs;
                ++c.nombre;
                if (!dateEnCours || date != dateCourante) {
                    fermerDate();
                    dateEnCours = true;
                    dateCourante = date;
                    totalCourant = 0;
                }
                totalCourant += auditeurs;
            }
        });
    }
    fermerDate();
    // Every server's figures are known once the records are all read, and
    // none before: a stop heard on the way leaves each server as it was and
    // the totals at 0; one that comes later finds nothing left to stop, and
    // what was computed is all delivered.
    if (arrete)
        return;

    for (TServeur &serveur : r.Serveurs) {
        // 0, 0, 0 for a server without records; the mean is kept truncated,
        // as it always was shown.
        const Cumul c = cumuls.value(serveur.Id);
        serveur.AuditeursMin = int(c.minimum);
        serveur.AuditeursMoyen = c.nombre > 0 ? int(std::trunc(double(c.somme) / double(c.nombre))) : 0;
        serveur.AuditeursMax = int(c.maximum);
    }
    r.Totaux.StatistiquesTotalMin = minimum;
    r.Totaux.StatistiquesTotalMax = maximum;
    r.Totaux.StatistiquesTotalMoyen = dates > 0 ? qint64(std::nearbyint(double(sommeTotaux) / double(dates))) : 0;
    r.DatePic = pic;
}

TThreadGenerationStats::TThreadGenerationStats(qint64 fin, int periode, QList<TServeur> serveurs,
                                               TRappel afficherResultats)
    : m_afficherResultats(std::move(afficherResultats))
{
    m_resultats.Fin = fin;
    m_resultats.HistoriqueComplet = periode == kPeriodeGlobale;
    m_resultats.Debut = m_resultats.HistoriqueComplet ? -1 : fin - qint64(HeuresPeriode(periode)) * 3600;
    m_resultats.Serveurs = std::move(serveurs);
}

void TThreadGenerationStats::Executer()
{
    CalculerStatistiques(m_resultats, [this] { return Termine(); });
    // A stopped computation still hands over what it computed.
    if (m_afficherResultats)
        Synchroniser([this] { m_afficherResultats(*this); });
}

} // namespace ondi
