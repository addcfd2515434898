// A tour of a window's pages as its user makes it: every tab of every page
// control, each page shown in turn, the pages inside it reached from it.
#pragma once

#include <QString>

#include <functional>

class QTabWidget;
class QWidget;

namespace ondi::test {

// Goes through every page of every shown tab widget under `racine`, each one
// made current in turn, and calls `visiter` on each with a path naming it
// by its tab captions ("Titrage/Filtrage"). Hidden and disabled tabs are
// left out; each tab widget shows its page of before once done.
void ParcourirPages(QWidget *racine, const QString &chemin, const std::function<void(const QString &)> &visiter);

// The same from the main page control: each shown main tab in turn, its
// caption as the path's start.
void ParcourirOnglets(QTabWidget &principal, const std::function<void(const QString &)> &visiter);

} // namespace ondi::test
