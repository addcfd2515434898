// The tab "Rapports par annonceur" of the advertising reports page: one
// advertiser's campaigns, history, programme or period as a PDF report. The
// advertiser combo is filled by the advertiser name search; the report is
// built by the shared report worker of the core.
//
// Main thread only.
#pragma once

#include "advertising/advertiser_report.h"
#include "history/ui/report_tab.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;

namespace ondi {

class TOngletRapportAnnonceur final : public TOngletRapport
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOngletRapportAnnonceur)

public:
    // The core must outlive the tab. The controls show its settings at once
    // and write every change back.
    explicit TOngletRapportAnnonceur(TRapportAnnonceur &rapport, QWidget *parent = nullptr);

    // The programme page's caption, which heads the programme part.
    std::function<QString()> LegendeProgrammation;

    QComboBox *Annonceurs() const { return m_noms; }

    // Handlers, wired to their controls; callable as the controls would.
    void Publicite_RapportAnnonceur_AnnonceursChange() { nomChange(); }
    void Publicite_RapportAnnonceur_GenererClick() { genererClick(); }
    void Publicite_RapportAnnonceur_Option2_Date1Change(bool debut) { periodeChange(debut); }
    // The advertiser list changed (an advertiser added, renamed or deleted).
    void ActualiserAnnonceurs();

private:
    void ecrireReglages() override;
    void actualiserBoutons() override;
    bool lancer(const TParametresRapport &p) override;
    TChoixRapportAnnonceur choix() const;

    TRapportAnnonceur &m_rapport;
    TReglagesRapportAnnonceur &m_reglages;

    QGroupBox *m_groupe1 = nullptr;
    QGroupBox *m_groupe2 = nullptr;
    QCheckBox *m_historique = nullptr;
    QCheckBox *m_programmation = nullptr;
};

} // namespace ondi
