// The settings of the three alerts (audience servers, downloads, podcasts):
// for each, whether the window comes up, whether the alert address is
// called, and that address; for the servers, how many failing polls make an
// alert. The audience core owns them (TReglagesAudience::Alertes); the
// servers page edits the first, the downloads and podcasts pages the others.
#pragma once

#include "foundation/configuration_keys.h"

#include <QString>

namespace ondi {

// The alert kinds, also the numbers of their worker slots.
enum TTypeAlerte : int { kAlerteServeurs = 1, kAlerteTelechargements = 2, kAlertePodcasts = 3 };

struct TReglagesAlerte
{
    bool Fenetre = false; // "Fenêtre surgissante": bring the window up on the alert's page
    bool Url = false;     // "Appel URL :": call Adresse
    QString Adresse;      // the companion alert script's address
};

struct TReglagesAlertes
{
    TReglagesAlerte Serveurs;        // "Alertes méthode 1/2", "Alertes URL"
    TReglagesAlerte Telechargements; // "Téléchargements Alertes ..."
    TReglagesAlerte Podcasts;        // "Podcast Alertes ..."
    // "Alertes répétitions": failing polls before the servers' alert, 1 to 10.
    int Pannes = 2;

    // The settings of a kind (1 to 3); nullptr for any other number.
    TReglagesAlerte *Type(int type);
};

inline constexpr int kPannesMin = 1;
inline constexpr int kPannesMax = 10;

TClesConfiguration ClesConfigurationAlertes(TReglagesAlertes &r);

} // namespace ondi
