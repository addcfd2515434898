// Advertising's list-type settings: the campaigns and the advertisers, with
// their tables' load and save, and what a save of theirs asks of the ad
// planner (the re-planning of the days their changes touch) and of the
// advertisers' web report.
#pragma once

#include <QObject>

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

class TListesPublicites final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TListesPublicites)

public:
    TListesPublicites() = default;

    TListe<TCampagne> Campagnes;
    TListe<TAnnonceur> Annonceurs; // the first item is the self-promotion, id 0

signals:
    // The advertisers' report is due at the station's web script; emitted
    // on the main thread once the save's transaction has ended.
    void EnvoyerRapportPublicitesWeb();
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
