// The custom report of a period (placeholder until its writer lands).
#pragma once

#include <QString>

#include <functional>

namespace ondi {
enum class TResultatRapportPerso { Reussi, Arrete, Erreur };
// Writes the custom report of the plays in [premier, dernier] (local Unix seconds) to chemin, for the sort code
// (digits 0-5). progression(traites, total) is called as the rows go; arretDemande() is polled at every row.
// erreur receives the reason of an Erreur.
TResultatRapportPerso EcrireRapportPersonnalise(const QString &codeTri, qint64 premier, qint64 dernier,
    const QString &chemin, const std::function<void(qint64 traites, qint64 total)> &progression,
    const std::function<bool()> &arretDemande, QString &erreur);
}
