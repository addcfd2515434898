// The page "Campagnes" (PagePubCampagnes) of the advertising tool: the
// campaign combo drawn by state, the campaign editor, and the advertiser
// combo that is both the campaign's advertiser and the advertiser editor.
// Its state is the editor view-model's (advertising/ad_campaign_editor.h);
// the page shows it and hands every action to it.
#pragma once

#include "foundation/ui/caption_table.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;

namespace ondi {

class TEditeurCampagnes;

class TPagePubCampagnes final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPagePubCampagnes)

public:
    // The editor must outlive the page.
    explicit TPagePubCampagnes(TEditeurCampagnes &editeur, QWidget *parent = nullptr);
    ~TPagePubCampagnes() override;

    TEditeurCampagnes &editeur() { return m_editeur; }
    // Selects and shows the campaign (a double click in a tree).
    void MontrerCampagne(qint64 idCampagne);

    QComboBox *ListeCampagnes = nullptr;
    QComboBox *ListeAnnonceurs = nullptr;
    QLineEdit *PubCampagnes_Sources = nullptr;
    QPushButton *PubCampagnes_Sources2 = nullptr;
    QPushButton *PubCampagnes_SourcesTest = nullptr;
    QListWidget *PubCampagnesDiffusions_Jours = nullptr;
    QListWidget *PubCampagnesDiffusions_Heures = nullptr;
    QSpinBox *PubCampagnesDiffusions_Quantite = nullptr;
    QSpinBox *PubCampagnes_Degre = nullptr;
    QDateEdit *PubCampagnesPeriode_DebutJour = nullptr;
    QTimeEdit *PubCampagnesPeriode_DebutHeure = nullptr;
    QDateEdit *PubCampagnesPeriode_FinJour = nullptr;
    QTimeEdit *PubCampagnesPeriode_FinHeure = nullptr;
    QCheckBox *PubCampagnesPeriode_Suspendre = nullptr;
    QPlainTextEdit *PubCampagnesDiffusions_Commentaire = nullptr;
    QPushButton *PubCampagnes_Ajouter = nullptr;
    QPushButton *PubCampagnes_Renommer = nullptr;
    QPushButton *PubCampagnes_Supprimer = nullptr;
    QLineEdit *PubCampagnesAnnonceurs_Login = nullptr;
    QLabel *PubCampagnesAnnonceurs_LoginInfos = nullptr;
    QLineEdit *PubCampagnesAnnonceurs_Passe = nullptr;
    QCheckBox *PubCampagnesAnnonceurs_Suspendre = nullptr;
    QPlainTextEdit *PubCampagnesAnnonceurs_Commentaire = nullptr;
    QPushButton *PubCampagnesAnnonceurs_Ajouter = nullptr;
    QPushButton *PubCampagnesAnnonceurs_Renommer = nullptr;
    QPushButton *PubCampagnesAnnonceurs_Supprimer = nullptr;

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void afficher();
    // The texts of the language in force.
    void appliquerLangue();
    void PubCampagnes_SourcesChange();
    void PubCampagnesPeriode_DebutJourChange(bool debut);
    void PubCampagnesAnnonceurs_CommentaireChange();

public:
    // The shared browse button put a folder into PubCampagnes_Sources.
    void PubCampagnes_SourcesChoisi();
    // Shows the warning while another advertiser uses the typed login; a
    // change of the user restarts the advertiser's deferred save.
    void PubCampagnesAnnonceurs_LoginChange(bool parUtilisateur);

private:
    TEditeurCampagnes &m_editeur;
    QGroupBox *m_groupe = nullptr;
    QGroupBox *m_groupeAnnonceur = nullptr;
    bool m_affichage = false;
    TLegendes m_legendes;
};

} // namespace ondi
