// The crossfading page's folder scan of 5,000 audio names (it runs on the
// main thread: target under 1 s) and the ISRC window's analysis of a folder
// of 100 three-minute MP3 files (target under 10 s).
#include "history/cd_analysis.h"
#include "media/overlap.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace ondi;

void BM_ScanOverlap5000(benchmark::State &etat)
{
    QTemporaryDir dossier;
    for (int i = 0; i < 5000; ++i) {
        // The running number keeps all 5,000 names distinct; i = 100 gives "Artiste 3 - Titre
        // 100~9.mp3". The single byte written below is not audio.
        QFile f(dossier.filePath(QStringLiteral("Artiste %1 - Titre %2~%3.mp3").arg(i % 97).arg(i).arg(i % 13)));
        if (!f.open(QIODevice::WriteOnly) || f.write("x", 1) != 1) {
            etat.SkipWithError("the folder could not be written");
            return;
        }
    }
    for (auto _ : etat) {
        const auto fichiers = ScannerDossierOverlap(dossier.path(), false);
        if (fichiers.size() != 5000)
            etat.SkipWithError("not every file was listed");
        benchmark::DoNotOptimize(fichiers);
    }
}
BENCHMARK(BM_ScanOverlap5000)->Unit(benchmark::kMillisecond);

void BM_AnalyseDossier100Mp3(benchmark::State &etat)
{
    QTemporaryDir dossier;
    const QString wav = dossier.filePath(QStringLiteral("source.wav"));
    const QString mp3 = dossier.filePath(QStringLiteral("source.mp3"));
    // The MP3 is encoded once from a generated 440 Hz tone. QProcess::execute returns a negative
    // value when a tool cannot be started, so a missing sox or lame also ends here.
    if (QProcess::execute(QStringLiteral("sox"),
                          {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "180", "sine", "440"})
            != 0
        || QProcess::execute(QStringLiteral("lame"), {"--quiet", "--id3v2-only", "--tv", "TCOM=Compositeur", wav, mp3})
            != 0) {
        etat.SkipWithError("sox and lame are needed");
        return;
    }
    // Three minutes of 16-bit stereo at 44,100 Hz take about 32 MB, no longer needed once encoded.
    QFile::remove(wav);
    // A separate folder keeps source.mp3 out of the listing, which must hold exactly the 100
    // copies.
    const QString analyse = dossier.filePath(QStringLiteral("analyse"));
    QDir().mkpath(analyse);
    for (int i = 0; i < 100; ++i)
        QFile::copy(mp3, QDir(analyse).filePath(QStringLiteral("Artiste %1 - Titre %1.mp3").arg(i)));
    for (auto _ : etat) {
        // Counts the files whose analysis returned a value; a copy that failed earlier also leaves
        // this below 100.
        int lignes = 0;
        for (const QString &nom : QDir(analyse).entryList(QDir::Files, QDir::Name))
            lignes += AnalyserFichierISRC(QDir(analyse).filePath(nom), false).has_value();
        if (lignes != 100)
            etat.SkipWithError("not every file gave a row");
    }
}
// One iteration covers the whole folder, so its time compares directly with the target.
BENCHMARK(BM_AnalyseDossier100Mp3)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
