// The audience pages' captions as tables of controls and text numbers, so
// that a page puts every caption in place in one setter, at once and again
// after each language applied.
#pragma once

#include <QList>

class QWidget;

namespace ondi {

struct TLegende
{
    QWidget *Controle = nullptr;
    int Numero = 0; // STRING<Numero>
};

// Each control takes Texte(Numero) as its caption: the text of a label
// (whose buddy takes it as its name for screen readers, without the "&"), of
// a button, or of a check box or radio button (also its name), the title of
// a group box.
void AppliquerLegendes(const QList<TLegende> &legendes);

// Each control takes Texte(Numero) as its name for screen readers only.
void AppliquerNomsAccessibles(const QList<TLegende> &noms);

// Each control takes Texte(Numero) as its hint.
void AppliquerBulles(const QList<TLegende> &bulles);

} // namespace ondi
