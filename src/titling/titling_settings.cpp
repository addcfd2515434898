/*
 * Builds an ordered list of configuration keys, each tying a named setting to a field of the
 * caller's structures. The closures keep references to those fields, so the structures must
 * outlive the returned keys.
 */
#include "titling/titling_settings.h"

#include "foundation/configuration.h"

#include <algorithm>

namespace ondi {

TClesConfiguration ClesConfigurationTitrage(TReglagesModes &r, const bool &messagesAnimateurs,
                                            TReglagesMessages *messages)
{
    TClesConfiguration cles;
    {
        const QString cle = QStringLiteral("Annonce prioritaire");
        // The name is copied into both closures, as the local string ends with its block.
        // messagesAnimateurs is held by reference, so its value counts at the time of reading, not
        // when the list is built.
        cles.push_back({cle,
                        [cle, &r, &messagesAnimateurs] {
                            r.AnnoncePrioritaire = messagesAnimateurs && LireConfigurationBooleen(cle, false);
                        },
                        [cle, &r] { EcrireConfigurationBooleen(cle, r.AnnoncePrioritaire); }});
    }
    {
        // The index of the chosen option button: 0 the first text, 1 the second.
        const QString cle = QStringLiteral("Annonce choix");
        // Only a stored 1 selects the second text; a missing key or another number falls back to
        // the first.
        cles.push_back({cle, [cle, &r] { r.AnnonceA = LireConfigurationEntier(cle, 0) != 1; },
                        [cle, &r] { EcrireConfigurationEntier(cle, r.AnnonceA ? 0 : 1); }});
    }
    cles.push_back(CleTexte(QStringLiteral("Annonce"), r.TexteAnnonceA, {}, true, kLongueurMaxAnnonce));
    cles.push_back(CleTexte(QStringLiteral("Annonce_B"), r.TexteAnnonceB, {}, true, kLongueurMaxAnnonce));
    if (messages) {
        // Appended at this point because the list's order is the reading order.
        for (TCleConfiguration &cle : ClesConfigurationMessages(*messages))
            cles.push_back(std::move(cle));
    }
    cles.push_back(CleEntiere(QStringLiteral("Emission prioritaire"), r.EmissionPrioritaire, 0, 0, 2));
    cles.push_back(CleBooleenne(QStringLiteral("Titres & Nom alternés"), r.TitresNomAlternes, false));
    cles.push_back(CleEntiere(QStringLiteral("Titres & Nom durée"), r.TitresNomDuree, 30, 10, 300));
    cles.push_back(CleEntiere(QStringLiteral("Source délai"), r.Temps, 30, 10, 300));
    return cles;
}

} // namespace ondi
