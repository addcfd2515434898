// The downloads engine: a list of download items, each fetched over HTTP,
// HTTPS, FTP or FTP over TLS by a worker of its own into a ".part" file
// beside its target, resumed and retried after errors. Workers report through
// queued messages (6024 to 6030) to a receiver living on the main thread,
// which alone changes the items and raises the engine's signals.
//
// Schemes: "ftps" is FTP with explicit AUTH TLS; "sftp" is FTP over implicit
// TLS (never SSH). TLS is 1.2 or later with the certificate and host name
// checked, as for the shared HTTP client.
#pragma once

#include "foundation/workers.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ondi {

class TIndyDownloads;
class TIndyDownloadableFile;

// The messages of a worker: wParam is the item's id, lParam the 64-bit value.
enum MessageTelechargement : int {
    WM_TELECHARGEMENT_DEBUT = 6024,       // size to come; negative: the ".part" restarted from zero
    WM_TELECHARGEMENT_PROGRESSION = 6025, // bytes received in this transfer
    WM_TELECHARGEMENT_FIN_TRAVAIL = 6026,
    WM_TELECHARGEMENT_TERMINE = 6027,
    WM_TELECHARGEMENT_ERREUR = 6028,
    WM_TELECHARGEMENT_REDIRECTION = 6029, // the new address
    WM_TELECHARGEMENT_SUSPENDU = 6030,
};

// Why a worker cut a transfer short: the value its 6028 carries. Either
// bound ends the run at once, its ".part" deleted, since another attempt
// would only write the same bytes again.
enum MotifArret : int {
    ArretErreur = 0,           // any other failure: retried from the ".part"
    ArretLongueurDepassee = 1, // past the length the server announced
    ArretDisquePlein = 2,      // the volume of the ".part" came down to its floor
};

// The free and total bytes of the volume that holds a folder; negative when
// unknown.
struct TEspaceDisque
{
    qint64 libre = -1;
    qint64 total = -1;
};

// What a worker posts to: the receiver, until the engine goes away. Workers
// may outlive the engine (abandoned on a hung transfer), so they post through
// this box, which the engine empties under its lock when it is destroyed.
struct BoiteMessagesTelechargement
{
    std::mutex mutex;
    QObject *recepteur = nullptr; // guarded by mutex
};

// One attempt of one item, in its own thread.
class TIndyInAThread final : public TThreadTravail
{
    Q_OBJECT

public:
    TIndyInAThread(const QString &URL, bool Passif, int DelaiLecture, int Redirections,
                   std::shared_ptr<BoiteMessagesTelechargement> Fenetre, int Debit, int Id,
                   const QString &FichierPartiel, const QString &Passe, const QString &Login, int Serie);

    // Any thread: whether the transfer proper has begun.
    bool Travaille() const { return m_travaille.load(); }

protected:
    void Executer() override;

private:
    void Poster(int message, qint64 valeur, const QString &adresse = {});
    void ExecuterHttp(void *curl);
    void ExecuterFtp(void *curl);

    QString m_url;
    bool m_passif;
    int m_delaiLecture;
    int m_redirections;
    std::shared_ptr<BoiteMessagesTelechargement> m_fenetre;
    int m_debit;
    int m_id;
    QString m_fichierPartiel;
    QString m_passe;
    QString m_login;
    int m_serie;
    std::atomic<bool> m_travaille = false;

    friend struct TransfertTelechargement;
};

// One download.
class TIndyDownloadableFile
{
    Q_DISABLE_COPY_MOVE(TIndyDownloadableFile)

public:
    // Id -1 takes the engine's next id; a negative rate, redirect count or
    // time-out becomes 0, retries below 1 become 1.
    TIndyDownloadableFile(TIndyDownloads &Proprietaire, const QString &URL, const QString &Login, const QString &Passe,
                          const QString &Fichier, int Id = -1, int Debit = 0, int Tentatives = 1, int Redirections = 0,
                          int DelaiLecture = 0, bool SupprimerAvant = false, bool Passif = true);
    // Stops the worker and deletes the ".part" file.
    virtual ~TIndyDownloadableFile();

    qint64 Reprise = 0; // bytes of the ".part" the attempt does not fetch again
    QString URL;        // replaced after a redirect
    QString Login;
    QString Passe;
    QString Fichier;
    QString FichierPartiel;
    int Debit = 0; // kB/s, 0: no limit
    int Id = -1;
    int RedirectionsMax = 0;
    int TentativesMax = 1; // retries after a failed attempt
    int DelaiLecture = 0;  // ms
    bool SupprimerAvant = false;
    bool Passif = true;
    int Tentatives = 0; // attempts of the current run
    qint64 Taille = 0;
    qint64 Position = 0;
    quint8 Etat = 0; // 0 idle, 1 failed, 2 succeeded, 3 running
    // Why the last attempt was cut short (MotifArret), for the journal.
    int Motif = ArretErreur;
    EmplacementThread<TIndyInAThread> Tache;
    // The attempt the worker in Tache runs, which its messages carry.
    int SerieTache = 0;

    // Main thread. A run started from outside always begins from zero.
    void Demarrer();
    // Main thread. A running or failed item is stopped, its ".part" deleted.
    void Annuler();
    // Main thread. One attempt; a new run deletes the ".part" first, a retry
    // keeps it.
    void LancerTentative(bool SupprimerPartiel);
    // Main thread, on 6027: the ".part" becomes the target, or the item fails.
    void Finaliser();
    // Main thread: stops and releases the worker, with the flag deletes the
    // ".part".
    void ArreterTache(bool SupprimerPartiel);

private:
    TIndyDownloads &m_proprietaire;
};

// The receiver of the workers' messages, on the main thread.
class TIndyReceptionMessageCopyData final : public QObject
{
    Q_OBJECT

public:
    explicit TIndyReceptionMessageCopyData(TIndyDownloads &composant);

    // Any thread: queues the message for the main thread.
    void Poster(int message, int id, qint64 valeur, const QString &adresse, int serie);

signals:
    void MessageRecu(int message, int id, qint64 valeur, const QString &adresse, int serie);
};

class TIndyDownloads final : public QObject
{
    Q_OBJECT

public:
    explicit TIndyDownloads(QObject *parent = nullptr);
    // Clears the list, which stops every item.
    ~TIndyDownloads() override;

    int ProchainId() { return m_id++; }
    int IndexDe(int Id) const;

    // The list owns its items; removing one stops it and deletes its ".part".
    TIndyDownloadableFile *Ajouter(std::unique_ptr<TIndyDownloadableFile> element);
    void Supprimer(int index);
    void Vider();
    int Nombre() const { return int(m_liste.size()); }
    TIndyDownloadableFile *Element(int index) const { return m_liste.at(size_t(index)).get(); }

    // Main thread: what the receiver does with a worker's message. Messages
    // whose id matches no item are ignored, and so are those of a worker
    // that is no longer the item's current attempt (serie -1: the current
    // one), except its 6030.
    void TraiterMessage(int message, int id, qint64 valeur, const QString &adresse = {}, int serie = -1);

    std::shared_ptr<BoiteMessagesTelechargement> Fenetre() const { return m_boite; }

    // The trusted roots of the TLS connections: the system's, or a file of
    // PEM certificates named by SSL_CERT_FILE or given here for the whole
    // process (tests).
    static void DefinirFichierAutorites(const QString &chemin);
    static QByteArray FichierAutorites();

    // Any thread: the space of the volume that holds a folder, from
    // QStorageInfo or from the probe given here for the whole process
    // (tests; empty: QStorageInfo again).
    static void DefinirSondeEspace(std::function<TEspaceDisque(const QString &dossier)> sonde);
    static TEspaceDisque EspaceDisque(const QString &dossier);
    // The free space a download leaves on its volume: 512 MiB, or a
    // twentieth of a smaller volume than 10 GiB, so that the database, the
    // on-air file and the recordings beside it can still be written.
    static qint64 PlancherDisque(qint64 total);

signals:
    void OnBeginWork(TIndyDownloadableFile *element);
    void OnWork(TIndyDownloadableFile *element);
    void OnEndWork(TIndyDownloadableFile *element);
    void OnFailed(TIndyDownloadableFile *element);
    void OnSucceeded(TIndyDownloadableFile *element);
    void OnSuspended(TIndyDownloadableFile *element);
    void OnRedirect(TIndyDownloadableFile *element);

private:
    void Terminer(TIndyDownloadableFile &element);

    int m_id = 0;
    std::vector<std::unique_ptr<TIndyDownloadableFile>> m_liste;
    TIndyReceptionMessageCopyData *m_recepteur;
    std::shared_ptr<BoiteMessagesTelechargement> m_boite;
};

} // namespace ondi
