// The weekly planning shared by broadcasts and custom messages: the records,
// their planning text, the 7 x 1440 week map, and the questions the title
// cycle, the next-item labels and the editors ask of them.
//
// Everything here is a pure function of its arguments: "now" is always given
// (local Unix seconds, see foundation/dates.h), never read from the clock, so
// the cycle, the worker and the tests see the same answers.
//
// Weekdays: a TJoursPlanning is indexed 0 (Monday) to 6 (Sunday); JourSemaine()
// answers 1 to 7, hence the "- 1" wherever the two meet.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace ondi {

constexpr int kMinutesJour = 1440;
constexpr int kMinutesSemaine = 7 * kMinutesJour;

// One weekday of a planning. Actif: -1 or 1 enabled, 0 disabled. Debut and
// Fin are minutes of the day, both ends included; -1 when not set.
struct TPlageJour
{
    qint32 Actif = 0;
    qint32 Debut = -1;
    qint32 Fin = -1;

    bool operator==(const TPlageJour &) const = default;
};

using TJoursPlanning = std::array<TPlageJour, 7>; // Monday first

// A custom message; also the part of a broadcast that the planning reads.
struct TEvenement
{
    qint64 Id = 0; // 0: not stored yet
    QString Nom;   // at most 255 characters
    TJoursPlanning Jours{};
};

// A broadcast.
struct TEvenementPodcastable : TEvenement
{
    bool Enregistrement = false;
    bool Podcast = false;
    QString Repertoire;
    QString NomFichier;
    QString RepertoireFTP;
    QString NomFTP;
    qint32 Source = 0;
    qint32 DelaiPodcast = 5; // hours
    bool EchecEnregistrement = false;
    bool PubDesactivee = false;
    qint64 SourceTitrage = -1; // TTitreSource::Id, -1 none
};

// --- Planning text --------------------------------------------------------

// Seven items "<0|1>*<debut>$<fin>|", Monday first.
QString EncoderPlanning(const TJoursPlanning &jours);
// Never fails: a missing item is a disabled day with -1 times, and a part
// that is not a number is -1. A number outside the day (never written by the
// editor) keeps the day's share of the range: a start below -1 is 0, an end
// past 1439 is 1439, a start past 1439 or an end below -1 is -1.
TJoursPlanning DecoderPlanning(const QString &texte);

// --- Days -----------------------------------------------------------------

// Enabled with a usable range 0 <= Debut <= Fin <= 1439. A day enabled with
// unset times (the editor's answer to invalid or overlapping input) never runs.
bool PlageValide(const TPlageJour &plage);
bool PlageCouvre(const TPlageJour &plage, int minute);
// Both days valid and sharing at least one minute (ends included: 10:00-11:00
// and 11:00-12:00 overlap, as do two one-minute ranges at the same minute).
bool PlagesSeChevauchent(const TPlageJour &a, const TPlageJour &b);

// --- Week map -------------------------------------------------------------

using TPlanningSemaine = std::array<std::array<qint32, kMinutesJour>, 7>;

// Every cell -1.
TPlanningSemaine PlanningVide();
// Each cell gets the index of the first item, in list order, covering that
// weekday and minute, else -1. The filling stops (what was filled stays)
// as soon as arret answers true.
void RemplirPlanning(TPlanningSemaine &planning, const QList<TEvenement> &elements,
                     const std::function<bool()> &arret = {});
// The cell of a moment (local Unix seconds).
qint32 CellulePlanning(const TPlanningSemaine &planning, qint64 moment);
// The text of the planning view: per weekday the capitalised day name, a
// line of "-" as long, one "HH:MM - HH:MM : name" line per run of minutes of
// one item (or aucun), days separated by an empty line. noms[i] names item i.
QString TextePlanning(const TPlanningSemaine &planning, const QStringList &noms, const QString &aucun,
                      const QStringList &nomsJours);

// --- The occurrence running now -------------------------------------------

// Index of the first item, in list order, whose entry for today covers the
// current minute; -1 none. Reads the list, not the map.
int IndexElementEnCours(const QList<TEvenement> &elements, qint64 maintenant);
int IndexElementEnCours(const QList<TEvenementPodcastable> &elements, qint64 maintenant);
inline int IndexEmissionEnCours(const QList<TEvenementPodcastable> &emissions, qint64 maintenant)
{
    return IndexElementEnCours(emissions, maintenant);
}
inline int IndexEvenementEnCours(const QList<TEvenement> &evenements, qint64 maintenant)
{
    return IndexElementEnCours(evenements, maintenant);
}

// First second of the occurrence of today's range, walked back over midnight
// through the days before that run up to 23:59 (a day that does not end at
// 23:59, or is disabled, stops the walk; so does one not starting at 00:00,
// after it is counted). -1 when today's range is not valid.
qint64 DebutOccurrence(const TJoursPlanning &jours, qint64 maintenant);
// Last second of that occurrence, walked forward the same way through the
// days after that start at 00:00.
qint64 FinOccurrence(const TJoursPlanning &jours, qint64 maintenant);

// The same for broadcast index; -1 for an index out of range.
qint64 DebutEmissionEnCours(const QList<TEvenementPodcastable> &emissions, int index, qint64 maintenant);
qint64 FinEmissionEnCours(const QList<TEvenementPodcastable> &emissions, int index, qint64 maintenant);

// --- The next occurrence --------------------------------------------------

struct TProchainEvenement
{
    QString Nom;
    QString Quand;
};

struct TProchainEvenementEntier
{
    QString Nom;
    qint64 Debut = -1; // true Unix seconds (UTC); -1 none
    qint32 Duree = 0;  // minutes
};

struct TOccurrencePlanning
{
    int index = -1;
    qint64 moment = -1; // local Unix seconds of its first minute
};

// The first minute, within the coming week, whose cell holds an item, once
// the occurrence running now (if any) is over, midnight included. Cells
// naming no item of a list of nombre items (the map lags the list between two
// rebuilds) count as empty.
TOccurrencePlanning ChercherProchainElement(const TPlanningSemaine &planning, int nombre, qint64 maintenant);

// "<prochain> aujourd'hui à 10:00 :"; "aujourd'hui" only for today's date,
// else the lower-case day name. With nothing to come: Nom aucun and Quand
// "<prochain> :".
TProchainEvenement ProchainElement(const TPlanningSemaine &planning, const QList<TEvenement> &elements,
                                   qint64 maintenant, const QString &aucun, const QString &prochain);
TProchainEvenement ProchainElement(const TPlanningSemaine &planning, const QList<TEvenementPodcastable> &elements,
                                   qint64 maintenant, const QString &aucun, const QString &prochain);
// "Prochaine émission ..." or "(Aucune)".
TProchainEvenement ProchaineEmission(const TPlanningSemaine &planning, const QList<TEvenementPodcastable> &emissions,
                                     qint64 maintenant);
// "Prochain message ..." or "(Aucun)".
TProchainEvenement ProchainMessage(const TPlanningSemaine &planning, const QList<TEvenement> &evenements,
                                   qint64 maintenant);
// Debut in UTC; Duree the whole occurrence, midnight included.
TProchainEvenementEntier ProchaineEmissionEntier(const TPlanningSemaine &planning,
                                                 const QList<TEvenementPodcastable> &emissions, qint64 maintenant);

// --- Editor checks --------------------------------------------------------

// Index of the first item other than exclu that, on weekday jour (0
// Monday), is enabled and shares a minute with [debut, fin]; -1 none. The
// candidate counts as enabled when exclu names no item, else it takes
// exclu's enabled flag for that day.
int IndexChevauchement(const QList<TEvenement> &elements, int exclu, int jour, int debut, int fin);
int IndexChevauchement(const QList<TEvenementPodcastable> &elements, int exclu, int jour, int debut, int fin);
// The editor's report of that overlap (the other item's name in double
// quotes), or an empty text.
QString ChevauchementEmission(const QList<TEvenementPodcastable> &emissions, int exclu, int jour, int debut, int fin);
QString ChevauchementEvenement(const QList<TEvenement> &evenements, int exclu, int jour, int debut, int fin);

// --- Advertising --------------------------------------------------------

// The weekdays (bit 0 Monday) whose advertising must be planned again when a
// broadcast goes from ancien to nouveau; nullptr stands for a broadcast that
// does not exist on that side (added or deleted).
int MasqueRecalculPublicites(const TEvenementPodcastable *ancien, const TEvenementPodcastable *nouveau);

} // namespace ondi
