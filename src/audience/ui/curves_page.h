// The "Courbes" page of the audience tab: one or two charts of a day's
// listeners (two days side by side, linked dates, real-time following), the
// storage group (size, type, name pattern and background of the graph
// files, the web upload of the day's graph) and the archive of a date range
// into a folder. The jobs themselves are the graph core's (audience_graphs.h).
#pragma once

#include "audience/audience_graphs.h"
#include "foundation/script_request.h"
#include "foundation/ui/caption_table.h"

#include <QDate>
#include <QFont>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

class QChart;
class QChartView;
class QAreaSeries;
class QLineSeries;
class QValueAxis;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTreeView;

namespace ondi {

class TPageCourbesAudience final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageCourbesAudience)

public:
    // The core, the lists and the settings must outlive the page.
    TPageCourbesAudience(TGraphiquesAudience &graphiques, TListesAudience &listes, TReglagesAudience &reglages,
                         QWidget *parent = nullptr);
    ~TPageCourbesAudience() override;

    // --- Hooks (the defaults show the usual dialogs) ---
    // Start-up is over once the main clock runs: charts are computed only then.
    std::function<bool()> HorlogeActive;
    std::function<qint64()> Maintenant; // local Unix seconds

    // The server list "Tous les serveurs" and the servers' names, keeping
    // the choice (the first line when it no longer exists).
    void ActualiserServeursGraphiques();
    // The settings into the controls (after the configuration is read).
    void ChargerReglages();

    // Refreshes the charts; a true flag asks for a new computation of that
    // chart (once the main clock runs).
    void ActualiserGraphiques(bool graphique1, bool graphique2);
    void LancerCalculGraphique(int numero);
    void HorlogeProgrammationGraphiqueTimer();
    const TInfosGraphiquesMini &InfosGraphiques(int numero) const { return m_infos.at(numero - 1); }

    // Page handlers.
    void Serveurs_GraphiqueActuelClick();
    void Serveurs_GraphiqueSwitchChange(bool parUtilisateur);
    void Serveurs_GraphiqueDate1Change(int source);
    void Serveurs_GraphiqueDateUpClick(int pas);
    void Serveurs_GraphiqueLiesClick();
    void Serveurs_SelectionServeurGraphiquesChange();
    void Serveurs_GraphiqueUpdateClick(int numero);
    void Serveurs_GraphiqueSaveClick(int numero);
    void Serveurs_StockageLisseClick();
    void Serveurs_StockageRecordClick();
    void Serveurs_StockageNomChange();
    void Serveurs_StockageNomDblClick();
    void Serveurs_StockageTypeSelect();
    void Serveurs_StockageFondSelectionClick();
    void Serveurs_StockageURLChange();
    void Serveurs_StockageURLPHPClick();
    void Serveurs_ArchivesDebutChange(bool debut);
    void Serveurs_BaseArchiverClick();
    void Serveurs_BaseArchiverStopClick();
    void Serveurs_ArchivesRepertoireChange();
    void Serveurs_ArchivesOuvrirClick();

    // Which chart a date change came from.
    enum : int { kDepuisProgramme = 0, kDepuisDate1 = 1, kDepuisDate2 = 2 };

    // The 30 ms timer that starts pending chart requests.
    QTimer HorlogeProgrammationGraphique;

    QChart *graphique(int numero) const;
    // The folder the archive writes to (the folder tree's choice).
    QString dossierArchives() const;
    void choisirDossierArchives(const QString &dossier);

signals:
    // The companion script for the script viewer.
    void afficherScript(const TDemandeScript &demande);
    // The settings changed (the program saves them with the others).
    void reglagesChanges();

private:
    struct TGraphiqueEcran
    {
        QChartView *vue = nullptr;
        QChart *chart = nullptr;
        QLineSeries *hautTotal = nullptr;
        QLineSeries *hautServeur = nullptr;
        QAreaSeries *total = nullptr;   // Series11 / Series21
        QAreaSeries *serveur = nullptr; // Series12 / Series22
        QValueAxis *axeX = nullptr;
        QValueAxis *axeY = nullptr;
        QLabel *pied = nullptr;
        QFont policeAxe;     // the left axis's labels, as the chart's theme gives them
        double echelle = 10; // the left axis's maximum
        QPushButton *update = nullptr;
        QPushButton *save = nullptr;
        qint64 jour = -1; // the day shown
        int maximum = 0;  // of the shown series
    };

    // The texts of the language in force that the caption table cannot
    // hold: the archive button's state, the charts' numbered names, the
    // series' names.
    void appliquerTextes();
    QWidget *construireGraphiques();
    QWidget *construireStockage();
    QWidget *construireArchivage();
    void construireGraphique(int numero);
    void dessiner(int numero, qint64 jour, const TCourbesJour &courbes);
    void graduer(TGraphiqueEcran &e);
    void finGraphique(int mode, bool arrete, bool erreurEnregistrement);
    void demanderGraphique(int numero);
    void appliquerSwitch();
    // A box's handler, run on every change of its state (click, key or the
    // accessibility bus) but not while the settings are being shown.
    void suivreCase(QCheckBox *boite, std::function<void()> gestionnaire);
    void activerArchivage(bool enCours);
    qint64 maintenant() const;
    qint64 jourDate(const QDateEdit *edit) const;
    QString nomServeurChoisi() const;
    int indexServeurChoisi() const;

    TGraphiquesAudience &m_graphiques;
    TListesAudience &m_listes;
    TReglagesAudience &m_reglages;
    std::array<TGraphiqueEcran, 2> m_ecrans;
    std::array<TInfosGraphiquesMini, 2> m_infos;
    int m_ecartLies = 0; // days from date 1 to date 2 when "Dates liées" was checked
    bool m_chargement = false;
    bool m_archivageEnCours = false;
    TLegendes m_legendes;

public:
    // The page's controls, by the names the handlers use.
    QSplitter *Serveurs_GraphiqueSplitter = nullptr;
    QDateEdit *Serveurs_GraphiqueDate1 = nullptr;
    QDateEdit *Serveurs_GraphiqueDate2 = nullptr;
    QPushButton *Serveurs_GraphiqueDateUp = nullptr;
    QPushButton *Serveurs_GraphiqueDateDown = nullptr;
    QCheckBox *Serveurs_GraphiqueActuel = nullptr;
    QCheckBox *Serveurs_GraphiqueSwitch = nullptr;
    QCheckBox *Serveurs_GraphiqueLies = nullptr;
    QComboBox *Serveurs_SelectionServeurGraphiques = nullptr;
    QCheckBox *Serveurs_StockageLisse = nullptr;
    QCheckBox *Serveurs_StockageCourbeUnique = nullptr;
    QCheckBox *Serveurs_StockageRecord = nullptr;
    QSpinBox *Serveurs_StockageTailleX = nullptr;
    QSpinBox *Serveurs_StockageTailleY = nullptr;
    QComboBox *Serveurs_StockageType = nullptr;
    QLineEdit *Serveurs_StockageNom = nullptr;
    QLabel *Serveurs_StockageExemple = nullptr;
    QLineEdit *Serveurs_StockageFond = nullptr;
    QPushButton *Serveurs_StockageFondSelection = nullptr;
    QCheckBox *Serveurs_StockageTransparent = nullptr;
    QLineEdit *Serveurs_StockageURL = nullptr;
    QPushButton *Serveurs_StockageURLTest = nullptr;
    QPushButton *Serveurs_StockageURLPHP = nullptr;
    QPushButton *Serveurs_StockageURLForcerMAJ = nullptr;
    QSpinBox *Serveurs_StockageURLIntervalle = nullptr;
    QDateEdit *Serveurs_ArchivesDebut = nullptr;
    QDateEdit *Serveurs_ArchivesFin = nullptr;
    QTreeView *Serveurs_ArchivesRepertoire = nullptr;
    QFileSystemModel *m_modeleDossiers = nullptr;
    QPushButton *Serveurs_BaseArchiver = nullptr;
    QPushButton *Serveurs_ArchivesOuvrir = nullptr;
    QProgressBar *Serveurs_ArchivesProgression = nullptr;
    QList<QWidget *> m_controlesArchives;
};

} // namespace ondi
