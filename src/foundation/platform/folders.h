// The user's special folders, as the freedesktop.org base directories and
// user directories give them. Every path returned ends with "/".
#pragma once

#include <QString>

namespace ondi {

enum class Dossier : int {
    DonneesApplication = 26, // application data: $XDG_DATA_HOME (~/.local/share)
    Demarrage = 7,           // programs started with the session: ~/.config/autostart
    Programmes = 2,          // the applications menu: $XDG_DATA_HOME/applications
    Bureau = 16,             // the desktop folder (XDG user directory DESKTOP)
    Personnel = 5,           // the home folder
    Configuration = 1000,    // $XDG_CONFIG_HOME (~/.config)
    Systeme = -2,            // where system programs live: /usr/bin
    Temporaire = -3,         // the temporary folder (TMPDIR, else /tmp)
    Aucun = -4,
};

// The folder with its final "/". A folder that cannot be found, and
// Dossier::Aucun, give "/" alone: callers must never build a path on it
// (EstDossierSpecialValide tells).
QString DossierSpecial(Dossier identifiant);
bool EstDossierSpecialValide(const QString &dossier);

// The temporary folder with its final "/".
QString DossierTemporaire();

} // namespace ondi
