#include "advertising/ui/ad_page.h"

#include "advertising/ad_planning_core.h"
#include "advertising/ui/ad_config_page.h"
#include "advertising/ui/advertiser_report_tab.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace ondi {

TPagePublicites::TPagePublicites(TPlanificationPublicites &planification, QWidget *parent)
    : QWidget(parent)
{
    m_classeur = new QTabWidget(this);
    m_classeur->setObjectName(QStringLiteral("ClasseurPublicites"));
    m_configuration = new TPageConfigPublicites(planification);
    m_classeur->addTab(m_configuration, m_configuration->windowTitle());
    connect(m_configuration, &TPageConfigPublicites::afficherScript, this, &TPagePublicites::afficherScript);

    // The reports page: the per-advertiser report in its own page control.
    auto *rapports = new QWidget;
    rapports->setObjectName(QStringLiteral("PagePubRapports"));
    auto *classeurRapports = new QTabWidget(rapports);
    classeurRapports->setObjectName(QStringLiteral("ClasseurRapportPublicites"));
    m_rapportAnnonceur = new TOngletRapportAnnonceur(planification.RapportAnnonceur);
    classeurRapports->addTab(m_rapportAnnonceur, m_rapportAnnonceur->windowTitle());
    auto *dispositionRapports = new QVBoxLayout(rapports);
    dispositionRapports->setContentsMargins(0, 0, 0, 0);
    dispositionRapports->addWidget(classeurRapports);
    m_classeur->addTab(rapports, QStringLiteral("Rapports"));

    auto *disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(m_classeur);
}

} // namespace ondi
