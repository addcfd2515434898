/*
 * Enters six worker slots in the run's registry, each under a text name. Five are reached through
 * the planning object and its reports; the break copy's slot is the one that comes from the break
 * driver.
 */
#include "advertising/ad_workers.h"

#include "advertising/ad_break_driver.h"
#include "advertising/ad_planning_core.h"
#include "foundation/worker_registry.h"

namespace ondi {

void InscrireTraitementsPublicites(TRegistreTraitements &registre, TPlanificationPublicites &publicites,
                                   TEcransPublicitaires &ecrans)
{
    registre.Inscrire(QStringLiteral("ThreadRapportAnnonceur"), publicites.RapportAnnonceur.ThreadRapportAnnonceur);
    // The member is plainly called ThreadRecherche, so the registered name adds which search it
    // belongs to.
    registre.Inscrire(QStringLiteral("ThreadRechercheAnnonceurs"),
                      publicites.RapportAnnonceur.RechercheAnnonceurs.ThreadRecherche);
    registre.Inscrire(QStringLiteral("ThreadCopiePublicites"), ecrans.ThreadCopiePublicites);
    registre.Inscrire(QStringLiteral("ThreadCalculPublicites"), publicites.ThreadCalculPublicites);
    registre.Inscrire(QStringLiteral("ThreadRapportPubliciteEnvoi"), publicites.RapportWeb.ThreadRapportPubliciteEnvoi);
    registre.Inscrire(QStringLiteral("ThreadRapportPubliciteGlobal"),
                      publicites.RapportGlobal.ThreadRapportPubliciteGlobal);
}

} // namespace ondi
