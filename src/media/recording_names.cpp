// The names of the recordings.
#include "media/recording_names.h"

#include "foundation/dates.h"
#include "foundation/datetime_format.h"
#include "foundation/texts.h"

#include <QFileInfo>

namespace ondi {

namespace {

constexpr qint64 kSecondesJour = 86400;

} // namespace

QString ModeleProposeEmission(const QString &nomEmission)
{
    return nomEmission + QStringLiteral(" \\") + FormatDateCourt().replace(u'/', u'-') + u'\\';
}

QString NomFichierLibre(const QString &chemin, const std::function<bool(const QString &)> &existe)
{
    // An empty existe falls back to the file system, where a folder of that name counts as taken
    // too.
    const auto present = [&existe](const QString &c) { return existe ? existe(c) : QFileInfo::exists(c); };
    if (!present(chemin))
        return chemin;
    const QFileInfo info(chemin);
    const QString suffixe = info.suffix();
    // The suffix and its dot are cut off so that the number lands before them: "a/b.mp3" gives the
    // base "a/b", and the first name tried is "a/b (2).mp3".
    const QString base = suffixe.isEmpty() ? chemin : chemin.left(chemin.size() - suffixe.size() - 1);
    for (int n = 2;; ++n) {
        QString candidat = base + QStringLiteral(" (%1)").arg(n);
        if (!suffixe.isEmpty())
            candidat += u'.' + suffixe;
        if (!present(candidat))
            return candidat;
    }
}

qint64 DatePodcast(qint64 arret, int delaiHeures, int heureFixeMinutes)
{
    const qint64 e = arret + qint64(delaiHeures) * 3600;
    if (heureFixeMinutes < 0)
        return e;
    const qint64 jour = DebutJour(e);
    const qint64 minuteJour = (e - jour) / 60;
    const qint64 fixe = jour + qint64(heureFixeMinutes) * 60;
    // The comparison is strict: with 600 (10:00) as the fixed time, an e at 09:59 gives 10:00 the
    // same day, an e at 10:00 gives 10:00 the next day.
    return minuteJour < heureFixeMinutes ? fixe : fixe + kSecondesJour;
}

} // namespace ondi
