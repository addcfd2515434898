/*
 * Turns text into Base64 of its RC4-ciphered UTF-8 bytes, and back. The RC4 key is the SHA-1
 * digest of a phrase, either passed in or taken from a process-wide setting guarded by a mutex.
 * Both directions share the same keystream step, so text reads back only under the phrase that
 * ciphered it. Key material is wiped from working buffers once used.
 */
#include "foundation/cipher.h"

#include "foundation/encodings.h"
#include "foundation/utf8.h"
#include "version.h"

#include <nettle/arcfour.h>
#include <nettle/base64.h>
#include <nettle/sha1.h>

#include <QMutex>
#include <QMutexLocker>
#include <cstring>
#include <exception>
#include <string.h>

namespace ondi {
namespace {

QMutex g_verrouPhrase;
QString g_phrase; // empty: the compiled-in one

// Uses explicit_bzero because a compiler may drop a plain memset on memory that is not read again.
void effacer(void *zone, size_t taille)
{
    if (zone && taille)
        explicit_bzero(zone, taille);
}

void effacer(QByteArray &octets)
{
    // Calling data() on a shared array would detach it, and the wipe would then hit only a fresh
    // copy.
    if (!octets.isEmpty() && !octets.isDetached())
        octets.clear(); // shared: not ours to wipe
    effacer(octets.data(), static_cast<size_t>(octets.size()));
    octets.clear();
}

// The phrase's bytes as older installations took them (Windows-1252). A
// phrase with characters outside that code page uses its UTF-8 bytes, so two
// different phrases never fold to the same key through "?".
QByteArray octetsPhrase(const QString &phrase)
{
    QByteArray ansi = VersAnsi(phrase);
    // The round trip detects lost characters: one replaced by "?" comes back different, which
    // selects the UTF-8 bytes.
    if (DepuisAnsi(ansi) == phrase)
        return ansi;
    effacer(ansi);
    return phrase.toUtf8();
}

// RC4 under the SHA-1 digest of the phrase, applied in place.
void appliquerFlux(const QString &phrase, QByteArray &donnees)
{
    QByteArray octets = octetsPhrase(phrase);
    sha1_ctx sha;
    uint8_t condense[SHA1_DIGEST_SIZE];
    sha1_init(&sha);
    sha1_update(&sha, static_cast<size_t>(octets.size()), reinterpret_cast<const uint8_t *>(octets.constData()));
    sha1_digest(&sha, sizeof condense, condense);
    effacer(octets);
    effacer(&sha, sizeof sha);

    arcfour_ctx flux;
    arcfour_set_key(&flux, sizeof condense, condense);
    // The key schedule now lives in flux, so the digest can go before the data is processed.
    effacer(condense, sizeof condense);
    auto *d = reinterpret_cast<uint8_t *>(donnees.data());
    arcfour_crypt(&flux, static_cast<size_t>(donnees.size()), d, d);
    effacer(&flux, sizeof flux);
}

QString enBase64(const QByteArray &octets)
{
    QByteArray sortie(BASE64_ENCODE_RAW_LENGTH(static_cast<size_t>(octets.size())), Qt::Uninitialized);
    base64_encode_raw(sortie.data(), static_cast<size_t>(octets.size()),
                      reinterpret_cast<const uint8_t *>(octets.constData()));
    return QString::fromLatin1(sortie);
}

// False when the text is not standard Base64 (blanks and line breaks pass).
bool depuisBase64(const QString &texte, QByteArray &octets)
{
    // Checked before toLatin1, so that conversion loses no character and gives one byte each.
    for (const QChar c : texte) {
        if (c.unicode() > 0x7F)
            return false;
    }
    const QByteArray ascii = texte.toLatin1();
    // This is an upper bound: "QQ==" reserves 3 bytes but decodes to 1, and the final resize trims
    // to the count left in longueur.
    octets.resize(static_cast<qsizetype>(BASE64_DECODE_LENGTH(static_cast<size_t>(ascii.size()))));
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    size_t longueur = static_cast<size_t>(octets.size());
    if (!base64_decode_update(&ctx, &longueur, reinterpret_cast<uint8_t *>(octets.data()),
                              static_cast<size_t>(ascii.size()), ascii.constData())
        || !base64_decode_final(&ctx)) {
        effacer(octets);
        return false;
    }
    octets.resize(static_cast<qsizetype>(longueur));
    return true;
}

} // namespace

QString ChiffrerChaine(const QString &texte, const QString &phrase)
{
    if (texte.isEmpty())
        return {};
    try {
        QByteArray octets = texte.toUtf8();
        appliquerFlux(phrase, octets);
        return enBase64(octets);
    } catch (const std::exception &) {
        // Failure gives the same empty string as empty input, so callers cannot tell them apart by
        // the result.
        return {};
    }
}

QString DechiffrerChaine(const QString &texte, const QString &phrase)
{
    if (texte.isEmpty())
        return {};
    try {
        QByteArray octets;
        if (!depuisBase64(texte, octets))
            return {};
        appliquerFlux(phrase, octets);
        // Bytes that do not form valid UTF-8 are read as ANSI text instead.
        const QString clair = EstUTF8(octets) ? QString::fromUtf8(octets) : DepuisAnsi(octets);
        effacer(octets);
        return clair;
    } catch (const std::exception &) {
        return {};
    }
}

QString ChiffrerChaine(const QString &texte)
{
    return ChiffrerChaine(texte, PhraseChiffrement());
}

QString DechiffrerChaine(const QString &texte)
{
    return DechiffrerChaine(texte, PhraseChiffrement());
}

QString PhraseChiffrement()
{
    QMutexLocker verrou(&g_verrouPhrase);
    // Returns a copy made under the lock, so ciphering itself runs without holding it.
    return g_phrase.isEmpty() ? QStringLiteral(ONDI_PHRASE_CHIFFREMENT_DEFAUT) : g_phrase;
}

void DefinirPhraseChiffrement(const QString &phrase)
{
    QMutexLocker verrou(&g_verrouPhrase);
    // An empty phrase brings back the compiled-in one.
    g_phrase = phrase;
}

namespace detail {

// The key is used as given, without the SHA-1 step; a key size outside nettle's limits returns an
// empty array.
QByteArray AppliquerRC4(const QByteArray &cle, const QByteArray &donnees)
{
    if (cle.size() < ARCFOUR_MIN_KEY_SIZE || cle.size() > ARCFOUR_MAX_KEY_SIZE)
        return {};
    QByteArray sortie = donnees;
    // The copy shares its buffer with donnees until detached, and the cipher writes in place.
    sortie.detach();
    arcfour_ctx flux;
    arcfour_set_key(&flux, static_cast<size_t>(cle.size()), reinterpret_cast<const uint8_t *>(cle.constData()));
    auto *d = reinterpret_cast<uint8_t *>(sortie.data());
    arcfour_crypt(&flux, static_cast<size_t>(sortie.size()), d, d);
    effacer(&flux, sizeof flux);
    return sortie;
}

} // namespace detail

} // namespace ondi
