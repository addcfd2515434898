#include "audience/ui/audience_page.h"

#include "audience/listener_polling.h"
#include "audience/ui/curves_page.h"
#include "audience/ui/servers_page.h"
#include "audience/ui/statistics_page.h"
#include "foundation/translation_registry.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ondi {

TPageAudience::TPageAudience(TSondageAudience &sondage, TListesAudience &listes, TReglagesAudience &reglages,
                             QWidget *parent, TGraphiquesAudience *graphiques)
    : QWidget(parent)
    , m_sondage(sondage)
{
    setObjectName(QStringLiteral("PageAudience"));
    m_classeur = new QTabWidget;
    m_classeur->setObjectName(QStringLiteral("ClasseurAudience"));
    m_serveurs = new TPageServeursAudience(listes, reglages);
    m_classeur->addTab(m_serveurs, m_serveurs->windowTitle());
    m_serveurs->AfficherPremierServeur();

    // The page edits the list and the settings in place; the core decides
    // whether a poll may run and runs it.
    connect(m_serveurs, &TPageServeursAudience::forcerMiseAJour, this,
            [this](bool brut) { m_sondage.ForcerMiseAJour(brut); });
    connect(m_serveurs, &TPageServeursAudience::outilChange, this, [this] { m_sondage.MettreAJourForcerMAJ(); });
    connect(m_serveurs, &TPageServeursAudience::reglagesChanges, this, [this] { m_sondage.MettreAJourForcerMAJ(); });
    connect(m_serveurs, &TPageServeursAudience::listeModifiee, this, [this] { m_sondage.MettreAJourForcerMAJ(); });
    connect(m_serveurs, &TPageServeursAudience::intervalleChange, this, [this] { m_sondage.AppliquerIntervalle(); });
    connect(m_serveurs, &TPageServeursAudience::afficherScript, this, &TPageAudience::afficherScript);

    connect(&m_sondage, &TSondageAudience::ActiverForcerMAJ, m_serveurs,
            &TPageServeursAudience::DefinirForcerMiseAJourActif);
    connect(&m_sondage, &TSondageAudience::ServeursMisAJour, m_serveurs, &TPageServeursAudience::ActualiserListe);
    connect(&m_sondage, &TSondageAudience::AfficherResultatBrut, this,
            [this](const QString &texte) { emit afficherScript({.Texte = texte}); });
    // A one-shot alert unchecks the boxes that fired.
    connect(&m_sondage.Alertes, &TAlertes::ReglagesModifies, m_serveurs, [this](int type) {
        if (type == kAlerteServeurs)
            m_serveurs->ChargerReglagesAlerte();
    });
    m_sondage.MettreAJourForcerMAJ();

    // The statistics follow every stored poll, every change of the list and
    // of the tool box.
    m_statistiques = new TPageStatistiquesAudience(m_sondage.Statistiques, listes, reglages);
    m_classeur->addTab(m_statistiques, m_statistiques->windowTitle());
    connect(&m_sondage, &TSondageAudience::ActualiserAudience, m_statistiques,
            &TPageStatistiquesAudience::ActualiserAudience);
    connect(m_serveurs, &TPageServeursAudience::listeModifiee, m_statistiques,
            &TPageStatistiquesAudience::ActualiserAudience);
    connect(m_serveurs, &TPageServeursAudience::outilChange, m_statistiques,
            &TPageStatistiquesAudience::ActualiserAudience);

    if (graphiques) {
        m_courbes = new TPageCourbesAudience(*graphiques, listes, reglages);
        m_classeur->addTab(m_courbes, m_courbes->windowTitle());
        // The charts' server list follows the statistics' refresh (which the
        // servers page's changes start).
        connect(m_statistiques, &TPageStatistiquesAudience::serveursActualises, m_courbes,
                &TPageCourbesAudience::ActualiserServeursGraphiques);
        connect(m_courbes, &TPageCourbesAudience::afficherScript, this, &TPageAudience::afficherScript);
        // "Suivi en temps réel" redraws after each accepted poll.
        connect(&m_sondage, &TSondageAudience::RedessinerGraphiqueActuel, m_courbes, [this] {
            if (m_courbes->Serveurs_GraphiqueActuel->isChecked())
                m_courbes->Serveurs_GraphiqueActuelClick();
        });
    }

    auto *disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(m_classeur);

    // Registered after the pages, whose own setters give their titles first.
    RegistreTraduction().Inscrire(this, [this] {
        for (int i = 0; i < m_classeur->count(); ++i)
            m_classeur->setTabText(i, m_classeur->widget(i)->windowTitle());
    });
}

TPageAudience::~TPageAudience() = default;

} // namespace ondi
