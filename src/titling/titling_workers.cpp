#include "titling/titling_workers.h"

#include "foundation/worker_registry.h"
#include "titling/titling.h"

namespace ondi {

void InscrireTraitementsTitrage(TRegistreTraitements &registre, TTitrage &titrage)
{
    registre.Inscrire(QStringLiteral("ThreadsLectureSource[0]"), titrage.Sources.ThreadsLectureSource[0]);
    registre.Inscrire(QStringLiteral("ThreadsLectureSource[1]"), titrage.Sources.ThreadsLectureSource[1]);
    registre.Inscrire(QStringLiteral("ThreadTestSource"), titrage.Sources.ThreadTestSource);
    registre.Inscrire(QStringLiteral("ThreadsEvenement[1]"), titrage.Emissions.ThreadsEvenement[0]);
    registre.Inscrire(QStringLiteral("ThreadsEvenement[2]"), titrage.Emissions.ThreadsEvenement[1]);
    registre.Inscrire(QStringLiteral("ThreadEnvoiURL"), titrage.Envoi.ThreadEnvoiURL);
    registre.Inscrire(QStringLiteral("ThreadServeursDiffusion"), titrage.Poussee.ThreadServeursDiffusion);
    registre.Inscrire(QStringLiteral("ThreadMessages"), titrage.Messages.ThreadMessages);
}

} // namespace ondi
