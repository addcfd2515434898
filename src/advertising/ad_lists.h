// Advertising's list-type settings: the campaigns and the advertisers, with
// their tables' load and save, and what a save of theirs asks of the ad
// planner (the re-planning of the days their changes touch) and of the
// advertisers' web report.
#pragma once

#include "foundation/lists.h"

#include <QString>

#include <functional>

namespace ondi {

class TPlanificationPublicites;

// An advertising campaign (advertiser 0: a self-promotion).
struct TCampagne
{
    qint64 Id = -1;
    QString Nom;
    QString RepertoireSource;
    qint64 IdAnnonceur = 0;
    bool Actif = false;
    int DiffusionJours = 0;
    int DiffusionHeures = 0;
    int DiffusionQuantite = 0;
    int Degre = 0;
    qint64 PeriodeDebut = 0;
    qint64 PeriodeFin = 0;
    QString Commentaire;
};

struct TAnnonceur
{
    qint64 Id = -1;
    QString Nom;
    QString Commentaire;
    QString Login;
    QString Passe;
    bool Actif = true;
};

struct TListesPublicites
{
    TListe<TCampagne> Campagnes;
    TListe<TAnnonceur> Annonceurs; // the first item is the self-promotion, id 0

    // Sends the advertisers' report to the station's web script; called
    // after the save's transaction has ended. Optional.
    std::function<void()> EnvoyerRapportPublicitesWeb;
};

// The item under edit of a campaign or advertiser save, with its values as
// stored before the editor's values were put into it. Handed to
// EnregistrerListe as TOptionsEnregistrement::Edition.
struct TEditionCampagne
{
    int index = -1;
    TCampagne avant;
};
struct TEditionAnnonceur
{
    int index = -1;
    TAnnonceur avant;
};

// Registers kListeCampagnes and kListeAnnonceurs over the lists; their
// saves ask the planner for the re-plannings their changes call for. The
// lists and the planner must outlive the registration.
void InscrireListesPublicites(TRegistreListes &registre, TListesPublicites &listes,
                              TPlanificationPublicites &planificateur);

} // namespace ondi
