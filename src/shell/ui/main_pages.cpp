#include "shell/ui/main_pages.h"

#include "shell/ui/main_window.h"
#include "titling/titling.h"
#include "titling/ui/titling_page.h"

namespace ondi {
namespace {

QWidget *creerPageTitrage(TFicheOndivelkaster &fiche, QWidget *parent)
{
    return new TPageTitrage(fiche.Titrage(), parent);
}

} // namespace

const std::vector<TDescriptionPage> &PagesPrincipales()
{
    // Built-in French captions; the language file replaces them.
    static const std::vector<TDescriptionPage> pages = {
        {"PageTitrage", QStringLiteral("Titrage"), creerPageTitrage},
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
