// The batch work on the titles database and the history: merges, links,
// copies of a value, duration estimates, deletions, the clearing, the name
// splits and swaps, and the export and import of titles, artists and
// history through a separate SQLite file. Each operation runs in one
// worker inside one transaction, with progress and a stop.
//
// The operations themselves (ExecuterMaintenance) are widget-free and run
// on the calling thread, so they are tested without a worker; the worker
// adds the thread, the queued progress and the end step on the main thread.
#pragma once

#include "foundation/configuration_keys.h"
#include "foundation/workers.h"
#include "history/playlist_query.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ondi {

// The page "Import/Export": what it exports or imports, and where.
struct TReglagesImportExport
{
    bool TitresArtistes = true;    // "Données des titres et artistes"
    bool TitresComplet = true;     // "Playlist complète", else the titles marked ready
    bool Historique = true;        // "Données d'historique"
    bool HistoriqueComplet = true; // "Historique complet", else Debut to Fin
    qint64 Debut = 0;              // local Unix seconds; today 00:00 by default
    qint64 Fin = 0;
    QString Fichier;
};
// "Playlist Import Export ..." keys.
TClesConfiguration ClesConfigurationImportExport(TReglagesImportExport &r);

// The operations.
enum : int {
    kMaintenanceExport = 0,
    kMaintenanceImport = 1,
    kMaintenanceFusionTitres = 2,
    kMaintenanceFusionArtistes = 3,
    kMaintenanceLierTitres = 4,
    kMaintenanceCopierValeur = 5,
    kMaintenanceDurees = 6,
    kMaintenanceSupprimer = 7,
    kMaintenanceVider = 8,
    kMaintenanceNomPrenom = 9,
    kMaintenancePermuter = 10,
};

// The bits of TRequeteMaintenance::Options.
enum : int {
    kOptionTitresComplet = 1, // every title and artist
    kOptionTitresPrets = 2,   // the titles marked ready (traite not 0)
    kOptionHistorique = 4,
};

// What an operation works on, copied when its worker is created.
struct TRequeteMaintenance
{
    int Operation = 0;
    QList<qint64> Ids;
    int Colonne = 0; // column kind of the titles grid
    qint64 IdCible = 0;
    qint64 IdSelection = 0; // the title selected in the grid at the end
    QString Fichier;
    int Options = 0;
    qint64 DateDebut = 0; // local Unix seconds; 0: the whole history
    qint64 DateFin = 0;
};

// The questions of an import, asked on the main thread while no
// transaction is held. Each may be left empty: the error box is then only
// logged, and every question is taken as accepted (Yes, OK).
struct TQuestionsImport
{
    // The refusal box (STRING511).
    std::function<void(const QString &texte)> Erreur;
    // Yes / No / Cancel: 1 Yes, 0 No, -1 Cancel.
    std::function<int(const QString &texte)> OuiNonAnnuler;
    // OK / Cancel: true for OK.
    std::function<bool(const QString &texte)> OkAnnuler;
};

// The state of one operation while it runs.
struct TMaintenance
{
    TRequeteMaintenance Requete;
    TQuestionsImport Questions;
    // The database's own file, compared by canonical path: an import or
    // export never works on it.
    QString FichierBase;
    // Where the work copy of an import file is made.
    QString DossierTemporaire;

    bool Remplacer = false;
    bool Erreur = false;
    // Set once the operation may have changed titles or artists (every
    // operation but the export; an import only once it has committed):
    // the titles grid is read again only then.
    bool TitresModifies = false;
    // The titles grid's order when the operation started (empty: the grid
    // reads its rows itself), and its rows read again in that order by the
    // worker after an operation that changed titles, so that the window
    // only swaps them in.
    QString OrdrePlaylist;
    std::optional<QList<TLignePlaylist>> LignesPlaylist;
    int Total = 0;
    int Avancement = 0;
    QString LibelleProgression;
    // Set from any thread; read between steps.
    std::atomic<bool> Arret{false};

    // Called after each step (Avancement already counted), on the working
    // thread and outside any wait on the main thread.
    std::function<void()> Progression;
};

// "Assigner NOM puis PRENOM" (kind 5) and "Assigner PRENOM puis NOM" (6).
struct TDecoupeNomPrenom
{
    QString Nom;
    QString Prenom;
};
// Runs of blanks reduced to one and the text trimmed; exactly two words are
// split (kind 6: first name first, any other kind: name first); otherwise
// both parts stay empty.
TDecoupeNomPrenom DecouperNomPrenom(int colonne, const QString &texte);

// Deletes every artist no title refers to.
void SupprimerArtistesOrphelins();

// The history period's first and last rows with a known title in a
// history table ("main" or "DBTemp"), with their title and artist; empty
// Trouve when there is none.
struct TBornesHistorique
{
    bool Trouve = false;
    qint64 DateDebut = 0;
    qint64 DateFin = 0;
    QString Premier; // "title - artist" (the artist left out when "*")
    QString Dernier;
};
TBornesHistorique BornesHistorique(const QString &schema, qint64 dateDebut, qint64 dateFin);
// The two rows as the questions list them: " - " date " : " title, a line
// break, " - ...", a line break, and the last row.
QString TexteBornesHistorique(const TBornesHistorique &bornes);

// Runs the operation on the calling thread and never throws: a failure
// sets Erreur. Operations 2 to 10 keep what was done before a stop or an
// error; the import keeps nothing then. Must not be called while the
// calling thread holds a transaction for operations 0 and 1 (they attach
// a file, which SQLite refuses inside one).
void ExecuterMaintenance(TMaintenance &m);

// Told after each step, on the worker's thread: steps done, steps in all,
// the import's label.
using TProgressionMaintenance = std::function<void(int avancement, int total, const QString &libelle)>;

// The worker of one operation.
class TThreadMaintenancePlaylist final : public TThreadTravail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadMaintenancePlaylist)

public:
    // terminer runs on the main thread once the operation has ended,
    // whatever happened.
    TThreadMaintenancePlaylist(std::unique_ptr<TMaintenance> maintenance, TProgressionMaintenance progression,
                               std::function<void(TMaintenance &)> terminer);
    ~TThreadMaintenancePlaylist() override;

    TMaintenance &Etat() { return *m_maintenance; }

protected:
    void Executer() override;

private:
    std::unique_ptr<TMaintenance> m_maintenance;
    TProgressionMaintenance m_progression;
    std::function<void(TMaintenance &)> m_terminer;
};

// The maintenance of the run: its slot, the worker's start and its end.
// Main thread only.
class TMaintenancePlaylist final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMaintenancePlaylist)

public:
    // importEnCours is the history's ImportHistoriqueEnCours: set for the
    // whole of an import, so that nothing is recorded meanwhile.
    explicit TMaintenancePlaylist(bool &importEnCours);
    ~TMaintenancePlaylist() override;

    EmplacementThread<TThreadMaintenancePlaylist> ThreadMaintenancePlaylist;
    TQuestionsImport Questions;
    // Where import work copies go (the system's temporary folder when
    // empty).
    QString DossierTemporaire;
    // The titles grid's order, asked when a job starts (see
    // TMaintenance::OrdrePlaylist); empty or unset: the grid reads its rows
    // itself at the end.
    std::function<QString()> OrdrePlaylist;

    // Stops the previous worker, then starts this one. False when it could
    // not be started (Termine is then announced at once, without an error:
    // the page puts its controls back).
    bool LancerMaintenancePlaylist(const TRequeteMaintenance &requete);
    bool EnCours() const { return ThreadMaintenancePlaylist.Occupe(); }
    // The stop of the running operation (both stop buttons).
    void Arreter();
    // The rows the worker read for the titles grid; only while Termine is
    // emitted, and once.
    std::optional<QList<TLignePlaylist>> PrendreLignesPlaylist() { return std::exchange(m_lignesPlaylist, {}); }

signals:
    void Demarre(int operation);
    void Progression(int operation, int avancement, int total, const QString &libelle);
    // The end step: the grid is resumed (read again only when
    // titresModifies, from PrendreLignesPlaylist when the worker read the
    // rows), IdSelection selected, the error box shown when erreur.
    void Termine(int operation, qint64 idSelection, bool erreur, bool titresModifies);

private:
    void terminer(TMaintenance &m);

    std::optional<QList<TLignePlaylist>> m_lignesPlaylist;

    bool &m_importEnCours;
};

} // namespace ondi
