// The broadcast servers as one of the list editor's kinds: the defaults of a
// new server, how a stored server fills the panel, and what an empty panel
// looks like. The page's handlers do the rest (validation, deletion, the
// field rules of each server type).
#pragma once

#include "titling/titling_lists.h"
#include "foundation/ui/list_editor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace ondi {

class TPageServeurs;
class TPousseeServeursDiffusion;

// The widgets of the broadcast servers page, by the names they carry.
struct TChampsServeur
{
    QListWidget *ServeurListe = nullptr;
    QPushButton *ServeurAjouter = nullptr;
    QPushButton *ServeurSupprimer = nullptr;
    QWidget *PanelServeurs = nullptr;
    QCheckBox *ServeurActif = nullptr;
    QLabel *ServeurTypeLabel = nullptr;
    QComboBox *ServeurType = nullptr;
    QLabel *ServeurIPPortLabel = nullptr;
    QLineEdit *ServeurIPPort = nullptr;
    QPushButton *ServeurIPPortTest = nullptr;
    QLabel *ServeurLoginLabel = nullptr;
    QLineEdit *ServeurLogin = nullptr;
    QLabel *ServeurPasseLabel = nullptr;
    QLineEdit *ServeurPasse = nullptr;
    QLabel *ServeurMontageLabel = nullptr;
    QLineEdit *ServeurMontage = nullptr;
    QLabel *ServeurEncodageLabel = nullptr;
    QComboBox *ServeurEncodage = nullptr;
    QLabel *ServeurDernierRetourLabel = nullptr;
    QPlainTextEdit *ServeurDernierRetour = nullptr;
    QPushButton *ServeurValider = nullptr;
    QLabel *LabelInfoEnvoi = nullptr;
    QPushButton *TitreMiseAJour = nullptr;
};

class TAdaptateurServeurs final : public AdaptateurTListe<TServeurDiffusion>
{
public:
    TAdaptateurServeurs(TListesTitrage &listes, TPousseeServeursDiffusion &poussee, const TChampsServeur &champs,
                        TPageServeurs &page);

    bool valider() override;
    void vider() override;
    void rendreEditable(bool editable) override;
    void apresAffichage(int index) override;

private:
    TServeurDiffusion nouvelElement() const override;
    QString nomElement(const TServeurDiffusion &serveur) const override { return serveur.Adresse; }
    void apresCreation() override;
    void remplirChamps(const TServeurDiffusion &serveur) override;

    TPousseeServeursDiffusion &m_poussee;
    const TChampsServeur &m_champs;
    TPageServeurs &m_page;
};

} // namespace ondi
