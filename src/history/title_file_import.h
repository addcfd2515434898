// Titles that come from outside the grid: a title description file (".odk",
// written by another program and handed over at start or through the
// running instance) and audio files dropped on the titles page, whose names
// give artist and title and whose content gives length, author and
// composer. Both complete an existing title or create it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondi {

// The 15 values of a title description file, normalised.
struct TFichierTitre
{
    QString Titre;
    QString Artiste;
    qint64 Duree = 0; // 0 to 86400
    QString Nom;
    QString Prenom;
    QString Auteur;
    QString Compositeur;
    QString Marque;
    QString Genre;   // one of the built-in genre codes, else "CHT"
    QString Support; // one of the built-in support codes, else "F"
    QString Isrc;    // 12 characters, else empty
    QString ReferenceCommerciale;
    QString CodeBarre;   // 13 characters, else empty
    qint64 Rondelle = 1; // 1 to 99
    qint64 Piste = 0;    // 0 to 255
};

// The values of a file's text (UTF-8, a leading byte-order mark dropped);
// nothing unless it has exactly 15 lines.
std::optional<TFichierTitre> AnalyserFichierTitre(const QByteArray &contenu);

// Reads a title description file and deletes it, valid or not. Only a
// regular file (not a link) whose name ends in ".odk", case ignored, is
// read; anything else is left untouched and gives nothing.
std::optional<TFichierTitre> LireFichierTitre(const QString &chemin);

// Completes the title of that text and alias, or creates it (with its
// artist when needed), in one transaction. Returns the title's id; 0 when
// it could not be stored (nothing is then changed).
qint64 EnregistrerFichierTitre(const TFichierTitre &fichier);

// What a dropped audio file tells.
struct TFichierDepose
{
    QString Titre;
    QString Artiste;
    qint64 Duree = 0;    // whole seconds, rounded up; 0 when unreadable
    QString Auteur;      // the ID3v2 frame TOPE, else TOLY
    QString Compositeur; // TCOM
};

// Nothing for a file whose extension is not an audio one, whose name
// (without folder and extension) is empty, or that does not decode as audio
// of some length; "Artist - Title" splits at the
// first " - ", the artist being "*" without one.
std::optional<TFichierDepose> AnalyserFichierDepose(const QString &chemin);

// What a drop did, file by file.
struct TBilanDepot
{
    int Crees = 0;     // titles created
    int Completes = 0; // existing titles completed
    int Refuses = 0;   // not readable audio files (folders and others included)
    bool Modifie() const { return Crees + Completes > 0; }
};

// Stores the dropped files in one transaction. When it cannot be stored,
// nothing is kept and every file counts as refused.
TBilanDepot EnregistrerFichiersDeposes(const QStringList &chemins);

} // namespace ondi
