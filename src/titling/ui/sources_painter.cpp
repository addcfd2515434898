// How a line of the titling source list is drawn.
#include "titling/ui/sources_painter.h"

namespace ondi {

TDessinSources::TDessinSources(const TListe<TTitreSource> &sources, QObject *parent)
    : TDessinListe(parent)
    , m_sources(sources)
{
}

void TDessinSources::habiller(int ligne, Apparence &a) const
{
    a.texte = QColor(Qt::blue);
    a.gras = ligne >= 0 && ligne < m_sources.elements.size() && m_sources.elements.at(ligne).Defaut;
}

} // namespace ondi
