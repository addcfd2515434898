#include "advertising/ui/ad_page.h"

#include "advertising/ad_break_driver.h"
#include "advertising/ad_campaign_editor.h"
#include "advertising/ui/ad_campaigns_page.h"
#include "advertising/ui/ad_config_page.h"
#include "advertising/ui/ad_tree_model.h"
#include "advertising/ui/ad_tree_pages.h"
#include "advertising/ad_planning_core.h"
#include "advertising/ui/ad_global_report_page.h"
#include "advertising/ui/advertiser_report_tab.h"
#include "foundation/ui/caption_table.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/page_widgets.h"

#include <QComboBox>

#include <QTabWidget>
#include <QVBoxLayout>

namespace ondi {
namespace {

constexpr int kLegendeRapports = 931;

// Each tab shows its page's caption.
void legendesOnglets(QTabWidget *classeur)
{
    for (int i = 0; i < classeur->count(); ++i) {
        if (!classeur->widget(i)->windowTitle().isEmpty())
            classeur->setTabText(i, classeur->widget(i)->windowTitle());
    }
}

} // namespace

TPagePublicites::TPagePublicites(TPlanificationPublicites &planification, QWidget *parent)
    : QWidget(parent)
    , m_planification(planification)
{
    m_classeur = new QTabWidget(this);
    m_classeur->setObjectName(QStringLiteral("ClasseurPublicites"));
    m_configuration = new TPageConfigPublicites(planification);
    m_classeur->addTab(m_configuration, m_configuration->windowTitle());
    connect(m_configuration, &TPageConfigPublicites::afficherScript, this, &TPagePublicites::afficherScript);

    // The reports page: the per-advertiser report in its own page control.
    auto *rapports = new QWidget;
    rapports->setObjectName(QStringLiteral("PagePubRapports"));
    TLegendes &legendes = TLegendes::Pour(this);
    legendes.Legende(rapports, kLegendeRapports);
    legendes.Inscrire(this);
    auto *classeurRapports = new QTabWidget(rapports);
    classeurRapports->setObjectName(QStringLiteral("ClasseurRapportPublicites"));
    m_rapportAnnonceur = new TOngletRapportAnnonceur(planification.RapportAnnonceur);
    classeurRapports->addTab(m_rapportAnnonceur, m_rapportAnnonceur->windowTitle());
    // The pages are made once the settings are read: the tab shows them.
    m_rapportGlobal = new TPageRapportPubliciteGlobal(planification.RapportGlobal);
    m_rapportGlobal->ChargerReglages();
    classeurRapports->addTab(m_rapportGlobal, m_rapportGlobal->windowTitle());
    auto *dispositionRapports = new QVBoxLayout(rapports);
    dispositionRapports->setContentsMargins(0, 0, 0, 0);
    dispositionRapports->addWidget(classeurRapports);
    m_classeur->addTab(rapports, rapports->windowTitle());
    // The pages' setters give their captions first.
    RegistreTraduction().InscrireActualisation(this, [this, classeurRapports] {
        legendesOnglets(m_classeur);
        legendesOnglets(classeurRapports);
    });

    auto *disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(m_classeur);
}

void TPagePublicites::AjouterPagesCampagnes(TEditeurCampagnes &editeur, TEcransPublicitaires *ecrans)
{
    if (m_campagnes)
        return;
    m_campagnes = new TPagePubCampagnes(editeur);
    m_programmation = new TPagePubProgrammation(m_planification);
    m_historique = new TPagePubHistorique(m_planification);
    for (TPageArbrePublicites *page : std::initializer_list<TPageArbrePublicites *>{m_programmation, m_historique})
        page->HorlogeActive = [this] { return !HorlogeActive || HorlogeActive(); };
    // Between the configuration and the reports, which stay last.
    const int rapports = m_classeur->count() - 1;
    m_classeur->insertTab(rapports, m_campagnes, m_campagnes->windowTitle());
    const int onglet = m_classeur->insertTab(rapports + 1, m_programmation, m_programmation->windowTitle());
    m_classeur->insertTab(rapports + 2, m_historique, m_historique->windowTitle());
    // The advertiser report names the programme part as its page does, and
    // offers the advertisers as the editor leaves them.
    m_rapportAnnonceur->LegendeProgrammation = [this] { return m_programmation->windowTitle(); };
    connect(&editeur, &TEditeurCampagnes::Renomme, m_rapportAnnonceur, &TOngletRapportAnnonceur::ActualiserAnnonceurs);
    connect(&editeur, &TEditeurCampagnes::Actualiser, m_rapportAnnonceur,
            &TOngletRapportAnnonceur::ActualiserAnnonceurs);
    m_classeur->setTabIcon(onglet, IconeArbrePublicites(m_programmation->ImageOnglet()));
    connect(m_programmation, &TPagePubProgrammation::ImageOngletChange, this, [this](int image) {
        m_classeur->setTabIcon(m_classeur->indexOf(m_programmation), IconeArbrePublicites(image));
    });
    // A renamed campaign or advertiser shows its new name in the programme.
    connect(&editeur, &TEditeurCampagnes::Renomme, m_programmation,
            [this](bool annonceur, qint64 id, const QString &nom) {
                RenommerDansArbreProgrammation(m_programmation->arbre(), annonceur, id, nom);
                m_programmation->modele()->actualiserTextes();
            });
    // A double click on a spot shows its campaign.
    for (TPageArbrePublicites *page : std::initializer_list<TPageArbrePublicites *>{m_programmation, m_historique})
        connect(page, &TPageArbrePublicites::AfficherCampagne, this, [this](qint64 id) {
            m_campagnes->MontrerCampagne(id);
            AfficherOnglets(m_campagnes->ListeCampagnes);
        });
    // An aired break leaves the programme, and the history shows it.
    if (ecrans)
        connect(ecrans, &TEcransPublicitaires::EcranDiffuse, this, [this](qint64 ecran) {
            m_programmation->EcranDiffuse(ecran);
            m_historique->ActualiserHistoriquePublicites();
        });
}

} // namespace ondi
