// The copy of the database to a file the user chooses ("Exporter", and the
// backup offered before the database is replaced), which later pages call too.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ondi {

struct TSauvegardeBaseDonnees
{
    QWidget *Parent = nullptr;
    QString Dossier; // where the dialog opens (the weekly backup folder)
    // The settings save, handed in by the shell: the copy holds them.
    std::function<bool()> EnregistrerParametres;
};

// True when the database (the open connection's) was copied over the file
// chosen in the save chooser, with the database file's time. Cancelled: false with no box. The
// database itself, under any spelling or through a link, is refused with the
// error box, as is a failed copy.
bool SauvegarderBaseDonnees(const TSauvegardeBaseDonnees &sauvegarde);

// The file dialogs' filter for database files, then every file, in the
// language in force.
QString FiltreBaseDonnees();

// True when chemin, which may not exist yet, names the file cheminBDD.
bool EstFichierBase(const QString &chemin, const QString &cheminBDD);

} // namespace ondi
