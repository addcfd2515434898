// The main window's page "Titrage": the titling tool's own pages side by
// side in one page control. Only the sources page exists so far; the
// filters, modes and servers pages join it as they are built.
#pragma once

#include "foundation/lists.h"
#include "titling/sources.h"
#include "titling/ui/sources_page.h"

#include <QWidget>

class QTabWidget;

namespace ondi {

// The sources page's offset test, run by the reading core.
TServiceTestOffset ServiceTestOffset(TLectureSources &lecture);

class TPageTitrage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageTitrage)

public:
    // listes and lecture must outlive the page. The sources page shows its
    // first source at once.
    TPageTitrage(TListesParametres &listes, TLectureSources &lecture, QWidget *parent = nullptr);

    QTabWidget *classeur() const { return m_classeur; }
    TPageSources *pageSources() const { return m_sources; }

private:
    QTabWidget *m_classeur = nullptr;
    TPageSources *m_sources = nullptr;
};

} // namespace ondi
