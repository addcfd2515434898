// The two recording sources kept in the configuration table: their keys,
// the values offered on the page, what a source holds, its reading and
// writing, the default shown for a source with nothing stored, and the
// lookup of a stored device and input among those present.
#pragma once

#include "media/audio_services.h"

#include <QList>
#include <QString>

#include <array>

namespace ondi {

constexpr int kNombreSourcesEnregistrement = 2; // numbered 0 and 1
inline constexpr std::array<int, 9> kBitratesEnregistrement = {80, 96, 112, 128, 160, 192, 224, 256, 320};
inline constexpr std::array<int, 5> kEchantillonnagesEnregistrement = {22050, 24000, 32000, 44100, 48000};

// The numbers of the captions shared by the page and the sound-card test's
// report.
constexpr int kTexteMono = 308;      // "Mono"
constexpr int kTexteStereo = 309;    // "Stéréo"
constexpr int kTexteBitrate = 311;   // "Bitrate :"
constexpr int kTexteFrequence = 312; // "Fréquence :"

// "Enregistrement <source> <champ>".
QString CleSourceEnregistrement(int source, const QString &champ);

// One source as stored: names and numbers kept as the text shown.
struct TSourceEnregistrement
{
    QString Peripherique;
    QString Entree;
    int Canaux = 2;          // 1 mono, 2 stereo
    QString Echantillonnage; // Hz
    QString Bitrate;         // kbit/s

    bool operator==(const TSourceEnregistrement &) const = default;
};

// Each key missing from the table takes the value of defauts.
TSourceEnregistrement LireSourceEnregistrement(int source, const TSourceEnregistrement &defauts = {});
// The five keys in one (nested) transaction, all or none. Throws ErreurBase,
// on a failed commit too.
void EcrireSourceEnregistrement(int source, const TSourceEnregistrement &valeurs);

// What the page shows for a source with nothing stored: the first device and
// input, stereo, the highest rate and bit rate.
TSourceEnregistrement SourceParDefaut();

// The device stored under that name, else the first; nullptr for an empty list.
const TRecordPeripherique *ChercherPeripherique(const QList<TRecordPeripherique> &peripheriques, const QString &nom);
// The input of that name, else the first; empty when the device has none.
QString ChercherEntree(const TRecordPeripherique &peripherique, const QString &nom);
} // namespace ondi
