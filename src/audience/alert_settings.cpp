/*
 * Maps an alert number to its settings and lists the configuration keys under which the three
 * alerts are stored.
 */
#include "audience/alert_settings.h"

namespace ondi {

TReglagesAlerte *TReglagesAlertes::Type(int type)
{
    switch (type) {
    case kAlerteServeurs:
        return &Serveurs;
    case kAlerteTelechargements:
        return &Telechargements;
    case kAlertePodcasts:
        return &Podcasts;
    default:
        return nullptr;
    }
}

TClesConfiguration ClesConfigurationAlertes(TReglagesAlertes &r)
{
    TClesConfiguration cles;
    const auto ajouter = [&cles](const QString &prefixe, TReglagesAlerte &a) {
        cles.push_back(CleBooleenne(prefixe + QStringLiteral("Alertes méthode 1"), a.Fenetre, false));
        cles.push_back(CleBooleenne(prefixe + QStringLiteral("Alertes méthode 2"), a.Url, false));
        cles.push_back(CleTexte(prefixe + QStringLiteral("Alertes URL"), a.Adresse));
    };
    ajouter(QString(), r.Serveurs);
    // The trailing space is part of the key: prefix and name join into "Téléchargements Alertes
    // méthode 1".
    ajouter(QStringLiteral("Téléchargements "), r.Telechargements);
    ajouter(QStringLiteral("Podcast "), r.Podcasts);
    // The 2 repeats the initial value of Pannes in the structure; change both together.
    cles.push_back(CleEntiere(QStringLiteral("Alertes répétitions"), r.Pannes, 2, kPannesMin, kPannesMax));
    return cles;
}

} // namespace ondi
