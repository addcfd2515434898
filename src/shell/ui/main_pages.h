// The pages of the main window, in their design order. A feature brings its
// page by giving its factory here; the frame lays out whatever it is given.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace ondi {

class TProgramme;

struct TDescriptionPage
{
    const char *nom; // objectName of the page
    int legende;     // the number of the tab's caption in the text table
    // Creates the page from the cores of the run; empty: the page is not
    // built yet and stays empty.
    std::function<QWidget *(TProgramme &programme, QWidget *parent)> creer;
};

// The eleven pages of ClasseurPrincipal; each page's position is its
// identifying number (the saved tab order refers to it).
const std::vector<TDescriptionPage> &PagesPrincipales();

} // namespace ondi
