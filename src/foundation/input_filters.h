// What the program's own edit controls accept, without their widgets: the
// key filter and the text rules of the numeric edit, and the stored edit
// masks written in Qt's input-mask syntax.
#pragma once

#include <QChar>
#include <QString>

#include <optional>

namespace ondi {

// --- The numeric edit ------------------------------------------------------------

// A key typed into a numeric edit holding texte: the character to insert, or
// nothing when the key is refused. "." and "," both stand for separateur (the
// locale's decimal separator); backspace and the digits always pass; "-" only
// into an empty field with negatives allowed; the separator only with
// decimals allowed and none in the text yet.
std::optional<QChar> FiltrerToucheNumerique(QChar touche, const QString &texte, bool negatifs, bool decimales,
                                            QChar separateur);

// Whether a whole text (a paste) could have been typed under the same rules.
bool TexteNumeriqueValide(const QString &texte, bool negatifs, bool decimales, QChar separateur);

// The text once negatives are allowed or refused: an empty text, "-" or a
// text that is not a number gives an empty field; a negative value loses
// its sign when negatives are refused; any other text stays as it is.
QString TexteApresNegatifs(const QString &texte, bool negatifs, QChar separateur);

// The text once decimals are allowed or refused, whatever the new choice:
// the value rounded to an integer (halves to even), or an empty field for an
// empty text, "-" or a text that is not a number.
QString TexteApresDecimales(const QString &texte, QChar separateur);

// --- Edit masks ----------------------------------------------------------------

// A stored mask "mask;keep-literals;blank" as a Qt input mask: the required
// and optional letters, letters-or-digits, digits and characters become
// Qt's own codes, the case switches stay, "\x" and any other character stay
// literal (escaped where Qt would read them as a code), "!" is dropped (Qt
// keeps no leading blanks anyway) and the blank character follows ";".
// ">LL-AAA-00-00000;1;_" gives ">AA-NNN-99-99999;_".
QString MasqueQt(const QString &masque);

} // namespace ondi
