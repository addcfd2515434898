#include "advertising/ui/ad_page.h"

#include "advertising/ui/ad_config_page.h"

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

    auto *disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(m_classeur);
}

} // namespace ondi
