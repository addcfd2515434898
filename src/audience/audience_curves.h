// The listeners of one day as two curves of 1440 minutes (the total of the
// servers and one chosen server), and the day's polls as a CSV file. The
// curves are pure functions of the day's rows, so every gap and sum rule is
// checked on rows a test writes; the readers below feed them from the
// database.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <functional>

class QIODevice;

namespace ondi {

inline constexpr int kMinutesCourbe = 1440;
// Two polls closer than this are joined: the minutes between them keep the
// earlier poll's value. A longer silence is an outage and stays at 0.
inline constexpr qint64 kEcartComble = 600;
// Half the smoothing window, in minutes on each side.
inline constexpr int kDemiFenetreLissage = 9;

using TValeursCourbe = std::array<int, kMinutesCourbe>;

struct TCourbe
{
    TValeursCourbe Valeurs{};
    int Maximum = 0;
    int Moyenne = 0; // over the non-zero minutes, 0 when all are zero
};

// What a day's curves hold: the total (unless only the chosen server is
// wanted) and the chosen server's curve (when a server is chosen).
struct TCourbesJour
{
    bool AvecTotal = true;
    bool AvecServeur = false;
    TCourbe Total;
    TCourbe Serveur;
};

// An integer rounded to nearest, halves to the even neighbour.
int ArrondiPair(double x);
int MaximumCourbe(const TValeursCourbe &valeurs);
int MoyenneCourbe(const TValeursCourbe &valeurs);
// Minutes 1 to 1438 become the rounded mean of the non-zero values among
// the 19 minutes around them (read before any change); a zero minute and
// minutes 0 and 1439 keep their value.
void LisserCourbe(TValeursCourbe &valeurs);

// Builds the curves of the day starting at debutJour (local Unix seconds,
// 00:00:00) from its rows, fed in date order. serveurId is the chosen
// server's id, -1 for none; with uniqueCourbe and a server chosen only that
// server's curve is built (and only its rows need be fed).
class TCalculCourbes final
{
public:
    TCalculCourbes(qint64 debutJour, qint64 serveurId, bool uniqueCourbe);

    void Ajouter(qint64 date, qint64 serveurId, int auditeurs);
    // Maximum and mean, then the smoothing when asked.
    TCourbesJour Terminer(bool lisser);

private:
    int minute(qint64 date) const;
    void avancer(TValeursCourbe &valeurs, qint64 &precedent, qint64 date);

    qint64 m_debutJour;
    qint64 m_serveurId;
    TCourbesJour m_courbes;
    qint64 m_precedentTotal;
    qint64 m_precedentServeur;
};

// Reads the day's rows of `statistiques` (only the server's with
// uniqueCourbe and a server chosen) and builds its curves. arret, checked
// between rows, ends the reading early. Throws ErreurBase on a database
// error.
TCourbesJour LireCourbesJour(qint64 debutJour, qint64 serveurId, bool uniqueCourbe, bool lisser,
                             const std::function<bool()> &arret = {});

// --- CSV ---------------------------------------------------------------------------------

// One line of the CSV files: every field in double quotes (inner quotes
// doubled), ";" between them, in the language's ANSI code page, no line end.
QByteArray LigneCsv(const QStringList &champs);
// The header line: "Date", "Date (Unix)", "Serveur", "Etat", "Auditeurs"
// through the language's texts.
QStringList EnTeteCsv();

// One row as the CSV holds it: the moment, its stored seconds, the server's
// name (empty when the server no longer exists: "N/C" is written), the
// poll's state and the listeners.
struct TLigneStatistique
{
    qint64 Date = 0;
    QString Pseudo;
    bool PseudoNul = true;
    int Etat = 0;
    int Auditeurs = 0;
};
QStringList ChampsCsv(const TLigneStatistique &ligne);

// Writes the day's rows of `table` (joined with `serveurs` for the names),
// from debut (included) to fin (excluded), in date order, as CSV lines
// separated by CR LF with no final line end. False when a write fails.
// Throws ErreurBase on a database error.
bool EcrireCsvJour(QIODevice &flux, const QString &table, qint64 debut, qint64 fin,
                   const std::function<bool()> &arret = {});

} // namespace ondi
