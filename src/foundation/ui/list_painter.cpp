/*
 * Turns an item's state into a painted line: paint lets Qt fill the style option, asks apparence
 * for the look, then hands both to DessinerLigneListe.
 */
#include "foundation/ui/list_painter.h"

#include "foundation/ui/page_widgets.h"

#include <QPainter>

namespace ondi {

TDessinListe::Apparence TDessinListe::apparence(int ligne, bool selectionnee) const
{
    Apparence a;
    if (selectionnee)
        a.fond = QColor(Qt::yellow);
    // Called last, so a page may replace the yellow ground too.
    habiller(ligne, a);
    return a;
}

void TDessinListe::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const Apparence a = apparence(index.row(), opt.state & QStyle::State_Selected);
    DessinerLigneListe(painter, opt, a.fond, a.texte, a.gras);
}

} // namespace ondi
