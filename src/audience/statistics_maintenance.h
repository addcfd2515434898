// The maintenance of the polling records: purge the outage records, reset
// the uptime counters, delete every record, or delete the records of the
// servers no longer in the list; for one server or all, over a date range or
// the whole history. Runs on the main thread: a probe first, then the
// user's confirmation, then one SQL statement.
#pragma once

#include "audience/audience_lists.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

namespace ondi {

// The actions, as the radio buttons number them; 0: none chosen.
inline constexpr int kMaintenanceAucune = 0;
inline constexpr int kMaintenancePurgerIncidents = 1;
inline constexpr int kMaintenanceUptime = 2;
inline constexpr int kMaintenanceSupprimerTout = 3;
inline constexpr int kMaintenanceServeursObsoletes = 4;

struct TChoixMaintenance
{
    int Action = kMaintenanceAucune;
    qint64 Serveur = -1;         // the chosen server's id, -1 for all
    QString NomServeur;          // its display name (the information line)
    bool PeriodeComplete = true; // else the days from Debut to Fin
    qint64 Debut = 0;            // local Unix seconds, any moment of the day
    qint64 Fin = 0;
    QList<qint64> Serveurs; // the ids of every server of the list
};

// The statement and its probe, with the values they bind.
struct TRequeteMaintenance
{
    QString Instruction;
    QVariantList Valeurs;
    QString Sonde;
    QVariantList ValeursSonde;
};
// Empty when no action is chosen.
std::optional<TRequeteMaintenance> RequeteMaintenance(const TChoixMaintenance &choix);

// What the chosen action will touch; empty when no action is chosen (the
// line then stays as it was).
std::optional<QString> TexteInformationMaintenance(const TChoixMaintenance &choix);

enum class TIssueMaintenance {
    AucuneDonnee, // nothing to do (or the probe failed): STRING172
    Abandon,      // the user said No
    Terminee,     // STRING184
    Erreur,       // the statement failed: STRING185
};

// The probe, the question (confirmer), the statement; after a reset of the
// uptime counters the servers concerned (of serveurs) read -1.0 uptime.
TIssueMaintenance ExecuterMaintenance(const TChoixMaintenance &choix, const std::function<bool()> &confirmer,
                                      QList<TServeur> &serveurs);

} // namespace ondi
