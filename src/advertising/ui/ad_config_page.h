// The configuration page of the advertising tab: the tool switch, the ad
// minutes of every hour, the spots per break and the self-promotion ratio
// with the pattern of the breaks they give, the interface with the playout
// software (a playlist file, or a folder of files under a generic name) and
// the jingle and logo folders.
//
// The page edits the advertising settings in place (the configuration keys
// write them at the save). A change of interface goes to the disk through
// TConfigurationPublicites::AppliquerInterfacePublicites; a change of the
// minutes, the maximum or the ratio asks the planner for a full re-planning.
#pragma once

#include "foundation/script_request.h"
#include "foundation/ui/caption_table.h"

#include <QList>
#include <QSpinBox>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStackedWidget;

namespace ondi {

class TConfigurationPublicites;
class TPlanificationPublicites;
class TGroupeAccesWebPublicites;

// The pattern of the breaks: one row per break size, each letter drawn as a
// 16-pixel icon, 24 pixels apart, rows 20 pixels high, centred.
class TSchemaPublicites final : public QWidget
{
    Q_OBJECT

public:
    explicit TSchemaPublicites(QWidget *parent = nullptr);

    void definirLignes(const QStringList &lignes);
    const QStringList &lignes() const { return m_lignes; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evenement) override;

private:
    QStringList m_lignes;
};

// The minute up-down: two digits, wraps 59 <-> 0, and tells when Enter is
// pressed in its edit.
class TSpinMinute final : public QSpinBox
{
    Q_OBJECT

public:
    explicit TSpinMinute(QWidget *parent = nullptr);

signals:
    void entree();

protected:
    QString textFromValue(int valeur) const override;
    void keyPressEvent(QKeyEvent *evenement) override;
};

class TPageConfigPublicites final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageConfigPublicites)

public:
    // The planner (with its configuration) must outlive the page.
    explicit TPageConfigPublicites(TPlanificationPublicites &planification, QWidget *parent = nullptr);
    ~TPageConfigPublicites() override;

    // The handlers, wired to their controls; callable as the controls would.
    // parUtilisateur: a click of the user, not a call of another handler.
    void Pub_OutilClick(bool parUtilisateur);
    void PubConfig_Minutes_AjouterClick();
    void PubConfig_Minutes_RetirerClick();
    void PubConfig_MinutesClick();
    void PubConfig_Minute2Change();
    void PubConfig_SpotsAutopromotionsClick();
    void PubConfig_Mode1Click();
    void PubConfig_Mode1LabelClick();
    void PubConfig_Mode2LabelClick();
    void PubConfig_NomGeneriqueChange();
    // The typed name is applied once its editing ends.
    void PubConfig_NomGeneriqueFin();
    void PubConfig_ClasseurInterface_Page1_FichierChange();
    // The typed playlist file is applied once its editing ends (focus left,
    // Enter), never per keystroke: each typed path would be written, then
    // deleted by the next one.
    void PubConfig_ClasseurInterface_Page1_FichierFin();
    void PubConfig_ClasseurInterface_Page1_Fichier2Click();
    void PubConfig_ClasseurInterface_Page1_FichierTestClick();
    void PubConfig_Playlist2Click();
    // The destination folder, typed (applied once its editing ends) or chosen.
    void PubConfig_RepertoireDestinationFin();

    // The controls by their names, for the tests and the shared handlers.
    QCheckBox *Pub_Outil = nullptr;
    QLabel *PubConfig_Minutes_Label = nullptr;
    QListWidget *PubConfig_Minutes = nullptr;
    TSpinMinute *PubConfig_Minute = nullptr;
    QPushButton *PubConfig_Minutes_Ajouter = nullptr;
    QPushButton *PubConfig_Minutes_Retirer = nullptr;
    QSpinBox *PubConfig_SpotsMaximum = nullptr;
    QSpinBox *PubConfig_SpotsAutopromotions = nullptr;
    QScrollArea *PubConfig_Spots_SchemaScroll = nullptr;
    TSchemaPublicites *PubConfig_Spots_Schema = nullptr;
    QRadioButton *PubConfig_Mode1 = nullptr;
    QRadioButton *PubConfig_Mode2 = nullptr;
    QLabel *PubConfig_Mode1Label = nullptr;
    QLabel *PubConfig_Mode2Label = nullptr;
    QStackedWidget *PubConfig_ClasseurInterface = nullptr;
    QLineEdit *PubConfig_ClasseurInterface_Page1_Fichier = nullptr;
    QPushButton *PubConfig_ClasseurInterface_Page1_Fichier2 = nullptr;
    QPushButton *PubConfig_ClasseurInterface_Page1_FichierTest = nullptr;
    QPushButton *PubConfig_Playlist1 = nullptr;
    QLineEdit *PubConfig_RepertoireDestination = nullptr;
    QPushButton *PubConfig_RepertoireDestination2 = nullptr;
    QLineEdit *PubConfig_NomGenerique = nullptr;
    QLabel *PubConfig_NomGenerique_Info = nullptr;
    QLabel *PubConfig_ClasseurInterface_Page2_Infos = nullptr;
    QPushButton *PubConfig_Playlist2 = nullptr;
    QLineEdit *PubConfig_Decrochages = nullptr;
    QLineEdit *PubConfig_Raccrochages = nullptr;
    QLineEdit *PubConfig_Logos = nullptr;
    TGroupeAccesWebPublicites *Publicites_AccesWeb = nullptr;

    // --- Hooks ---
    // Shows a folder in the desktop's file manager (replaced by tests).
    std::function<void(const QString &dossier)> ouvrirDossier;
    // A click of the user on the tool switch: the advertisers' web access
    // buttons follow.
    std::function<void()> Publicites_AccesWeb_URLChange;

public slots:
    // The settings into the controls (after the configuration is read).
    // Emits nothing and touches no file.
    void ChargerReglages();

signals:
    // The playlist for the script viewer.
    void afficherScript(const TDemandeScript &demande);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void construire();
    QWidget *construireMinutes();
    QWidget *construireSpots();
    QWidget *construireInterface();
    QWidget *construireDossiers();
    // A folder's row, captioned by the text numero (its kind).
    QLineEdit *dossier(const QString &nom, int numero, QString &reglage, QGridLayout *grille, int ligne);
    // A caption tied to its number and to the control it names.
    QLabel *etiquette(int numero, QWidget *buddy);
    // The texts of the language in force.
    void appliquerLangue();

    // The minutes of the list into the settings, then the re-planning.
    void minutesModifiees();
    void actualiserSchema();
    void actualiserInfosNom();
    QString cheminPlaylistCourant() const;

    TPlanificationPublicites &m_planification;
    TConfigurationPublicites &m_configuration;
    bool m_chargement = false;
    TLegendes m_legendes;
    // The jingle and logo folders' captions, with their kinds' numbers: two
    // texts on two lines, more than the table holds.
    QList<std::pair<QLabel *, int>> m_etiquettesDossiers;
};

} // namespace ondi
