// The advertising settings the planner and the break driver work with: the
// values of the configuration keys as the advertising page edits them, and
// the interface with the playout software as it was last applied on disk.
#pragma once

#include <QList>
#include <QString>

namespace ondi {

// How the playout software receives the spots of a break.
enum : int {
    kInterfacePlaylist = 1, // one playlist file naming the spots
    kInterfaceDossier = 2,  // a folder of files under a generic name
};

// The settings of the advertising page (one field per configuration key).
struct TReglagesPublicites
{
    bool Actif = false; // the advertising tool is on
    QList<int> Minutes; // ad minutes of every hour, ascending, 0..59
    int Maximum = 5;    // most spots per break, 0..20
    int Ratio = 3;      // advertiser spots per self-promotion, 1..20
    int Mode = kInterfacePlaylist;
    QString FichierPlaylist;        // the playlist file (playlist mode)
    QString RepertoireDestination;  // the destination folder (folder mode)
    QString NomGenerique;           // the generic name pattern (folder mode)
    QString RepertoireDecrochages;  // intro jingles
    QString RepertoireRaccrochages; // end jingles
    QString RepertoireLogos;        // sound logos
};

// The interface last applied on disk, to tell what a change must undo.
struct TConfigGeneralePublicites
{
    int Mode = kInterfacePlaylist;
    int Maximum = 5;
    int Ratio = 3;
    QString Chemin;       // the playlist file, or the destination folder
    QString NomGenerique; // trimmed
};

} // namespace ondi
