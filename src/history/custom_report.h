// The custom playlist report: a ";"-separated file of the plays of a period,
// one line per play, per title or per artist, in an order the operator
// arranges from a few sort criteria. It runs as one kind of the general
// report worker, which deletes the target and cleans the history first.
#pragma once

#include "foundation/configuration_keys.h"

#include <QChar>
#include <QString>

#include <functional>

namespace ondi {

// --- Groupings, sort codes and layouts (pure) --------------------------------

// The grouping chosen on the tab: it decides which criteria the sort list
// offers and their default order.
enum : int {
    kRegroupementAucun = 0,   // "Aucun": one line per play
    kRegroupementTitre = 1,   // "Par titre"
    kRegroupementArtiste = 2, // "Par artiste"
};

// A sort code is a string of digits, one per criterion, most significant
// first: 0 play time, 1 title, 2 artist, 3 length, 4 listeners, 5 plays.
// Only these digits ever reach SQL, each through a fixed clause.

// "01234", "51234", "5234"; the first one for an unknown grouping.
QString CodeTriDefaut(int regroupement);
// Whether code holds exactly the grouping's digits, each once.
bool CodeTriValide(int regroupement, const QString &code);
// The load rule: a stored code that does not fit the stored grouping gives
// way to that grouping's default.
QString CodeTriCharge(int regroupement, const QString &code);
// The sort list's text for one digit (translated); empty for another
// character.
QString TexteCritereTri(QChar chiffre);

// The layout follows from the code alone: a play-time criterion means one
// line per play, else a title criterion one line per title, else one line
// per artist.
enum class TDispositionRapportPerso { ParDiffusion, ParTitre, ParArtiste };
TDispositionRapportPerso DispositionRapportPerso(const QString &codeTri);

// --- Settings -----------------------------------------------------------------

struct TReglagesRapportPerso
{
    // "Rapport personnalisé regroupement", one of kRegroupement*.
    int Regroupement = kRegroupementAucun;
    // "Rapport personnalisé classement", always fitting Regroupement once
    // loaded.
    QString Classement = CodeTriDefaut(kRegroupementAucun);
    // "Rapport personnalisé fichier": the target path.
    QString Fichier;
};

// The three keys, grouping first: the sort code's load rule reads the
// grouping loaded just before it.
TClesConfiguration ClesConfigurationRapportPerso(TReglagesRapportPerso &r);

// --- The writer ---------------------------------------------------------------

enum class TResultatRapportPerso { Reussi, Arrete, Erreur };

// Writes the custom report of the plays in [premier, dernier] (local Unix
// seconds) to chemin, for the sort code (digits 0-5). progression(traites,
// total) is called as the rows go; arretDemande() is polled at every row.
// erreur receives the reason of an Erreur.
//
// Runs on the calling thread over the program's connection and never calls
// progression while it holds the connection's lock, so a worker may make its
// synchronous calls from it. The file is Windows-1252, every field quoted,
// ";" between fields and CR LF between lines (none after the last). After a
// stop or an error no file is left at chemin. The temporary tables
// `rapport_global_temp` and `rapport_global` of the connection are dropped
// when left over, and dropped again whatever the outcome.
TResultatRapportPerso EcrireRapportPersonnalise(const QString &codeTri, qint64 premier, qint64 dernier,
                                                const QString &chemin,
                                                const std::function<void(qint64 traites, qint64 total)> &progression,
                                                const std::function<bool()> &arretDemande, QString &erreur);

} // namespace ondi
