// The page "Emissions": the broadcast editor of its tab "Programmation"
// (name combo, add/rename/delete, the seven days with their times: a
// TEditeurHebdomadaire, to which the page adds the ad-free box and the
// broadcast's own title source), the week's planning text and the
// next-broadcast labels.
//
// The broadcasts themselves live in TEmissions; the page edits that list in
// place and asks the core to store it. The recording page, built later, keeps
// its own broadcast combo in step through the signals below.
#pragma once

#include <functional>

#include <QString>
#include <QWidget>

#include "titling/broadcasts.h"
#include "titling/titling_lists.h"
#include "foundation/ui/caption_table.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;

namespace ondi {

class TEditeurHebdomadaire;

class TPageEmissions final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageEmissions)

public:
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

    // Fills the editor with broadcast index; with selectionner its name also
    // goes into the combo.
    void AfficherEmission(int index, bool selectionner);
    // Disables the editor and, with effacer, clears it. The shown broadcast
    // (EmissionAffichee) stays what it was.
    void DesactiverEditeur(bool effacer);
    // Adds the name typed in the combo, if it may be.
    void EmissionAjouterClick();
    // Shows the broadcast on air, if any, unless the operator chose or
    // edited one in the editor (see TEditeurHebdomadaire::AfficherEnCours).
    void PageEmissionsShow();
    // Today's field is read-only while the shown broadcast is being recorded.
    void VerrouillerHorairesEnregistrement();

    // --- Hooks ----------------------------------------------------------

    // The broadcast being recorded, -1 none (the recording subsystem's).
    std::function<int()> EmissionEnregistree = [] { return -1; };
    // The main clock runs: only then does a new week map refresh the
    // next-broadcast labels (before that the start-up is still under way).
    std::function<bool()> HorlogeActive;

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
    void planningRecalcule(int type);
    // The editor shows broadcast index, or is disabled (and cleared).
    void afficherChamps(int index);
    void desactiverChamps(bool effacer);
    // The ad-free box and the source into broadcast index.
    void lireChamps(int index);
    // The ad-free box or the source changed: stored at once.
    void champModifie();
    int indexSource(qint64 id) const;

    TEmissions &m_emissions;
    const TListesTitrage &m_listes;
    // Set while the page itself fills controls: their change handlers then
    // do nothing.
    bool m_remplissage = false;

    QTabWidget *m_classeur = nullptr;
    QLabel *m_prochainMessage = nullptr; // EmissionProchain_Message
    QLabel *m_heureProchaine = nullptr;  // HeureProchaineEmission
    TEditeurHebdomadaire *m_editeur = nullptr;
    QCheckBox *m_publicites = nullptr;
    QLabel *m_labelPublicites = nullptr;
    QComboBox *m_source = nullptr;
    QLabel *m_labelSource = nullptr;
    QPlainTextEdit *m_planning = nullptr; // EmissionPlanning
    TLegendes m_legendes;
};

} // namespace ondi
