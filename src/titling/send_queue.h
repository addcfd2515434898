// The send queue: each change of the title for the air waits in
// TCycleTitrage::EnvoisURL for the configured delay, so that the station's
// web page lags the stream as the listeners hear it; then only the newest due
// change is posted to the station's companion script ("phpenvoi.php") as form
// fields and "onair.zip", which holds the single document "onair.xml".
//
// The queue is driven once a second by TFileEnvoi::Executer(maintenant), a
// function of the time it is given (local Unix seconds), so every timeline can
// be stepped by hand. At most one send runs at a time, in TThreadEnvoiURL.
// The archive is built and posted from memory: nothing is written to disk.
#pragma once

#include "foundation/xml_envelope.h"

#include "titling/titling_lists.h"
#include "foundation/workers.h"
#include "titling/title_cycle.h"
#include "titling/weekly_planning.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ondi {

class TXMLDocument;
class TIdMultiPartFormDataStreamEx;

// Records older than this many seconds leave the queue unsent.
inline constexpr qint64 kAgeMaximumEnvoiURL = 120;
inline constexpr int kDecalageEnvoiURLDefaut = 20;

// Six characters drawn at random from "ABCDEF0123456789".
QString CodeEnvoi();

// Removes the record at index (-1: none) and every record more than
// kAgeMaximumEnvoiURL whole seconds old at maintenant.
void PurgerEnvoisURL(QList<TEnvoiURL> &envois, int index, qint64 maintenant);

// One queue step without the post: purges, then takes the newest record at
// least decalage seconds old; that record and every older one leave the
// queue. Returns the record taken when envoiPossible, else nothing (the due
// records are dropped all the same).
std::optional<TEnvoiURL> ExtraireEnvoiDu(QList<TEnvoiURL> &envois, int decalage, qint64 maintenant, bool envoiPossible);

// A valid http or https address (the send URL as given, trimmed here).
bool URLEnvoiValide(const QString &url);

// --- The document -------------------------------------------------------------

// A song of the titles database, as "onair.xml" shows it. Empty texts and
// zero numbers are left out of the document where the format says so.
// The song on air, as the document describes it.
using TChansonAntenne = TChansonXML;

// Looks a song up by artist name and title (both equal to the stored ones).
// Throws on a database error; nothing when no row matches.
using TRechercheChanson = std::function<std::optional<TChansonAntenne>(const QString &artiste, const QString &titre)>;

// The lookup in diffusion_playlist_titres joined to diffusion_playlist_artistes,
// values bound. The genre and support labels come from the given functions
// (code in, label out, empty when the code is unknown); either may be empty.
std::optional<TChansonAntenne> ChercherChansonBDD(const QString &artiste, const QString &titre,
                                                  const std::function<QString(const QString &)> &libelleGenre,
                                                  const std::function<QString(const QString &)> &libelleSupport);

struct TDonneesOnAir
{
    QString Version; // the root's version; empty: the program's own
    QString NomRadio;
    TEnvoiURL Envoi;
    TProchainEvenementEntier Prochaine;
    std::optional<TChansonAntenne> Chanson;
};

// Builds "onair.xml" in document (which must be empty), laid out and ready
// for TexteDocumentXML. Every text value is HTML-encoded before the writer
// escapes it again.
void ConstruireDocumentOnAir(TXMLDocument &document, const TDonneesOnAir &donnees);

// The song the document shows for a raw title: filtered, split at its first
// " - ", looked up. Nothing when the lookup is empty, finds nothing or fails.
std::optional<TChansonAntenne> ChansonDuTitre(const QString &titreBrut, const QList<TTitre> &filtres,
                                              const TRechercheChanson &recherche);

// --- The post -----------------------------------------------------------------

// The form the companion script receives: code, titre, emission_titre,
// emission_debut, emission_duree, then motdepasse when a password is set, then
// the file field "data" with "onair.zip" when the archive is not empty.
void RemplirFormulaireEnvoi(TIdMultiPartFormDataStreamEx &formulaire, const QString &code, const TEnvoiURL &envoi,
                            const TProchainEvenementEntier &prochaine, const QString &motDePasse,
                            const QByteArray &archive);

// The send journal line: "<short date with year> - hh:nn:ss - <code> - Envoi du
// titrage : OK (titles)" or "... Erreur (titles)".
QString LigneJournalEnvoi(const QDateTime &moment, const QString &code, const TEnvoiURL &envoi, bool succes);

// --- The worker -----------------------------------------------------------------

struct TParametresEnvoiURL
{
    QString URL; // trimmed
    QString Code;
    QString NomRadio;   // trimmed
    QString MotDePasse; // the station's shared password, empty: none sent
    QString Version;    // empty: the program's own
    TEnvoiURL Envoi;
    TProchainEvenementEntier Prochaine;
    QList<TTitre> Filtres;
    TRechercheChanson RechercheChanson; // empty: no song
    // Runs in the worker's final synchronous call, on the main thread.
    std::function<void(const QString &ligne, bool succes)> Termine;
    // The moment of the journal line (default: now).
    std::function<QDateTime()> Horloge;
};

class TThreadEnvoiURL final : public TThreadTravail
{
    Q_OBJECT

public:
    explicit TThreadEnvoiURL(TParametresEnvoiURL parametres, QObject *parent = nullptr);

    bool Occupe() const { return m_occupe.loadAcquire() != 0; }
    bool Succes() const { return m_succes.loadAcquire() != 0; }
    const TParametresEnvoiURL &Parametres() const { return m_parametres; }

    // The archive posted (or empty); read once the worker has ended.
    QByteArray Archive() const { return m_archive; }

    // The whole job in the calling thread (the worker's body): builds,
    // posts and returns the journal line without calling Termine.
    static QString Envoyer(const TParametresEnvoiURL &parametres, QByteArray *archive, bool *succes);

protected:
    void Executer() override;

private:
    TParametresEnvoiURL m_parametres;
    QByteArray m_archive;
    QAtomicInt m_occupe{1};
    QAtomicInt m_succes{0};
};

// --- The queue and its timer step ---------------------------------------------

// Lives on the main thread and announces there.
class TFileEnvoi final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFileEnvoi)

public:
    explicit TFileEnvoi(TCycleTitrage &cycle);
    ~TFileEnvoi();

    QString URLEnvoi;                       // as typed; trimmed when used
    int Decalage = kDecalageEnvoiURLDefaut; // seconds, 0 to 60
    QString NomRadio;
    QString MotDePasse;
    QString Version; // empty: the program's own
    QList<TTitre> Filtres;

    std::function<TProchainEvenementEntier()> ProchaineEmission; // empty: none
    std::function<QDateTime()> Horloge;                          // the journal's clock
    // Asked on the main thread as each send starts, for the song lookup
    // that send's worker runs: whatever the lookup reads besides the
    // database (the genre and support labels, which follow the language) is
    // copied into it then, never read from the worker. Empty: no song.
    std::function<TRechercheChanson()> CopierRechercheChanson;

    EmplacementThread<TThreadEnvoiURL> ThreadEnvoiURL;

    // A send is running.
    bool Occupe() const;

    // Steps 1 to 3 of the once-a-second timer: purge, take the newest due
    // record, start its send when the URL is valid and no send is busy. True
    // when a send was started.
    bool Executer(qint64 maintenant);

signals:
    // A record was taken for sending: the next push is forced.
    void ForcerPoussee();
    // A send's journal line (EnvoiURLJournal), in the worker's last
    // synchronous call on the main thread.
    void AjouterLigneJournal(const QString &ligne);

private:
    TCycleTitrage &m_cycle;
};

} // namespace ondi
