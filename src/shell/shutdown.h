// Closing versus quitting, the end of the desktop session, and the order in
// which the run is taken down once the message loop has ended.
//
// Every step reaches its subsystem through a hook; an empty hook is a piece
// that is not there (or was never built, when the start stopped half-way),
// so the shutdown can run on a partly built window.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace ondi {

class EmplacementTravail;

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
    std::function<bool()> PoserQuestionOperationLongues;
    // After a Yes: the quit begins, what runs is stopped.
    std::function<void()> ArreterOperationsLongues;
    std::function<void()> DesactiverReduireSiFin;
    std::function<void()> CacherIconePlateau;
    std::function<void()> FermerFenetre; // its close handler saves the settings
};
// False when the operator chose to keep the long operations running.
bool QuitterClick(const TQuitter &etapes);

// Set once the desktop session is ending (SIGTERM or the session manager);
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

// --- Stopping the workers ---------------------------------------------------

// Every worker slot of the run, stopped in one fixed order at the end. The
// subsystems register their slots as they create them; the order of
// registration does not matter.
class TRegistreTraitements final
{
    Q_DISABLE_COPY_MOVE(TRegistreTraitements)

public:
    TRegistreTraitements() = default;

    // The stop order. Slots that come in several are named with their index,
    // e.g. "ThreadsEvenement[1]", "ThreadsGraphique[0]".
    static const QStringList &OrdreArret();

    // A slot stopped by ArreterThread with its 1000 ms wait (never killed).
    // The slots are all told to stop before the first wait, and share one
    // kDelaiAbandonMs. The slot must outlive the registration (see Retirer).
    void Inscrire(const QString &nom, EmplacementTravail &slot);
    // Any other way to stop a job. A second registration of a name replaces
    // the first.
    void Inscrire(const QString &nom, std::function<void()> arreter);
    void Retirer(const QString &nom);

    // Disables the timers, releases the playlist column descriptions, then
    // stops every registered slot: the names of OrdreArret() in that order,
    // then the others in their order of registration. Each stop is then
    // forgotten, so a second call does nothing more.
    std::function<void()> ArreterHorloges;
    std::function<void()> LibererColonnesPlaylist;
    void ArreterTraitements();
    // Sets the terminate flag of every registered slot's workers, without
    // waiting: the take-down tells them at its start, so that a worker in a
    // long query lets go of the database before the history's end marker is
    // written. ArreterTraitements still waits for them and releases them.
    void DemanderArretTraitements();

    QStringList Inscrits() const;

private:
    struct Entree
    {
        QString nom;
        std::function<void()> arreter; // when slot is null
        EmplacementTravail *slot = nullptr;
    };
    void inscrire(Entree nouvelle);
    static void demanderArret(const std::vector<Entree> &entrees);
    std::vector<Entree> m_entrees;
};

// The registry of the run.
TRegistreTraitements &RegistreTraitements();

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
