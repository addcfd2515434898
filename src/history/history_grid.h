// What the history page shows and does, without its widgets: the period of
// the plays shown, reading them, blanking out or clearing the history, the
// search walk over the grid's cells and the refresh timer's rule.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace ondi {

struct TReglagesHistorique;

// --- The period (pure) -----------------------------------------------------------------

// [Debut, Fin) in local Unix seconds.
struct TPeriodeHistorique
{
    qint64 Debut = 0;
    qint64 Fin = 0;
};

// In mode "Aujourd'hui" the period ends with the current second, included
// (with the whole hour when the clock shows that hour twice), and starts at
// the local reading of jours x 86400 s of true time before now; otherwise
// it ends with the chosen day, except that a chosen day of today ends at
// today's 00:00, so that mode never shows a play of today, and starts
// jours x 86400 before its end.
TPeriodeHistorique PeriodeHistorique(bool aujourdhui, qint64 jourChoisi, int jours, qint64 maintenant);

// --- The plays (database) --------------------------------------------------------------

// One row of the grid: the history row's id, the artist and the title with
// their ids, and the play's start. The row's id is what the page keeps a
// play by across its readings: its place in the grid moves with each play
// recorded above it.
struct TLigneHistorique
{
    qint64 Id = 0;
    qint64 ArtisteId = 0;
    QString Artiste;
    qint64 TitreId = 0;
    QString Titre;
    qint64 Date = 0;
};

// The plays (titre_id above 0) of the period, newest first (in an hour the
// clock showed twice, by their recording order). A database
// error ends the list where it happened and sets *erreur.
QList<TLigneHistorique> LireHistorique(const TPeriodeHistorique &periode, bool *erreur = nullptr);
// Whether any play is in the history at all; empty on a database error.
std::optional<bool> HistoriqueContientDiffusions();
// The rows dated between the two dates (given in either order, both
// included) become markers (-1): the plays before them keep their length and
// the reports see no known title there. When the smaller date is 0, every
// history row is deleted instead; titles and artists stay. False on a
// database error.
bool EffacerHistorique(qint64 date1, qint64 date2);
// The plays chosen in the grid (their Id and Date) become markers, each
// only while its row still holds that date: a history rewritten since the
// grid was read (an import renumbers it) leaves another play alone. By
// their rows rather than by a span of dates, since two plays of the hour
// the clock shows twice can carry the same reading, and the span between
// two readings of that hour covers plays of both passes. False on a
// database error, nothing then changed.
bool EffacerDiffusions(const QList<TLigneHistorique> &diffusions);

// The time column's text: the day name, the date without the year in the
// current year (two digits otherwise) and the time to the second.
QString TexteHeureDiffusion(qint64 date);

// --- The search walk (pure) -------------------------------------------------------------

struct TCelluleHistorique
{
    int Ligne = -1;
    int Colonne = 0; // 0 the artist, 1 the title
};

// Walks the artist and title cells alternately, row after row towards the
// older plays, wrapping from the last row to the first, from the cell after
// depart until it comes back to depart, which is never examined itself. A
// hit is a cell whose text contains recherche, both with A to Z lower-cased
// and nothing else folded. texte(ligne, colonne) reads a cell. Empty when
// nothing matched, when depart is not a row or when recherche is blank.
std::optional<TCelluleHistorique> RechercherHistorique(const std::function<QString(int ligne, int colonne)> &texte,
                                                       int lignes, TCelluleHistorique depart, const QString &recherche);

// --- The refresh timer -----------------------------------------------------------------

// "HorlogeProgrammationHistorique": a one-shot timer. A kick (30 ms: a new
// play, the start, a change of the number of days, the titles grid resumed)
// always refreshes the grid; the minute re-arm of the title cycle refreshes
// it only in mode "Aujourd'hui", where the period moves with the clock.
// Main thread only.
class THorlogeHistorique final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(THorlogeHistorique)

public:
    static constexpr int kIntervalleRelanceMs = 30;
    static constexpr int kIntervalleMinuteMs = 60000;

    explicit THorlogeHistorique(const TReglagesHistorique &reglages);

    QTimer HorlogeProgrammationHistorique;

    // The 30 ms kick, restarting the timer whatever it was doing.
    void Relancer();
    // The title cycle, each second: the minute interval when idle.
    void RelancerMinute();
    void HorlogeProgrammationHistoriqueTimer();

signals:
    void Actualiser(); // the grid is read again

private:
    const TReglagesHistorique &m_reglages;
};

} // namespace ondi
