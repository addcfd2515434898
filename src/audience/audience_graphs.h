// The graph jobs of the audience tab as one core: the four worker slots, the
// start of a job for a chart, an archive or an upload, and the schedule of
// the web upload of the day's graph (today's, and yesterday's final one
// after a date change). Lives on the main thread; the page shows what it
// announces.
#pragma once

#include "audience/audience_lists.h"
#include "audience/audience_settings.h"
#include "audience/graph_worker.h"

#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

namespace ondi {

// A failed upload is tried again this long after (seconds).
inline constexpr qint64 kDelaiNouvelEssaiUpload = 600;

class TGraphiquesAudience final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TGraphiquesAudience)

public:
    // The lists and the settings belong to the program and outlive this
    // object.
    TGraphiquesAudience(TListesAudience &listes, TReglagesAudience &reglages);
    // Stops the jobs under way (waiting for them).
    ~TGraphiquesAudience() override;

    // Registered by the shell as "ThreadsGraphique[0]" to "[3]"; the index
    // is the job's mode.
    std::array<EmplacementThread<TThreadGraphique>, kNombreThreadsGraphique> ThreadsGraphique;
    // Every second from the end of the start (the program starts it once
    // the servers are loaded); off while an upload runs.
    QTimer HorlogeProgrammationUploadGraphe;
    // The moment of the last upload (local Unix seconds), in memory only:
    // an upload runs soon after each start when configured.
    qint64 DerniereMiseAJourGraphe = 0;
    int DelaiLectureUploadMs = kDelaiLectureUploadMs;

    // --- What the core asks of the rest of the program (optional) ---
    std::function<qint64()> Maintenant; // local Unix seconds

    // Starts the job of a mode for a request (its server is an index in the
    // servers, -1 for all); nullptr when it could not start.
    TThreadGraphique *LancerGraphique(int mode, const TInfosGraphiquesMini &infos);
    // Any job of that mode under way.
    bool GraphiqueOccupe(int mode) const;

    // The upload timer's handler.
    void HorlogeProgrammationUploadGrapheTimer();
    // "Forcer màj" of the storage group and the timer: sends today's graph
    // (yesterday's first after a date change) when the address is http or
    // https and no upload runs. True when a job started.
    bool EnvoyerGraphiquesWeb();
    bool UploadEnCours() const { return m_uploadEnCours; }

    // The server of an index in the list, or nullptr.
    const TServeur *ServeurIndex(int index) const;

signals:
    // A day's curves for a screen chart (modes 1 and 2), or a day's file
    // written (modes 0 and 3); emitted on the main thread during the job.
    void JourGraphique(int mode, qint64 jour, const TCourbesJour &courbes);
    // The end of a job: stopped on request, and whether a day's file failed.
    void FinGraphique(int mode, bool arrete, bool erreurEnregistrement);
    // The enabled state of the storage group's "Forcer màj".
    void ActiverForcerMAJ(bool actif);

private:
    qint64 maintenant() const;
    void terminerUpload(const TThreadGraphique &travail);
    void reprendreProgrammation();

    TListesAudience &m_listes;
    TReglagesAudience &m_reglages;
    std::unique_ptr<QTemporaryDir> m_dossierUpload;
    bool m_uploadEnCours = false;
    bool m_reprendreProgrammation = false;
};

} // namespace ondi
