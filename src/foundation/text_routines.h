// Text routines for titles, names, sizes and web texts. A character is a
// Unicode code point (a surrogate pair counts once).
#pragma once

#include <QString>
#include <QStringList>

namespace ondi {

// --- Titles -----------------------------------------------------------------

// The longest title the program carries: the history's title column keeps no
// more, so neither does anything that comes before it (the title sources cut
// to this many UTF-16 units, the history to this many characters).
inline constexpr int kLongueurTitreMaximale = 255;

struct TDecoupeTitre
{
    QString Titre;
    QString Artiste;
};

// "Artist - Title" at the first " - "; without one the artist is "*" and the
// title the trimmed text (empty for a text that trims to "-").
TDecoupeTitre DecouperArtisteTitre(const QString &texte);

// Accent table of Windows-1252 letters to plain ones ("€" to "E" as well).
QString SupprimerAccents(const QString &texte);

// Value of one Roman numeral letter (M D C L X V I, any case), else 0.
int ValeurChiffreRomain(QChar lettre);
// A numeral read left to right; a letter worth less than the next one makes
// a pair worth the difference (IV 4, XC 90, MCMXCIX 1999).
qint64 RomainVersEntier(const QString &texte);
// Each blank-separated word of two or more letters from MDCLXVI (any case)
// becomes its decimal value; words are joined by single blanks.
QString ConvertirNombresRomains(const QString &texte);

// The comparison form of titles and names: no accents, upper case, Roman
// numerals as numbers on request, anything but blank ' - 0-9 A-Z turned into
// a blank and runs of blanks made one (the ends are not trimmed).
QString NormaliserTitre(const QString &texte, bool avecRomains);

// --- General text -----------------------------------------------------------

// The non-empty parts of texte between separator characters, in order.
QStringList DecouperChaine(const QString &texte, QChar separateur);

// texte preceded by caractere up to largeur characters when condition is
// not empty; texte unchanged otherwise.
QString CompleterGauche(const QString &texte, QChar caractere, int largeur, const QString &condition);

// A byte count as "1,5 Ko", "12 Mo", "3,2 Go" (steps of 1024, one decimal
// with the default locale's separator, none when whole); an empty text for
// 1024 bytes or less.
QString TailleEnTexte(quint64 octets);

// n random letters A-Z (empty for n < 1).
QString LettresAleatoires(int n);

// Decodes, in order: the 96 HTML 4 names of the characters 160-255 ("&eacute;",
// case counts); "&#dd;" then "&#ddd;" left to right; then &quot; &gt; &lt;
// &amp;. Numbers 128-159 are read as Windows-1252 bytes (&#150; is an en
// dash); numbers from 256 up give the Unicode character of that number.
QString DecoderEntitesHTML(const QString &texte);

// Whole-text match with "*" (any run, empty included) and "?" (one
// character); every other character matches itself, case counting.
bool CorrespondMasque(const QString &texte, const QString &masque);

} // namespace ondi
