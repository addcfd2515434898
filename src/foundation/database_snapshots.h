// The snapshots of the database: up to ten copies kept beside the database
// file as "<name> (2).db" (the oldest) to "<name> (11).db" (the newest), and
// the copies of the live database that keep its modification time, so that a
// copy taken of an unchanged database is recognised by its time.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

namespace ondi {

constexpr int kMaxInstantanes = 10;

// The path of snapshot n of the database cheminBDD: the path without its
// extension, " (n)" and the extension ("Ondivelkaster (2).db").
QString NomInstantane(const QString &cheminBDD, int n);

// Copies the open database to destination (online backup, stopped by
// arreter as CopierBaseDonneesOuverte is) and gives the copy the database
// file's modification time. False when the copy fails.
bool CopierBaseDonneesOuverteDatee(const QString &destination, const std::function<bool()> &arreter = {});

// Whether the file may replace the database: a database of the program
// (EstBaseDonneesProgramme) whose stored version is not above this program's
// schema version. A newer one is told apart, since the operator can do
// something about it (install the newer version).
enum class TBaseImportable {
    Importable,
    Etrangere,   // not a database of the program, or unreadable
    PlusRecente, // written by a newer version of the program
};
TBaseImportable EtatBaseDonneesImportable(const QString &chemin);

// The snapshot list as shown, newest first.
struct TListeInstantanes
{
    QStringList Chemins;
    QStringList Textes; // "1. lundi 14/12/2026 - 10:15:00"
};

// How the open database is copied to a new snapshot, with the database
// file's time; by default CopierBaseDonneesOuverteDatee on this thread.
using TCopieInstantane = std::function<bool(const QString &destination)>;

// Renumbers the snapshots of cheminBDD to 2, 3, ... in their order, keeps the
// newest ten, and with avecNouveau takes a new snapshot of the open database
// unless one already has the database file's modification time (when ten
// exist, the oldest goes first). Then lists them.
TListeInstantanes ActualiserInstantanes(const QString &cheminBDD, bool avecNouveau,
                                        const TCopieInstantane &copier = {});

} // namespace ondi
