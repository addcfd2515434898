/*
 * Turns a maintenance choice into SQL on the statistics and server tables, words it for the user
 * and carries it out. RequeteMaintenance builds the instruction together with a probe, a SELECT
 * showing whether there is anything to work on. ExecuterMaintenance runs the probe, asks for
 * confirmation, and only then runs the instruction. Identifiers, dates and states travel as bound
 * values, so their order must follow the "?" marks. The wording is made separately from the same
 * choice and does not touch the database.
 */
#include "audience/statistics_maintenance.h"

#include "audience/polling_answers.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/texts.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMaintenanceStatistiques, "ondivelkaster.audience.maintenance", QtInfoMsg)

namespace ondi {
namespace {

constexpr int kTexteTousServeurs = 169;
constexpr int kTexteTousServeursPeriode = 170;
constexpr int kTexteServeurPeriode = 171;
constexpr int kTexteServeur = 194;
constexpr int kTextePeriode = 208;
constexpr int kTexteToutePeriode = 297;

QString jourHeure(qint64 t)
{
    return FormaterDate(QStringLiteral("(hh:mm)"), false, false, DateHeureDepuisUnixLocale(t));
}

// "$" the start day at 00:00, "§" the end day at 23:59.
QString avecPeriode(QString texte, const TChoixMaintenance &c)
{
    return texte.replace(u'$', jourHeure(DebutJour(c.Debut))).replace(u'§', jourHeure(FinJour(c.Fin) - 59));
}

} // namespace

std::optional<TRequeteMaintenance> RequeteMaintenance(const TChoixMaintenance &c)
{
    // The two constants serve as the ends of the valid range, so an action numbered outside them
    // gets no request.
    if (c.Action < kMaintenancePurgerIncidents || c.Action > kMaintenanceServeursObsoletes)
        return std::nullopt;
    TRequeteMaintenance r;
    if (c.Action == kMaintenanceUptime) {
        r.Instruction = QStringLiteral("UPDATE serveurs SET tests=0, tests_ok=0 WHERE ");
        // A negative c.Serveur means all servers, here and in the rest of the file.
        if (c.Serveur >= 0) {
            r.Instruction += QStringLiteral("id = ?");
            // Goes into Valeurs only: the probe below has no "?", so ValeursSonde must stay empty.
            r.Valeurs << c.Serveur;
        } else {
            r.Instruction += QStringLiteral("1");
        }
        // Any server row will do: the reset has something to touch.
        r.Sonde = QStringLiteral("SELECT * FROM serveurs LIMIT 1");
        return r;
    }

    QString lignes;
    QVariantList valeurs;
    if (c.Action == kMaintenancePurgerIncidents) {
        lignes = QStringLiteral("FROM statistiques WHERE etat<>?");
        valeurs << kEtatAudienceOK;
    } else {
        // The constant condition lets every later part begin with " AND", whether or not another
        // condition came before it.
        lignes = QStringLiteral("FROM statistiques WHERE 1 ");
    }
    if (!c.PeriodeComplete) {
        lignes += QStringLiteral(" AND date>=? AND date<=?");
        // Both ends are included. The values are appended at the same moment as their marks, which
        // keeps the two in step.
        valeurs << DebutJour(c.Debut) << FinJour(c.Fin);
    }
    if (c.Action == kMaintenanceServeursObsoletes) {
        // Every record of a server no longer in the list; the server choice
        // does not apply, and an empty list leaves the whole period.
        for (qint64 id : c.Serveurs) {
            // Servers 4 and 7 give " AND serveur_id<>? AND serveur_id<>?" with the values 4 and 7,
            // so only records belonging to neither are matched.
            lignes += QStringLiteral(" AND serveur_id<>?");
            valeurs << id;
        }
    } else if (c.Serveur >= 0) {
        lignes += QStringLiteral(" AND serveur_id=?");
        valeurs << c.Serveur;
    }
    r.Instruction = QStringLiteral("DELETE ") + lignes;
    r.Valeurs = valeurs;
    // Built from the same lignes and values as the DELETE, so the probe finds a row exactly when
    // there is something to delete. A condition added to one must reach the other.
    r.Sonde = QStringLiteral("SELECT * ") + lignes + QStringLiteral(" LIMIT 1");
    r.ValeursSonde = valeurs;
    return r;
}

std::optional<QString> TexteInformationMaintenance(const TChoixMaintenance &c)
{
    const bool unSeul = c.Serveur >= 0;
    switch (c.Action) {
    case kMaintenancePurgerIncidents:
    case kMaintenanceSupprimerTout:
        if (c.PeriodeComplete)
            return unSeul ? Texte(kTexteServeur).replace(u'%', c.NomServeur) : Texte(kTexteTousServeurs);
        return avecPeriode(
            unSeul ? Texte(kTexteServeurPeriode).replace(u'%', c.NomServeur) : Texte(kTexteTousServeursPeriode), c);
    case kMaintenanceUptime:
        return unSeul ? Texte(kTexteServeur).replace(u'%', c.NomServeur) : Texte(kTexteTousServeurs);
    case kMaintenanceServeursObsoletes:
        // No server is named here, because the server choice has no effect on this action.
        return c.PeriodeComplete ? Texte(kTexteToutePeriode) : avecPeriode(Texte(kTextePeriode), c);
    default:
        return std::nullopt;
    }
}

// An invalid action and a failed probe are both reported as AucuneDonnee, like an empty selection;
// Erreur is kept for a failure of the instruction itself.
TIssueMaintenance ExecuterMaintenance(const TChoixMaintenance &c, const std::function<bool()> &confirmer,
                                      QList<TServeur> &serveurs)
{
    const std::optional<TRequeteMaintenance> r = RequeteMaintenance(c);
    if (!r)
        return TIssueMaintenance::AucuneDonnee;
    try {
        // The probe exists only inside this block, so it is destroyed before the question is put
        // and the instruction runs.
        Requete sonde(r->Sonde);
        // Bound parameters are numbered from 1, the list from 0.
        for (int i = 0; i < r->ValeursSonde.size(); ++i)
            sonde.lier(i + 1, r->ValeursSonde.at(i));
        if (!sonde.suivante())
            return TIssueMaintenance::AucuneDonnee;
    } catch (const ErreurBase &e) {
        qCWarning(lcMaintenanceStatistiques).noquote() << "maintenance probe:" << e.what();
        return TIssueMaintenance::AucuneDonnee;
    }
    // An empty confirmer means that no question is asked and the instruction runs at once.
    if (confirmer && !confirmer())
        return TIssueMaintenance::Abandon;
    try {
        Executer(r->Instruction, r->Valeurs);
    } catch (const ErreurBase &e) {
        qCWarning(lcMaintenanceStatistiques).noquote() << "maintenance:" << e.what();
        return TIssueMaintenance::Erreur;
    }
    if (c.Action == kMaintenanceUptime) {
        // Reached only after the update succeeded. It brings the list in memory in line with the
        // zeroed counters: -1.0 is what Disponibilite gives for 0 tests.
        for (TServeur &s : serveurs)
            if (c.Serveur < 0 || s.Id == c.Serveur)
                s.Disponibilite = -1.0;
    }
    return TIssueMaintenance::Terminee;
}

} // namespace ondi
