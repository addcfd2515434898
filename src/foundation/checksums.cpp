/*
 * Computes CRC-32 and MD5 over raw bytes or a QString's UTF-8 form, the CRC overloads all ending
 * in one zlib call.
 */
#include "foundation/checksums.h"

#include <nettle/md5.h>
#include <zlib.h>

namespace ondi {

quint32 MettreAJourCRC32(const void *tampon, qint64 longueur, quint32 registre)
{
    // An empty buffer leaves the register untouched, so CRC32Tampon gives 0 for it.
    if (!tampon || longueur <= 0)
        return registre;
    // zlib keeps the register complemented between calls; ours is raw.
    const auto crc = crc32_z(~registre & 0xFFFFFFFFu, static_cast<const Bytef *>(tampon),
                             static_cast<z_size_t>(longueur));
    return ~static_cast<quint32>(crc);
}

quint32 CRC32Tampon(const void *tampon, qint64 longueur)
{
    // The starting register 0xFFFFFFFF becomes 0 inside the update, which is zlib's own starting
    // value; the outer complement then yields the usual CRC.
    return ~MettreAJourCRC32(tampon, longueur, 0xFFFFFFFFu);
}

quint32 CRC32Chaine(const QByteArray &octets)
{
    return CRC32Tampon(octets.constData(), octets.size());
}

quint32 CRC32Chaine(const QString &texte)
{
    return CRC32Chaine(texte.toUtf8());
}

QString CRC32EnHexa(quint32 valeur)
{
    // Zero padding keeps the width fixed: 0x1A2B gives "00001A2B".
    return QStringLiteral("%1").arg(valeur, 8, 16, QLatin1Char('0')).toUpper();
}

QString CalculerMD5(const QByteArray &octets)
{
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, static_cast<size_t>(octets.size()), reinterpret_cast<const uint8_t *>(octets.constData()));
    QByteArray condense(MD5_DIGEST_SIZE, Qt::Uninitialized);
    md5_digest(&ctx, MD5_DIGEST_SIZE, reinterpret_cast<uint8_t *>(condense.data()));
    return QString::fromLatin1(condense.toHex().toUpper());
}

QString CalculerMD5(const QString &texte)
{
    return CalculerMD5(texte.toUtf8());
}

} // namespace ondi
