// Editing the titles database from its grid, without the widgets: what a
// typed cell value is stored as, which way an alias change goes, and which
// popup items the grid offers with which captions.
#pragma once

#include "history/history_recording.h"
#include "history/playlist_columns.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ondi {

// --- Typed values ------------------------------------------------------------------

struct TValeurSaisie
{
    QString Valeur;
    bool Valide = false;
};

// The stored form of an edited text of column kind colonne: an empty text
// or the mask's Vide gives an empty value (not for genre and support); a
// duration "hh:mm:ss" as seconds (minutes and seconds 0 to 59); a genre or
// support label as its code from table (a label found nowhere is invalid);
// an ISRC as its 12 characters in capitals (2 letters, 3 letters or digits,
// 7 digits); a barcode as its 13 digits. Other kinds keep the text.
TValeurSaisie ValeurColonne(const QString &texte, int colonne, const TMaskInfos &masque,
                            const QList<TGenre> &table = {});

// The intro timing typed as texte (separateur its decimal separator): 0 when
// unreadable, kept within 0 to 60, taken to the nearest tenth from the typed
// digits (an exact half to the even tenth), written with ".".
QString ValeurIntroTiming(const QString &texte, QChar separateur);

// The disc (at least 1) or the track (at least 0) typed as texte; 0 when
// unreadable.
qint64 ValeurNumero(const QString &texte, int colonne);

// --- Alias changes -------------------------------------------------------------------

// Where an alias change goes: this title alone to another artist, or the
// whole artist renamed.
enum class TPorteeAlias { Demander, CeTitre, Artiste };

// "*" always moves this title alone; an artist with one title is renamed;
// with more titles the user is asked.
TPorteeAlias PorteeAlias(const QString &nouveau, int titresArtiste);

enum class TActionAlias {
    LierAArtiste,     // maintenance operation 4: this title to the existing artist
    NouvelArtiste,    // a new artist for this title
    FusionnerArtiste, // maintenance operation 3: the artist merged into the existing one
    RenommerArtiste,  // the artist's text changed
};

struct TDecisionAlias
{
    TActionAlias Action = TActionAlias::RenommerArtiste;
    // The message to confirm first (0 none): 273 (a title of the same text
    // exists there) or 272 (the artist exists).
    int Avertissement = 0;
};

TDecisionAlias DecisionAlias(TPorteeAlias portee, bool artisteExistant, bool titreIdentiqueChezArtiste);

// --- The popup menu ---------------------------------------------------------------------

// A value shown in a message or a caption: trimmed, "&" doubled, between
// double quotes; an empty value gives vide.
QString GuillemetsPlaylist(const QString &valeur, const QString &vide = {});
// texte with every "%" replaced by the quoted value, runs of two blanks
// reduced to one.
QString RemplirPlaylist(const QString &texte, const QString &valeurCitee);

struct TContextePopupPlaylist
{
    int Colonne = kColonneTitre; // the clicked column's kind
    int LignesSelectionnees = 1;
    bool MultiArtistes = false;
    QString AliasReference;  // of the selection's end row
    QString ValeurReference; // the clicked column's stored value there
    QString TexteReference;  // and its display text
    QString AliasCourant;    // of the current row
    QString LegendeNom;      // the captions of the name columns
    QString LegendePrenom;
};

struct TElementPopupPlaylist
{
    QString Nom; // MenuPlaylist_Item…
    QString Legende;
    bool Visible = true;
};

// The items of PopupMenu_Playlist in their order, with their captions and
// visibility for the clicked column and the selection.
QList<TElementPopupPlaylist> ElementsPopupPlaylist(const TContextePopupPlaylist &c);

// --- Storing (main thread or worker; each throws ErreurBase) -----------------------------

// A title's own column: the value bound as the column's type (a duration,
// a number or a check as an integer, an emptied duration as 0, the intro
// timing as a real) with transmis set to 0 for every column but the intro
// timing. False for a field that is not a title's own column.
bool EnregistrerChampTitre(qint64 titreId, int champ, const QString &valeur);
// The artist's alias, name or first name; titles' transmis stays.
bool EnregistrerChampArtiste(qint64 artisteId, int champ, const QString &valeur);

int NombreTitresArtiste(qint64 artisteId);
// The other artist named texte (0 when none).
qint64 ArtisteNomme(const QString &texte, qint64 sauf);
// Another title of the artist with that text (0 when none).
qint64 TitreDeLArtiste(qint64 artisteId, const QString &titre, qint64 sauf);

// This title alone moves to a new artist named alias: the artist's id is the
// one its own insert got (a history insert meanwhile cannot take its place).
qint64 LierTitreANouvelArtiste(qint64 titreId, const QString &alias);

// A placeholder: the caption, " (", 8 random capital letters and ")".
using TTirageLettres = std::function<QString(int n)>;
QString TexteProvisoire(const QString &legende, const TTirageLettres &lettres);

// Adds a title by hand: to the artist of artiste (the current row), or, with
// none, to a new artist named by recherche (else a placeholder). The title
// is recherche, else a placeholder, redrawn while the artist already has a
// title of that text. Ids are those of the inserts themselves.
TNouveauTitre AjouterTitrePlaylist(const std::optional<TNouveauTitre> &artiste, const QString &recherche,
                                   const TTirageLettres &lettres);

} // namespace ondi
