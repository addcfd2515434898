// The page "Historique": the plays of the last days, newest first, with a
// search, a jump to the titles grid, the blanking out of a selection and the
// clearing of the whole history; the period shown; the history archive's
// folder and frequency; and the publication of the recent history (file and
// companion script) with its interval.
//
// Main thread only. The page edits the history settings in place, so the
// settings save and the cores always find them as shown.
#pragma once

#include <functional>

#include <QList>
#include <QWidget>

#include "foundation/ui/caption_table.h"

#include "foundation/script_request.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class QUrl;

namespace ondi {

class TMiseAJourHistorique;
class TModeleHistorique;
struct TLigneHistorique;
struct TReglagesHistorique;

class TPageHistorique final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageHistorique)

public:
    // The history core must outlive the page: its settings are the page's
    // values, its timers refresh the grid and run the publication.
    explicit TPageHistorique(TMiseAJourHistorique &historique, QWidget *parent = nullptr);
    ~TPageHistorique() override;

    // --- What the rest of the program plugs in (each optional) ---
    // The main clock runs: before the start is over and during the
    // take-down the grid is not read. Empty: always.
    std::function<bool()> HorlogeActive;
    std::function<qint64()> Maintenant; // local Unix seconds
    // The titles grid brought to an artist (kColonneArtisteId) or a title
    // (kColonneId).
    std::function<void(int champ, qint64 id)> AtteindreLignePlaylist;
    // The copy of the database offered before the clearing; false when it
    // failed (nothing is cleared then).
    std::function<bool()> SauvegarderBaseDonnees;

    // The controls from the settings (after they are loaded).
    void Recharger();

    // --- The grid ---
    void AfficherHistorique();
    // EffacerHistorique of the core, then the grid read again.
    void EffacerHistorique(qint64 date1, qint64 date2);
    void Supprimer1Click();
    void Playlist_Historique_ViderClick();
    void Playlist_Historique_RechercherClick();
    void Playlist_Historique_DblClick(int ligne, int colonne);
    // The column last clicked (the grid's Tag): 0, 1 or 2.
    int ColonneCliquee() const { return m_colonneCliquee; }
    void DefinirColonneCliquee(int colonne) { m_colonneCliquee = colonne; }

    // --- The period and the archive ---
    void Playlist_Historique_Affichage1Click();
    void Playlist_Historique_Affichage2DateChange();
    void Playlist_Historique_NbJours1Change();
    void Playlist_Historique_ArchivageRepertoireChange();

    // --- The publication ---
    void Playlist_Enregistrement2Click();
    void Playlist_EnregistrementURLChange();
    void Playlist_EnregistrementSelectionDisqueClick();
    void Playlist_EnregistrementPHPClick();
    void Playlist_EnregistrementMAJClick();

    // The grid; its model gives each cell's text, and its id or date as
    // Qt::UserRole.
    QTableView *Grille() const { return m_grille; }

signals:
    // The companion script for the script viewer.
    void afficherScript(const TDemandeScript &demande);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void construire();
    QWidget *construireGrille();
    QWidget *construireReglages();
    void relier();
    qint64 maintenant() const;
    // The selection's rows, top and bottom; -1 when nothing is selected.
    std::pair<int, int> bornesSelection() const;
    // The plays of the selected rows, newest first.
    QList<TLigneHistorique> diffusionsSelectionnees() const;
    qint64 valeur(int ligne, int colonne) const;
    QString texte(int ligne, int colonne) const;
    void menuGrille(const QPoint &point);
    void actualiserCurseur(const QPoint &point);
    void actualiserLegendeGroupe();
    void actualiserEtatMAJ(bool actif);
    void appliquerLargeurs();
    void enregistrerLargeurs();

    TMiseAJourHistorique &m_historique;
    TReglagesHistorique &m_reglages;
    TLegendes m_legendes;
    bool m_chargement = false;
    int m_colonneCliquee = 0;
    bool m_largeursAppliquees = false;

    QLineEdit *m_recherche = nullptr;
    QPushButton *m_rechercher = nullptr;
    QPushButton *m_vider = nullptr;
    QTableView *m_grille = nullptr;
    TModeleHistorique *m_modele = nullptr;
    QLabel *m_vide = nullptr;

    QGroupBox *m_groupeAffichage = nullptr;
    QRadioButton *m_aujourdhui = nullptr;
    QRadioButton *m_dernierJour = nullptr;
    QDateEdit *m_jour = nullptr;
    QLabel *m_joursLabel = nullptr;
    QSpinBox *m_jours = nullptr;

    QGroupBox *m_groupeArchivage = nullptr;
    QLabel *m_dossierLabel = nullptr;
    QLineEdit *m_archivage = nullptr;
    QPushButton *m_choisirDossier = nullptr;
    QPushButton *m_ouvrirDossier = nullptr;
    QLabel *m_frequenceLabel = nullptr;
    QComboBox *m_frequence = nullptr;
    QCheckBox *m_ignorer = nullptr;

    QGroupBox *m_groupeEnregistrement = nullptr;
    QLabel *m_intervalleLabel = nullptr;
    QSpinBox *m_intervalle = nullptr;
    QCheckBox *m_optionFichier = nullptr;
    QLineEdit *m_fichier = nullptr;
    QPushButton *m_choisirFichier = nullptr;
    QCheckBox *m_optionURL = nullptr;
    QLineEdit *m_url = nullptr;
    QPushButton *m_testURL = nullptr;
    QPushButton *m_php = nullptr;
    QPushButton *m_maj = nullptr;
};

} // namespace ondi
