#include "audience/audience_settings.h"

#include "foundation/configuration.h"

namespace ondi {

TClesConfiguration ClesConfigurationAudience(TReglagesAudience &r)
{
    TClesConfiguration cles;
    cles.push_back(CleBooleenne(QStringLiteral("Serveurs_Actif"), r.Outil, false));
    cles.push_back(CleTexte(QStringLiteral("Serveurs_URLEnvoi"), r.URLEnvoi, {}, true));
    {
        // Read after the address: a station that stored a script address
        // without ever choosing a mode polls through its script.
        const QString cle = QStringLiteral("Serveurs_ScriptPHP");
        cles.push_back({cle,
                        [cle, &r] { r.ScriptPHP = LireConfigurationBooleen(cle, !r.URLEnvoi.trimmed().isEmpty()); },
                        [cle, &r] { EcrireConfigurationBooleen(cle, r.ScriptPHP); }});
    }
    cles.push_back(CleEntiere(QStringLiteral("Serveurs_Intervalle"), r.Intervalle, 2, 1, 60));
    for (TCleConfiguration &cle : ClesConfigurationAlertes(r.Alertes))
        cles.push_back(std::move(cle));
    for (TCleConfiguration &cle : ClesConfigurationGraphiques(r.Graphiques))
        cles.push_back(std::move(cle));
    return cles;
}

} // namespace ondi
