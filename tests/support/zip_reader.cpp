/*
 * Takes the first local file header of an archive apart by its byte offsets, then returns the
 * entry's data, copied as it is for method 0 and inflated otherwise.
 */
#include "support/zip_reader.h"

#include <zlib.h>

namespace ondi::test {

QByteArray contenuUniqueZip(const QByteArray &zip, QString &nom)
{
    // ZIP numbers are little-endian; quint8 keeps bytes above 127 from being sign-extended.
    const auto u16 = [&](int p) { return int(quint8(zip[p])) | int(quint8(zip[p + 1])) << 8; };
    const auto u32 = [&](int p) { return quint32(u16(p)) | quint32(u16(p + 2)) << 16; };
    if (zip.size() < 30 || !zip.startsWith("PK\x03\x04"))
        return {};
    const int methode = u16(8);
    const quint32 compresse = u32(18);
    const quint32 taille = u32(22);
    const int longueurNom = u16(26);
    const int longueurExtra = u16(28);
    nom = QString::fromUtf8(zip.mid(30, longueurNom));
    const QByteArray donnees = zip.mid(30 + longueurNom + longueurExtra, qsizetype(compresse));
    if (methode == 0)
        return donnees;
    QByteArray sortie(qsizetype(taille), '\0');
    z_stream z{};
    // Negative window bits select raw deflate, as ZIP data has no zlib header or checksum.
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(donnees.constData()));
    z.avail_in = uInt(donnees.size());
    z.next_out = reinterpret_cast<Bytef *>(sortie.data());
    z.avail_out = uInt(sortie.size());
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return rc == Z_STREAM_END ? sortie : QByteArray();
}

} // namespace ondi::test
