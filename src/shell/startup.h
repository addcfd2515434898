// The start-up sequence of the main window (FormCreate): numbered steps run
// in the order of their numbers. The program core registers the steps that
// need no window, the main window its own; a feature adds its step by
// number when it is built. Later steps read what earlier ones set: the
// language texts before the database error message, the settings file
// before the database, the settings before the lists, the lists before the
// timers.
//
// Three ends besides the normal one: a step halts the start (the database
// does not open, step 27), or a step before the guarded range throws
// (EAdminRights from the language file at step 22 or the settings file at
// step 25) and the exception leaves Executer. Steps 29 to 43 are guarded one
// by one: a step that throws is logged and remembered, and the next ones
// still run, so that the lists, the timers and the main clock are there
// even when one reading failed.
//
// Threads: main thread only.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ondi {

constexpr int kPremiereEtapeGardee = 29;
constexpr int kDerniereEtapeGardee = 43;
constexpr int kDerniereEtapeDemarrage = 48;

struct TEtapeDemarrage
{
    int numero = 0;
    QString nom; // named in the warning when the step fails
    std::function<void()> executer;
    bool executee = false;
};

class TRegistreDemarrage final
{
public:
    // Steps of one number run in the order they were added. A step may add
    // steps of later numbers while the sequence runs: they run in their turn.
    void Ajouter(int numero, const QString &nom, std::function<void()> executer);

    // Runs, in order, every step not run yet whose number is at most
    // dernier. False when a step halted the start (Interrompre): the steps
    // after it do not run. What a step outside the guarded range throws
    // leaves here, the steps after it not run.
    bool Executer(int dernier = kDerniereEtapeDemarrage);
    // Called by a step: the start stops after it.
    void Interrompre() { m_interrompu = true; }
    bool Interrompu() const { return m_interrompu; }

    // The guarded steps that failed, in the order they ran.
    const QStringList &EtapesEchouees() const { return m_echecs; }
    // The number of the step running, or of the last one run (0 before).
    int EtapeEnCours() const { return m_etapeEnCours; }

    const std::vector<TEtapeDemarrage> &Etapes() const { return m_etapes; }
    void Vider();

private:
    std::vector<TEtapeDemarrage> m_etapes;
    QStringList m_echecs;
    int m_etapeEnCours = 0;
    bool m_interrompu = false;
};

// The sequence of the run.
TRegistreDemarrage &RegistreDemarrage();

// --- Steps that belong to no feature (pure on their files) ---------------------------------

// The start mode: 0 hidden, 1 shown, 255 not decided yet.
enum : quint8 { kModeCache = 0, kModeVisible = 1, kModeIndecis = 255 };

// Moves one file of the program folder into the data folder: copied only
// when the data folder holds no file of that name, and deleted from the
// program folder only once the copy succeeded. A file the data folder
// already has stays where it is. False when the file stays in the program
// folder.
bool DeplacerVersDossierDonnees(const QString &fichier, const QString &dossierDonnees);

// The section of the built-in language ("Français") in the language file:
// written when the file has none (DATE1, DATE2, then each STRING, GENRE and
// SUPPORT with its built-in French text). Gives the names of all sections,
// sorted, for the language chooser. Raises EAdminRights with the file's path
// when the file cannot be read or written.
QStringList PreparerFichierLangue(const QString &cheminLangue);

} // namespace ondi
