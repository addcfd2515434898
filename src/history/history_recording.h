// Recording of the broadcast history: one row of `diffusion_historique` per
// change of the title on air, the marker rows (title id -1), and the
// clean-up of the history ids (renumbering, repeated consecutive rows).
#pragma once

#include "foundation/text_routines.h"

#include <QList>
#include <QString>

#include <optional>

struct sqlite3;

namespace ondi {

// One played title as the playlist grid needs it.
struct TNouveauTitre
{
    qint64 Id = 0; // title id, 0 when there is none
    qint64 ArtisteId = 0;
    qint64 Date = 0; // Unix seconds of local time
    QString Titre;
    QString Artiste;
    QString Nom;
    QString Prenom;
};

// The result of one record.
struct TInfoMiseAJourHistorique
{
    bool TitreCree = false;        // a title row was created
    bool DiffusionAjoutee = false; // a history row with a known title was added
    bool Echec = false;            // a database error or a failed commit ended it
    TNouveauTitre Titre;
};

// The marker: the text made of the single character of code 0. It asks for
// a -1 row and is never recorded as a title.
QString MarqueurHistorique();
bool EstMarqueurHistorique(const QString &titre);

// The text cleaning of a record: cut before the first carriage return and
// trimmed, then cut before the first line feed and trimmed.
QString NettoyerTexteHistorique(const QString &texte);

// The record itself, on the calling thread. Inconnu records a -1 row (only
// when the most recent row is not already -1 or 0). A database error ends it
// with Echec set; the fields of Info set so far stand. A failed commit ends
// it the same way, with nothing of that transaction told in Info. False when
// it ended because another connection held the database's write lock (SQLite
// does not wait when a read must turn into a write), Echec then unset: the
// same record run again later completes it, finding what this run stored.
bool EnregistrerTitreDiffuse(const TDecoupeTitre &Titre, int Auditeurs, qint64 Date, TInfoMiseAJourHistorique &Info,
                             bool Inconnu);

// The 60-second rule and the marker step of a history update, as a pure
// decision on the injected moment `maintenant` (Unix seconds of local time).
// Returns no value when the update is skipped; otherwise the text to pass on
// (the empty text for a marker) and DerniereMiseAJour is set to maintenant.
std::optional<QString> DeciderMiseAJourHistorique(const QString &Titre, qint64 maintenant, qint64 &DerniereMiseAJour);

// Closes the gaps in the history ids; the lowest id and the order stay.
void RenumeroterHistorique();
void RenumeroterHistorique(sqlite3 *handle);

// Removes every row whose title id equals that of the row just before it,
// with the ids closed up before and after.
void SupprimerDoublonsHistorique();
void SupprimerDoublonsHistorique(sqlite3 *handle);

// Deletes the rows `ids` of the shared connection's history and closes the
// gaps they leave: each row above the lowest of them goes down by the
// number of deleted rows below it, so the next row of a row is again the
// one whose id is one higher. Rows below the lowest keep their ids. Runs
// inside the caller's transaction; an error is thrown for it to undo.
void SupprimerLignesHistorique(QList<qint64> ids);

// Registers SupprimerDoublonsHistorique with the database preparation; there
// an error is passed on so that the migration is rolled back.
void EnregistrerTraitementsHistorique();

} // namespace ondi
