// How a line of the titling source list is drawn (the page "Source").
#pragma once

#include "titling/titling_lists.h"

#include "foundation/ui/list_painter.h"

namespace ondi {

// How a line of the source list is drawn: the selected line on yellow, the
// default source in bold, every name in blue.
class TDessinSources final : public TDessinListe
{
    Q_OBJECT

public:
    TDessinSources(const TListe<TTitreSource> &sources, QObject *parent = nullptr);

private:
    void habiller(int ligne, Apparence &a) const override;

    const TListe<TTitreSource> &m_sources;
};

} // namespace ondi
