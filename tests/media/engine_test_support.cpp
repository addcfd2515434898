/*
 * Helpers that let tests judge a recording independently of the engine: ffmpeg decodes it to raw
 * samples and a frequency scan finds its tone. Others read the kit's settings, look through /proc
 * for child processes, and have lame make a silent MP3. Failures come back as empty or false
 * values, so callers have to check them.
 */
#include "engine_test_support.h"

#include "support/environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtMath>

#include <unistd.h>

namespace ondi::test {

QString ServeurPulseKit()
{
    // The server is given only if the sine source is set as well, so a server without that source
    // counts as no kit.
    return SourceSinusKit().isEmpty() ? QString() : VariableKit("PULSE_SERVER");
}

QString SourceSinusKit()
{
    return VariableKit("TEST_PULSE_SINE_SOURCE");
}

int FrequenceSinusKit()
{
    return VariableKit("TEST_PULSE_SINE_FREQ").toInt();
}

QByteArray DecoderEnMono(const QString &fichier, int echantillonnage)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-nostdin", "-v", "error", "-i", fichier, "-f", "s16le", "-ac", "1", "-ar",
                  QString::number(echantillonnage), "-"});
    // A time-out, a crash and a non-zero exit code all give the same empty result.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return {};
    return ffmpeg.readAllStandardOutput();
}

double FrequenceDominante(const QByteArray &mono16, int echantillonnage)
{
    const auto *e = reinterpret_cast<const qint16 *>(mono16.constData());
    const qsizetype total = mono16.size() / 2;
    // For 3 s at 44100 Hz this skips 22050 samples and reads 44100. For 1 s it skips only a
    // quarter, 11025, and reads the remaining 33075.
    const qsizetype debut = qMin<qsizetype>(echantillonnage / 2, total / 4);
    const qsizetype n = qMin<qsizetype>(echantillonnage, total - debut);
    double meilleure = 0, puissanceMax = -1;
    for (int f = 100; f <= 2000; f += 2) {
        // Goertzel: the power of one frequency without a full transform.
        const double coeff = 2.0 * qCos(2.0 * M_PI * f / echantillonnage);
        double s1 = 0, s2 = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const double s0 = e[debut + i] + coeff * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double puissance = s1 * s1 + s2 * s2 - coeff * s1 * s2;
        // Strictly greater, so the lowest frequency wins a tie. Silence or empty input gives power
        // 0 throughout, which beats -1 once, and the result is 100, not 0.
        if (puissance > puissanceMax) {
            puissanceMax = puissance;
            meilleure = f;
        }
    }
    return meilleure;
}

QList<qint64> EnfantsNommes(const QString &nom)
{
    QList<qint64> enfants;
    const QString moi = QString::number(getpid());
    const QStringList entrees = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entree : entrees) {
        bool nombre = false;
        const qint64 pid = entree.toLongLong(&nombre);
        if (!nombre)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process can end between the listing and this open; it is then skipped.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray ligne = stat.readAll();
        // The command name may itself contain spaces or parentheses, so it runs to the last ")".
        // The fields after it are the state, then the parent's pid at index 1.
        const qsizetype ouvre = ligne.indexOf('('), ferme = ligne.lastIndexOf(')');
        if (ouvre < 0 || ferme < ouvre)
            continue;
        const QString commande = QString::fromUtf8(ligne.mid(ouvre + 1, ferme - ouvre - 1));
        const QList<QByteArray> champs = ligne.mid(ferme + 2).split(' ');
        if (champs.size() > 1 && champs.at(1) == moi.toUtf8() && commande == nom)
            enfants << pid;
    }
    return enfants;
}

bool CreerMp3(const QString &chemin, const QStringList &optionsTag)
{
    QProcess lame;
    lame.start(QStringLiteral("lame"),
               QStringList{"--quiet", "-r", "-s", "44.1", "-m", "m", "--cbr", "-b", "64"} + optionsTag
                   + QStringList{"-", chemin});
    if (!lame.waitForStarted(10000))
        return false;
    // One second of 16-bit mono at 44100 Hz, 88200 zero bytes.
    lame.write(QByteArray(44100 * 2, '\0'));
    // Marks the end of the input; without it lame would keep waiting for samples.
    lame.closeWriteChannel();
    return lame.waitForFinished(30000) && lame.exitCode() == 0 && QFile::exists(chemin);
}

} // namespace ondi::test
