// The program's entry: the kind of start, one instance per executable, the
// windows of each start and the exit action at the very end.
#pragma once

#include <QString>
#include <functional>

namespace ondi {
class TProgramme;
class TFicheOndivelkaster;
} // namespace ondi

namespace ondi::shell {

// The process always ends with exit code 0.
int Principal(int argc, char **argv);

// The uninstall start's own steps, provided by the uninstall feature.
struct ServicesDesinstallation
{
    std::function<bool()> confirmer; // the operator's confirmation
    // Removes the installation and ends the process; returns only when the
    // copy of the database chosen failed, nothing removed.
    std::function<void()> nettoyer;
};
ServicesDesinstallation &Desinstallation();

// The message loop of a started run with its main window, until a quit or
// the end of the desktop session (SIGTERM, SIGINT, SIGHUP, the session manager); then
// apresBoucle, and the run taken down in its order. avantBoucle shows the
// window: it runs once the end of the session is heard, so that a SIGTERM
// that comes as soon as the window shows still ends the run in its order.
void ExecuterJusquALaFin(TProgramme &programme, TFicheOndivelkaster &fiche,
                         const std::function<void()> &apresBoucle = {}, const std::function<void()> &avantBoucle = {});

// Carries out the exit action; the error box is shown through afficherErreur.
void ExecuterFinalisation(const std::function<void(const QString &)> &afficherErreur);

} // namespace ondi::shell
