// The captions and hints of a page kept by the numbers of their texts, so
// that the page shows them again in each language applied: a label's caption
// also names the input it is tied to for screen readers.
#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace ondi {

class TTextesPage final
{
public:
    // A caption tied to its input (buddy may be null).
    QLabel *Etiquette(int numero, QWidget *buddy);
    // The caption of a label, button, check box or group box; the title of
    // any other widget (a page placed as a tab shows its title).
    template<class W> W *Legende(W *controle, int numero)
    {
        m_legendes.append({QPointer<QWidget>(controle), numero});
        return controle;
    }
    // The hint of a control; its accessible description follows.
    void Bulle(QWidget *controle, int numero);

    // Every caption and hint from the texts in force.
    void Appliquer() const;

private:
    QList<QPair<QPointer<QWidget>, int>> m_legendes;
    QList<QPair<QPointer<QWidget>, int>> m_bulles;
};

} // namespace ondi
