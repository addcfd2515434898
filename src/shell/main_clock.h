// The main clock: what the one-second tick of the main window does, in its
// order, and the long operations that the quit command and the database
// maintenance ask about.
//
// The tick calls into features that live in other subsystems (titling, cron,
// advertising, the settings). It reaches them only through the hooks below,
// so the tick runs on a fake clock without a window; a hook left empty is a
// feature that is not there (it does nothing, or reads as "off"). What the
// window only shows (the tray icon, the recording indicators, the cron
// label) it announces through signals.
#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QtGlobal>

#include "foundation/database_copy_worker.h"

namespace ondi {

// --- Long operations --------------------------------------------------------

// The bits of the long-operations value.
constexpr int kOperationEnregistrement = 1; // a scheduled recording runs
constexpr int kOperationPodcast = 2;        // the podcast upload worker has not been asked to stop
constexpr int kOperationTelechargement = 4; // at least one download is running

// What counts as a long operation, and how each one is interrupted.
struct TOperationsLongues
{
    std::function<bool()> EnregistrementEnCours;
    std::function<bool()> EnvoiPodcastEnCours;
    std::function<bool()> TelechargementEnCours;

    std::function<void()> ArreterEnregistrement;
    std::function<void()> ArreterEnvoiPodcast;
    std::function<void()> ArreterTelechargements;

    // The sound-card test: a quit or a database replacement would cut its
    // file short, so the question asks about it too. It is no bit of the
    // value below, which the tray's images and the recording indicator
    // follow.
    std::function<bool()> TestEnregistrementEnCours;
    std::function<void()> ArreterTestEnregistrement;

    // The Yes/No question; true for Yes. Gets the message with its line breaks.
    std::function<bool(const QString &message)> Confirmer;

    // 0..7, the sum of the bits of the operations that run now.
    int OperationsLonguesEnCours() const;
    // True when nothing long runs (the value is 0 and no sound-card test
    // runs), or when the operator agrees to interrupt what runs. It only
    // asks: the caller may still ask its own questions, and a Cancel there
    // must leave everything running. False keeps everything running.
    bool PoserQuestionOperationLongues() const;
    // Stops what runs now; the caller calls it once its operation really
    // begins (the quit, a database replacement).
    void ArreterOperationsLongues() const;
};

// The tray icon's image order for a long-operations value: "0" when idle,
// "0,1" for a recording alone, "0,2,4,5" for uploads and downloads without a
// recording, "0,3,4,6" for a recording and something else.
QString OrdreImagesPlateau(int operations);

// --- The tick ---------------------------------------------------------------

// The weekly copy's file name for a moment (local Unix time): the product
// name and the language's short date with "/" turned into "-", ".db".
QString NomCopieHebdomadaire(qint64 maintenant);

// Runs and announces on the main thread (the window's timer).
class THorlogePrincipale final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(THorlogePrincipale)

public:
    THorlogePrincipale() = default;

    // 1. The title cycle with the recording and podcast scheduler.
    std::function<void(qint64 maintenant)> ExecuterCycleTitrage;

    // 2. Long operations, shared with the quit command.
    TOperationsLongues Operations;
    // The tray icon's image order and animation: signals below.

    // 3. The recording indicators: a signal below.

    // 4. Cron.
    std::function<bool()> CronActif;  // the cron tool is checked
    std::function<int()> PeriodeCron; // seconds between calls
    std::function<QString()> UrlCron;
    std::function<void()> LancerAppelCron;

    // 5. and 6. Advertising.
    std::function<void()> GererEcransPublicitaires;
    std::function<void()> LancerCalculPublicites;

    // 7. The daily re-planning request, made in the 00:00 minute.
    std::function<int()> JoursRecalculPublicites; // "Publicités Jours"
    std::function<void(qint64 debut, qint64 fin, int jours, int delaiSecondes)> DemanderRecalculPublicites;

    // 8. The weekly copy of the database, at 00:00 on Monday.
    std::function<bool()> ArchivageActif; // the option is checked and enabled
    std::function<QString()> DossierArchivage;
    // Copies the program's database to the path; by default the online
    // backup of the open connection in ThreadCopieHebdomadaire (or of the
    // file when none is open).
    std::function<bool(const QString &destination)> CopierBase;
    EmplacementThread<TThreadCopieBase> ThreadCopieHebdomadaire;

    // 9. The settings.
    std::function<void()> EnregistrerParametres;
    std::function<qint64()> DerniereSauvegardeParametres; // local Unix time

    // The tick (the main window's timer, once a second). maintenant is the
    // local Unix time of the tick.
    void HorlogeTimer(qint64 maintenant);

    // A change of the cron URL or period: the next tick calls at once.
    void ReinitialiserCron() { m_compteurCron = -1; }
    // A call made out of turn ("&Envoyer maintenant"): the period counts
    // from it (0).
    void DefinirCompteurCron(int compteur) { m_compteurCron = compteur; }

    // The state the tick carries from one second to the next.
    int CompteurCron() const { return m_compteurCron; }
    int PhaseEnregistrement() const { return m_phaseEnregistrement; }
    bool RecalculDemande() const { return m_recalculDemande; }
    bool ArchivageFait() const { return m_archivageFait; }

signals:
    // 2. The tray icon's image order and animation, announced only on change.
    void DefinirOrdreImagesPlateau(const QString &ordre);
    void DefinirAnimationPlateau(bool anime);
    // 3. The recording indicators (TitreRecord beside the on-air title,
    // TitreRecord2 on the recording page and the counters window's): shown
    // or hidden together; the recording page decides whether its own applies
    // to the broadcast it shows.
    void MontrerIndicateursEnregistrement(bool visibles);
    // 4. The cron countdown label (empty: hidden).
    void AfficherLabelAppel(const QString &texte);

private:
    void animerPlateau(int operations);
    void clignoterEnregistrement(int operations);
    void executerCron();
    void demanderRecalculQuotidien(qint64 maintenant, bool minuitPile);
    // True when the tick ends here (a backup minute).
    bool archiverHebdomadaire(qint64 maintenant, bool minuitPile);
    void enregistrerSiDu(qint64 maintenant);

    QString m_ordreImages;          // nothing assigned yet
    int m_anime = -1;               // -1: not set yet, else 0 or 1
    int m_compteurCron = -1;        // PageCron's Tag
    int m_phaseEnregistrement = 0;  // TitreRecord's Tag
    bool m_recalculDemande = false; // Pub_Outil's Tag
    bool m_archivageFait = false;   // Options_Option4's Tag
    qint64 m_derniereTentative = 0; // the last periodic save tried, 0: none
};

} // namespace ondi
