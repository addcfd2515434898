// The files an ad break leaves for the playout software: the generic names
// of the folder interface, the random pick of a spot in a campaign folder,
// the silent placeholder, and the PLS/M3U playlist of the playlist interface.
//
// Every routine here works on files only (no database, no setting): the copy
// worker calls them from its thread. File errors are not raised: a routine
// says by its result whether it did its job, and leaves what was there
// before when it could not.
#pragma once

#include "advertising/ad_patterns.h"

#include <QString>
#include <QStringList>

namespace ondi {

// --- Generic names ---------------------------------------------------------------

// The numbers the "?" of a generic name takes for the intro and end jingles;
// the spots take 1, 2, ... up to kSpotsGeneriquesMax.
inline constexpr int kNumeroIntro = 0;
inline constexpr int kNumeroFin = 99;
inline constexpr int kSpotsGeneriquesMax = 20;

// 1..9 for the characters ? * : " < > | \ / (in that order), -1 for any other.
int IndexCaractereInterdit(QChar c);

// The file name of the spot numero (or of the intro or end jingle) under a
// pattern: the pattern trimmed ("pub_" when empty), the characters above
// removed but the first "?" standing before the first "." of the pattern;
// without a "?" then, "_?" (or "?" after a final "_") goes before the
// extension; the "?" becomes 0 (intro), 99 (end) or the number; ".mp3" when
// the name has no extension. No separator survives, so the name never
// leaves its folder. "spot?.wav" gives spot1.wav, spot0.wav and spot99.wav.
QString NomGenerique(const QString &modele, int numero, bool intro = false, bool fin = false);

// --- Audio files of a folder -----------------------------------------------------------

// A random file of the folder (not of its subfolders nor its hidden files):
// with a mask (e.g. "*.mp3", case ignored) any file matching it, without one
// any file whose extension is one of ExtensionsAudio(). The folder's path
// and the name, or empty when there is none or the folder cannot be read.
QString FichierAleatoire(const QString &dossier, const QString &masque, const TAleatoire &aleatoire);

// Copies a random file of the source folder with the extension of nom (so
// the playout software finds the format it expects) to nom in the
// destination folder, replacing it. The copy is written under a temporary
// name beside the target and renamed over it once complete, so the target
// is at every moment either the old file or the whole new one. False when
// nothing was copied (a folder missing, no such file, a write error).
bool CopierFichierAleatoire(const QString &source, const QString &destination, const QString &nom,
                            const TAleatoire &aleatoire);

// Deletes nom in the folder, then writes the silent sound (the resource
// "BLANC") there. False when the file could not be written.
bool CreerFichierBlanc(const QString &dossier, const QString &nom);

// --- Playlists ------------------------------------------------------------------------

// Appends the file to the entries when it is named and exists.
bool AjouterFichierPlaylist(QStringList &entrees, const QString &fichier);

// The lines of a playlist of the files: M3U, one path a line; otherwise PLS,
// "[Playlist]", "File0=" to "File<n-1>=", "NumberOfEntries=<n>", "NextIndex=0".
// The PLS counts from 0 and has no "Version" line: the playout software is
// set up against this form.
QStringList ConstruirePlaylist(bool m3u, const QStringList &fichiers);

// The text holds only characters of Windows-1252, the playlists' code page.
bool RepresentableEnAnsi(const QString &texte);

// Writes the playlist of the files at chemin: M3U when its extension is
// ".m3u" (case ignored), else PLS; the lines joined by CR LF, the whole text
// trimmed (no final line break; an empty M3U is an empty file), in
// Windows-1252. A file whose path that code page cannot hold is left out
// (and logged) rather than written with "?"; it is added to ignores. The
// file is written under a temporary name and renamed over the old one.
// Only when chemin is a valid file path and its folder exists; false when
// nothing was written.
bool EcrirePlaylistPublicites(const QString &chemin, const QStringList &fichiers, QStringList *ignores = nullptr);

} // namespace ondi
