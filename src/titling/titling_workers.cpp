/*
 * Gives the registry each titling worker slot under a fixed name. Arrays of slots go in as a
 * series, single slots one by one, and a new worker in the titling needs its own line here to be
 * known to the registry.
 */
#include "titling/titling_workers.h"

#include "foundation/worker_registry.h"
#include "titling/titling.h"

namespace ondi {

void InscrireTraitementsTitrage(TRegistreTraitements &registre, TTitrage &titrage)
{
    registre.InscrireSerie(QStringLiteral("ThreadsLectureSource"), titrage.Sources.ThreadsLectureSource);
    registre.Inscrire(QStringLiteral("ThreadTestSource"), titrage.Sources.ThreadTestSource);
    // The event slots are named by the event's kind, which counts from 1.
    registre.InscrireSerie(QStringLiteral("ThreadsEvenement"), titrage.Emissions.ThreadsEvenement, 1);
    registre.Inscrire(QStringLiteral("ThreadEnvoiURL"), titrage.Envoi.ThreadEnvoiURL);
    registre.Inscrire(QStringLiteral("ThreadServeursDiffusion"), titrage.Poussee.ThreadServeursDiffusion);
    registre.Inscrire(QStringLiteral("ThreadMessages"), titrage.Messages.ThreadMessages);
}

} // namespace ondi
