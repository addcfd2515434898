// The scheduled downloads as one of the list editor's kinds: the defaults of
// a new download, how a stored download fills the panel, and what an empty
// panel looks like. The page's handlers do the rest.
#pragma once

#include "media/media_lists.h"
#include "foundation/ui/list_editor.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QWidget;

namespace ondi {

class TPageTelechargements;
class TTelechargementsPlanifies;

// The widgets of the downloads page, by the names they carry.
struct TChampsTelechargements
{
    QListWidget *Telechargements_Liste = nullptr;
    QPushButton *Telechargements_Ajouter = nullptr;
    QPushButton *Telechargements_Supprimer = nullptr;
    QPushButton *Telechargements_Dupliquer = nullptr;

    QWidget *Telechargements_Panel = nullptr;
    QLineEdit *Telechargements_Source = nullptr;
    QLabel *Telechargements_Info2 = nullptr;
    QLineEdit *Telechargements_Login = nullptr;
    QLineEdit *Telechargements_Passe = nullptr;
    QTimeEdit *Telechargements_Heure = nullptr;
    QCheckBox *Telechargements_Jours[7] = {}; // Telechargements_Lundi .. Telechargements_Dimanche
    QCheckBox *Telechargements_Actif = nullptr;
    QLineEdit *Telechargements_Repertoire = nullptr;
    QPushButton *Telechargements_Repertoire2 = nullptr;
    QLineEdit *Telechargements_Nom = nullptr;
    QLabel *Telechargements_Info3 = nullptr;
    QSpinBox *Telechargements_Debit = nullptr;
    QCheckBox *Telechargements_Date = nullptr;
    QLabel *Telechargements_Date_DebutLabel = nullptr;
    QDateEdit *Telechargements_Date_Debut = nullptr;
    QLabel *Telechargements_Date_FinLabel = nullptr;
    QDateEdit *Telechargements_Date_Fin = nullptr;
    QCheckBox *Telechargements_SupprimerDAbord = nullptr;
    QCheckBox *Telechargements_ModePassif = nullptr;
    QPushButton *Telechargements_Valider = nullptr;
    QPushButton *Telechargements_Test = nullptr;
    QProgressBar *Telechargements_Progression = nullptr;

    QPlainTextEdit *Telechargements_Memo = nullptr;
    QPushButton *Telechargements_Vider = nullptr;

    QCheckBox *Telechargements_Alertes1 = nullptr;
    QCheckBox *Telechargements_Alertes2 = nullptr;
    QLineEdit *Telechargements_AlertesURL = nullptr;
    QPushButton *Telechargements_AlertesPHP = nullptr;
};

// The items live in the download engine, which saves them itself.
class TAdaptateurTelechargements final : public AdaptateurListeDe<TTelechargement>
{
public:
    TAdaptateurTelechargements(TTelechargementsPlanifies &planifies, const TChampsTelechargements &champs,
                               TPageTelechargements &page);

    int nombre() const override;
    // Set by the options, so read each time.
    int maximum() const override;
    bool valider() override;
    void vider() override;
    void rendreEditable(bool editable) override;
    void apresAffichage(int index) override;

private:
    const TTelechargement &element(int index) const override;
    void ajouter(const TTelechargement &telechargement) override;
    TTelechargement nouvelElement() const override;
    QString nomElement(const TTelechargement &telechargement) const override { return telechargement.ModeleURL; }
    void remplirChamps(const TTelechargement &t) override;

    TTelechargementsPlanifies &m_planifies;
    const TChampsTelechargements &m_champs;
    TPageTelechargements &m_page;
};

} // namespace ondi
