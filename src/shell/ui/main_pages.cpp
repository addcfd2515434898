#include "shell/ui/main_pages.h"

#include "foundation/database.h"
#include "foundation/lists.h"
#include "titling/ui/titling_page.h"

namespace ondi {
namespace {

// TO BE WIRED BY THE MAIN WINDOW: stand-ins for the lists and the titling
// reading core until the main window owns them and hands them to the
// titling page; the lists are loaded here only because nothing else does yet.
QWidget *creerPageTitrageProvisoire(QWidget *parent)
{
    static TListesParametres listes;
    static bool chargees = false;
    if (!chargees && ConnexionBDD()) {
        ChargerListe(kListeSourcesTitrage, listes);
        chargees = true;
    }
    auto *lecture = new TLectureSources;
    auto *page = new TPageTitrage(listes, *lecture, parent);
    lecture->setParent(page);
    return page;
}

} // namespace

const std::vector<TDescriptionPage> &PagesPrincipales()
{
    // Built-in French captions; the language file replaces them.
    static const std::vector<TDescriptionPage> pages = {
        {"PageTitrage", QStringLiteral("Titrage"), creerPageTitrageProvisoire},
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
