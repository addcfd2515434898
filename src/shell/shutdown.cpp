/*
 * Decides what closing the main window does, runs the quit command and the session end as ordered
 * hooks, and takes the run down after the message loop. Quitting may be refused by the operator;
 * the session end asks nothing. Both announce the end of the run before the settings are saved.
 * The one state kept here is the session-ending flag.
 */
#include "shell/shutdown.h"

#include "foundation/database.h"
#include "foundation/workers.h"

#include <atomic>

namespace ondi {

namespace {

// Calling an empty std::function throws, so an unset hook is skipped.
void appeler(const std::function<void()> &f)
{
    if (f)
        f();
}

} // namespace

// --- Closing the main window --------------------------------------------------

SuiteFermeture DeciderFermeture(bool reduireSiFin, bool zoneNotificationDisponible)
{
    if (!reduireSiFin)
        return SuiteFermeture::Quitter;
    // A window hidden with no tray icon could never be brought back.
    return zoneNotificationDisponible ? SuiteFermeture::Cacher : SuiteFermeture::Reduire;
}

bool QuitterClick(const TQuitter &etapes)
{
    // An unset question counts as agreement; a refusal returns before anything is stopped.
    if (etapes.ProposerEnregistrementListes && !etapes.ProposerEnregistrementListes())
        return false;
    if (etapes.PoserQuestionOperationLongues && !etapes.PoserQuestionOperationLongues())
        return false;
    // The settings saved by the close must not wait behind a worker's long
    // query.
    AnnoncerFinExecution();
    appeler(etapes.ArreterOperationsLongues);
    // Must precede FermerFenetre: with reduireSiFin still true, DeciderFermeture would give Cacher
    // or Reduire, never Quitter.
    appeler(etapes.DesactiverReduireSiFin);
    appeler(etapes.CacherIconePlateau);
    appeler(etapes.FermerFenetre);
    return true;
}

namespace {
std::atomic<bool> g_arretWindows{false};
} // namespace

bool ArretWindows()
{
    return g_arretWindows.load();
}

void DefinirArretWindows(bool arret)
{
    g_arretWindows.store(arret);
}

void TerminerSession(const TFinSession &etapes)
{
    DefinirArretWindows(true);
    AnnoncerFinExecution();
    // Called directly, as this path has no FermerFenetre whose close handler would save.
    appeler(etapes.EnregistrerParametres);
    appeler(etapes.DesactiverReduireSiFin);
    appeler(etapes.TerminerBoucle);
}

// --- Taking the run down ----------------------------------------------------

void FormDestroy(const TEtapesDestruction &etapes)
{
    EtapeArret("list objects", etapes.LibererObjetsListes);
    EtapeArret("interface", etapes.DesactiverInterface);
    // Pending edits are stored while the lists and the database are still there.
    for (const auto &sauvegarde : etapes.SauvegardesDifferees)
        EtapeArret("deferred save", sauvegarde);
    EtapeArret("timers", etapes.ArreterHorloges);
    EtapeArret("lists", etapes.LibererListes);
    EtapeArret("history end marker", etapes.MarquerFinHistorique);
    EtapeArret("audio", etapes.LibererAudio);
    EtapeArret("plug-in", etapes.TerminerPlugin);
    EtapeArret("playlist", etapes.FermerPlaylist);
    if (etapes.Traitements)
        etapes.Traitements->ArreterTraitements();
    EtapeArret("database", etapes.FermerBaseDonnees);
}

} // namespace ondi
