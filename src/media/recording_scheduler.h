// The recording of broadcasts: the two recording sources kept in the
// configuration table, the per-broadcast recording settings of `emissions`,
// the scheduler the title cycle drives once a second, and the 10-second
// sound-card test.
//
// Everything runs on the main thread but the capture itself. The engine, the
// clock, the folder and file checks, the tag writer and the file reader are
// hooks, so the scheduler runs without audio hardware (the defaults are the
// real ones).
#pragma once

#include "foundation/lists.h"
#include "media/audio_files.h"
#include "media/audio_services.h"
#include "media/recording_engine.h"
#include "titling/broadcasts.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

namespace ondi {

// --- Recording sources ------------------------------------------------------------

constexpr int kNombreSourcesEnregistrement = 2; // numbered 0 and 1
inline constexpr std::array<int, 9> kBitratesEnregistrement = {80, 96, 112, 128, 160, 192, 224, 256, 320};
inline constexpr std::array<int, 5> kEchantillonnagesEnregistrement = {22050, 24000, 32000, 44100, 48000};

// Captions shared by the page and the sound-card test's report.
extern const QString kLegendeMono;      // "Mono"
extern const QString kLegendeStereo;    // "Stéréo"
extern const QString kLegendeFrequence; // "Fréquence :"
extern const QString kLegendeBitrate;   // "Bitrate :"

// "Enregistrement <source> <champ>".
QString CleSourceEnregistrement(int source, const QString &champ);

// One source as stored: names and numbers kept as the text shown.
struct TSourceEnregistrement
{
    QString Peripherique;
    QString Entree;
    int Canaux = 2;          // 1 mono, 2 stereo
    QString Echantillonnage; // Hz
    QString Bitrate;         // kbit/s

    bool operator==(const TSourceEnregistrement &) const = default;
};

// Each key missing from the table takes the value of defauts.
TSourceEnregistrement LireSourceEnregistrement(int source, const TSourceEnregistrement &defauts = {});
// The five keys in one (nested) transaction, all or none. Throws ErreurBase,
// on a failed commit too.
void EcrireSourceEnregistrement(int source, const TSourceEnregistrement &valeurs);

// What the page shows for a source with nothing stored: the first device and
// input, stereo, the highest rate and bit rate.
TSourceEnregistrement SourceParDefaut();

// The device stored under that name, else the first; nullptr for an empty list.
const TRecordPeripherique *ChercherPeripherique(const QList<TRecordPeripherique> &peripheriques, const QString &nom);
// The input of that name, else the first; empty when the device has none.
QString ChercherEntree(const TRecordPeripherique &peripherique, const QString &nom);

// --- Names --------------------------------------------------------------------------

// The pattern proposed for a broadcast: its name, a blank and the language's
// short date format with "-" for "/", between backslashes.
QString ModeleProposeEmission(const QString &nomEmission);
// chemin when no such file exists, else the same name followed by " (n)"
// before the extension, with the first n from 2 that is free. Recordings
// never overwrite an earlier one this way.
QString NomFichierLibre(const QString &chemin, const std::function<bool(const QString &)> &existe = {});

// The podcast time of a recording stopped at arret (local Unix seconds): e =
// arret + delai hours; with a fixed hour (minutes of the day, -1 none) the
// first moment at that time of day after e.
qint64 DatePodcast(qint64 arret, int delaiHeures, int heureFixeMinutes);

// --- Per-broadcast recording settings ------------------------------------------------

struct TReglagesEnregistrementEmission
{
    bool Enregistrement = false;
    int Source = 0;
    QString Repertoire;
    QString NomFichier;
    bool Podcast = false;
    QString RepertoireFTP;
    QString NomFTP;
    int DelaiPodcast = 5;

    bool operator==(const TReglagesEnregistrementEmission &) const = default;
};

// The row of `emissions` with that id; false when it is missing or the read fails.
bool LireReglagesEmission(qint64 id, TReglagesEnregistrementEmission &reglages);
// Updates the row (names trimmed as stored); throws ErreurBase.
void EcrireReglagesEmission(qint64 id, const TReglagesEnregistrementEmission &reglages);

// What the podcast pages hold for recorded broadcasts.
struct TReglagesPodcastEmissions
{
    bool WebCompatible = false;  // PodcastEmissionsDefaut_Option1
    int HeureFixe = -1;          // PodcastEmissionsDefaut_Option2(_Heure): minutes of the day, -1 off
    QString RepertoireFTPDefaut; // PodcastEmissionsDefaut_Option3
};

// Stores a new transfer in `podcasting` and gives it its row id; throws ErreurBase.
void InsererPodcast(TPodcast &podcast);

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

    std::function<qint64()> Maintenant;                // local Unix seconds
    std::function<void(const QString &texte)> Journal; // Podcast_Journal
    std::function<QString()> NomRadio;                 // Options_NomRadio
    std::function<void()> VerrouillerHorairesEnregistrement;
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
    std::function<void(const QString &fichier)> OuvrirFichier;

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
    // The countdown value to show on the test button (which stays disabled).
    void CompteARebours(int reste);
    void TestCarteSonDebute();
    void TestCarteSonTermine();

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
