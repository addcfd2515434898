// The page "Crossfading": the music files of a folder with their overlap
// mark, a preview of a file's end on a chosen output, and the mark set at
// the playing position or typed, which renames the file.
#pragma once

#include "media/audio_player.h"
#include "media/audio_services.h"
#include "media/overlap.h"
#include "foundation/ui/caption_table.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTableWidget;
class QTableWidgetItem;

namespace ondi {

class TPageOverlapping final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageOverlapping)

public:
    // The settings must outlive the page.
    explicit TPageOverlapping(TReglagesOverlap &reglages, QWidget *parent = nullptr);
    ~TPageOverlapping() override;

    // True once the start-up is over (the main clock runs): only then does
    // the page read its folder.
    std::function<bool()> demarrageTermine = [] { return true; };
    // The outputs offered; the sound server's sinks by default.
    std::function<QList<TPeripheriqueSortie>()> listerSorties = [] { return ListerPeripheriquesSortie(); };
    // ".wma" files are listed only when they can be decoded.
    std::function<bool()> decodeurWMA = DecodeurWMADisponible;

    // The outputs read again into the chooser, the stored one selected.
    void ActualiserPeripheriques();
    // The folder as typed, into the settings, though the field has not been
    // left (a save, the end of the run); the list waits for the field to be
    // left.
    void PrendreDossierSaisi();

    void Overlap_RepertoireActualiserClick();
    void ChargerLectureOverlap(const QString &fichier, double secondes);
    void ArreterLectureOverlap();
    void AppliquerValeurOverlap(const QString &fichier, const QString &valeur);
    void Overlap_ListeDblClick(bool ctrl);
    void Overlap_ListeValidate();
    void Overlap_Bouton1Click(bool suivant);
    void Overlap_Bouton2Click();
    void Overlap_Bouton3Click();
    void Overlap_Bouton4Click();
    void Overlap_Bouton6Click();
    void Overlap_PeripheriqueSelect();
    void OffSet_TimerTimer();

    // What the tests look at.
    const TLecteurAudio *Lecteur() const { return m_lecteur.get(); }
    QString FichierEnLecture() const { return m_fichier; }
    QTableWidget *Liste() const { return m_liste; }
    QString SortieChoisie() const;

protected:
    void showEvent(QShowEvent *evenement) override;
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    enum class Bascule { Non, Oui, Inchange };
    void construire();
    void ActualiserBoutonsOverlap(Bascule lecture, Bascule pause, Bascule ici, Bascule arret);
    void Overlap_ListeSelectCell();
    void Overlap_BarreChange();
    void placerBarre(int valeur);
    void Overlap_RepertoireChange();
    void Overlap_Repertoire2Click();
    QString cheminLigne(int ligne) const;
    int ligneDe(const QString &chemin) const;
    void afficherTitre();

    TReglagesOverlap &m_reglages;
    TLegendes m_textes;
    QList<TPeripheriqueSortie> m_sorties;
    std::unique_ptr<TLecteurAudio> m_lecteur;
    QString m_fichier;
    // The folder the field held when it was last left (or filled).
    QString m_dossierQuitte;
    QTimer OffSet_Timer;
    bool m_barreParProgramme = false;
    bool m_remplissage = false;

    QLineEdit *m_repertoire = nullptr;
    QPushButton *m_repertoireChoix = nullptr;
    QPushButton *m_actualiser = nullptr;
    QComboBox *m_peripherique = nullptr;
    QTableWidget *m_liste = nullptr;
    QLabel *m_titre = nullptr;
    QSlider *m_barre = nullptr;
    QLabel *m_barreInfo = nullptr;
    QPushButton *m_precedent = nullptr;
    QPushButton *m_lecture = nullptr;
    QPushButton *m_pause = nullptr;
    QPushButton *m_arret = nullptr;
    QPushButton *m_ici = nullptr;
    QPushButton *m_suivant = nullptr;
};

} // namespace ondi
