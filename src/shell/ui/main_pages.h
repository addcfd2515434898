// The pages of the main window, in their design order. A feature brings its
// page by giving its factory here; the frame lays out whatever it is given.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace ondi {

class TOptionsRaccourcis;
class TPageEmissions;
class TPageOptions;
class TProgramme;

// What the main window needs of its pages, registered by the factories that
// build them, so the window never looks a page up. A page that is not built
// leaves its part empty.
struct TLiensPages
{
    // The settings page: the station's identity and the colour, the
    // publisher's site, and where the reports' "options" buttons lead.
    QPointer<TPageOptions> Options;
    // The shortcut options on the settings page's two boxes.
    TOptionsRaccourcis *Raccourcis = nullptr;
    // The titling page's broadcasts, for the pages built after it.
    QPointer<TPageEmissions> Emissions;

    // The pages' part of the take-down: the titles grid. (Their edits still
    // waiting to be saved go to RegistreConfiguration's pending saves.)
    std::function<void()> FermerPlaylist;
    // Brings the titles grid to a title just imported from a title file.
    std::function<void(qint64 titreId)> AfficherTitreImporte;
    // What the window selects when it comes back from the tray.
    std::vector<std::function<void()>> SelectionnerEnCours;
    // The refresh key of the audience charts: false when they are not shown.
    std::function<bool()> ActualiserGraphiques;

    // The shared handlers' partners: the downloads' file initialisation,
    // and what a folder chosen into a field (by the field's name) sets off
    // on its page.
    std::function<bool()> InitialisationTelechargementPossible;
    std::function<void()> InitialiserTelechargement;
    QHash<QString, std::function<void()>> DossierChoisi;
};

struct TDescriptionPage
{
    const char *nom; // objectName of the page
    int legende;     // the number of the tab's caption in the text table
    // Creates the page from the cores of the run and registers in liens what
    // the window needs of it; empty: the page is not built yet and stays
    // empty.
    std::function<QWidget *(TProgramme &programme, TLiensPages &liens, QWidget *parent)> creer;
};

// The eleven pages of ClasseurPrincipal; each page's position is its
// identifying number (the saved tab order refers to it).
const std::vector<TDescriptionPage> &PagesPrincipales();

} // namespace ondi
