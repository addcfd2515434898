// The window of the CD and folder analysis (ISRC codes): a disc's tracks or
// a folder's audio files as rows, a quick-set player for any row, and the
// choice of what goes into the titles database ("Copier", "Tout ajouter").
#pragma once

#include "foundation/ui/caption_table.h"
#include "history/cd_analysis.h"
#include "history/isrc_settings.h"
#include "media/cd_info.h"
#include "media/audio_player.h"
#include "media/audio_services.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QTableWidget;

namespace ondi {

class TFicheISRC final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFicheISRC)

public:
    // The results the window closes with (those of a message box's Yes and
    // No, and 8 for "Tout ajouter").
    static constexpr int kResultatCopier = 6;
    static constexpr int kResultatAnnuler = 7;
    static constexpr int kResultatToutAjouter = 8;

    // The settings must outlive the window.
    explicit TFicheISRC(TReglagesFicheISRC &reglages, QWidget *parent = nullptr);
    ~TFicheISRC() override;

    // The window made at start, while it lives (the playlist page opens it).
    static TFicheISRC *Instance();

    // What the window relies on; each has a working default.
    std::function<QStringList()> lecteursCD = LecteursCD;
    std::function<QList<TPeripheriqueSortie>()> listerSorties = [] { return ListerPeripheriquesSortie(); };
    std::function<bool()> decodeurWMA = DecodeurWMADisponible;
    // True while the desktop session ends: the window may then close.
    std::function<bool()> arretSession = [] { return false; };
    // The output chosen on the crossfading page (shown name), selected here too.
    std::function<QString()> peripheriqueLecture;

    // Shows the window modally; its result.
    int Afficher();
    // Closes with the result; refused unless a button set one or the
    // session is ending.
    void done(int resultat) override;
    // The settings written back from the window's place, size, widths and
    // folder (after every use).
    void EnregistrerReglages();
    TReglagesFicheISRC &Reglages() const { return m_reglages; }

    // Releases a running analysis, waiting for it (at shutdown too).
    void LibererAnalyse();

    const QList<TLigneISRC> &Lignes() const { return m_lignes; }
    int LigneSelectionnee() const;

    void ISRC_LecteursChange();
    void ISRC_RecalculerClick();
    void ISRC_StopperClick();
    void HorlogeStopTimer();
    void TerminerAnalyse();
    void JouerLigne();
    void ISRC_Bouton1Click(bool suivant);
    void ISRC_Bouton2Click();
    void ISRC_Bouton3Click();
    void ISRC_Bouton4Click();
    void OffSet_TimerTimer();
    void ISRC_MenuCopierClick();

    // What the tests look at.
    QTableWidget *Grille() const { return m_grille; }
    const TLecteurAudio *Lecteur() const { return m_lecteur.get(); }
    bool AnalyseEnCours() const;

protected:
    void showEvent(QShowEvent *evenement) override;
    void closeEvent(QCloseEvent *evenement) override;
    void keyPressEvent(QKeyEvent *evenement) override;
    bool eventFilter(QObject *objet, QEvent *evenement) override;
    void reject() override;

private:
    void construire();
    // The title and the column headers of the language in force, which the
    // caption table does not hold (at each showing too, with the table, as
    // the window's texts follow the main window's).
    void appliquerTextes();
    void fermerAvec(int resultat);
    void viderGrille();
    void ecrireLigne(int ligne);
    void colorer(int ligne);
    void ArreterLecture();
    void actualiserBoutons();
    void ISRC_BarreChange();
    void remplirLecteurs();

    TReglagesFicheISRC &m_reglages;
    TLegendes m_legendes;
    EmplacementThread<TThreadAnalyzeCD> m_analyse;
    QList<TLigneISRC> m_lignes;
    QString m_cible; // the disc or folder of the rows
    QList<TPeripheriqueSortie> m_sorties;
    std::unique_ptr<TLecteurAudio> m_lecteur;
    int m_resultat = 0;
    int m_colonne = 0;
    bool m_barreParProgramme = false;
    QTimer HorlogeStop;
    QTimer OffSet_Timer;

    QLabel *m_legende = nullptr;
    QGroupBox *m_reglage = nullptr;
    QLabel *m_sortieLabel = nullptr;
    QComboBox *m_lecteurs = nullptr;
    QPushButton *m_choix = nullptr;
    QPushButton *m_recalculer = nullptr;
    QPushButton *m_stopper = nullptr;
    QProgressBar *m_progression = nullptr;
    QLabel *m_panneau = nullptr;
    QTableWidget *m_grille = nullptr;
    QComboBox *m_peripherique = nullptr;
    QLabel *m_titre = nullptr;
    QSlider *m_barre = nullptr;
    QLabel *m_barreInfo = nullptr;
    QPushButton *m_precedent = nullptr;
    QPushButton *m_lecture = nullptr;
    QPushButton *m_pause = nullptr;
    QPushButton *m_arret = nullptr;
    QPushButton *m_suivant = nullptr;
    QPushButton *m_copier = nullptr;
    QPushButton *m_ajouter = nullptr;
    QPushButton *m_annuler = nullptr;
};

} // namespace ondi
