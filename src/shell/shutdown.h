// Closing versus quitting, the end of the desktop session, and the order in
// which the run is taken down once the message loop has ended.
//
// Every step reaches its subsystem through a hook; an empty hook is a piece
// that is not there (or was never built, when the start stopped half-way),
// so the shutdown can run on a partly built window.
#pragma once

#include "foundation/worker_registry.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace ondi {

// --- Closing the main window --------------------------------------------------

enum class SuiteFermeture {
    Cacher,  // hide to the tray and keep running
    Reduire, // no notification area to come back from: minimise instead
    Quitter, // let the close through: the message loop ends
};

// What a close request of the main window does. reduireSiFin is on for the
// whole run and is switched off only by the quit command and the session end.
SuiteFermeture DeciderFermeture(bool reduireSiFin, bool zoneNotificationDisponible);

// The quit command ("&Quitter", the "CLOSE" request of a later start).
struct TQuitter
{
    // Asked first: a list page's edit not yet validated is stored or
    // dropped as the operator answers; false (Cancel) and nothing ends.
    std::function<bool()> ProposerEnregistrementListes;
    std::function<bool()> PoserQuestionOperationLongues;
    // After a Yes: the quit begins, what runs is stopped.
    std::function<void()> ArreterOperationsLongues;
    std::function<void()> DesactiverReduireSiFin;
    std::function<void()> CacherIconePlateau;
    std::function<void()> FermerFenetre; // its close handler saves the settings
};
// False when the operator cancelled a list page's question or chose to keep
// the long operations running.
bool QuitterClick(const TQuitter &etapes);

// Set once the desktop session is ending (SIGTERM, SIGINT, SIGHUP or the session manager);
// windows that would otherwise ask something read it.
bool ArretWindows();
void DefinirArretWindows(bool arret);

// The end of the desktop session: ArretWindows is set, no question, the
// settings are saved, and the run ends as after a quit (the message loop
// ends with exit code 0).
struct TFinSession
{
    std::function<void()> EnregistrerParametres;
    std::function<void()> DesactiverReduireSiFin;
    std::function<void()> TerminerBoucle; // ends the message loop
};
void TerminerSession(const TFinSession &etapes);

// --- Taking the run down ----------------------------------------------------

// The main window's destruction, after the message loop. Each step runs
// even when an earlier one failed: the workers must be stopped and the
// database closed whatever happened before.
struct TEtapesDestruction
{
    // 1. The objects of the snapshot list, the two report sort lists and
    //    the advertiser list.
    std::function<void()> LibererObjetsListes;
    // 2. The tray animation off, the playlist drop target released, the
    //    folder widgets deactivated.
    std::function<void()> DesactiverInterface;
    // 3. The deferred saves still pending (custom messages, broadcasts, a
    //    broadcast's recording settings), each running only when its timer
    //    is still waiting.
    std::vector<std::function<void()>> SauvegardesDifferees;
    // 4. Every timer of the main window, the main clock included.
    std::function<void()> ArreterHorloges;
    // 5. The in-memory lists.
    std::function<void()> LibererListes;
    // 6. The history's end marker, recorded at once.
    std::function<void()> MarquerFinHistorique;
    // 7. The audio devices (errors ignored).
    std::function<void()> LibererAudio;
    // 8. The plug-in process, when one was started.
    std::function<void()> TerminerPlugin;
    // 9. The playlist grid's data.
    std::function<void()> FermerPlaylist;
    // 10. ArreterTraitements of this registry (none: nothing to stop).
    TRegistreTraitements *Traitements = nullptr;
    // 11. FermerBaseDonnees: commits an open transaction, closes.
    std::function<void()> FermerBaseDonnees;
};
void FormDestroy(const TEtapesDestruction &etapes);

} // namespace ondi
