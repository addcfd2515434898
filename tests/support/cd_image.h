// A BIN/CUE disc image written at test time: two audio tracks of steady
// tones, with a catalogue number, ISRCs and CD-TEXT in the sheet.
#pragma once

#include <QString>

namespace ondi::test {

struct TImageCD
{
    QString Cue;
    QString Bin;
};

inline constexpr int SecteursPiste1 = 188; // 2.507 s: its length rounds up to 3
inline constexpr int SecteursPiste2 = 226; // 3.013 s: 4
inline constexpr int FrequencePiste1 = 300;
inline constexpr int FrequencePiste2 = 1200;

// Writes "disque.cue" and "disque.bin" into the folder.
TImageCD EcrireImageCD(const QString &dossier);

} // namespace ondi::test
