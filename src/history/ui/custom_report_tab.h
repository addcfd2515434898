// The tab sheet "Personnalisé" of the general reports page: the grouping,
// the order of the sort criteria (dragged, moved by buttons or by Ctrl or
// Shift with the arrows) and the target file of the custom playlist report.
// The page's common controls (period, "Générer", Stop, log) start the job
// with Travail() once VerifierAvantRapport() passed.
#pragma once

#include "foundation/ui/caption_table.h"
#include "history/custom_report.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QToolButton;

namespace ondi {

// What a job of this tab needs.
struct TTravailRapportPerso
{
    QString CodeTri; // the list's digits in list order
    QString Fichier; // the target path
};

class TOngletRapportPerso final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOngletRapportPerso)

public:
    // reglages must outlive the tab; the tab shows them at once and writes
    // every change back into them.
    explicit TOngletRapportPerso(TReglagesRapportPerso &reglages, QWidget *parent = nullptr);

    // Whether the program has finished starting (the main clock runs): only
    // then does a grouping button refill the sort list, so that the settings
    // loaded at start keep their order. Unset: not started.
    std::function<bool()> HorlogeActive;

    // Refills the controls from the settings (after they are loaded).
    void Recharger();

    // With a code, the list gets one item per digit, the first selected;
    // with or without, every item's text is set from its digit in the
    // language in force (called with an empty code after a language change).
    void RemplirTriRapportPerso(const QString &code);

    // The sort code and the target of a job.
    TTravailRapportPerso Travail() const;
    // Empty when a job may start; else the text of the warning box (it
    // begins with a line break): the target is empty or its folder missing.
    QString VerifierAvantRapport() const;

    // Handlers, wired to their controls; callable as the controls would.
    void Personnalise_FichierChoisirClick();
    void Playlist_RapportPerso_Regroupement1Click();
    void Playlist_RapportPerso_Regroupement2Click();
    void Playlist_RapportPerso_Regroupement3Click();
    void Playlist_RapportPerso_Regroupement1LabelClick();
    void Playlist_RapportPerso_Regroupement2LabelClick();
    void Playlist_RapportPerso_Regroupement3LabelClick();
    void Playlist_RapportPerso_ClassementListeClick();
    void Playlist_RapportPerso_ClassementHautClick();
    void Playlist_RapportPerso_ClassementBasClick();
    // True when the key was used (Ctrl or Shift with Up or Down).
    bool Playlist_RapportPerso_ClassementListeKeyDown(int touche, Qt::KeyboardModifiers modificateurs);
    // The row under the mouse becomes the dragged item (-1: none).
    void Playlist_RapportPerso_ClassementListeMouseDown(int ligne);
    // A drag from the list itself over row ligne: the dragged item moves
    // there at once and stays the dragged item. False for a drag from
    // elsewhere, which the list refuses.
    bool Playlist_RapportPerso_ClassementListeDragOver(bool depuisLaListe, int ligne);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void construire();
    void regroupementClick(int regroupement);
    void deplacer(int de, int vers);
    void ecrireClassement();

    TReglagesRapportPerso &m_reglages;
    TLegendes m_legendes;
    bool m_chargement = false;
    int m_glisse = -1; // row of the item being dragged

    QRadioButton *m_regroupements[3] = {};
    QLabel *m_legendesRegroupement[3] = {};
    QListWidget *m_classement = nullptr;
    QToolButton *m_haut = nullptr;
    QToolButton *m_bas = nullptr;
    QLineEdit *m_fichier = nullptr;
};

} // namespace ondi
