// The history update of the run: each change of the title on air is handed
// to a worker that records it, then the main thread writes the history
// archive line and tells the grids. Records run one at a time, in the order
// of the title changes: a change seen while a record still runs (the
// database held by a long batch) waits its turn with its own moment.
#pragma once

#include "foundation/configuration_keys.h"
#include "foundation/workers.h"
#include "history/artist_report.h"
#include "history/general_report.h"
#include "history/history_grid.h"
#include "history/history_publication_timer.h"
#include "history/history_recording.h"
#include "history/playlist_maintenance.h"
#include "history/playlist_reading.h"
#include "history/shared_upload.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>

namespace ondi {

// The history archive: one file a day, a week or a month.
enum : int {
    kArchivageJamais = 0,
    kArchivageJour = 1,
    kArchivageSemaine = 2,
    kArchivageMois = 3,
};

struct TReglagesHistorique
{
    // "Historique ignorer": during a broadcast, the titles read are recorded
    // as "no known title".
    bool IgnorerMiseAJourEmission = false;
    // "Playlist historique archivage dossier", without its final "/".
    QString ArchivageRepertoire;
    // "Playlist historique archivage fréquence", one of kArchivage*.
    int ArchivageFrequence = kArchivageJamais;
    // "Playlist colonnes": the titles grid's layout text (order, widths and
    // sort ranks, see AnalyserColonnesPlaylist); the grid writes it back.
    QString DispositionPlaylist;
    // "Playlist Infobulles": the declaration icons and balloons of the
    // titles grid's header.
    bool InfobullesPlaylist = true;
    // "Playlist avertissement": the titles grid's confirmations are skipped
    // and taken as accepted.
    bool IgnorerAvertissementPlaylist = false;
    // The publication of the recent history: "Historique minutes" between
    // two publications (1 to 600), "Historique option fichier" and
    // "Historique fichier" for the file on disk, "Historique option URL" and
    // "Historique URL" for the post to the companion script.
    int MinutesPublication = 5;
    bool OptionFichierPublication = false;
    QString FichierPublication;
    bool OptionURLPublication = false;
    QString URLPublication;
    // The history page's period: "Historique affichage" (true: "Aujourd'hui",
    // else the day "Historique affichage jour", local Unix seconds) and
    // "Historique jours" (1 to 7), which the publication uses too.
    bool AffichageAujourdhui = true;
    qint64 AffichageJour = 0;
    int JoursHistorique = 1;
    // "Historique colonne 1" to "3": the history grid's column widths; 0
    // gives the column a third of the grid.
    int ColonnesHistorique[3] = {0, 0, 0};
    // The page "Import/Export".
    TReglagesImportExport ImportExport;
};

// The configuration keys of the history recording, its archive and the
// titles grid.
TClesConfiguration ClesConfigurationHistorique(TReglagesHistorique &r);

// The day whose date names the archive file of a row dated jour: the day
// itself, the Monday of its week, or the first day of its month. Invalid
// for "Jamais" or an unknown frequency.
QDate DateReferenceArchive(int frequence, const QDate &jour);
// The archive file's name for a row dated date (local Unix seconds), e.g.
// "Ondivelkaster 15-12-2026.log"; empty when no file is kept.
QString NomFichierArchiveHistorique(int frequence, qint64 date);
// The archive line of a played title: its date in seconds, the date and
// time, the artist and the title, tab-separated and ended by CR LF, in
// Windows-1252.
QByteArray LigneArchiveHistorique(const TNouveauTitre &titre);
// Appends the line of a played title to its archive file when the archive
// is on, its folder exists and the title is known. False when nothing was
// written (errors are not reported further).
bool EcrireLigneArchiveHistorique(const TReglagesHistorique &reglages, const TNouveauTitre &titre);

// One record, run off the main thread. It runs to its end, waiting for a
// database another program keeps locked, unless the run ends first; its
// result reaches the main thread through the synchronous call.
class TThreadMiseAJourHistorique final : public TThreadTravail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadMiseAJourHistorique)

public:
    // Between two tries of a record met by another program's write lock.
    static constexpr int kPauseBaseVerrouilleeMs = 200;

    using Terminer = std::function<void(const TInfoMiseAJourHistorique &)>;
    TThreadMiseAJourHistorique(const TDecoupeTitre &titre, bool inconnu, qint64 date, int auditeurs, Terminer terminer);

    // A title change seen is a title change kept: the end of the run gives
    // the record its last try (a few short statements).
    bool FinitSesEcritures() const override { return true; }

protected:
    void Executer() override;

private:
    TDecoupeTitre m_titre;
    bool m_inconnu;
    qint64 m_date;
    int m_auditeurs;
    Terminer m_terminer;
};

// Lives on the main thread and announces there (after an immediate record,
// or in the record worker's synchronous call).
class TMiseAJourHistorique final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMiseAJourHistorique)

public:
    TMiseAJourHistorique() = default;

    TReglagesHistorique Reglages;

    // The last update not skipped by the 60-second rule (local Unix seconds).
    qint64 DerniereMiseAJourHistorique = 0;
    // Set by the history import for its whole run: nothing is recorded.
    bool ImportHistoriqueEnCours = false;
    // The batch operations on titles and history, and the import that sets
    // ImportHistoriqueEnCours.
    TMaintenancePlaylist Maintenance{ImportHistoriqueEnCours};
    // The titles grid's whole readings, off the window's thread.
    TLecturePlaylist LecturePlaylist;
    // The title last created, for the playlist grid.
    TNouveauTitre NouveauTitre;
    EmplacementThread<TThreadMiseAJourHistorique> ThreadMiseAJourHistorique;
    // The declaration files and the custom report of a period.
    TRapportGlobal RapportGlobal;
    // The upload of the ready titles to the publisher's shared database.
    TEnvoiBDD EnvoiBDD;
    // The history grid's refresh timer, and the publication of the recent
    // history; both read the settings above.
    THorlogeHistorique HorlogeHistorique{Reglages};
    TPublicationHistorique Publication{Reglages};
    // The per-artist report and the artist name search.
    TRapportArtiste RapportArtiste;

    // --- What the update asks of the rest of the program (each optional) ---
    std::function<qint64()> Maintenant;                        // local Unix seconds
    std::function<QString(const QString &titre)> FiltrerTitre; // the title filters
    std::function<int()> IndexEmissionEnCours;                 // -1 when none
    std::function<int()> TotalAuditeurs;                       // -1 when unknown

    // A change of the raw title, or the marker. Immediat records on the
    // calling (main) thread, after the records still running or waiting;
    // otherwise a worker records it, once those before it have ended.
    void MettreAJourHistorique(const QString &Titre, bool Immediat);
    // Title changes seen and not recorded yet: the one running included.
    int EnregistrementsEnCours() const
    {
        return int(m_enAttente.size()) + (ThreadMiseAJourHistorique.Occupe() ? 1 : 0);
    }
    // Main thread, after a record that created a title or added a row.
    void TerminerMiseAJourHistorique(const TInfoMiseAJourHistorique &Info);
    // The end of the run: the records still running or waiting, then the
    // end marker, recorded at once.
    void MarquerFin();

signals:
    void TitreAjoute(const TNouveauTitre &titre); // the playlist grid
    void DiffusionAjoutee();                      // the history grid
    // The window's journal, in the language in force: once when the records
    // start failing, once when a play is recorded again.
    void Journal(const QString &texte);

private:
    qint64 maintenant() const;

    // Set by a failed record, cleared by the next record that wrote a row.
    bool m_enregistrementEnEchec = false;

    // A title change waiting for the record before it to end, with what was
    // known when it was seen.
    struct TEnregistrementEnAttente
    {
        TDecoupeTitre Titre;
        bool Inconnu = false;
        qint64 Date = 0;
        int Auditeurs = -1;
    };
    std::deque<TEnregistrementEnAttente> m_enAttente;
    // The records still running or waiting, ended on the main thread: the
    // one running within ArreterThread()'s bound, those waiting written here
    // in their order.
    void terminerEnregistrements();
    // Hands the next waiting change to a worker when none runs (again at
    // the end of each record's thread).
    void lancerEnregistrement();
};

} // namespace ondi
