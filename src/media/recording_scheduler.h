// The recording of broadcasts: the engine as the scheduler drives it, the
// scheduler the title cycle drives once a second, and the 10-second
// sound-card test (sound_card_test.cpp). The recording sources are in
// recording_sources.h, the names of the recordings in recording_names.h and
// the per-broadcast settings in broadcast_recording_settings.h (all included
// here for the users of the scheduler).
//
// Everything runs on the main thread but the capture itself. The engine, the
// clock, the folder and file checks, the tag writer and the file reader are
// hooks, so the scheduler runs without audio hardware (the defaults are the
// real ones).
#pragma once

#include "media/media_lists.h"
#include "media/audio_files.h"
#include "media/audio_services.h"
#include "media/broadcast_recording_settings.h"
#include "media/recording_engine.h"
#include "media/recording_names.h"
#include "media/recording_sources.h"
#include "titling/broadcasts.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace ondi {

// --- The engine as the scheduler drives it -------------------------------------------

struct TDemandeEnregistrement
{
    TParametresEnregistrement Parametres;
    // A scheduled recording's broadcast data.
    QString NomEmission;
    bool Podcast = false;
    QString RepertoireFTP;
    QString NomFTP; // expanded
    int DelaiPodcast = 0;
    qint64 Debut = 0;
    // The test's first step, called on the main thread once the capture is set up.
    std::function<void()> DebuterTestCarteSon;
};

// One capture with its encoder. Destroying it releases it: the capture is
// stopped and the encoder ended if that had not been done.
class TEnregistreur
{
public:
    virtual ~TEnregistreur() = default;
    // False when the recording could not be started.
    virtual bool Demarrer() = 0;
    // Stops the capture and waits for the encoder to finish the file.
    virtual void ArreterCapture() = 0;
};

using FabriqueEnregistreur = std::function<std::unique_ptr<TEnregistreur>(const TDemandeEnregistrement &)>;

// The real one: a TThreadEnregistrement per recording.
std::unique_ptr<TEnregistreur> CreerEnregistreurMoteur(const TDemandeEnregistrement &demande);

// A worker slot of the recordings: the recording and what it was asked.
struct TEmplacementEnregistrement
{
    std::unique_ptr<TEnregistreur> Travail;
    TDemandeEnregistrement Demande;

    explicit operator bool() const { return Travail != nullptr; }
};

// --- The scheduler and the sound-card test --------------------------------------------

class TEnregistrementsEmissions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TEnregistrementsEmissions)

public:
    // emissions must outlive this object.
    explicit TEnregistrementsEmissions(TEmissions &emissions, QObject *parent = nullptr);
    // Releases both recordings (no encoder is left behind).
    ~TEnregistrementsEmissions() override;

    // --- State ------------------------------------------------------------------

    // The index in Emissions of the broadcast being recorded, -1 none.
    int EmissionEnregistree = -1;
    TEmplacementEnregistrement ThreadEnregistrement;
    TEmplacementEnregistrement ThreadTestEnregistrement;
    QList<TRecordPeripherique> PeripheriquesEnregistrement;
    TReglagesPodcastEmissions ReglagesPodcast;
    // The program's name without extension: the test file's name (taken from
    // the running program when there is one).
    QString NomExecutable = QStringLiteral("ondivelkaster");

    // --- Hooks (defaults are the real facilities) -----------------------------------

    std::function<qint64()> Maintenant; // local Unix seconds
    std::function<QString()> NomRadio;  // Options_NomRadio
    // The page's channels, sample rate and bit rate as shown: what a source
    // with missing keys records with.
    std::function<TSourceEnregistrement()> SourceAffichee;
    FabriqueEnregistreur Fabrique;
    std::function<bool(const QString &dossier)> DossierExiste;
    std::function<bool(const QString &fichier)> FichierExiste;
    std::function<quint64(const QString &fichier)> TailleFichier;
    std::function<bool(const QString &fichier, const TListIDMP3 &tags)> EcrireTag;
    std::function<TInfosFichierAudio(const QString &fichier)> InfosFichier;
    std::function<QString()> DossierBureau;
    // The transfers in memory, when the shell has them: a queued recording
    // joins them as it is stored.
    TListe<TPodcast> *ListePodcasts = nullptr;
    // Stores a new transfer (default: its row in `podcasting`, then ListePodcasts).
    std::function<void(TPodcast &podcast)> AjouterPodcast;

    // The test's results: kind 0 error, 1 question, 2 warning question; true for Yes.
    enum TTypeMessage { kMessageErreur = 0, kMessageConfirmation = 1, kMessageAvertissement = 2 };
    std::function<bool(int type, const QString &texte)> Message;

    // --- The scheduler ----------------------------------------------------------------

    // The title cycle's step: emission is the running broadcast, -1 none.
    void PlanifierEnregistrement(int emission, qint64 maintenant);
    void DemarrerEnregistrement(int emission, qint64 maintenant);
    void DemarrerEnregistrement(int emission) { DemarrerEnregistrement(emission, Maintenant()); }
    void ArreterEnregistrement(qint64 maintenant);
    void ArreterEnregistrement() { ArreterEnregistrement(Maintenant()); }
    bool EnregistrementEnCours() const { return EmissionEnregistree != -1; }
    // EmissionEnregistree after a broadcast listed before the recorded one
    // was added or deleted: the recording follows its broadcast by id, so
    // the list moving under it neither stops nor splits it.
    int SuivreEmissionEnregistree();

    // The broadcast's settings were saved: stored in memory, and a broadcast
    // whose folder was missing may be tried again.
    void ReglagesEmissionEnregistres(qint64 id, const TReglagesEnregistrementEmission &reglages);

    // Stop and release (the shutdown's worker slots). Releasing the test
    // also ends its countdown without a report.
    void LibererThreadEnregistrement();
    void LibererThreadTestEnregistrement();

    // --- The sound-card test ----------------------------------------------------------

    // Starts a 10-second recording into a free name on the desktop. The
    // parameters' file is chosen here.
    void TesterSource(TParametresEnregistrement parametres);
    QString FichierTest(const QString &dossier) const;
    void DebuterTestCarteSon();
    void HorlogeTestCarteSonTimer();
    const QTimer &HorlogeTestCarteSon() const { return m_horlogeTest; }
    bool TestEnCours() const { return m_horlogeTest.isActive() || bool(ThreadTestEnregistrement); }

signals:
    // Every signal is emitted on the main thread (the scheduler's steps, and
    // the test's first step through the worker's synchronous call).

    // The countdown value to show on the test button (which stays disabled).
    void CompteARebours(int reste);
    void TestCarteSonDebute();
    void TestCarteSonTermine();
    // A line for Podcast_Journal.
    void Journal(const QString &texte);
    // A recording started or stopped: the broadcasts page locks or unlocks
    // the times of the recorded broadcast.
    void VerrouillerHorairesEnregistrement();
    // The operator asked to open the test's file.
    void OuvrirFichier(const QString &fichier);

private:
    void terminerTest();
    // The recorded broadcast is still at EmissionEnregistree.
    bool emissionEnregistreePresente() const;
    void liberer(TEmplacementEnregistrement &emplacement);
    void journal(const QString &texte);
    void verrouiller();

    TEmissions &m_emissions;
    qint64 m_idEmissionEnregistree = 0; // the recorded broadcast's id
    QTimer m_horlogeTest;
    int m_compteTest = 0;
};

} // namespace ondi
