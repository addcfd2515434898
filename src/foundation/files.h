// File and folder routines shared by every subsystem: deletion, sizes and
// dates, paths, temporary files, picture kinds, byte writers and file names.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFileDevice>
#include <QString>

namespace ondi {

// Deletes a file (a symbolic link is deleted as a link). Reports nothing.
void SupprimerFichier(const QString &fichier);

// Deletes everything inside the folder, depth first. Symbolic links are
// removed as links, never followed. Only a folder strictly inside the data
// home (DossierSpecial(Dossier::DonneesApplication)), and not itself a link,
// is accepted; anything else gives false with nothing deleted. False as well
// when something inside could not be removed.
bool ViderDossier(const QString &dossier);
// ViderDossier, then the folder itself. False when the folder does not exist,
// is refused, or could not be removed.
bool SupprimerDossier(const QString &dossier);

// Size in bytes of a file (following links); 0 when there is none.
qint64 TailleFichier(const QString &fichier);
// Last-write moment in local time; invalid when the file is missing or cannot
// be opened for reading.
QDateTime DateFichier(const QString &fichier);

// The canonical absolute form of an existing path (links resolved), keeping a
// final "/" the path had; empty when it cannot be resolved.
QString CheminLong(const QString &chemin);

// Creates a new, unique, empty file "uis…" + extension (extension given with
// its dot, e.g. ".bat") in the temporary folder and returns its path; empty
// on failure or when the extension holds a "/". The file stays for the
// caller to use and delete.
QString FichierTemporaire(const QString &extension);

// True for an absolute path with a folder part and a file name, where the
// file name holds none of " / < > \ | and the folder part none of " * < > ? |.
bool CheminFichierValide(const QString &chemin);

enum class TypeImageFichier : int { Jpeg = 0, Bmp = 1, Gif = 2, Png = 3, Autre = 4 };
// The picture kind by the file's first bytes; Autre also when it cannot be read.
TypeImageFichier TypeImage(const QString &fichier);

// Writes the bytes as they are (no terminator) / CR LF. False when the device
// did not take them all.
bool EcrireTexte(QIODevice &flux, const QByteArray &texte);
bool EcrireFinLigne(QIODevice &flux);

// Writes the bytes to the file through a temporary file beside it, renamed
// over it at the end: a reader never meets a half-written file, and a write
// that fails leaves what was there. False when it failed, with the system's
// reason in erreur when one is given.
bool EcrireFichierEntier(const QString &chemin, const QByteArray &octets, QString *erreur = nullptr);

// Removes \ / : * ? " > < |, then control characters (below 32), then the
// blanks and controls at both ends.
QString NettoyerNomFichier(const QString &texte);
// Removes \ / : * ? " > < | (with seulementBarre, only \).
QString SupprimerCaracteresInterdits(const QString &texte, bool seulementBarre);
// Puts "_" for each of \ / : * ? " > < |: a name typed by the user (the
// station's) proposed as a file name stays one name in its folder, with as
// many characters as typed.
QString RemplacerCaracteresInterdits(const QString &texte);
// The file a save dialog proposes from the station's name: in the folder of
// the current file (none: no folder), the trimmed name with the characters
// above replaced, "." and the extension in lower case. Empty without a name.
QString NomFichierStation(const QString &fichierActuel, const QString &nomRadio, const QString &extension);

// Expands a file-name (or download URL) pattern for a moment: each
// "\...\" part is formatted by FormaterDateHeure for date and replaced,
// backslashes included (the inserted text is not scanned again); a non-empty
// extension is added after a "." (in lower case); then
// SupprimerCaracteresInterdits(seulementBarre) and trimming. A lone last
// backslash is dropped by that step.
// "Emission \yyyy-mm-dd\" + "mp3" on 2026-12-14: "Emission 2026-12-14.mp3".
QString NomFichierDepuisModele(const QString &modele, bool seulementBarre, const QString &extension,
                               const QDateTime &date);

// The built-in name pattern of dated files: the product name, a blank and
// the date in the language's short date format with "-" in place of "/"
// (the weekly database copy, the history archive files, the default name
// of the audience graphs).
QString ModeleNomFichierDate();

// --- Files private to the user ---------------------------------------------------------
// The data folder holds the settings file (with the messages password in
// clear) and the database: the folder and every file the program writes in
// it are for the user's own account, whatever the umask. Files the operator
// saves elsewhere (recordings, exports, playlists) keep the usual
// permissions, so a web server or another account can still serve them.

// Opens a QFile or a QSaveFile with mode; a file it creates is created 0600,
// and the open file is set to 0600 before anything is written to it. False
// (and the file closed) when it cannot be opened or made private.
bool OuvrirFichierPrive(QFileDevice &fichier, QIODevice::OpenMode mode);
// Creates the file empty and 0600 when it is missing, or sets an existing
// one to 0600, without touching its content. For files another library
// creates: SQLite gives a database it creates 0644, and its journals the
// permissions of the database file. False when it cannot.
bool CreerFichierPrive(const QString &chemin);
// Sets the folder to 0700 and takes the group's and others' rights off every
// file directly in it (links are left alone). False when something could
// not be changed.
bool RendreDossierPrive(const QString &dossier);

// A folder chosen for archives: created with its parents when missing; the
// program folder when it still does not exist; without its final "/".
QString DossierArchivageUtilisable(const QString &dossier);

} // namespace ondi
