#include "shell/ui/main_pages.h"

namespace ondi {

const std::vector<TDescriptionPage> &PagesPrincipales()
{
    // Built-in French captions; the language file replaces them.
    static const std::vector<TDescriptionPage> pages = {
        {"PageTitrage", QStringLiteral("Titrage"), {}},
        {"PageMessages", QStringLiteral("Messages"), {}},
        {"PageDiffusion", QStringLiteral("Diffusion"), {}},
        {"PageAudience", QStringLiteral("Audience"), {}},
        {"PageEnregistrement", QStringLiteral("Enregistrement"), {}},
        {"PageTelechargements", QStringLiteral("Téléchargements"), {}},
        {"PagePublicites", QStringLiteral("Publicités"), {}},
        {"PageOverlapping", QStringLiteral("Crossfading"), {}},
        {"PageCron", QStringLiteral("Tâche cron"), {}},
        {"PageBaseDonnees", QStringLiteral("Base de données"), {}},
        {"PageOptions", QStringLiteral("Paramètres"), {}},
    };
    return pages;
}

} // namespace ondi
