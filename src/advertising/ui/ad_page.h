// The main window's page "Publicités": the advertising tool's own pages in
// one page control. The configuration is there; the campaign editor and the
// programme and history trees join it as they are built.
#pragma once

#include <QWidget>

#include <functional>

#include "foundation/script_request.h"

class QTabWidget;

namespace ondi {

class TEcransPublicitaires;
class TEditeurCampagnes;
class TOngletRapportAnnonceur;
class TPageRapportPubliciteGlobal;
class TPageConfigPublicites;
class TPagePubCampagnes;
class TPagePubHistorique;
class TPagePubProgrammation;
class TPlanificationPublicites;

class TPagePublicites final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPagePublicites)

public:
    // The planner (with the advertising settings) must outlive the page.
    explicit TPagePublicites(TPlanificationPublicites &planification, QWidget *parent = nullptr);

    QTabWidget *classeur() const { return m_classeur; }
    TPageConfigPublicites *pageConfiguration() const { return m_configuration; }
    // The tab "Rapports par annonceur" of the page "Rapports" (PagePubRapports).
    TOngletRapportAnnonceur *ongletRapportAnnonceur() const { return m_rapportAnnonceur; }
    // The tab "Rapports généraux" beside it.
    TPageRapportPubliciteGlobal *pageRapportGlobal() const { return m_rapportGlobal; }

    // Adds the campaigns editor and the programme and history trees; the
    // trees follow the aired breaks of the break driver when one is given.
    // The editor and the driver must outlive the page.
    void AjouterPagesCampagnes(TEditeurCampagnes &editeur, TEcransPublicitaires *ecrans);
    TPagePubCampagnes *pageCampagnes() const { return m_campagnes; }
    TPagePubProgrammation *pageProgrammation() const { return m_programmation; }
    TPagePubHistorique *pageHistorique() const { return m_historique; }

    // The main clock runs: a change of language then rebuilds the trees.
    // Unset: it runs.
    std::function<bool()> HorlogeActive;

signals:
    // A playlist for the script viewer.
    void afficherScript(const TDemandeScript &demande);

private:
    QTabWidget *m_classeur = nullptr;
    TPageConfigPublicites *m_configuration = nullptr;
    TPlanificationPublicites &m_planification;
    TPagePubCampagnes *m_campagnes = nullptr;
    TPagePubProgrammation *m_programmation = nullptr;
    TPagePubHistorique *m_historique = nullptr;
    TOngletRapportAnnonceur *m_rapportAnnonceur = nullptr;
    TPageRapportPubliciteGlobal *m_rapportGlobal = nullptr;
};

} // namespace ondi
