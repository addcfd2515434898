/*
 * Turns the wall-clock readings of history rows into true time and gives SQL queries the same
 * calculation. The registered SQL functions are thin wrappers over the C++ routines, called on the
 * connection that runs the query. The table is read only when a reading falls in a span the clock
 * shows twice, and the result then depends on ids following the recording order.
 */
#include "foundation/history_moments.h"

#include "foundation/database.h"
#include "foundation/dates.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <tuple>

namespace ondi {
namespace {

// Whether the row id dated date is in the second pass of the repeated span
// [debut, fin): the rows before it in that span, then its own reading. The
// span holds an hour of plays once a year: reading it again for each of its
// rows costs nothing worth keeping.
bool secondPassage(sqlite3 *handle, qint64 id, qint64 date, qint64 debut, qint64 fin)
{
    Requete requete(handle,
                    QStringLiteral("SELECT `date` FROM `diffusion_historique` "
                                   "WHERE `date` >= ? AND `date` < ? AND `id` < ? ORDER BY `id`"));
    requete.lier(1, debut).lier(2, fin).lier(3, id);
    // The lowest value, so that the first row of the span never seems to go backwards.
    qint64 precedente = std::numeric_limits<qint64>::min();
    bool second = false;
    while (requete.suivante()) {
        const qint64 lue = requete.entier(0);
        // Once true it stays true. With 02:10, 02:50, 02:05 then 02:20, the third reading goes
        // back, so the fourth is in the second pass although it is later than the third.
        second = second || lue < precedente;
        precedente = lue;
    }
    return second || date < precedente;
}

void dureeDiffusion(sqlite3_context *contexte, int, sqlite3_value **arguments)
{
    if (sqlite3_value_type(arguments[2]) == SQLITE_NULL) {
        sqlite3_result_null(contexte);
        return;
    }
    // An exception must not cross SQLite's C code, so it becomes an SQL error that fails the
    // query.
    try {
        sqlite3_result_int64(
            contexte,
            DureeDiffusionHistorique(sqlite3_context_db_handle(contexte), sqlite3_value_int64(arguments[0]),
                                     sqlite3_value_int64(arguments[1]), sqlite3_value_int64(arguments[2])));
    } catch (const std::exception &e) {
        sqlite3_result_error(contexte, e.what(), -1);
    }
}

void momentVrai(sqlite3_context *contexte, int, sqlite3_value **arguments)
{
    try {
        sqlite3_result_int64(contexte,
                             MomentVraiHistorique(sqlite3_context_db_handle(contexte),
                                                  sqlite3_value_int64(arguments[0]),
                                                  sqlite3_value_int64(arguments[1])));
    } catch (const std::exception &e) {
        sqlite3_result_error(contexte, e.what(), -1);
    }
}

} // namespace

qint64 MomentVraiHistorique(sqlite3 *handle, qint64 id, qint64 date)
{
    const TPlageRepetee plage = PlageRepetee(date);
    // A negative start means the reading is not repeated, and no query is needed.
    if (plage.Debut < 0)
        return UnixLocaleVersVraie(date);
    return UnixLocaleVersVraie(date, secondPassage(handle, id, date, plage.Debut, plage.Fin));
}

qint64 DureeDiffusionHistorique(sqlite3 *handle, qint64 id, qint64 date, qint64 dateSuivante)
{
    // From 02:50 in the first pass to 02:05 in the second, with a one-hour change, the readings
    // differ by -45 minutes but the true length is 15.
    return std::max<qint64>(
        0, MomentVraiHistorique(handle, id + 1, dateSuivante) - MomentVraiHistorique(handle, id, date));
}

void EnregistrerFonctionsHistorique(sqlite3 *handle)
{
    for (const auto &[nom, arguments, fonction] :
         {std::tuple{"duree_diffusion", 3, &dureeDiffusion}, std::tuple{"moment_vrai", 2, &momentVrai}}) {
        // Not declared deterministic: the result depends on other rows of the table, not on the
        // arguments alone.
        const int code = sqlite3_create_function_v2(handle, nom, arguments, SQLITE_UTF8, nullptr, fonction, nullptr,
                                                    nullptr, nullptr);
        if (code != SQLITE_OK)
            throw ErreurBase(QString::fromUtf8(sqlite3_errmsg(handle)), code);
    }
}

} // namespace ondi
