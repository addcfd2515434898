// The main window's page "Titrage": the titling tool's own pages side by
// side in one page control.
#pragma once

#include "titling/sources.h"
#include "titling/titling.h"
#include "titling/titling_lists.h"

#include "foundation/ui/caption_table.h"
#include "titling/ui/sources_page.h"

#include <QWidget>

class QTabWidget;

namespace ondi {
class TPageFiltrage;
class TPageMode;
class TPageEmissions;
class TPageServeurs;
class TPageEnvoi;
} // namespace ondi

namespace ondi {

// The sources page's offset test, run by the reading core.
TServiceTestOffset ServiceTestOffset(TLectureSources &lecture);

class TPageTitrage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageTitrage)

public:
    // The titling (and its lists) must outlive the page. The sources page
    // shows its first source at once.
    TPageTitrage(TTitrage &titrage, QWidget *parent = nullptr);

    QTabWidget *classeur() const { return m_classeur; }
    TPageSources *pageSources() const { return m_sources; }
    TPageFiltrage *pageFiltrage() const { return m_filtrage; }
    TPageMode *pageMode() const { return m_mode; }
    TPageEmissions *pageEmissions() const { return m_emissions; }
    TPageServeurs *pageServeurs() const { return m_serveurs; }
    TPageEnvoi *pageEnvoi() const { return m_envoi; }

private:
    QTabWidget *m_classeur = nullptr;
    TPageSources *m_sources = nullptr;
    TPageFiltrage *m_filtrage = nullptr;
    TPageMode *m_mode = nullptr;
    TPageEmissions *m_emissions = nullptr;
    TPageServeurs *m_serveurs = nullptr;
    TPageEnvoi *m_envoi = nullptr;
    TLegendes m_legendes;
};

} // namespace ondi
