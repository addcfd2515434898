// The tab "Rapports par artiste": one artist's plays as a PDF report, for the
// whole history or a period. The artist combo is filled by the artist name
// search; the report is built by the report worker of the core.
//
// Main thread only.
#pragma once

#include "history/artist_report.h"
#include "history/ui/report_tab.h"

class QComboBox;

namespace ondi {

class TOngletRapportArtiste final : public TOngletRapport
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOngletRapportArtiste)

public:
    // The core must outlive the tab. The controls show its settings at once
    // and write every change back.
    explicit TOngletRapportArtiste(TRapportArtiste &rapport, QWidget *parent = nullptr);

    QComboBox *Artistes() const { return m_noms; }

    // Handlers, wired to their controls; callable as the controls would.
    void RapportArtiste_ArtistesChange() { nomChange(); }
    void RapportArtiste_GenererClick() { genererClick(); }
    void RapportArtiste_Option2_Date2Change(bool debut) { periodeChange(debut); }
    // The playlist popup's item: the artist of the grid's current row.
    void MenuPlaylist_Item8Click(const QString &artiste);
    // The titles grid was loaded again: the names may have changed.
    void ClientDataSetAfterOpen();
    // A click on a caption of the period or on one of its pickers.
    void RapportArtiste_Option2_Label1Click() { ChoisirPeriode(); }

private:
    void ecrireReglages() override;
    void actualiserBoutons() override;
    bool lancer(const TParametresRapport &p) override;

    TRapportArtiste &m_rapport;
    TReglagesRapportArtiste &m_reglages;
};

} // namespace ondi
