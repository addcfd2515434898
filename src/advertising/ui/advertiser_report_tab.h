// The tab "Rapports par annonceur" of the advertising reports page: one
// advertiser's campaigns, history, programme or period as a PDF report. The
// advertiser combo is filled by the advertiser name search; the report is
// built by the shared report worker of the core.
//
// Main thread only.
#pragma once

#include "advertising/advertiser_report.h"
#include "foundation/ui/caption_table.h"
#include "foundation/ui/report_controls.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace ondi {

class TOngletRapportAnnonceur final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOngletRapportAnnonceur)

public:
    // The core must outlive the tab. The controls show its settings at once
    // and write every change back.
    explicit TOngletRapportAnnonceur(TRapportAnnonceur &rapport, QWidget *parent = nullptr);

    // --- What the tab asks of the rest of the program ---
    std::function<TStationRapport()> Station;
    std::function<void()> AfficherOptions;
    // The programme page's caption, which heads the programme part.
    std::function<QString()> LegendeProgrammation;
    std::function<bool(QWidget *parent, const QString &legendeOptions)> AvertirIncomplet;
    std::function<QString(QWidget *parent, const QString &proposition)> ChoisirPdf;
    std::function<void(QWidget *parent, bool resultat, const QString &chemin)> AfficherFin;
    std::function<qint64()> Maintenant;

    QComboBox *Annonceurs() const { return m_annonceurs; }
    QPushButton *Generer() const { return m_generer; }

    // Handlers, wired to their controls; callable as the controls would.
    void Publicite_RapportAnnonceur_AnnonceursChange();
    void Publicite_RapportAnnonceur_GenererClick();
    void Publicite_RapportAnnonceur_Option2_Date1Change(bool debut);
    // The advertiser list changed (an advertiser added, renamed or deleted).
    void ActualiserAnnonceurs();

private:
    void construire();
    void actualiserBoutons();
    void ecrireReglages();
    void terminer(bool resultat, const QString &chemin);
    TChoixRapportAnnonceur choix() const;

    TRapportAnnonceur &m_rapport;
    TReglagesRapportAnnonceur &m_reglages;
    bool m_chargement = false;
    QString m_dossierPdf;

    QComboBox *m_annonceurs = nullptr;
    QRadioButton *m_option1 = nullptr;
    QRadioButton *m_option2 = nullptr;
    QGroupBox *m_groupe1 = nullptr;
    QGroupBox *m_groupe2 = nullptr;
    QCheckBox *m_historique = nullptr;
    QCheckBox *m_programmation = nullptr;
    TPeriodeControles m_periode;
    QCheckBox *m_global = nullptr;
    QCheckBox *m_detail = nullptr;
    QCheckBox *m_saut = nullptr;
    QPlainTextEdit *m_commentaire = nullptr;
    QPushButton *m_generer = nullptr;
    TLegendes m_legendes;
};

} // namespace ondi
