/*
 * Builds the list of configuration keys, most of them tied to a field of one TReglagesAudience
 * with its default and limits. Keys whose default depends on another field or on the clock carry
 * their own read and write functions instead. The alerts' and graphs' keys are appended at the
 * end. The keys work on r itself, so it must outlive them.
 */
#include "audience/audience_settings.h"

#include "audience/live_statistics.h"
#include "foundation/configuration.h"
#include "foundation/dates.h"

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
        // The default is worked out when the key is read, not when the list is built, so it sees
        // the address the previous key has just loaded. Moving this key above Serveurs_URLEnvoi
        // would test the old address.
        cles.push_back({cle,
                        [cle, &r] { r.ScriptPHP = LireConfigurationBooleen(cle, !r.URLEnvoi.trimmed().isEmpty()); },
                        [cle, &r] { EcrireConfigurationBooleen(cle, r.ScriptPHP); }});
    }
    cles.push_back(CleEntiere(QStringLiteral("Serveurs_Intervalle"), r.Intervalle, 2, 1, 60));
    cles.push_back(CleEntiere(QStringLiteral("Splitter"), r.Splitter, 260, 0, 4000));
    // The functions keep a pointer to the field and a copy of the key, because the loop's own
    // variables end with each turn.
    for (auto [cle, cible] : {std::pair{QStringLiteral("Archivage_Start"), &r.ArchivageStart},
                              std::pair{QStringLiteral("Archivage_Stop"), &r.ArchivageStop}}) {
        cles.push_back({cle,
                        [cle, cible] {
                            bool ok = false;
                            // An empty or non-numeric text gives the present moment, while a
                            // stored "0" is a valid number and stays 0.
                            const qint64 valeur = LireConfiguration(cle).trimmed().toLongLong(&ok);
                            *cible = ok ? valeur : MaintenantUnixLocale();
                        },
                        [cle, cible] { EcrireConfiguration(cle, QString::number(*cible)); }});
    }
    cles.push_back(CleBooleenne(QStringLiteral("Serveurs période complète"), r.PeriodeComplete, true));
    // The sorted column is brought into the grid's columns.
    cles.push_back(CleEntiere(QStringLiteral("Grille colonne"), r.GrilleColonne, 0, 0, kColonnesGrilleDirecte - 1));
    cles.push_back(CleBooleenne(QStringLiteral("Grille classement"), r.GrilleClassement, true));
    cles.push_back(
        CleEntiere(QStringLiteral("GrilleCumul colonne"), r.GrilleCumulColonne, 0, 0, kColonnesGrilleCumul - 1));
    cles.push_back(CleBooleenne(QStringLiteral("GrilleCumul classement"), r.GrilleCumulClassement, true));
    for (TCleConfiguration &cle : ClesConfigurationAlertes(r.Alertes))
        cles.push_back(std::move(cle));
    for (TCleConfiguration &cle : ClesConfigurationGraphiques(r.Graphiques))
        cles.push_back(std::move(cle));
    return cles;
}

} // namespace ondi
