/*
 * Gives the run's registry the history's worker slots, each under a fixed text name, by reaching
 * into the history update object and the intro counters; it starts no worker itself.
 */
#include "history/history_workers.h"

#include "foundation/worker_registry.h"
#include "history/history_update.h"
#include "history/intro_counters.h"

namespace ondi {

void InscrireTraitementsHistorique(TRegistreTraitements &registre, TMiseAJourHistorique &historique,
                                   TCompteursIntro &compteurs)
{
    registre.Inscrire(QStringLiteral("ThreadMiseAJourHistorique"), historique.ThreadMiseAJourHistorique);
    registre.Inscrire(QStringLiteral("ThreadRapportGlobal"), historique.RapportGlobal.ThreadRapportGlobal);
    registre.Inscrire(QStringLiteral("ThreadEnvoiBDD"), historique.EnvoiBDD.ThreadEnvoiBDD);
    registre.Inscrire(QStringLiteral("ThreadEnvoiPlaylistURL"), historique.Publication.ThreadEnvoiPlaylistURL);
    registre.Inscrire(QStringLiteral("ThreadMaintenancePlaylist"), historique.Maintenance.ThreadMaintenancePlaylist);
    registre.Inscrire(QStringLiteral("ThreadLecturePlaylist"), historique.LecturePlaylist.ThreadLecturePlaylist);
    registre.Inscrire(QStringLiteral("ThreadRapportArtiste"), historique.RapportArtiste.ThreadRapportArtiste);
    registre.Inscrire(QStringLiteral("ThreadRechercheArtistes"),
                      historique.RapportArtiste.RechercheArtistes.ThreadRecherche);
    // The counters keep one lookup slot per counter in an array, so the whole series goes in under
    // a single name, unlike the single slots above, which each have their own.
    registre.InscrireSerie(QStringLiteral("ThreadsInfosTitre"), compteurs.ThreadsInfosTitre);
}

} // namespace ondi
