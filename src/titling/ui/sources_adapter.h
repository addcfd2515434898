// The title sources as one of the list editor's kinds: the defaults of a new
// source, how a stored source fills the panel, and what an empty panel looks
// like. The page's handlers do the rest (validation, deletion, field rules).
#pragma once

#include "titling/titling_lists.h"
#include "foundation/ui/list_editor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QWidget;

namespace ondi {

class TPageSources;

// The widgets of the sources page, by the names they carry.
struct TChampsSource
{
    QListWidget *Source_Liste = nullptr;
    QPushButton *Source_Ajouter = nullptr;
    QPushButton *Source_Supprimer = nullptr;
    QWidget *PanelSource = nullptr;
    QLabel *Source_NomLabel = nullptr;
    QLineEdit *Source_Nom = nullptr;
    QLabel *Source_TypeLabel = nullptr;
    QComboBox *Source_Type = nullptr;
    QCheckBox *Source_Defaut = nullptr;
    QLabel *Source_DefautLabel = nullptr;
    QStackedWidget *ClasseurSelectionSource = nullptr;
    // Local file.
    QLineEdit *Source_Fichier = nullptr;
    QPushButton *Source_FichierChoisir = nullptr;
    // Remote file.
    QLineEdit *Source_PHPURL = nullptr;
    QPushButton *Source_PHPURLTest = nullptr;
    QSpinBox *Source_PHPDelai = nullptr;
    QLabel *Source_PHPDelaiInfo = nullptr;
    // Shoutcast.
    QLineEdit *Source_ShoutCastURL = nullptr;
    QPushButton *Source_ShoutCastURLTest = nullptr;
    QSpinBox *Source_ShoutCastDelai = nullptr;
    QLabel *Source_ShoutCastDelaiInfo = nullptr;
    // Icecast.
    QLineEdit *Source_IceCastURL = nullptr;
    QPushButton *Source_IceCastURLTest = nullptr;
    QLineEdit *Source_IceCastMontage = nullptr;
    QLineEdit *Source_IceCastOffset = nullptr;
    QPushButton *Source_IceCastOffsetTest = nullptr;
    QLineEdit *Source_IceCastTag = nullptr;
    QSpinBox *Source_IceCastDelai = nullptr;
    QLabel *Source_IceCastDelaiInfo = nullptr;
    // Steamcast.
    QLineEdit *Source_SteamcastURL = nullptr;
    QPushButton *Source_SteamCastURLTest = nullptr;
    QLineEdit *Source_SteamCastMontage = nullptr;
    QSpinBox *Source_SteamCastDelai = nullptr;
    QLabel *Source_SteamCastDelaiInfo = nullptr;
    QPushButton *Source_Valider = nullptr;
};

// Sub-pages of ClasseurSelectionSource: one per source type (its index is
// the type), then the empty one shown while no source is edited.
constexpr int kNombreTypesSource = 5;
constexpr int kPageSourceVide = kNombreTypesSource;

class TAdaptateurSources final : public AdaptateurTListe<TTitreSource>
{
public:
    TAdaptateurSources(TListesTitrage &listes, const TChampsSource &champs, TPageSources &page);

    bool valider() override;
    void vider() override;
    void rendreEditable(bool editable) override;

private:
    TTitreSource nouvelElement() const override;
    QString nomElement(const TTitreSource &source) const override { return source.Nom; }
    void apresCreation() override;
    void remplirChamps(const TTitreSource &source) override;

    const TChampsSource &m_champs;
    TPageSources &m_page;
};

} // namespace ondi
