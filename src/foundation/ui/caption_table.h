// The captions of a page kept with the numbers of their texts: each control
// is tied to its number once, and the page's language setter puts every text
// in place again (a caption, a name for screen readers, a hint, an item of a
// list, a menu item). A label's caption also names its buddy.
#pragma once

#include <functional>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QObject;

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
    // The text of a menu item or window action, without the spaces a
    // language may put around it.
    QAction *Legende(QAction *action, int numero, const QString &suffixe = {});
    // The name a screen reader gives the control, when its caption says too
    // little (prefixe, when given, is the number of a text put before it).
    void Nom(QWidget *controle, int numero, int prefixe = 0);
    // The control's hint, which is its accessible description too.
    void Bulle(QWidget *controle, int numero);
    void Bulle(QAction *action, int numero);
    // The text of one item of a list (a fixed item among the data, such as
    // "all servers" at the top); an item not there yet is left alone.
    void Element(QComboBox *liste, int index, int numero);
    // Puts every text of the language in force in place.
    void Appliquer() const;
    // Puts the texts in place now and after each language applied, while
    // proprietaire lives, then runs ensuite for what the table cannot hold
    // (texts built from data). The table must live as long as proprietaire:
    // a member of the page, or made by Pour.
    void Inscrire(QObject *proprietaire, std::function<void()> ensuite = {});
    // A table owned by page and gone with it, for captions set up by a
    // function that builds the page rather than by the page's own class.
    static TLegendes &Pour(QWidget *page);

private:
    enum class Cible { Legende, Nom, Bulle, Element };
    struct Lien
    {
        QPointer<QObject> Controle; // a widget or an action
        Cible Quoi;
        int Numero;
        int Parametre; // the prefix's number of a name, the index of an item
        QString Suffixe;
    };
    QList<Lien> m_liens;
};

} // namespace ondi
