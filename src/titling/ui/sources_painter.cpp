// How a line of the titling source list is drawn.
#include "titling/ui/sources_painter.h"

#include "foundation/ui/page_widgets.h"

#include <QPainter>

namespace ondi {

TDessinSources::TDessinSources(const TListe<TTitreSource> &sources, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_sources(sources)
{
}

TDessinSources::Apparence TDessinSources::apparence(int ligne, bool selectionnee) const
{
    Apparence a;
    if (selectionnee)
        a.fond = QColor(Qt::yellow);
    a.texte = QColor(Qt::blue);
    a.gras = ligne >= 0 && ligne < m_sources.elements.size() && m_sources.elements.at(ligne).Defaut;
    return a;
}

void TDessinSources::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const Apparence a = apparence(index.row(), opt.state & QStyle::State_Selected);
    DessinerLigneListe(painter, opt, a.fond, a.texte, a.gras);
}

} // namespace ondi
