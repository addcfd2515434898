// The titles database grid's data without its widgets: the query and its
// sort order, the rows it loads, what a selection of rows holds, the text
// search and the clipboard text.
#pragma once

#include "history/history_recording.h"
#include "history/playlist_columns.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace ondi {

// --- Query and sort ------------------------------------------------------------

// One field of the grid's data in its position: its number and sort rank.
struct TChampTri
{
    int Champ = 0;
    int Rang = 0;
};

// The ORDER BY text: the sorted field first in the asked direction, then
// every other field but the last position, by increasing absolute rank
// (the earlier position on a tie), each in its own direction. The ranks are
// written back as 1, 2, ... in that order, negative for a descending key.
// The keys are built from the 20 field names only; a field number outside
// them is left out.
QString ConstruireOrdrePlaylist(QList<TChampTri> &champs, int champTrie, bool descendant);

// The whole statement of the grid, its columns in the fields' canonical
// order (column j is field j).
QString RequetePlaylist(const QString &ordre);

// One row of the grid: the stored texts of the 20 fields, by field number.
// The whole titles table is held in memory, so a row keeps its fields in
// one text rather than twenty.
class TLignePlaylist
{
public:
    // Twenty empty fields.
    TLignePlaylist() = default;
    // The fields in their order; missing ones are empty, extra ones ignored.
    TLignePlaylist(const QStringList &valeurs);

    QString operator[](int champ) const { return value(champ); }
    // Empty for a number outside the fields.
    QString value(int champ) const;
    QStringView vue(int champ) const;
    void definir(int champ, const QString &valeur);
    QStringList valeurs() const;
    static constexpr qsizetype size() { return kNombreColonnesPlaylist; }

    bool operator==(const TLignePlaylist &autre) const { return m_texte == autre.m_texte && m_fins == autre.m_fins; }

private:
    friend QList<TLignePlaylist> ChargerPlaylist(const QString &ordre);

    QString m_texte;
    // Where each field ends in m_texte; field j starts where j - 1 ends.
    std::array<quint32, kNombreColonnesPlaylist> m_fins{};
};
// Every title with its artist, in the given order. Throws ErreurBase.
QList<TLignePlaylist> ChargerPlaylist(const QString &ordre);

// The row of a title just created (by the history or by hand), with the
// defaults of a new title row, to be shown before the next query.
TLignePlaylist NouvelleLignePlaylist(const TNouveauTitre &titre);

// --- Rows and selections -----------------------------------------------------------

// The title id (kind 18) or the artist id (kind 19) of row ligne; -1 for a
// row outside the data or another kind.
qint64 IdLignePlaylist(const QList<TLignePlaylist> &lignes, int colonne, int ligne);
// The ids above 0 of the selected rows (in their order), except exclu;
// artist ids without repeats.
QList<qint64> ListerIdsSelection(const QList<TLignePlaylist> &lignes, const QList<int> &selection, int colonne,
                                 qint64 exclu = 0);
// True when the selected rows hold more than one artist id above 0.
bool SelectionMultiArtistes(const QList<TLignePlaylist> &lignes, const QList<int> &selection);
// The display texts of the given fields of row ligne; empty texts for a row
// that does not exist.
QStringList LireLignePlaylist(const QList<TLignePlaylist> &lignes, const QList<int> &champs, int ligne);

// --- Search -------------------------------------------------------------------------

// Lower-cases the letters A to Z only: the search ignores the case of plain
// letters but tells accented letters apart (the published page's heading is
// lower-cased the same way).
QString MinusculesRecherche(const QString &texte);
// The needle of a text search: lower-cased as above and trimmed.
QString AiguilleRecherche(const QString &texte);
// Whether the display text holds the needle (already made by AiguilleRecherche).
bool CorrespondRecherche(const QString &aiguille, const QString &texteAffiche);
// Whether the display text starts with the typed character (A to Z
// ignoring case).
bool CorrespondFrappe(const QString &caractere, const QString &texteAffiche);
// Whether a typed character searches in a column of that kind: not in the
// intro timing, the duration, the disc and the track.
bool FrappeAutorisee(int colonne);

struct TTrouvaille
{
    int Ligne = 0;
    int Colonne = 0; // the index in the searched columns
};
// The text search: steps from the row after depart, wrapping from the last
// to the first, and looks in each of the given columns (field numbers, in
// grid order) of each row; depart is examined last.
std::optional<TTrouvaille> RechercherPlaylist(const QList<TLignePlaylist> &lignes, const QList<int> &colonnes,
                                              int depart, const QString &texte);
// The type-ahead: the same stepping in one column, a hit being a row whose
// display text starts with the character. Nothing in a column where typing
// does not search.
std::optional<int> RechercherFrappePlaylist(const QList<TLignePlaylist> &lignes, int colonne, int depart,
                                            const QString &caractere);

// --- Clipboard ------------------------------------------------------------------------

// The copy of the selected rows (top to bottom): "artist - title", the
// title alone when the artist is "*", rows joined by CR LF.
QString TextePressePapiersPlaylist(const QList<TLignePlaylist> &lignes, const QList<int> &selection);

} // namespace ondi
