// The program installs and removes itself without an installer: a start
// with "/N" records the installation (the uninstall entry), the Startup and
// Desktop shortcuts follow two options, and a start with "/U" asks, offers a
// copy of the database and removes every trace of this installation, the
// program files last, once the process has ended. Another installation's
// shortcuts and another program's ".odk" association are never touched.
//
// Threads: main thread only.
#pragma once

#include "foundation/platform/program.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace ondi {

// The checksum name of an installation: the CRC-32 of the program folder's
// long form (with its final "/"), trimmed and upper-cased, in 8 hexadecimal
// digits. The data folder and the uninstall entry share it.
QString NomSommeInstallation(const QString &dossierProgramme);
// "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\ODK_" + the name.
QString CleDesinstallation(const QString &nomSomme);

// This program's shortcut is in the folder (what the shortcut options show
// at start).
bool RaccourciPresent(const QString &executable, const QString &dossier);
// Switches this program's shortcut in the folder on (written again at
// CheminRaccourci with the description and arguments) or off (that file
// deleted: never another program's). False when it could not be done.
bool AppliquerRaccourci(const QString &executable, const QString &dossier, bool present, const QString &description,
                        const QString &arguments);

// The uninstall entry of the executable, in the registry store under
// LocalMachine. False when it could not be written.
bool EcrireEntreeDesinstallation(const QString &executable);

// The shortcut of this program in a folder: the entry named nom... whose
// target is cible (the last one listed wins), else nom + ".desktop" when
// free, else the first of nom + " (2)", " (3)"... that is free or already
// runs cible.
QString CheminRaccourci(const QString &cible, const QString &dossier, const QString &nom);

// --- The first run's chores ---------------------------------------------------
// The start runs them at their steps, before the settings are read; none of
// them stops the start.

// The data folder, created 0700 with the missing folders on its way and
// made the user's alone; when it cannot be created the program folder
// serves instead.
void PreparerDossierDonnees();
// What an older version kept beside the executable (database, settings,
// title file, language file, snapshots) moves to the data folder.
void DeplacerFichiersProgramme();
// The servers file of older versions takes its new name, unless a file
// already has it.
void RenommerFichierServeurs();
// The first run: started with the session from now on ("/P"), and in the
// menu, each shortcut described by description.
void CreerRaccourcisPremierDemarrage(const QString &description);
// After an installation or update, or when the file is missing: the ".odk"
// association when no program has it, and the language resource written
// as cheminLangue.
void InstallerFichierLangue(const QString &cheminLangue, bool apresInstallation);

// --- Uninstalling ---------------------------------------------------------------

// The "/U" start's steps. The questions and the save dialog come through
// hooks, so the whole path runs without a display in tests.
class TDesinstallation final
{
public:
    enum class Reponse { Oui, Non, Annuler };

    // Defaults: this executable and this run's data folder.
    QString Executable;
    QString Dossier; // the data folder, with its final "/"

    // Yes/No with the confirmation icon.
    std::function<bool(const QString &titre, const QString &texte)> Confirmer;
    // Yes/No/Cancel with the warning icon.
    std::function<Reponse(const QString &titre, const QString &texte)> Demander;
    // The save dialog (title, start folder, filter in Qt's form); empty when
    // cancelled.
    std::function<QString(const QString &titre, const QString &dossier, const QString &filtre)> ChoisirFichier;
    // An error box: why the uninstall stopped.
    std::function<void(const QString &titre, const QString &texte)> Signaler;
    // The end: hands the program files to the deletion helper and ends the
    // process (SupprimerProgramme by default).
    std::function<void()> Terminer;

    TDesinstallation();

    // Asks; true when the uninstall may go on.
    bool ConfirmerDesinstallation();
    // The save dialog and the copy to the file chosen (CibleCopie), made
    // while a running instance still runs: true when a target other than
    // the database itself was chosen and the copy succeeded. A copy that
    // fails is told (Signaler) and ends the uninstall there.
    bool CopierBaseAvantDesinstallation();
    // Makes the copy chosen again, now that a running instance has saved and
    // ended, then removes the installation and ends. A copy that fails is
    // told and ends here with false, before anything is deleted (the first
    // copy stays in place).
    bool NettoyerInstallation();

    // The title of the boxes ("Ondivelkaster " + version) and the texts read
    // for them (the language file's, French by default).
    QString Titre() const;
    QString PremiereQuestion() const;
    QString CibleCopie() const { return m_cibleCopie; }
    // The database of the data folder, and the one an older version kept
    // beside the executable.
    QString BaseDonnees() const;
    QString BaseProgramme() const;

private:
    QString texte(int numero) const;
    void lireTextes();
    // The database copied to the target; false, told, when it failed.
    bool copierBase(const QString &cible) const;

    QString m_cibleCopie;
    QString m_langue;
    bool m_textesLus = false;
};

} // namespace ondi
