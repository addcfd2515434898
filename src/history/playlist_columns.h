// The titles database grid's columns without their widgets: the genre and
// support code tables, the 20 column descriptions with their declaration
// flags and edit masks, the display texts of the coded and masked values,
// and the saved layout text "Playlist colonnes" (order, widths, sort ranks).
#pragma once

#include <QList>
#include <QString>

namespace ondi {

// --- Code tables ---------------------------------------------------------------

// One code of the programme genre or support table: the code is stored and
// declared, the label is shown (and replaced by the language).
struct TGenre
{
    QString Code;
    QString Libelle;
};

// The built-in French tables, in the order of the language keys GENRE1..41
// and SUPPORT1..7.
const QList<TGenre> &GenresDefaut();
const QList<TGenre> &SupportsDefaut();
// The tables in force: copies of the built-in ones whose labels the
// language may replace (main thread only).
QList<TGenre> &Genres();
QList<TGenre> &Supports();

// The label of code in table (codes compared ignoring case), empty when the
// code is absent.
QString LibelleCode(const QString &code, const QList<TGenre> &table);

// --- Column descriptions ----------------------------------------------------------

// The grid's fields in their canonical order; a field's number is its column
// kind, its tag in the layout text and its index in the descriptions.
enum : int {
    kColonneTraite = 0,
    kColonneArtiste = 1,
    kColonneTitre = 2,
    kColonneIntroTiming = 3,
    kColonneDuree = 4,
    kColonneNom = 5,
    kColonnePrenom = 6,
    kColonneAuteur = 7,
    kColonneCompositeur = 8,
    kColonneMarque = 9,
    kColonneInterpretesPresents = 10,
    kColonneGenre = 11,
    kColonneSupport = 12,
    kColonneIsrc = 13,
    kColonneReferenceCommerciale = 14,
    kColonneCodeBarre = 15,
    kColonneRondelle = 16,
    kColonnePiste = 17,
    kColonneId = 18,
    kColonneArtisteId = 19,
};
constexpr int kNombreColonnesPlaylist = 20;
// Fields 0 to 17 are the visible, movable columns; id and artiste_id stay
// hidden at positions 18 and 19.
constexpr int kDerniereColonneVisiblePlaylist = kColonnePiste;

// The SQL name of field champ (0 to 19); empty for any other number, so that
// only these 20 names can ever reach a statement.
QString NomChampPlaylist(int champ);

// Which declarations need a field (bits of TTypeColumnObject::Declarations).
enum : quint8 {
    kSacemObligatoire = 1 << 0,
    kSacemFacultatif = 1 << 1,
    kScppObligatoire = 1 << 2,
    kScppFacultatif = 1 << 3,
    kSppfObligatoire = 1 << 4,
    kSppfFacultatif = 1 << 5,
};

struct TTypeColumnObject
{
    int Colonne = 0;
    quint8 Declarations = 0;
    QString Titre;  // the caption
    QString Groupe; // "Artiste" over the alias and the names, else empty
};

// The edit mask of a column (the masked edit's own syntax: mask, "1" when
// literal characters are kept, the blank character), its text when the
// value is unusable, and its text when no value is stored.
struct TMaskInfos
{
    QString Masque;
    QString Vide;
    QString Defaut;
};

// The 20 descriptions, captions in the language in force.
QList<TTypeColumnObject> ColonnesPlaylist();
// The 20 mask records, empty except for the duration, the ISRC and the barcode.
const QList<TMaskInfos> &MasquesColonnes();

// The display text of a stored value of column kind colonne: durations in
// clock form, genre and support as their labels (an unknown code shows the
// table's first label), ISRC as 2-3-2-5 and barcode as 1-6-6 groups; an
// unusable value shows masque.Vide, an empty one masque.Defaut. Other kinds
// show the value itself.
QString TexteColonne(const QString &valeur, int colonne, const TMaskInfos &masque);
// The same with the column's own mask record.
QString TexteColonne(const QString &valeur, int colonne);

// The balloon over a header icon: "Champ obligatoire (…)" naming the
// declarations that require the field, "Champ facultatif (…)" those where
// it is optional; with both, two "- " lines apart by an empty line. The
// declarations are named by the captions of their pages, in the order
// SACEM, SCPP, SPPF. Empty when the field is in no declaration.
QString TexteInfobulleColonne(quint8 declarations, const QString &pageSacem, const QString &pageScpp,
                              const QString &pageSppf);

// --- Layout text "Playlist colonnes" ---------------------------------------------

// One grid column of the layout: its field, its sort rank (the smaller the
// absolute value, the earlier in the sort; negative when descending) and
// its width in pixels.
struct TValeurs
{
    int Champ = -1; // -1 while unset
    int Rang = 0;
    int Largeur = 0;
};

// 70 pixels for traite, 150 for every other field.
int LargeurColonneDefaut(int champ);

// Parses the layout text into 20 entries in column order. Widths are kept
// within [largeurMin, largeurMax] (the grid's minimum and the screen's
// width). Entries 0 to 17 take fields 0 to 17 only, each at most once; an
// entry that is unreadable or repeats a field is filled with the lowest
// free field, its default width and its default rank. Entries 18 and 19
// are id and artiste_id, hidden.
QList<TValeurs> AnalyserColonnesPlaylist(const QString &texte, int largeurMin, int largeurMax);

// The layout text of the entries: "field*width/rank\" for each in order.
QString TexteColonnesPlaylist(const QList<TValeurs> &entrees);

// The position of the sort column: the entry with the smallest absolute
// rank (the first on a tie); -1 for no entry.
int ColonneTriPlaylist(const QList<TValeurs> &entrees);

} // namespace ondi
