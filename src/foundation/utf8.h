// A structural UTF-8 test, used to decide how a text file or a deciphered
// value is decoded. Only the byte structure is checked: overlong forms,
// surrogates and code points above U+10FFFF pass, as older files rely on.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace ondi {

// 1 for 00-7F, 2 for 110xxxxx, 3 for 1110xxxx, 4 for 11110xxx, else -1.
int LongueurSequenceUTF8(quint8 octetTete);
// True for a continuation byte (80-BF).
bool EstOctetSuiteUTF8(quint8 octet);
// True when every sequence is whole and well formed; an empty buffer is valid.
bool EstTamponUTF8(const void *tampon, qint64 longueur);
bool EstUTF8(const QByteArray &octets);

} // namespace ondi
