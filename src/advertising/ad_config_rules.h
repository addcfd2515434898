// The rules of the advertising configuration: the least gap between two ad
// minutes and the minutes' load, the folder the playout software reads from,
// the break patterns the page draws, the configuration keys of the page, and
// bringing the interface files on disk in line with a change of interface.
//
// What the break driver provides (the generic names, the silent file, the
// playlist writer) comes in through TOutilsInterfacePublicites, and the
// disk is only touched through those tools and file deletions.
#pragma once

#include "advertising/ad_config.h"
#include "foundation/configuration_keys.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ondi {

// --- Ad minutes ------------------------------------------------------------------

constexpr int kSpotsMaximumMin = 0;
constexpr int kSpotsMaximumMax = 20;
constexpr int kRatioMin = 1;
constexpr int kRatioMax = 20;
// The generic spot files go from 1 to this number, whatever the maximum.
constexpr int kFichiersGeneriquesMax = 20;

// True when the circular distance between minutes a and b (all three taken
// modulo 60) is below ecart: with ecart 5, 58 and 2 are too close, 58 and 3
// are not.
bool EcartMinuteInsuffisant(int a, int b, int ecart);
// True when no minute of the list but the one at index exclu (-1: none) is
// too close to minute; a minute already listed is too close to itself.
bool VerifierEcartMinute(int minute, const QList<int> &minutes, int ecart, int exclu = -1);
// "05", "30".
QString MinuteDeuxChiffres(int minute);

// The stored comma text of the minutes, as read at start: sorted without
// duplicates, then, in list order, an item that is no minute of 0..59, or
// closer than ecart to any other minute still listed, is dropped (of two
// close minutes the first goes).
QList<int> ChargerMinutesPublicites(const QString &texte, int ecart);
// The stored form: the two-digit minutes joined by commas.
QString TexteMinutesPublicites(const QList<int> &minutes);

// --- Folders ---------------------------------------------------------------------

// True when the two texts name the same folder or file (compared as
// canonical paths when they exist, else as clean absolute paths).
bool MemeChemin(const QString &a, const QString &b);
// The folder the playout software reads from: in playlist mode the folder
// of the playlist file, ending with "/"; in folder mode the destination
// folder as typed.
QString DossierDestinationPublicites(const TReglagesPublicites &reglages);
// The folder the ad tool offers until the operator picks one, as the
// destination and a new campaign's spots, with its final "/": the program's
// own folder is not writable once installed, so it lies in the user's music
// folder. With sousDossier, that folder inside it (the jingles' and logos'
// defaults, never the destination). Made when it is offered.
QString DossierPublicitesParDefaut(const QString &sousDossier = {});
// A jingle or logo folder counts as used when it names a folder other than
// the destination (whether it exists is not asked here).
bool DossierPublicitesUtilise(const QString &dossier, const TReglagesPublicites &reglages);

// --- Patterns --------------------------------------------------------------------

// The rows of the pattern drawing, one text of letters per row (see
// SchemaEcranRepartition): from the maximum number of spots down to 1, and
// down to 0 (the logo alone) when logo is set.
QStringList LignesSchemaPublicites(int maximum, int ratio, bool intro, bool fin, bool logo);
// The same for the folders of the settings.
QStringList LignesSchemaPublicites(const TReglagesPublicites &reglages);

// --- Interface on disk -------------------------------------------------------------

// The break driver's file tools.
struct TOutilsInterfacePublicites
{
    // The generic file name of spot numero (intro: "?" is 0, fin: 99).
    std::function<QString(const QString &modele, int numero, bool intro, bool fin)> NomGenerique;
    // Writes the silent file under nom in dossier, replacing what is there.
    std::function<void(const QString &dossier, const QString &nom)> CreerFichierBlanc;
    // Writes the playlist file chemin (PLS or M3U by its extension).
    std::function<void(const QString &chemin, const QStringList &fichiers)> EcrirePlaylistPublicites;
    // The lines of a playlist of the files (M3U when m3u, else PLS).
    std::function<QStringList(bool m3u, const QStringList &fichiers)> ConstruirePlaylist;
};

// The generic files of a folder in play order: the intro file, the spot
// files 1 to maximum, the end file (full paths).
QStringList FichiersGeneriquesPublicites(const QString &dossier, const QString &modele, int maximum,
                                         const TOutilsInterfacePublicites &outils);

// The settings of the advertising page, the interface last applied, and
// what a change of interface does on disk. Lives on the main thread.
class TConfigurationPublicites final
{
public:
    TReglagesPublicites Reglages;
    // The interface last applied (ConfigPublicites).
    TConfigGeneralePublicites ConfigPublicites;
    // From the settings file: the least gap between two ad minutes, and how
    // many minutes before its minute a break is prepared.
    int EcartEcrans = 5;
    int CopieEcrans = 2;

    TOutilsInterfacePublicites Outils;
    // The main clock runs (true when empty): before that the start is still
    // under way and the disk is left alone.
    std::function<bool()> HorlogeActive;
    // The ad minutes changed: the counters window is to show the break
    // around now again at the next second (the break driver forgets the
    // minute it last fed it).
    std::function<void()> OublierDerniereMinuteCompteurs;

    // The page's keys, read into Reglages (EcartEcrans must be set before
    // the read: the minutes' load needs it).
    TClesConfiguration ClesConfiguration();
    // After the keys are read: ConfigPublicites takes the interface of the
    // settings (mode, its path, the trimmed name, the maximum and ratio).
    void ChargerConfigPublicites();

    // The interface in Reglages (mode, its path, its name).
    int ModeCourant() const { return Reglages.Mode; }
    QString CheminCourant() const;

    // Brings the interface files from the old interface to the new one.
    // Nothing on disk unless the tool is on (or forcer) and the main clock
    // runs; ConfigPublicites takes the new interface in every case. Errors
    // of deletions and creations are ignored: what cannot be written stays.
    void AppliquerInterfacePublicites(int ancienMode, const QString &ancienChemin, QString ancienNom, int nouveauMode,
                                      const QString &nouveauChemin, QString nouveauNom, bool forcer);
    // From the interface last applied to itself: re-creates what is missing.
    void ReappliquerInterfacePublicites(bool forcer = false);

private:
    bool horlogeActive() const { return !HorlogeActive || HorlogeActive(); }
};

} // namespace ondi
