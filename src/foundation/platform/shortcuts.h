// Shortcuts are desktop entries: an application entry for a program (menu,
// desktop, autostart) and a link entry for a web address. A name given with
// ".lnk" or ".URL" gets ".desktop" instead; a name without either gets
// ".desktop" appended.
#pragma once

#include <QString>
#include <optional>

namespace ondi {

// The file that stands for the shortcut name FichierLien.
QString CheminFichierRaccourci(const QString &fichierLien);

// Creates the shortcut (its folder too): for a ".URL" name a link entry to
// the address Cible, otherwise an entry running Cible with the arguments, a
// command-line text whose blank-separated tokens (double quotes group blanks)
// become separate arguments. False on any error.
bool CreerRaccourci(const QString &cible, const QString &fichierLien, const QString &description,
                    const QString &arguments = {});

struct TRaccourci
{
    QString cible;           // 1: the program, or the address of a link entry
    QString arguments;       // 2: the arguments as one command-line text
    QString dossier;         // 3: the working folder
    QString description;     // 4
    QString icone;           // 5
    QString indexIcone;      // 6: always "0"
    QString toucheRaccourci; // 7: key code and modifiers, always "0 0"
    QString affichage;       // 8: show command, always "1" (normal)
};

// All fields, or nothing when the entry cannot be read.
std::optional<TRaccourci> LireRaccourciComplet(const QString &fichierLien);
// One field, 1 to 8 (see TRaccourci); empty for an unreadable entry or
// another number.
QString LireRaccourci(const QString &fichierLien, int champ);

} // namespace ondi
