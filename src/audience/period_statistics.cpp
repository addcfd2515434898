#include "audience/period_statistics.h"

#include "foundation/database.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcStatistiques, "ondivelkaster.audience.statistics", QtInfoMsg)

namespace ondi {
namespace {

constexpr int kEtatOK = 3;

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

} // namespace

int HeuresPeriode(int periode)
{
    static constexpr int heures[kNombrePeriodes] = {0, 24, 168, 720, 8760, 0};
    return periode >= 0 && periode < kNombrePeriodes ? heures[periode] : 0;
}

void CalculerStatistiques(TResultatsStatistiques &r, const std::function<bool()> &arret)
{
    const bool complet = r.HistoriqueComplet;
    // The period's condition; the dates are bound, never written into the text.
    const QString condition = complet ? QStringLiteral(" WHERE date<=?") : QStringLiteral(" WHERE date<=? AND date>=?");
    const QVariantList valeurs = complet ? QVariantList{r.Fin} : QVariantList{r.Fin, r.Debut};

    sansErreur([] { Executer(QStringLiteral("DROP TABLE IF EXISTS `statistiques_temp`;")); });
    sansErreur([] {
        Executer(QStringLiteral("CREATE TEMPORARY TABLE `statistiques_temp` (`date`, `serveur_id`, `auditeurs`);"));
    });
    sansErreur([&] {
        QVariantList v = valeurs;
        v.append(kEtatOK);
        Executer(QStringLiteral("INSERT INTO `statistiques_temp` SELECT date, serveur_id, auditeurs FROM statistiques")
                     + condition
                     + QStringLiteral(" AND etat=? AND serveur_id IN (SELECT id AS serveur_id FROM serveurs)"),
                 v);
    });
    // One server's figures come from its own rows: without this index each
    // server would read the whole period again.
    sansErreur([] {
        Executer(QStringLiteral("CREATE INDEX IF NOT EXISTS temp.`index_statistiques_temp` ON `statistiques_temp` "
                                "(`serveur_id`, `auditeurs`)"));
    });
    if (complet) {
        sansErreur([&] {
            const QVariant debut = ValeurUnique(QStringLiteral("SELECT MIN(date) FROM statistiques ") + condition
                                                    + QStringLiteral(" LIMIT 1"),
                                                valeurs);
            r.Debut = debut.isNull() ? 0 : debut.toLongLong();
        });
    }

    bool arrete = false;
    for (TServeur &serveur : r.Serveurs) {
        if (arret && arret()) {
            arrete = true;
            break;
        }
        sansErreur([&] {
            Requete requete(QStringLiteral("SELECT MIN(auditeurs), AVG(auditeurs), MAX(auditeurs) FROM "
                                           "statistiques_temp WHERE serveur_id=?"));
            requete.lier(1, serveur.Id);
            int minimum = 0, moyenne = 0, maximum = 0;
            if (requete.suivante() && !requete.estNul(0)) {
                minimum = int(requete.entier(0));
                // The mean is kept truncated, as it always was shown.
                moyenne = int(std::trunc(requete.reel(1)));
                maximum = int(requete.entier(2));
            }
            serveur.AuditeursMin = minimum;
            serveur.AuditeursMoyen = moyenne;
            serveur.AuditeursMax = maximum;
        });
    }
    if (!arrete && !(arret && arret())) {
        sansErreur([&] {
            Requete requete(QStringLiteral("SELECT date, SUM(auditeurs) FROM statistiques_temp GROUP BY date"));
            qint64 nombre = 0;
            qint64 somme = 0;
            qint64 minimum = 0, maximum = 0, pic = -1;
            while (requete.suivante()) {
                const qint64 date = requete.entier(0);
                const qint64 total = requete.entier(1);
                if (nombre == 0) {
                    minimum = total;
                    maximum = total;
                }
                minimum = std::min(minimum, total);
                // ">=": among equal peaks the latest date wins.
                if (total >= maximum) {
                    maximum = total;
                    pic = date;
                }
                somme += total;
                ++nombre;
            }
            r.Totaux.StatistiquesTotalMin = int(minimum);
            r.Totaux.StatistiquesTotalMax = int(maximum);
            r.Totaux.StatistiquesTotalMoyen = nombre > 0 ? int(std::nearbyint(double(somme) / double(nombre))) : 0;
            r.DatePic = pic;
        });
    }
    sansErreur([] { Executer(QStringLiteral("DROP TABLE IF EXISTS `statistiques_temp`;")); });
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
