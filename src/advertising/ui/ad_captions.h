// The captions of the advertising pages: each control is tied to the number
// of its text once, and the page's language setter puts every text in place
// again (a caption on a label, a button or a group box, an accessible name,
// a hint). A label's text also names its buddy for screen readers.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace ondi {

class TLegendes
{
public:
    // The caption of a label, a button (check box and radio button too) or
    // a group box; with suffixe, the text followed by it.
    void Legende(QWidget *controle, int numero, const QString &suffixe = {});
    // The name a screen reader gives the control, when its caption says too
    // little (prefixe, when given, is the number of a text put before it).
    void Nom(QWidget *controle, int numero, int prefixe = 0);
    // The control's hint.
    void Bulle(QWidget *controle, int numero);

    // Puts every text of the language in force in place.
    void Appliquer() const;

private:
    enum class Cible { Legende, Nom, Bulle };
    struct Lien
    {
        QPointer<QWidget> Controle;
        Cible Quoi;
        int Numero;
        int Prefixe;
        QString Suffixe;
    };
    QList<Lien> m_liens;
};

// A text of the language as a caption: its line breaks as the widgets want.
QString TexteLegende(int numero);

} // namespace ondi
