// The general reports of a period: the three declaration files (each zipped
// alone at its target) and the custom report, written by one worker kind
// in the slot "ThreadRapportGlobal". The page binds its controls to
// TReglagesRapportGlobal, checks its request with VerifierDemandeRapport,
// starts it with TRapportGlobal::Generer and shows what the core announces.
#pragma once

#include "foundation/configuration_keys.h"
#include "foundation/workers.h"
#include "history/custom_report.h"
#include "history/declarations.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace ondi {

// --- Settings ------------------------------------------------------------------

struct TReglagesRapportGlobal
{
    // "Rapport global Début" / "Rapport global Fin": local Unix seconds of
    // the first and the last day's 00:00 (today when never stored).
    qint64 Debut = 0;
    qint64 Fin = 0;
    // "SACEM Déclarant" (at most 3 characters, as typed).
    QString CodeSACEM;
    // "SACEM Ordonnancement": the order letter's index, 0 "a" to 25 "z".
    int OrdonnancementSACEM = 0;
    // "SACEM Ordonnancement automatique": the first letter whose archive is
    // not in the folder yet.
    bool OrdonnancementAutomatiqueSACEM = true;
    // "SACEM Répertoire": the folder of the SACEM archives.
    QString RepertoireSACEM;
    // "SCPP Déclarant" (at most 6 characters) and "SCPP Commentaire" (at
    // most 200).
    QString CodeSCPP;
    QString CommentaireSCPP;
    // "SCPP Fichier", "SPPF Fichier": the archives' paths.
    QString FichierSCPP;
    QString FichierSPPF;
};

inline constexpr int kLongueurCodeSACEM = 3;
inline constexpr int kLongueurCodeSCPP = 6;
inline constexpr int kLongueurCommentaireSCPP = 200;

TClesConfiguration ClesConfigurationRapportGlobal(TReglagesRapportGlobal &r);

// --- Requests ------------------------------------------------------------------

// What a job is created with.
struct TDemandeRapport
{
    int Type = kRapportSACEM;
    qint64 PremierJour = 0; // any second of the first / last day (local Unix)
    qint64 DernierJour = 0;
    QString NomRadio;    // as typed
    QString Code;        // the declarant code, or the custom report's sort code
    QString Commentaire; // SCPP only
    QString Cible;       // the target path
};

// The input of the tab that a refused request lacks.
enum class TSaisieRapport { Aucune, Code, Cible };

struct TVerificationRapport
{
    // The warning box's text (it begins with a line break); empty when the
    // request can start.
    QString Message;
    // The station name is missing: the options page is brought into view.
    bool AfficherOptions = false;
    // The declarant code or the target path is missing: where the operator
    // goes on once the box is answered.
    TSaisieRapport Saisie = TSaisieRapport::Aucune;
    // The job to start when Message is empty.
    TDemandeRapport Demande;
};

// The inputs of the tab of kind type checked as "Générer" does, and the
// target path built (the SACEM archive's name with its order letter). The
// custom report (kind 3) takes its path and sort code from its own tab.
TVerificationRapport VerifierDemandeRapport(int type, const TReglagesRapportGlobal &r, const QString &nomRadio,
                                            const QString &fichierPersonnalise = {},
                                            const QString &codeTriPersonnalise = {});

// --- The end ---------------------------------------------------------------------

enum class TBoiteRapport { Aucune, Erreur, Information };

struct TFinRapport
{
    QStringList Lignes; // added to the log
    TBoiteRapport Boite = TBoiteRapport::Aucune;
    QString TexteBoite;
};

// The end of a job: the log's last lines and the box, from the stop request,
// the messages and whether the target exists.
TFinRapport TerminerRapport(bool arret, const TJournalRapport &journal, bool fichierExiste);

// The bar's position out of 500 (rounded up, 500 at most); 0 for an empty
// total.
int PositionProgression(qint64 traites, qint64 total);

// --- The worker ------------------------------------------------------------------

class TThreadRapportGlobal final : public TThreadTravail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadRapportGlobal)

public:
    // Called on the worker's thread; the core passes them on to the main
    // thread without waiting.
    struct TRappels
    {
        std::function<void(const QString &ligne)> Journal;
        std::function<void(int position, bool arretPossible)> Progression;
        std::function<void(const TFinRapport &fin)> Terminer;
        // The custom report's writer, with EcrireRapportPersonnalise's
        // arguments and result; empty: that function.
        std::function<TResultatRapportPerso(const QString &codeTri, qint64 premier, qint64 dernier,
                                            const QString &chemin,
                                            const std::function<void(qint64, qint64)> &progression,
                                            const std::function<bool()> &arretDemande, QString &erreur)>
            RapportPersonnalise;
    };

    // aujourdhui: any second of today (local Unix), for the SCPP header.
    TThreadRapportGlobal(const TDemandeRapport &demande, qint64 aujourdhui, TRappels rappels);

    // The Stop button: the job ends at its next row.
    void DemanderArretRapport() { m_arret = true; }
    bool ArretDemande() const { return m_arret || Termine(); }
    // Set at creation, cleared just before the end call.
    bool EnCours() const { return m_enCours; }

    qint64 Premier() const { return m_premier; }
    qint64 Dernier() const { return m_dernier; }

protected:
    void Executer() override;

private:
    void ecrireDeclaration();
    void ecrireRapportPersonnalise();
    void progression(qint64 traites, qint64 total);

    const int m_type;
    const qint64 m_premier;
    const qint64 m_dernier;
    const qint64 m_aujourdhui;
    const QString m_cible;
    const QString m_nomRadio;
    const QString m_code;
    const QString m_commentaire;
    TRappels m_rappels;
    std::atomic<bool> m_arret{false};
    std::atomic<bool> m_enCours{true};
    TJournalRapport m_journal;
    int m_position = -1;
};

// --- The core --------------------------------------------------------------------

// Lives on the main thread; every signal is emitted there.
class TRapportGlobal final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TRapportGlobal)

public:
    TRapportGlobal() = default;

    TReglagesRapportGlobal Reglages;
    // The custom report's tab ("Rapport personnalisé ..." keys).
    TReglagesRapportPerso ReglagesPerso;
    EmplacementThread<TThreadRapportGlobal> ThreadRapportGlobal;
    // Local Unix seconds; the clock when not set.
    std::function<qint64()> Maintenant;

    // Starts the job of a checked request (VerifierDemandeRapport) after
    // releasing the previous one; onglet is the tab's caption for the log's
    // first line. False when it could not start: the slot is empty again and
    // the page puts back Stop, the bar and "&Enregistrer".
    bool Generer(const TDemandeRapport &demande, const QString &onglet);
    // The Stop button, while a job runs.
    void Arreter();
    // "Générer" is enabled unless a job is running.
    bool GenerationPossible() const;

signals:
    // The log is emptied (a job starts).
    void JournalVide();
    // A line for the log: the first lines, warnings and advice as they come,
    // the end's lines.
    void LigneJournal(const QString &ligne);
    // The bar (out of 500) and whether Stop is enabled; the first one shows
    // Stop and the bar and hides "&Enregistrer".
    void Progression(int position, bool arretPossible);
    // The job ended, its lines logged: Stop and the bar are hidden,
    // "&Enregistrer" shown, the box shown when there is one, and "Générer"
    // enabled again.
    void RapportTermine(ondi::TBoiteRapport boite, const QString &texte);
    // "Générer" enabled or not (SACEM_CodeDeclarantChange).
    void GenerationPossibleChangee(bool possible);
};

} // namespace ondi
