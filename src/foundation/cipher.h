// The cipher under which passwords and keys are kept in the database and the
// configuration: RC4 keyed with the SHA-1 digest of the pass phrase, written
// as standard Base64. It exists to read and write the values older
// installations stored; it hides values from a casual look, nothing more.
//
// Every failure gives an empty text; nothing throws. The pass phrase and the
// deciphered values are never logged or shown.
#pragma once

#include <QByteArray>
#include <QString>

namespace ondi {

// The text's UTF-8 bytes, enciphered, in Base64. Empty gives empty.
QString ChiffrerChaine(const QString &texte, const QString &phrase);
// The inverse. Deciphered bytes that are well formed UTF-8 are read as UTF-8,
// others as Windows-1252 (values written by older installations). A text that
// is not Base64 gives an empty text.
QString DechiffrerChaine(const QString &texte, const QString &phrase);

// Same, under PhraseChiffrement().
QString ChiffrerChaine(const QString &texte);
QString DechiffrerChaine(const QString &texte);

// The pass phrase in force: the one compiled in unless the settings file gave
// another. An empty value brings back the compiled-in phrase.
QString PhraseChiffrement();
void DefinirPhraseChiffrement(const QString &phrase);

namespace detail {
// The raw key stream applied to bytes; exposed for the reference vectors.
QByteArray AppliquerRC4(const QByteArray &cle, const QByteArray &donnees);
} // namespace detail

} // namespace ondi
