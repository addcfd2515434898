// The page "Intro timing": shows and edits the counters window's options
// (TCompteursIntro::Reglages). A caption label toggles its check box.
#pragma once

#include "foundation/ui/caption_table.h"
#include "history/intro_counters.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

namespace ondi {

class TPageIntroTiming final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageIntroTiming)

public:
    explicit TPageIntroTiming(TCompteursIntro &compteurs, QWidget *parent = nullptr);

    // The break driver refreshes the ads icon at its next tick.
    std::function<void()> OublierDerniereMinuteCompteurs;
    // The colour dialog, opened once its custom colours are set; returns
    // the chosen colour, nothing when cancelled. Empty: QColorDialog.
    std::function<std::optional<int>(int couleur)> ChoisirCouleur;

    // Shows the settings (after a load).
    void Actualiser();

    void IntroTiming_AfficherLabelClick(QLabel *label);
    void IntroTiming_AfficherCheckboxClick();
    void IntroTiming_Options_VisibleCheckboxClick();
    void IntroTiming_Options_TransparenteTrackBarChange(int position);
    void IntroTiming_Options_CouleurFondClick(QFrame *panel);
    void IntroTiming_ProchainTitre_FichierTestClick();
    void IntroTiming_ProchainTitre_FichierChange();
    void IntroTiming_Options_PublicitesCheckboxClick();

signals:
    // While a colour test button is held: both halves of the window take
    // that background; FinApercuFond brings the real ones back.
    void ApercuFond(int couleur);
    void FinApercuFond();

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    // The controls whose texts follow the language: a check box with its
    // clickable caption, a caption naming its control, a colour panel
    // (its name set apart), the texts legende gives.
    QCheckBox *caseACocher(const char *nom, int legende, QWidget *&ligne);
    QFrame *panneauCouleur(const char *nom);
    QPushButton *boutonTest(const char *nom, int *couleur);
    void suivreVisibilite(bool visible);
    int *couleurDe(QFrame *panel);
    void lireOptions();

    TCompteursIntro &m_compteurs;
    bool m_actualisation = false;
    QCheckBox *m_afficher = nullptr;
    QCheckBox *m_prochainTitre = nullptr;
    QCheckBox *m_titre = nullptr;
    QCheckBox *m_artiste = nullptr;
    QCheckBox *m_transparente = nullptr;
    QCheckBox *m_publicites = nullptr;
    QCheckBox *m_emissions = nullptr;
    QLineEdit *m_fichier = nullptr;
    QPushButton *m_fichierTest = nullptr;
    QSpinBox *m_titreHeures = nullptr;
    QSpinBox *m_artisteHeures = nullptr;
    QSlider *m_transparence = nullptr;
    QList<QFrame *> m_couleurs;
    QList<QPushButton *> m_testeurs;
    TLegendes m_legendes;
    // Each puts in place a text composed of two of the language's (an hours
    // suffix, a colour's name), which the caption table does not hold.
    QList<std::function<void()>> m_textes;
};

} // namespace ondi
