// The crossfading page's work without widgets: the folder scan with each
// file's overlap mark, the values typed or taken at the playing position,
// and the rename that writes a mark into a file's name.
#pragma once

#include "foundation/configuration_keys.h"

#include <QList>
#include <QString>

namespace ondi {

struct TReglagesOverlap
{
    QString Dossier;      // "Overlap": the folder listed
    QString Peripherique; // "Périphérique lecture": the preview's output, by its shown name
};

TClesConfiguration ClesConfigurationOverlap(TReglagesOverlap &reglages);

// One music file of the list: its full path and its mark's value as shown
// (empty: no mark).
struct TFichierOverlap
{
    QString Chemin;
    QString Valeur;
};

// The page's audio files of the folder (".mp3", ".mp2", ".mp1", ".ogg",
// ".wav", ".aiff", and ".wma" only with avecWMA; case ignored), empty ones
// left out, sorted by path ignoring case. Nothing for a missing folder.
QList<TFichierOverlap> ScannerDossierOverlap(const QString &dossier, bool avecWMA);

// Whole seconds as minutes, ":" and two-digit seconds: 75 → "1:15".
QString FormaterMinutesSecondes(int secondes);

// The value a typed text gives the mark: the number in the system's format
// when the trimmed text is a number >= 0 shorter than 6 characters; empty
// (the mark removed) for anything else.
QString ValeurSaisieOverlap(const QString &saisie);

// The mark taken at the playing position: the time left, truncated to one
// decimal, in the system's format.
QString ValeurRestanteOverlap(double longueurSecondes, double positionSecondes);

// The preview's bar: its maximum for a file's length (length + 0.5, halves
// to even as everywhere the program rounds) and the second a preview of the
// last `secondes` seconds starts at.
int MaximumBarreOverlap(double longueurSecondes);
double DebutLectureOverlap(double longueurSecondes, double secondes);

// The name the file takes with the mark `valeur` (empty: no mark), in its
// folder with its extension.
QString CheminAvecOverlap(const QString &chemin, const QString &valeur);

struct TRenommageOverlap
{
    bool Reussi = false;
    QString Chemin; // the file's path after the attempt
};

// Gives the file the mark: renamed unless the new name is the same but for
// case. Never replaces another file: a name already taken fails, and so does
// a missing file.
TRenommageOverlap RenommerOverlap(const QString &chemin, const QString &valeur);

} // namespace ondi
