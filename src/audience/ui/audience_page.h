// The main window's page "Audience": the audience tool's own pages in one
// page control. The servers page is there, with the servers' alert, and the
// statistics page; the graphs join it as they are built.
#pragma once

#include <QWidget>

#include "foundation/script_request.h"

class QTabWidget;

namespace ondi {

class TGraphiquesAudience;
class TPageCourbesAudience;
class TPageServeursAudience;
class TPageStatistiquesAudience;
class TSondageAudience;
struct TListesAudience;
struct TReglagesAudience;

class TPageAudience final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageAudience)

public:
    // The polling core, the lists and the settings must outlive the page.
    // The page takes the core's display hooks and gives them back when it
    // goes.
    // With the graph core, the page "Courbes" joins the servers page.
    TPageAudience(TSondageAudience &sondage, TListesAudience &listes, TReglagesAudience &reglages,
                  QWidget *parent = nullptr, TGraphiquesAudience *graphiques = nullptr);
    ~TPageAudience() override;

    QTabWidget *classeur() const { return m_classeur; }
    TPageServeursAudience *pageServeurs() const { return m_serveurs; }
    TPageStatistiquesAudience *pageStatistiques() const { return m_statistiques; }
    TPageCourbesAudience *pageCourbes() const { return m_courbes; }

signals:
    // The companion script or a raw poll result for the script viewer.
    void afficherScript(const TDemandeScript &demande);

private:
    TSondageAudience &m_sondage;
    QTabWidget *m_classeur = nullptr;
    TPageServeursAudience *m_serveurs = nullptr;
    TPageStatistiquesAudience *m_statistiques = nullptr;
    TPageCourbesAudience *m_courbes = nullptr;
};

} // namespace ondi
