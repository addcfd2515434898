// What the engine tests share: decoding a recording, finding its tone, the
// encoder children of this process, and the test kit's PulseAudio daemon.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace ondi::test {

// The PulseAudio daemon of the test kit: empty unless the kit runs one.
QString ServeurPulseKit();
QString SourceSinusKit();
int FrequenceSinusKit();

// The file decoded by ffmpeg to signed 16-bit mono at the given rate; empty
// when ffmpeg fails.
QByteArray DecoderEnMono(const QString &fichier, int echantillonnage);
// The strongest frequency between 100 and 2000 Hz (2 Hz steps) in one second
// of the samples, past the first half-second.
double FrequenceDominante(const QByteArray &mono16, int echantillonnage);

// The live or unreaped children of this process whose command is `nom`.
QList<qint64> EnfantsNommes(const QString &nom);

// A short MP3 of silence made by lame; empty on failure.
bool CreerMp3(const QString &chemin, const QStringList &optionsTag = {});

} // namespace ondi::test
