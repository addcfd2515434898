// Moments as the database keeps them: whole seconds of local wall-clock time
// counted as if the local clock were UTC (see foundation/dates.h). A test
// writes the wall-clock reading it means and never meets the time-zone rules,
// so a reading inside the spring-forward hour stays what was written.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

namespace ondi::test {

// Local Unix seconds of a wall-clock reading. An object rather than a
// function so that a suite can keep its short name for it with its default
// arguments: constexpr auto &local = test::UnixLocal; (inline in a header).
struct TUnixLocal
{
    qint64 operator()(int annee, int mois, int jour, int heure = 0, int minute = 0, int seconde = 0) const
    {
        return QDateTime(QDate(annee, mois, jour), QTime(heure, minute, seconde), QTimeZone::utc()).toSecsSinceEpoch();
    }
};
inline constexpr TUnixLocal UnixLocal{};

} // namespace ondi::test
