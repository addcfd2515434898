// The windows beside the main one, made once it stands and wired to the run
// here, as the page factories wire the pages.
#pragma once

#include <memory>

class QWidget;

namespace ondi {
class TProgramme;
class TFicheCompteurs;
class TFicheISRC;
} // namespace ondi

namespace ondi::shell {

// The counters window follows the run: the break driver's ads icon and its
// option, the recording mark in step with the main window's, the
// intro-timing page's colour tests (found in fenetre). Unwired before the
// main window goes: nothing reaches it any more.
void RelierFicheCompteurs(TProgramme &programme, QWidget &fenetre, TFicheCompteurs &compteurs);
void DelierFicheCompteurs(TProgramme &programme, QWidget &fenetre, TFicheCompteurs &compteurs);

// The ISRC window of a started run, made once the main window stands: the
// titles page opens it, it plays on the crossfading page's output, and its
// analysis stops with the other workers. It must go before the run does.
std::unique_ptr<TFicheISRC> CreerFicheISRC(TProgramme &programme);

} // namespace ondi::shell
