// The tab "Rapports par artiste": one artist's plays as a PDF report, for the
// whole history or a period. The artist combo is filled by the artist name
// search; the report is built by the report worker of the core.
//
// Main thread only.
#pragma once

#include "foundation/ui/report_controls.h"
#include "history/artist_report.h"

#include <QList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace ondi {

class TOngletRapportArtiste final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOngletRapportArtiste)

public:
    // The core must outlive the tab. The controls show its settings at once
    // and write every change back.
    explicit TOngletRapportArtiste(TRapportArtiste &rapport, QWidget *parent = nullptr);

    // --- What the tab asks of the rest of the program ---
    std::function<TStationRapport()> Station;
    std::function<void()> AfficherOptions;
    std::function<bool(QWidget *parent, const QString &legendeOptions)> AvertirIncomplet;
    std::function<QString(QWidget *parent, const QString &proposition)> ChoisirPdf;
    std::function<void(QWidget *parent, bool resultat, const QString &chemin)> AfficherFin;
    // Local Unix seconds; the clock when not set.
    std::function<qint64()> Maintenant;

    QComboBox *Artistes() const { return m_artistes; }
    QPushButton *Generer() const { return m_generer; }

    // Handlers, wired to their controls; callable as the controls would.
    void RapportArtiste_ArtistesChange();
    void RapportArtiste_GenererClick();
    void RapportArtiste_Option2_Date2Change(bool debut);
    // The playlist popup's item: the artist of the grid's current row.
    void MenuPlaylist_Item8Click(const QString &artiste);
    // The titles grid was loaded again: the names may have changed.
    void ClientDataSetAfterOpen();
    // A click on a caption of the period or on one of its pickers: the
    // period is chosen, with the dates it shows.
    void RapportArtiste_Option2_Label1Click();

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void construire();
    void actualiserBoutons();
    void ecrireReglages();
    void terminer(bool resultat, const QString &chemin);

    TRapportArtiste &m_rapport;
    TReglagesRapportArtiste &m_reglages;
    bool m_chargement = false;
    QString m_dossierPdf;

    QComboBox *m_artistes = nullptr;
    QRadioButton *m_option1 = nullptr;
    QRadioButton *m_option2 = nullptr;
    TPeriodeControles m_periode;
    // The captions and pickers of the period, each with its inner widgets.
    QList<QObject *> m_cliquesPeriode;
    QCheckBox *m_global = nullptr;
    QCheckBox *m_detail = nullptr;
    QCheckBox *m_saut = nullptr;
    QPlainTextEdit *m_commentaire = nullptr;
    QPushButton *m_generer = nullptr;
};

} // namespace ondi
