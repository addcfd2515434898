/*
 * Registers four worker slots by name: the cron and podcast slots are handed over directly, the
 * two recording slots through callbacks that ask their core to release them.
 */
#include "media/media_workers.h"

#include "foundation/worker_registry.h"
#include "media/cron_task.h"
#include "media/podcasts.h"
#include "media/recording_scheduler.h"

namespace ondi {

void InscrireTraitementsMedia(TRegistreTraitements &registre, TTacheCron &cron,
                              TEnregistrementsEmissions &enregistrements, TPodcasts &podcasts)
{
    registre.Inscrire(QStringLiteral("ThreadCrontab"), cron.ThreadCrontab);
    // The capture is a reference, so the callback acts on the caller's object.
    registre.Inscrire(QStringLiteral("ThreadEnregistrement"),
                      [&enregistrements] { enregistrements.LibererThreadEnregistrement(); });
    registre.Inscrire(QStringLiteral("ThreadPodcastingFTP"), podcasts.ThreadPodcastingFTP);
    registre.Inscrire(QStringLiteral("ThreadTestEnregistrement"),
                      [&enregistrements] { enregistrements.LibererThreadTestEnregistrement(); });
}

} // namespace ondi
