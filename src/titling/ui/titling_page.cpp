#include "titling/ui/titling_page.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace ondi {

TServiceTestOffset ServiceTestOffset(TLectureSources &lecture)
{
    TServiceTestOffset service;
    service.enCours = [&lecture] { return lecture.TestOffsetEnCours(); };
    service.lancer = [&lecture](const QString &lien, const QString &montage, const QString &tag, qint64 idSource,
                                std::function<void(qint64, const QString &)> fin) {
        return lecture.LancerTestOffset(lien, montage, tag, idSource, std::move(fin));
    };
    return service;
}

TPageTitrage::TPageTitrage(TListesParametres &listes, TLectureSources &lecture, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PageTitrage"));
    m_classeur = new QTabWidget;
    m_classeur->setObjectName(QStringLiteral("ClasseurTitrage"));
    m_sources = new TPageSources(listes, ServiceTestOffset(lecture));
    m_classeur->addTab(m_sources, QStringLiteral("Source"));
    m_sources->AfficherPremiereSource();

    auto *disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(m_classeur);
}

} // namespace ondi
