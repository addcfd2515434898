// The podcast queue: the transfers waiting for, running or failed in their
// upload to the station's FTP server, their storing in `podcasting`, the
// scheduler the title cycle drives each second, the upload worker's slot and
// the handling of its reports; the settings of the podcast pages with their
// keys; and the names made fit for the web.
//
// Threads: every method is for the main thread. The worker
// (podcast_upload.h) reports through queued signals.
#pragma once

#include "audience/alert_settings.h"

#include "foundation/configuration_keys.h"
#include "foundation/workers.h"
#include "media/broadcast_recording_settings.h"
#include "media/media_lists.h"
#include "media/podcast_upload.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

namespace ondi {

// --- Names and lines (pure) -----------------------------------------------------------

// Accented letters to their plain ones (the 54 pairs of the Windows-1252
// page, "œ" to "oe"), anything but digits, ASCII letters and "." to "_",
// runs of "_" to one, trimmed and in lower case.
QString NomWebCompatible(const QString &nom);

// "<file name>=<status>": "Echec" (STRING372), "En cours..." (STRING373) or
// the day name, the date without its year and "- HH:mm".
QString LignePodcast(const TPodcast &podcast);

// The time of a transfer added by hand at maintenant (local Unix seconds):
// with a fixed hour (minutes of the day, -1 none) today at that hour when the
// current minute is earlier, else tomorrow; otherwise an hour later, the
// seconds dropped.
qint64 DatePodcastManuel(qint64 maintenant, int heureFixeMinutes);

// --- Settings ----------------------------------------------------------------------------

// One defaults page ("Podcasts émissions" or "Podcasts manuels").
struct TReglagesPodcastDefaut
{
    bool WebCompatible = false; // ..._Option1
    bool HeureFixe = false;     // ..._Option2
    int Heure = 0;              // ..._Option2_Heure: minutes of the day
    QString RepertoireFTP;      // ..._Option3

    int HeureFixeMinutes() const { return HeureFixe ? Heure : -1; }
};

struct TReglagesPodcasts
{
    TReglagesFTP FTP;
    TReglagesPodcastDefaut Emissions;
    TReglagesPodcastDefaut Manuels;

    // What the recordings take from the "Podcasts émissions" page.
    TReglagesPodcastEmissions ReglagesEmissions() const
    {
        return {Emissions.WebCompatible, Emissions.HeureFixeMinutes(), Emissions.RepertoireFTP};
    }
};

TClesConfiguration ClesConfigurationPodcasts(TReglagesPodcasts &reglages);

// --- The queue ------------------------------------------------------------------------

class TPodcasts final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPodcasts)

public:
    // liste must outlive this object.
    explicit TPodcasts(TListe<TPodcast> &liste, QObject *parent = nullptr);
    // Cancels and releases the upload.
    ~TPodcasts() override;

    TReglagesPodcasts Reglages;
    // The podcast alert's boxes and address: the alert dispatcher's, once
    // the program core points this at them (a copy of its own until then).
    TReglagesAlerte AlerteLocale;
    TReglagesAlerte *Alerte = &AlerteLocale;
    EmplacementThread<TThreadPodcastingFTP> ThreadPodcastingFTP;

    QList<TPodcast> &Liste() { return m_liste.elements; }
    int IndexId(qint64 id) const;

    // --- Hooks ---
    std::function<qint64()> Maintenant; // local Unix seconds
    // A line for Podcast_Journal (empty: a separator).
    std::function<void(const QString &texte)> Journal;
    // The podcast alert, kind 3 (the alert dispatcher).
    std::function<void(bool fenetre, bool url, bool uneFois, const QList<QPair<QString, QString>> &paires, int type,
                       const QString &adresse)>
        DeclencherAlerte;

    // --- The scheduler and the worker ---
    // The first waiting transfer, in list order, whose time has come starts
    // when no upload runs.
    void PlanifierPodcasts(qint64 maintenant);
    // Starts the upload of that row when none runs and none is being
    // stopped; false when it did not.
    bool LancerEnvoiPodcast(int index);
    // Cancels the upload and returns once its worker has ended. The wait
    // runs the event loop (the window stays alive); the program's end cuts
    // it short.
    void ArreterEnvoiPodcast();
    // An upload runs and has not been told to stop.
    bool EnvoiPodcastEnCours() const;
    // The running transfer's id, -1 none.
    qint64 IdEnCours() const;

    // --- Storing ---
    // A transfer with Id -1 is inserted and takes its id; otherwise, with
    // echec, only its state becomes -1 in the row; without, the row takes
    // all of it, waiting again (the pages give the values). Then the list is
    // put in time order. Returns the row's index, -1 when it was not stored.
    int EnregistrerInfosPodcast(TPodcast podcast, bool echec);
    // The row leaves `podcasting` and the list.
    bool SupprimerPodcast(qint64 id);
    // A transfer chosen by hand, with the manual defaults; stored.
    int AjouterPodcastManuel(const QString &fichier);

    // --- The worker's reports (7024 to 7026) ---
    void WMPodcastDebut(qint64 id, qint64 total);
    void WMPodcastProgression(qint64 id, qint64 envoye);
    void WMPodcastFin(qint64 id, int resultat);

signals:
    void ListeModifiee();
    // The row to select and show after a store, -1 for the current one.
    void Selectionner(qint64 id);
    void DebutEnvoi(qint64 id);
    void Progression(qint64 id, qint64 position, qint64 total);
    void FinEnvoi(qint64 id);

private:
    void finThread();
    void trier();

    TListe<TPodcast> &m_liste;
    qint64 m_total = 0;
    // ArreterEnvoiPodcast waits for the worker it cancelled.
    bool m_arretEnCours = false;
};

} // namespace ondi
