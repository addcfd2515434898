/*
 * Walks a buffer sequence by sequence: the lead byte gives the length, the bytes after it must be
 * continuations, and the first misfit ends the walk.
 */
#include "foundation/utf8.h"

namespace ondi {

int LongueurSequenceUTF8(quint8 octetTete)
{
    if (octetTete < 0x80)
        return 1;
    if ((octetTete & 0xE0) == 0xC0)
        return 2;
    if ((octetTete & 0xF0) == 0xE0)
        return 3;
    if ((octetTete & 0xF8) == 0xF0)
        return 4;
    return -1;
}

bool EstOctetSuiteUTF8(quint8 octet)
{
    return (octet & 0xC0) == 0x80;
}

bool EstTamponUTF8(const void *tampon, qint64 longueur)
{
    if (longueur <= 0)
        return true;
    if (!tampon)
        return false;
    const auto *octets = static_cast<const quint8 *>(tampon);
    qint64 i = 0;
    while (i < longueur) {
        const int n = LongueurSequenceUTF8(octets[i]);
        // Checked before the continuation bytes are read, so the loop below stays inside the
        // buffer: E2 82 at the end needs 3 bytes, has 2, and fails.
        if (n < 0 || n > longueur - i)
            return false;
        for (int k = 1; k < n; ++k) {
            if (!EstOctetSuiteUTF8(octets[i + k]))
                return false;
        }
        i += n;
    }
    return true;
}

bool EstUTF8(const QByteArray &octets)
{
    return EstTamponUTF8(octets.constData(), octets.size());
}

} // namespace ondi
