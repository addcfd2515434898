// The settings of the "Courbes" page of the audience tab: the two screen
// charts, the storage group (file size, type, name pattern, background and
// the web upload) and the archive's dates.
#pragma once

#include "foundation/configuration_keys.h"

#include <QString>

namespace ondi {

struct TReglagesGraphiques
{
    // "Graphique 1", "Graphique 2": the days of the charts (local Unix
    // seconds); -1 until read, read as today when missing.
    qint64 Date1 = -1;
    qint64 Date2 = -1;
    bool Actuel = true;          // "Suivi en temps réel"
    bool DeuxGraphiques = false; // the one/two charts switch
    bool Lies = false;           // "Dates liées"
    bool Lisse = true;           // "Courbe lisse"
    bool Unique = false;         // "Une seule courbe"
    bool Record = false;         // "Afficher record"
    int TailleX = 800;           // 200 to 1024 by steps of 10
    int TailleY = 600;
    QString Nom;  // the file-name pattern, at most 50 characters
    int Type = 0; // index in TypesFichiersGraphique()
    qint64 ArchivesDebut = -1;
    qint64 ArchivesFin = -1;
    int Serveur = 0;       // 0 "Tous les serveurs", else the server's index + 1
    QString URL;           // the address of "phpuploadgraphe.php"
    int URLIntervalle = 2; // hours, 1 to 24
    QString Fond;          // the background picture's path
    bool Transparent = false;
    QString Repertoire; // the save dialog's first folder
};

inline constexpr int kLongueurNomGraphiqueMax = 50;
inline constexpr int kLongueurURLGraphiqueMax = 500;

// The default name pattern (also the hint of the name edit).
QString ModeleNomGraphique();
// A size brought into 200..1024 on a step of 10.
int TailleGraphiqueValide(int taille);

TClesConfiguration ClesConfigurationGraphiques(TReglagesGraphiques &r);

} // namespace ondi
