// How a line of the titling source list is drawn (the page "Source").
#pragma once

#include "titling/titling_lists.h"

#include <QColor>
#include <QStyledItemDelegate>

namespace ondi {

// How a line of the source list is drawn: the selected line on yellow, the
// default source in bold, every name in blue.
class TDessinSources final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TDessinSources(const TListe<TTitreSource> &sources, QObject *parent = nullptr);

    struct Apparence
    {
        QColor fond; // invalid: the list's own ground
        QColor texte;
        bool gras = false;
    };
    Apparence apparence(int ligne, bool selectionnee) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const TListe<TTitreSource> &m_sources;
};

} // namespace ondi
