// The page "Statistiques" of the audience tab: the live grid (the last
// poll's figures with their totals) or the period grid (minimum, mean and
// maximum per server over a chosen period), the outage journal, and the
// maintenance of the polling records. The grids' texts and order come from
// audience/live_statistics.h; the computations run in the statistics core
// (audience/audience_statistics.h).
#pragma once

#include "audience/audience_lists.h"
#include "audience/live_statistics.h"
#include "audience/statistics_maintenance.h"
#include "foundation/ui/caption_table.h"

#include <QColor>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTableWidget;
class QUrl;

namespace ondi {

class TStatistiquesAudience;
struct TReglagesAudience;

// The rows of both grids: two header rows, then the totals row, then one
// row per server.
inline constexpr int kLignesEntete = 2;
inline constexpr int kLigneTotaux = 2;

// The address a click on a server's name opens: "http://" in front when it
// has no scheme; nothing (an empty URL) for any scheme but http and https.
QUrl AdresseServeurNavigateur(const QString &adresse);

// Fills a server choice: item 0 ("Tous les serveurs") kept, then the
// display name of each server, surplus items removed; the selection stays
// when still valid, else item 0. Emits nothing.
void RemplirChoixServeurs(QComboBox *choix, const QList<TServeur> &serveurs);

// How a cell of the grids is drawn.
struct TApparenceCellule
{
    QColor fond; // invalid: the grid's own ground
    QColor texte;
    bool gras = false;
    bool coche = false; // the check mark instead of text
};
// serveur is null for the header and totals rows.
TApparenceCellule ApparenceCellule(TGrilleAudience grille, int ligne, int colonne, const TServeur *serveur, bool outil,
                                   bool grilleActive);

class TDessinGrilleAudience final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TDessinGrilleAudience(TGrilleAudience grille, const TListe<TServeur> &serveurs, const bool &outil,
                          QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TGrilleAudience m_grille;
    const TListe<TServeur> &m_serveurs;
    const bool &m_outil;
    QPixmap m_coche;
};

class TPageStatistiquesAudience final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageStatistiquesAudience)

public:
    using OuvertureURL = std::function<void(const QUrl &url)>;

    // The core, the list and the settings must outlive the page.
    TPageStatistiquesAudience(TStatistiquesAudience &statistiques, TListesAudience &listes, TReglagesAudience &reglages,
                              QWidget *parent = nullptr);
    ~TPageStatistiquesAudience() override;

    // Both grids and the server choices from memory; then serveursActualises.
    void ActualiserAudience();

    // The period computation.
    void Serveur_SelectionDureeStatsSelect();
    void Serveurs_RecalculerClick();
    void Serveurs_StopperCalculClick(bool parUtilisateur = true);

    // The journal.
    void Serveurs_GenererJournalClick();
    void Serveurs_ViderJournalClick();
    void Serveurs_EnregistrerJournalClick();
    void Serveurs_JournalChange();
    // After a date changed: the other date follows when they crossed.
    void Serveurs_DateDebutArchiverChange(QDateEdit *changee);
    void Serveurs_DateDebutArchiverClick();
    void Serveurs_LabelPeriodeCompleteClick();

    // The maintenance: the choice of an action (a label or a radio button;
    // null: the choices around changed) and "&OK".
    void Serveurs_MaintenanceLabel1Click(QObject *emetteur = nullptr);
    void Serveurs_BaseViderClick();

    // The settings the page shows, into the controls (after the
    // configuration is read).
    void ChargerReglages();

    // The maintenance as the controls choose it.
    TChoixMaintenance choixMaintenance() const;

    // Replaced by tests; the default opens the browser.
    OuvertureURL ouvertureURL;

signals:
    // The servers' choice lists were refilled (the charts page follows).
    void serveursActualises();

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void construire();
    QWidget *construireStatistiques();
    QWidget *construireJournal();
    QWidget *construireMaintenance();
    QTableWidget *creerGrille(TGrilleAudience grille);
    void entetes(QTableWidget *grille, TGrilleAudience type);
    void remplirGrille(QTableWidget *grille, TGrilleAudience type);
    void GrilleResize(QTableWidget *grille);
    void GrilleClicEntete(QTableWidget *grille, int colonne);
    void GrilleMouseClickCell(QTableWidget *grille, int ligne, int colonne);
    void afficherResultats(qint64 debut, qint64 fin, qint64 datePic);
    void afficherJournal(const QString &texte);
    void enregistrerDates();
    bool outil() const;
    // A language applied: the journal worker stops and "Générer" is given
    // back; the captions, names and items (the table), the grid headers;
    // then what the page composes from them (grids, server choices,
    // maintenance line).
    void arreterJournal();
    void appliquerTextes();
    void actualiserTextesComposes();

    TStatistiquesAudience &m_statistiques;
    TListesAudience &m_listes;
    TReglagesAudience &m_reglages;
    // A copy the delegates read (the tool box may change under them).
    bool m_outil = false;

    QComboBox *m_periode = nullptr;
    QPushButton *m_recalculer = nullptr;
    QPushButton *m_stopper = nullptr;
    QLabel *m_labelCalcul = nullptr;
    QTableWidget *m_grille = nullptr;
    QTableWidget *m_grilleCumul = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_gestion = nullptr;
    QGroupBox *m_groupeStatistiques = nullptr;

    QGroupBox *m_groupeJournal = nullptr;
    QComboBox *m_serveurJournal = nullptr;
    QRadioButton *m_periode1 = nullptr;
    QRadioButton *m_periode2 = nullptr;
    QLabel *m_labelPeriodeComplete = nullptr;
    QLabel *m_labelDebut = nullptr;
    QLabel *m_labelFin = nullptr;
    QDateEdit *m_dateDebut = nullptr;
    QDateEdit *m_dateFin = nullptr;
    QPushButton *m_generer = nullptr;
    QPushButton *m_vider = nullptr;
    QPushButton *m_enregistrer = nullptr;
    QPlainTextEdit *m_journal = nullptr;

    QRadioButton *m_maintenance[4] = {};
    QLabel *m_labelsMaintenance[4] = {};
    QGroupBox *m_groupeMaintenance = nullptr;
    QLabel *m_infoMaintenance = nullptr;
    QPushButton *m_baseVider = nullptr;
    bool m_chargement = false;
    TLegendes m_legendes;
};

} // namespace ondi
