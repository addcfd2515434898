#include "foundation/encodings.h"

#include "foundation/utf8.h"

#include <array>

// Fixed tables rather than QStringDecoder: the ICU converters behind Qt
// substitute 0x1A/0x7F for unmappable characters and map code page 850's
// 1A/1C/7F to other control characters, where the files we read and write
// expect "?" and the identity on 00-7F (as Windows does).

namespace ondi {
namespace {

// Windows-1252, bytes 80-9F. The five bytes Windows leaves undefined map to
// the C1 control characters of the same value, so they survive a round trip.
constexpr std::array<char16_t, 32> kAnsi80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Code page 850, bytes 80-FF.
constexpr std::array<char16_t, 128> kOem80 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

char16_t caractereAnsi(quint8 octet)
{
    return (octet >= 0x80 && octet < 0xA0) ? kAnsi80[octet - 0x80] : char16_t(octet);
}

char16_t caractereOem(quint8 octet)
{
    return octet >= 0x80 ? kOem80[octet - 0x80] : char16_t(octet);
}

template<typename Table> QString decoder(const QByteArray &octets, Table caractere)
{
    QString texte(octets.size(), Qt::Uninitialized);
    QChar *sortie = texte.data();
    for (qsizetype i = 0; i < octets.size(); ++i)
        sortie[i] = QChar(caractere(static_cast<quint8>(octets[i])));
    return texte;
}

// Reverse lookup over the 128 upper bytes: the tables are small and the
// texts we encode are short, so a linear search is cheaper than a map.
template<typename Table> QByteArray encoder(const QString &texte, Table caractere)
{
    QByteArray octets;
    octets.reserve(texte.size());
    for (qsizetype i = 0; i < texte.size(); ++i) {
        char32_t c = texte.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(texte.at(i), texte.at(i + 1)); // one "?" for the pair
            ++i;
        }
        if (c < 0x80) {
            octets.append(char(c));
            continue;
        }
        char octet = '?';
        if (c <= 0xFFFF && !QChar::isSurrogate(c)) {
            for (int b = 0x80; b <= 0xFF; ++b) {
                if (caractere(quint8(b)) == char16_t(c)) {
                    octet = char(b);
                    break;
                }
            }
        }
        octets.append(octet);
    }
    return octets;
}

} // namespace

QString DepuisAnsi(const QByteArray &octets)
{
    return decoder(octets, caractereAnsi);
}

QByteArray VersAnsi(const QString &texte)
{
    return encoder(texte, caractereAnsi);
}

QString DepuisOem(const QByteArray &octets)
{
    return decoder(octets, caractereOem);
}

QByteArray VersOem(const QString &texte)
{
    return encoder(texte, caractereOem);
}

QString DecoderTexteFichier(const QByteArray &octets)
{
    QByteArrayView contenu(octets);
    if (contenu.startsWith("\xEF\xBB\xBF"))
        contenu = contenu.sliced(3);
    if (EstTamponUTF8(contenu.data(), contenu.size()))
        return QString::fromUtf8(contenu);
    return DepuisAnsi(contenu.toByteArray());
}

} // namespace ondi
