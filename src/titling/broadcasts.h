// The broadcasts and the custom messages in memory, their storage in the
// tables emissions and evenements, and their week maps.
//
// TEmissions lives on the main thread for the whole run. The lists are read
// and changed there only (by the editors, the title cycle and the XML); the
// week maps are rebuilt by a TThreadEvenement from a copy of a list and
// replaced in one synchronous call, so between two rebuilds they may lag the
// lists.
//
// Kinds: 1 broadcasts (Emissions, PlanningEmissions), 2 custom messages
// (Evenements, PlanningEvenements).
#pragma once

#include "foundation/dates.h"
#include "foundation/workers.h"
#include "titling/weekly_planning.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>

namespace ondi {

class TEmissions;

enum TTypeEvenement : int {
    kTypeEmissions = 1,
    kTypeEvenements = 2,
};

// Rebuilds one kind's week map from the copy it was given at creation.
class TThreadEvenement final : public TThreadTravail
{
public:
    TThreadEvenement(TEmissions *proprietaire, int type, QList<TEvenement> elements);

protected:
    void Executer() override;

private:
    TEmissions *m_proprietaire;
    int m_type;
    QList<TEvenement> m_elements;
    TPlanningSemaine m_planning;
};

class TEmissions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TEmissions)

public:
    explicit TEmissions(QObject *parent = nullptr);
    ~TEmissions() override;

    // --- State ---------------------------------------------------------

    // In id order as loaded, new broadcasts appended.
    QList<TEvenementPodcastable> Emissions;
    // Emissions as last loaded or saved: what a save compares against to
    // tell advertising which days changed.
    QList<TEvenementPodcastable> EmissionsEnregistrees;
    QList<TEvenement> Evenements;

    TPlanningSemaine PlanningEmissions = PlanningVide();
    TPlanningSemaine PlanningEvenements = PlanningVide();

    // The broadcast shown in the editor, -1 none (left out of the overlap check).
    int EmissionAffichee = -1;
    // The same for the message editor.
    int EvenementAffiche = -1;

    // The workers, index 0 for broadcasts and 1 for messages.
    std::array<EmplacementThread<TThreadEvenement>, 2> ThreadsEvenement;

    // --- Hooks (set once by the shell; each is optional) ----------------

    // Local Unix seconds now.
    std::function<qint64()> Maintenant = [] { return MaintenantUnixLocale(); };
    // The ad planner's re-planning request (start and end -1: from the next
    // minute to the horizon; bit 0 Monday; delay in seconds).
    std::function<void(qint64 debut, qint64 fin, int jours, int delaiSecondes)> DemanderRecalculPublicites;

    // --- Storage -------------------------------------------------------

    // Reads the table into the list (a read error keeps what was read), then
    // rebuilds the week map.
    void ChargerEmissions();
    void ChargerEvenements();
    // Brings the kind's table in line with its list in one transaction; new
    // items take their row ids. A database error ends the save silently,
    // what ran before it committed. A failed commit, of this save or of the
    // caller's transaction it runs in, stores nothing: the list gets back its
    // former ids and what is left to delete, so the next save writes it all.
    void SauvegarderEvenements(int type);
    // Saves the kind 3 s after the last call.
    void ProgrammerSauvegardeDifferee(int type);
    const QTimer &HorlogeSauvegardeEmissions() const { return m_horloges[0]; }
    const QTimer &HorlogeSauvegardeEvenements() const { return m_horloges[1]; }

    // Starts a new week map worker for the kind, the previous one stopped first.
    void LancerCalculPlanning(int type);

    // The planning view's text from the last rebuild.
    QString TextePlanningEmissions() const { return m_textes[0]; }
    QString TextePlanningEvenements() const { return m_textes[1]; }

    // --- Questions of the cycle, the labels and the editor ---------------

    int IndexEmissionEnCours() const;
    qint64 DebutEmissionEnCours(int index) const;
    qint64 FinEmissionEnCours(int index) const;
    // The broadcast's name, empty for -1; at the first minute of its
    // occurrence it also records the broadcast start in the history.
    QString NomEmission(int index);
    TProchainEvenement ProchaineEmission() const;
    TProchainEvenementEntier ProchaineEmissionEntier() const;
    // jour 0 Monday; the broadcast shown is left out.
    QString ChevauchementEmission(int jour, int debut, int fin) const;

    // The messages': the first message in list order running now (-1
    // none), its text (empty when none), the next one to come.
    int IndexEvenementEnCours() const;
    QString TexteEvenementEnCours() const;
    TProchainEvenement ProchainMessage() const;
    // jour 0 Monday; the message shown is left out.
    QString ChevauchementEvenement(int jour, int debut, int fin) const;

signals:
    // A week map (and its text) was replaced.
    void PlanningRecalcule(int type);
    // The history's title update (main thread, from NomEmission): a broadcast
    // start is the one-character text NUL.
    void MettreAJourHistorique(const QString &titre);

private:
    friend class TThreadEvenement;
    void AppliquerPlanning(int type, const TPlanningSemaine &planning, const QStringList &noms);
    void HorlogeSauvegardeEmissionsTimer();
    void HorlogeSauvegardeEvenementsTimer();
    void demanderRecalcul(int jours);

    std::array<QTimer, 2> m_horloges;
    std::array<QString, 2> m_textes;
    // The rows each list was loaded from or saved to: a save deletes only
    // those of them that left the list, so rows a failed load never read
    // are not lost.
    std::array<QSet<qint64>, 2> m_idsConnus;
};

} // namespace ondi
