// Text routines every message and template of the system relies on. A
// character is a Unicode code point (a surrogate pair counts once), never a
// byte.
#pragma once

#include <QString>

namespace ondi {

// Every occurrence of cherche, left to right and without overlap, replaced;
// case counts and the inserted text is not searched again. An empty cherche
// leaves the text unchanged.
QString RemplacerTout(const QString &cherche, const QString &remplace, const QString &texte);
QString SupprimerOccurrences(const QString &cherche, const QString &texte);

// The first / last n characters (the whole text when shorter, empty for n <= 0).
QString GaucheChaine(const QString &texte, int n);
QString DroiteChaine(const QString &texte, int n);

// Upper-cases the first letter of the text and the one after each blank,
// "&", "-" or "("; lower-cases every other letter. Only a-z and A-Z change.
QString CapitaliserMots(const QString &texte);

// True when the text holds a character that is not in ensemble.
bool ContientCaractereHors(const QString &texte, const QString &ensemble);

} // namespace ondi
