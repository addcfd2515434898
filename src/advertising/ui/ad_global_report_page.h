// The tab "Rapports généraux" of the advertising reports: the sections
// (history, programme) or a period, the grouping, the sort list the user
// orders (drag, the arrows, or Shift or Ctrl with Up and Down), the target
// file and "Générer". The tab edits the report's settings in place.
#pragma once

#include "foundation/ui/caption_table.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace ondi {

class TRapportPubliciteGlobal;

class TPageRapportPubliciteGlobal final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageRapportPubliciteGlobal)

public:
    // The report core must outlive the tab.
    explicit TPageRapportPubliciteGlobal(TRapportPubliciteGlobal &rapport, QWidget *parent = nullptr);
    ~TPageRapportPubliciteGlobal() override;

    // The handlers, wired to their controls; callable as the controls would.
    void Publicite_RapportGlobal_FichierChoisirClick();
    void Publicite_RapportGlobal_FichierChange();
    void Publicite_RapportGlobal_GenererClick();
    void Publicite_RapportGlobal_ProgrammationClick();
    void Publicite_RapportGlobal_Option2_Heure1Click();
    // debut: a start picker changed.
    void Publicite_RapportGlobal_Option2_Date1Change(bool debut);
    void Publicite_RapportGlobal_RegroupementClick(int regroupement);
    // With codes: the list holds them, the first selected; without: only
    // the captions are written again (a change of language).
    void RemplirTriRapportPublicites(const QString &codes = {});
    void Publicite_RapportGlobal_ClassementListeClick();
    void Publicite_RapportGlobal_ClassementHautClick();
    void Publicite_RapportGlobal_ClassementBasClick();

    // The settings into the controls (after the configuration is read).
    void ChargerReglages();

    QRadioButton *Publicite_RapportGlobal_Option1_Radio = nullptr;
    QCheckBox *Publicite_RapportGlobal_Historique = nullptr;
    QCheckBox *Publicite_RapportGlobal_Programmation = nullptr;
    QRadioButton *Publicite_RapportGlobal_Option2_Radio = nullptr;
    QDateEdit *Publicite_RapportGlobal_Option2_Date1 = nullptr;
    QTimeEdit *Publicite_RapportGlobal_Option2_Heure1 = nullptr;
    QDateEdit *Publicite_RapportGlobal_Option2_Date2 = nullptr;
    QTimeEdit *Publicite_RapportGlobal_Option2_Heure2 = nullptr;
    QRadioButton *Publicite_RapportGlobal_Regroupement1 = nullptr;
    QRadioButton *Publicite_RapportGlobal_Regroupement2 = nullptr;
    QRadioButton *Publicite_RapportGlobal_Regroupement3 = nullptr;
    QListWidget *Publicite_RapportGlobal_ClassementListe = nullptr;
    QPushButton *Publicite_RapportGlobal_ClassementHaut = nullptr;
    QPushButton *Publicite_RapportGlobal_ClassementBas = nullptr;
    QLineEdit *Publicite_RapportGlobal_Fichier = nullptr;
    QPushButton *Publicite_RapportGlobal_FichierChoisir = nullptr;
    QPushButton *Publicite_RapportGlobal_Generer = nullptr;

    // --- Hooks ---
    // The main clock runs: a grouping chosen then refills the sort list.
    std::function<bool()> HorlogeActive;

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void construire();
    void deplacer(int de, int vers);
    void lireClassement();
    void lirePeriode();
    void terminer(bool succes);

    TRapportPubliciteGlobal &m_rapport;
    QButtonGroup *m_options = nullptr;
    bool m_chargement = false;
    TLegendes m_legendes;
};

} // namespace ondi
