// The captions of the titling pages change with the language: a label that
// names an input names it for screen readers too, so both change together.
#pragma once

class QLabel;
class QString;

namespace ondi {

// The label shows texte; its buddy, when it has one, takes texte as its
// accessible name.
void Legender(QLabel *label, const QString &texte);

} // namespace ondi
