// The audience servers as one of the list editor's kinds: the defaults of a
// new server, how a stored server fills the panel, and what an empty panel
// looks like. The page's handlers do the rest (validation, deletion, the
// field rules of each server type).
#pragma once

#include "audience/audience_lists.h"
#include "foundation/ui/list_editor.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace ondi {

class TPageServeursAudience;

// The widgets of the audience servers page, by the names they carry.
struct TChampsServeursAudience
{
    // The list and its buttons.
    QListWidget *Serveurs_Liste = nullptr;
    QPushButton *Serveurs_Ajouter = nullptr;
    QPushButton *Serveurs_Supprimer = nullptr;

    // The editor panel of the selected server.
    QWidget *Serveurs_Panel = nullptr;
    QCheckBox *Serveurs_Actif = nullptr;
    QLabel *Serveurs_TypeLabel = nullptr;
    QComboBox *Serveurs_Type = nullptr;
    QLabel *Serveurs_PseudoLabel = nullptr;
    QLineEdit *Serveurs_Pseudo = nullptr;
    QLabel *Serveurs_AdresseLabel = nullptr;
    QLineEdit *Serveurs_Adresse = nullptr;
    QPushButton *Serveurs_AdresseTest = nullptr;
    QLabel *Serveurs_LoginLabel = nullptr;
    QLineEdit *Serveurs_Login = nullptr;
    QLabel *Serveurs_PasseLabel = nullptr;
    QLineEdit *Serveurs_Passe = nullptr;
    QLabel *Serveurs_MontageLabel = nullptr;
    QLineEdit *Serveurs_Montage = nullptr;
    QPushButton *Serveurs_Valider = nullptr;

    // The tool box: polling on or off, where the servers are asked from, how
    // often, and a run at once.
    QGroupBox *Serveurs_Outil = nullptr;
    QRadioButton *Serveurs_Ordinateur = nullptr;
    QRadioButton *Serveurs_Serveur = nullptr;
    QLineEdit *Serveurs_URLEnvoi = nullptr;
    QPushButton *Serveurs_URLEnvoiTest = nullptr;
    QPushButton *Serveurs_EnvoiPHP = nullptr;
    QLabel *Serveurs_LabelPanel = nullptr;
    QLabel *Serveurs_IntervalleLabel = nullptr;
    QSpinBox *Serveurs_Intervalle = nullptr;
    QPushButton *Serveurs_ForcerMAJ = nullptr;

    // The group "Alerte": what a run of failing polls does, and after how
    // many.
    QGroupBox *Serveurs_Alertes = nullptr;
    QCheckBox *Serveurs_Alertes1 = nullptr; // the window comes up
    QLabel *Serveurs_AlertesFenetreLabel = nullptr;
    QCheckBox *Serveurs_Alertes2 = nullptr; // the address is called
    QLabel *Serveurs_AlertesURLLabel = nullptr;
    QLineEdit *Serveurs_AlertesURL = nullptr;
    QLabel *Serveurs_AlertesPannesLabel = nullptr;
    QSpinBox *Serveurs_AlertesPannes = nullptr;
    QPushButton *Serveurs_AlertesPHP = nullptr;
};

class TAdaptateurServeursAudience final : public AdaptateurTListe<TServeur>
{
public:
    TAdaptateurServeursAudience(TListesAudience &listes, const TChampsServeursAudience &champs,
                                TPageServeursAudience &page);

    bool valider() override;
    void vider() override;
    void rendreEditable(bool editable) override;
    void apresAffichage(int index) override;

private:
    TServeur nouvelElement() const override;
    // The prompt quotes the address, the list box shows the server's name.
    QString nomElement(const TServeur &serveur) const override { return serveur.Adresse; }
    QString ligneElement(const TServeur &serveur) const override { return serveur.NomServeur(); }
    void apresCreation() override;
    void remplirChamps(const TServeur &serveur) override;

    const TChampsServeursAudience &m_champs;
    TPageServeursAudience &m_page;
};

} // namespace ondi
