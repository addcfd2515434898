// The names of the recordings: the file-name pattern proposed for a
// broadcast, a free file name that never overwrites an earlier recording,
// and the moment a recording is to be uploaded as a podcast.
#pragma once

#include <QString>

#include <functional>

namespace ondi {

// The pattern proposed for a broadcast: its name, a blank and the language's
// short date format with "-" for "/", between backslashes.
QString ModeleProposeEmission(const QString &nomEmission);
// chemin when no such file exists, else the same name followed by " (n)"
// before the extension, with the first n from 2 that is free. Recordings
// never overwrite an earlier one this way.
QString NomFichierLibre(const QString &chemin, const std::function<bool(const QString &)> &existe = {});

// The podcast time of a recording stopped at arret (local Unix seconds): e =
// arret + delai hours; with a fixed hour (minutes of the day, -1 none) the
// first moment at that time of day after e.
qint64 DatePodcast(qint64 arret, int delaiHeures, int heureFixeMinutes);

} // namespace ondi
