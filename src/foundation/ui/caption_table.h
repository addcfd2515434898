// The captions of a page kept with the numbers of their texts: each control
// is tied to its number once, and the page's language setter puts every text
// in place again (a caption, a name for screen readers, a hint). A label's
// caption also names its buddy.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace ondi {

// A text of the language as a caption: its line breaks as the widgets want.
QString TexteLegende(int numero);

class TLegendes
{
public:
    // A new caption tied to its input (buddy may be null).
    QLabel *Etiquette(int numero, QWidget *buddy);
    // The caption of a label, button, check box or group box, the title of
    // any other widget (see Legender); with suffixe, the text followed by it.
    template<class W> W *Legende(W *controle, int numero, const QString &suffixe = {})
    {
        m_liens.append({controle, Cible::Legende, numero, 0, suffixe});
        return controle;
    }
    // The name a screen reader gives the control, when its caption says too
    // little (prefixe, when given, is the number of a text put before it).
    void Nom(QWidget *controle, int numero, int prefixe = 0);
    // The control's hint, which is its accessible description too.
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

} // namespace ondi
