// The page "Enregistrement": the two recording sources with their sound-card
// test, and the recording and podcast settings of each broadcast
// ("Enregistrement des émissions") with their deferred save.
//
// The sources live in the configuration table and the broadcasts' settings in
// `emissions`; the scheduler (TEnregistrementsEmissions) owns the recordings
// and the test, the page shows and edits.
#pragma once

#include "media/recording_scheduler.h"
#include "foundation/ui/caption_table.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace ondi {

class TPageEnregistrement final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageEnregistrement)

public:
    // Both must outlive the page. The devices are taken from the scheduler's
    // PeripheriquesEnregistrement; source 1 is loaded and no broadcast shown.
    TPageEnregistrement(TEnregistrementsEmissions &enregistrements, TEmissions &emissions, QWidget *parent = nullptr);
    ~TPageEnregistrement() override;

    // --- Sources ----------------------------------------------------------------

    // The device combo from the scheduler's device list, then the source loaded.
    void RemplirPeripheriques();
    void PodCast_TypeSelect();
    // chargement: filled from the stored settings, not by a user choice.
    void PodCast_PeripheriqueSelect(bool chargement);
    void PodCast_MonoClick();
    void PodCast_MonoLabelClick();
    void PodCast_StereoLabelClick();
    void PodCast_RecordingClick();
    // The source as shown (what PodCast_MonoClick stores).
    TSourceEnregistrement SourceAffichee() const;

    // --- Broadcasts -------------------------------------------------------------

    // The broadcast combo from the broadcasts in memory, sorted by name.
    void RemplirEmissions();
    void Enregistrement_EmissionSelect();
    void GroupeEnregistrerCaptionClick();
    void Enregistrement_EnregistrerClick();
    void GroupeEnregistrementOptionFTPCaptionClick();
    void Enregistrement_OptionFTPClick();
    // A change of the folder, the FTP folder or the source.
    void Enregistrement_RepertoireChange();
    void Enregistrement_OptionDelaiChanging();
    void HorlogeEnregistrementDonneesPodcastTimer();
    void Enregistrement_NomChange();
    void Enregistrement_OptionNomChange();
    // True when the typed text is refused in the FTP name.
    bool Enregistrement_OptionNomKeyPress(const QString &texte) const;
    void Enregistrement_NomDblClick();
    void Enregistrement_OptionNomDblClick();
    void EnregistrerInfosEnregistrement();
    void AfficherInfosEnregistrement();

    // The shown broadcast's id (the combo's Tag), -1 none.
    qint64 EmissionAffichee() const { return m_tag; }
    const QTimer &HorlogeEnregistrementDonneesPodcast() const { return m_horlogeDonnees; }
    // The shutdown's pending save.
    void EnregistrerSiEnAttente();
    // The main clock's blink of the recording indicators: TitreRecord2
    // shows in the visible phase only while the broadcast shown is the one
    // being recorded.
    void MontrerIndicateurEnregistrement(bool visible);

    // --- Hooks ------------------------------------------------------------------

    // The podcast page's web-compatible names (identity when unset).
    std::function<QString(const QString &nom)> NomWebCompatible;

public slots:
    // The broadcast editor's changes.
    void EmissionAjoutee(qint64 id, const QString &nom);
    void EmissionRenommee(qint64 id, const QString &nom);
    void EmissionSupprimee(qint64 id);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void construire();
    // The captions and hints from the language in force.
    void appliquerTextes();
    QWidget *construireSources();
    QWidget *construireEmissions();
    void appliquerActivation();
    void relancerSauvegarde();
    void afficherApercu(QLineEdit *champ, QLabel *apercu);
    void insererEmission(qint64 id, const QString &nom);
    QString dossierBureau() const;
    QString modelePropose() const;
    const TEvenementPodcastable *emission(qint64 id) const;

    TEnregistrementsEmissions &m_enregistrements;
    TEmissions &m_emissions;
    bool m_chargement = false; // the page fills its controls: no store
    qint64 m_tag = -1;
    QTimer m_horlogeDonnees;

    // Sources
    QComboBox *m_type = nullptr;         // PodCast_Type
    QComboBox *m_peripherique = nullptr; // PodCast_Peripherique
    QWidget *m_panelEntree = nullptr;    // Panel_Entree_Son
    QComboBox *m_entree = nullptr;       // PodCast_Entree
    QRadioButton *m_mono = nullptr;
    QRadioButton *m_stereo = nullptr;
    QLabel *m_monoLabel = nullptr;
    QLabel *m_stereoLabel = nullptr;
    QComboBox *m_echantillonnage = nullptr;
    QComboBox *m_bitrate = nullptr;
    QPushButton *m_tester = nullptr; // PodCast_Recording

    // Broadcasts
    QComboBox *m_emission = nullptr;    // Enregistrement_Emission
    QLabel *m_titreRecord2 = nullptr;   // TitreRecord2
    QCheckBox *m_enregistrer = nullptr; // Enregistrement_Enregistrer
    QLabel *m_enregistrerLabel = nullptr;
    QLineEdit *m_repertoire = nullptr;
    QPushButton *m_choisirRepertoire = nullptr;
    QPushButton *m_ouvrirRepertoire = nullptr;
    QLineEdit *m_nom = nullptr;
    QLabel *m_nomApercu = nullptr;
    QComboBox *m_source = nullptr;
    QCheckBox *m_optionFTP = nullptr; // Enregistrement_OptionFTP
    QLabel *m_optionFTPLabel = nullptr;
    QLineEdit *m_optionRepertoire = nullptr;
    QLineEdit *m_optionNom = nullptr;
    QLabel *m_optionNomApercu = nullptr;
    QSpinBox *m_optionDelai = nullptr;
    QLabel *m_heures = nullptr;
    QString m_conseilNom; // the hint of both name fields
    // The broadcast fields' hints, shown while the field can be used.
    QList<QPair<QWidget *, int>> m_bullesEmission;
    TLegendes m_textes;
};

} // namespace ondi
