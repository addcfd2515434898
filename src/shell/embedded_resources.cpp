#include "shell/embedded_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares its initialiser in the enclosing scope, which must
// be the global one.
static void initialiserRessourcesQt()
{
    Q_INIT_RESOURCE(resources);
}

namespace ondi {

void InitialiserRessources()
{
    static const bool initialisees = (initialiserRessourcesQt(), true);
    Q_UNUSED(initialisees);
}

} // namespace ondi
