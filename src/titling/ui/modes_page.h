// The page "Mode" of the titling tool: how a running broadcast shares the air
// with the source title, the station-name alternation, and the emergency
// title "Annonce prioritaire". The page edits the title cycle's settings in
// place; the cycle reads them at its next tick.
#pragma once

#include <QWidget>

#include "titling/title_cycle.h"
#include "foundation/ui/caption_table.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace ondi {

class TPageMode final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageMode)

public:
    static constexpr int kDelaiMin = 10;
    static constexpr int kDelaiMax = 300;
    static constexpr int kLongueurAnnonce = 255;

    // reglages must outlive the page; the widgets show them at once.
    explicit TPageMode(TReglagesModes &reglages, QWidget *parent = nullptr);

    // Refills the widgets from the settings (after the settings are loaded).
    // Values the widgets cannot hold (a delay out of range, a text too long,
    // an unknown mode) are written back as the widgets hold them, so that
    // the cycle never runs on what the operator cannot see.
    void Recharger();

    // Re-reads the translated messages (after a language is applied).
    void ActualiserTextes();

    // Handlers, wired to their controls; callable as the controls would.
    void Emission_Priorite1Click();
    void Emission_Priorite1LabelClick();
    void Emission_Priorite2LabelClick();
    void Emission_Priorite3LabelClick();
    void Titre_Nom_AlternesLabelClick();
    void Titres_Nom_Alternance2Change();
    void Annonce_A_LabelClick();
    void Annonce_B_LabelClick();
    void Annonce_PrioritaireCheckBoxClick();

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void construire();
    void ecrireAnnonce();

    TReglagesModes &m_reglages;
    bool m_chargement = false;

    QRadioButton *m_priorite1 = nullptr;
    QRadioButton *m_priorite2 = nullptr;
    QRadioButton *m_priorite3 = nullptr;
    QLabel *m_legendePriorite1 = nullptr;
    QLabel *m_legendePriorite2 = nullptr;
    QLabel *m_legendePriorite3 = nullptr;
    QWidget *m_panelDelai = nullptr;
    QSpinBox *m_delai = nullptr;
    QLabel *m_sourceInfo = nullptr;

    QCheckBox *m_nomAlternes = nullptr;
    QLabel *m_legendeNomAlternes = nullptr;
    QSpinBox *m_nomDuree = nullptr;
    QLabel *m_titresNomInfo = nullptr;

    QGroupBox *m_annonce = nullptr;
    QRadioButton *m_annonceARadio = nullptr;
    QRadioButton *m_annonceBRadio = nullptr;
    QLabel *m_legendeAnnonceA = nullptr;
    QLabel *m_legendeAnnonceB = nullptr;
    QLineEdit *m_annonceA = nullptr;
    QLineEdit *m_annonceB = nullptr;
    TLegendes m_legendes;
};

} // namespace ondi
