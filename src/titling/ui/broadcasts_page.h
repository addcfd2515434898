// The page "Emissions": the broadcast editor of its tab "Programmation"
// (name combo, add/rename/delete, the seven days with their times, the
// ad-free box and the broadcast's own title source), the week's planning
// text and the next-broadcast labels.
//
// The broadcasts themselves live in TEmissions; the page edits that list in
// place and asks the core to store it. The recording page, built later, keeps
// its own broadcast combo in step through the signals below.
#pragma once

#include "titling/titling_lists.h"
#include "titling/broadcasts.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace ondi {

class TGrilleJours;

class TPageEmissions final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageEmissions)

public:
    // Yes/No question; true for Yes.
    using Confirmation = std::function<bool(QWidget *parent, const QString &texte)>;

    // emissions and listes (for the title sources) must outlive the page. The
    // combo is filled from the broadcasts already in memory, and the first
    // one in it is shown.
    TPageEmissions(TEmissions &emissions, const TListesTitrage &listes, QWidget *parent = nullptr);
    ~TPageEmissions() override;

    // The page control holding "Programmation"; the recording tab joins it.
    QTabWidget *classeur() const { return m_classeur; }

    // Fills the name combo from the broadcasts in memory (after a load) and
    // shows its first item, or leaves the editor disabled and cleared.
    void RemplirListeEmissions();

    // --- Handlers -------------------------------------------------------

    void EmissionListeChange();
    void EmissionAjouterClick();
    void EmissionRenommerClick();
    // Asks first (see confirmation).
    void EmissionSupprimerClick();
    // One of the seven day boxes, the ad-free box or the source combo.
    void EmissionCheckDimancheClick(QWidget *emetteur);
    // jour 0 Monday. Reads the day's field into the shown broadcast.
    void EmissionEditLundiChange(int jour);
    void EmissionEditDimancheEnter(int jour);
    void EmissionCheckDimancheExit();
    void EmissionLabelPublicitesClick();
    void PageEmissionsShow();

    // Fills the editor with broadcast index; with selectionner its name also
    // goes into the combo.
    void AfficherEmission(int index, bool selectionner);
    // Disables the editor and, with effacer, clears it. The shown broadcast
    // (EmissionAffichee) stays what it was.
    void DesactiverEditeur(bool effacer);
    // Today's field is read-only while the shown broadcast is being recorded.
    void VerrouillerHorairesEnregistrement();

    // --- Hooks ----------------------------------------------------------

    // The broadcast being recorded, -1 none (the recording subsystem's).
    std::function<int()> EmissionEnregistree = [] { return -1; };
    // The main clock runs: only then does a new week map refresh the
    // next-broadcast labels (before that the start-up is still under way).
    std::function<bool()> HorlogeActive;
    // Replaced by tests; the default shows a message box.
    Confirmation confirmation;

public slots:
    // The title sources changed: the combo is filled again and keeps
    // showing the shown broadcast's source.
    void RemplirSourcesTitrage();
    // The main clock's refresh of the next-broadcast labels.
    void AfficherProchaineEmission(const TProchainEvenement &prochaine);

signals:
    // For the recording page's combo (Enregistrement_Emission), whose items
    // carry the broadcast ids.
    void EmissionAjoutee(qint64 id, const QString &nom);
    void EmissionRenommee(qint64 id, const QString &nom);
    // Sent before the broadcast leaves the list: a pending deferred save of
    // its recording settings is to be dropped.
    void EmissionSupprimee(qint64 id);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;
    void showEvent(QShowEvent *evenement) override;

private:
    void construire();
    void appliquerLangue();
    void planningRecalcule(int type);
    void activerEditeur(bool actif);
    void actualiserBoutons(int trouvee);
    void informer(const QString &texte, const QColor &couleur);
    int chercherEmission(const QString &nom) const;
    void insererNom(const QString &nom);
    void retirerNom(const QString &nom);
    void selectionnerNom(const QString &nom);
    bool indexValide(int index) const;

    TEmissions &m_emissions;
    const TListesTitrage &m_listes;
    // Set while the page itself fills controls: their change handlers then
    // do nothing.
    bool m_remplissage = false;

    QTabWidget *m_classeur = nullptr;
    QLabel *m_prochainMessage = nullptr; // EmissionProchain_Message
    QLabel *m_heureProchaine = nullptr;  // HeureProchaineEmission
    QComboBox *m_liste = nullptr;        // EmissionListe
    QLabel *m_labelListe = nullptr;
    QPushButton *m_ajouter = nullptr;
    QPushButton *m_renommer = nullptr;
    QPushButton *m_supprimer = nullptr;
    TGrilleJours *m_grille = nullptr;
    std::array<QCheckBox *, 7> m_jours{};
    std::array<QLineEdit *, 7> m_horaires{};
    QCheckBox *m_publicites = nullptr;
    QLabel *m_labelPublicites = nullptr;
    QComboBox *m_source = nullptr;
    QLabel *m_labelSource = nullptr;
    QLabel *m_info = nullptr;             // EmissionLabelInfo
    QPlainTextEdit *m_planning = nullptr; // EmissionPlanning
};

} // namespace ondi
