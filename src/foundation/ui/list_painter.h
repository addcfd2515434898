// How a line of a list page's list box is drawn: the selected line on
// yellow, the text in the colour and weight its item's state gives. Each
// page says only what its items' states look like.
#pragma once

#include <QColor>
#include <QStyledItemDelegate>

namespace ondi {

class TDessinListe : public QStyledItemDelegate
{
    Q_OBJECT

public:
    struct Apparence
    {
        QColor fond; // invalid: the list's own ground
        QColor texte = QColor(Qt::black);
        bool gras = false;
    };
    // The look of a line; a line past the items keeps the defaults.
    Apparence apparence(int ligne, bool selectionnee) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const final;

protected:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text of the line (black and regular unless set here).
    virtual void habiller(int ligne, Apparence &apparence) const = 0;
};

} // namespace ondi
