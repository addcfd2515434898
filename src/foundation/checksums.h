// Checksums and digests of stored and transmitted values: the CRC-32 that
// names the per-installation data folder, and the MD5 digest some web
// scripts expect.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace ondi {

// The standard reflected CRC-32 (the one of zlib and ZIP). The register is
// the raw one: start from 0xFFFFFFFF and complement the final value, or use
// CRC32Tampon which does both.
quint32 MettreAJourCRC32(const void *tampon, qint64 longueur, quint32 registre);
quint32 CRC32Tampon(const void *tampon, qint64 longueur);
quint32 CRC32Chaine(const QByteArray &octets);
quint32 CRC32Chaine(const QString &texte); // over its UTF-8 bytes

// Eight upper-case hexadecimal digits, most significant first.
QString CRC32EnHexa(quint32 valeur);

// MD5 as 32 upper-case hexadecimal digits.
QString CalculerMD5(const QByteArray &octets);
QString CalculerMD5(const QString &texte); // over its UTF-8 bytes

} // namespace ondi
