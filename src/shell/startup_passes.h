// What the start does to the data and the settings once the database is
// open: the one-time passes (step 30), the older title-source keys and the
// one-time notices met while the keys are read (step 31), and the order in
// which the lists are loaded with their clean-up (step 34). Pure on the
// database and the hooks given: no window, so a test drives each part on a
// temporary database and watches the order through the hooks.
//
// Threads: main thread only (the start runs there).
#pragma once

#include "foundation/lists.h"
#include "titling/titling_lists.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace ondi {

// --- Step 30: the one-time passes ---------------------------------------------------------

// Titles are stored up to this many characters (code points, as SQLite's
// length() counts them).
constexpr int kLongueurMaxTitre = 255;

// The passes, in one transaction committed on purpose: titles longer than
// 255 characters are cut (an error ends that pass alone); while "Playlist
// traitée" reads false, empty genres become "CHT", empty supports "F" and
// disc 0 becomes 1, then the key is written true; the history ids are
// closed up. False when the commit did not go through (logged): nothing of
// the passes is stored, and they run again at the next start.
bool ExecuterTraitementsDemarrage();

// --- Step 31: the older keys and the one-time notices --------------------------------------

// The title sources that older versions kept as single keys ("Source",
// "PHP/TXT", "Shoutcast", "IceCast" with "IceCast_montage", "IceCast
// offset", "IceCast_tag", and "Bouton" naming the default) become items of
// list kind 4. sources is emptied, filled with one new item per older key
// that holds a text, and enregistrer (EnregistrerListe of kind 4) is asked
// to store them; only when it reports success are the older keys deleted.
// sources is emptied again at the end either way (the list is loaded from
// its table later). True when sources were migrated and the keys deleted.
bool MigrerAnciennesSources(QList<TTitreSource> &sources, const std::function<bool()> &enregistrer);

// A notice shown once per database: while the key cleUpdate is not 2, a
// non-empty (trimmed) url shows the text numero followed by two line breaks
// and the url through avertir; then cleUpdate is written 2, shown or not.
// True when the notice was shown.
bool AvertirMiseAJourScript(const QString &cleUpdate, const QString &url, int numero,
                            const std::function<void(const QString &)> &avertir);

// --- Step 34: the lists ----------------------------------------------------------------------

// Campaigns whose advertiser no longer exists become self-promotions
// (advertiser 0), and the planned ad rows (listeners -2) dated before
// maintenant or after the end of the day `jours` days after it are deleted.
// maintenant in local Unix seconds. Database errors propagate.
void NettoyerPublicites(qint64 maintenant, int jours);

// The loading of the lists in its order. What the pages show of them (the
// statistics grids, the recording page's choices, the empty editor panels,
// the podcast details, the shortcut items) they fill themselves when they
// are built, after this step.
struct TChargementListes
{
    std::function<bool(TTypeListe)> ChargerListe;
    std::function<void()> ChargerEmissions;   // the broadcasts and their week map
    std::function<void()> ChargerEvenements;  // the custom messages and theirs
    std::function<void()> TerminerChargement; // ChargementEnCours cleared
    std::function<void()> NettoyerPublicites;
};

// Runs the entries in the start's order: title sources (kind 4), the
// broadcasts (they name their title source), the custom messages, the end
// of the loading (the save may write keys from there), kinds 0, 1, 2, 3 and
// 5, the ad clean-up, kinds 7 then 6 (the campaigns name their advertiser).
// An entry left empty is skipped.
void ChargerListesDemarrage(const TChargementListes &chargement);

} // namespace ondi
