#include "titling/ui/titling_page.h"

#include "foundation/dates.h"

#include "titling/ui/broadcasts_page.h"
#include "titling/ui/filters_page.h"
#include "titling/ui/modes_page.h"
#include "titling/ui/send_page.h"
#include "titling/ui/servers_page.h"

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

TPageTitrage::TPageTitrage(TTitrage &titrage, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PageTitrage"));
    m_classeur = new QTabWidget;
    m_classeur->setObjectName(QStringLiteral("ClasseurTitrage"));
    m_sources = new TPageSources(titrage.Listes(), ServiceTestOffset(titrage.Sources));
    m_classeur->addTab(m_sources, QString());
    m_sources->AfficherPremiereSource();
    m_filtrage = new TPageFiltrage(titrage.Listes());
    m_classeur->addTab(m_filtrage, QString());
    m_mode = new TPageMode(titrage.Cycle.Reglages);
    m_classeur->addTab(m_mode, QString());
    m_emissions = new TPageEmissions(titrage.Emissions, titrage.Listes());
    m_classeur->addTab(m_emissions, QString());
    m_serveurs = new TPageServeurs(titrage.Listes(), titrage.Poussee);
    m_classeur->addTab(m_serveurs, QString());
    m_serveurs->AfficherPremierServeur();
    m_envoi = new TPageEnvoi(titrage.Envoi);
    m_classeur->addTab(m_envoi, QString());
    connect(&titrage.Envoi, &TFileEnvoi::AjouterLigneJournal, m_envoi, &TPageEnvoi::AjouterLigneJournal);
    // Titles are sent when a broadcast server is on or the send address is valid.
    TFileEnvoi *file = &titrage.Envoi;
    m_serveurs->envoiTitreConfigure = [file, &listes = titrage.Listes()] {
        for (const TServeurDiffusion &serveur : listes.ServeursDiffusion.elements) {
            if (serveur.Actif)
                return true;
        }
        return URLEnvoiValide(file->URLEnvoi);
    };
    connect(m_envoi, &TPageEnvoi::urlEnvoiModifiee, m_serveurs, [this] { m_serveurs->ActualiserMiseAJour(); });
    // "Forcer màj" also sends the title for the air to the web site again.
    connect(m_serveurs, &TPageServeurs::miseAJourForcee, this,
            [&titrage] { titrage.Cycle.AjouterEnvoiForce(MaintenantUnixLocale()); });
    m_envoi->Recharger();

    // The broadcasts' source combo follows the sources.
    connect(m_sources, &TPageSources::sourcesModifiees, m_emissions, [this] { m_emissions->RemplirSourcesTitrage(); });

    // Each tab shows its page's title. The pages title themselves (their
    // setters run before this one); the sources page is titled here.
    m_legendes.Legende(m_sources, 57);
    m_legendes.Inscrire(this, [this] {
        for (int i = 0; i < m_classeur->count(); ++i)
            m_classeur->setTabText(i, m_classeur->widget(i)->windowTitle());
    });

    auto *disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(m_classeur);
}

} // namespace ondi
