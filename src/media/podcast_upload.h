// The upload of one podcast to the station's FTP server: the worker
// TThreadPodcastingFTP with its attempts, resume, rate limit and cancel, and
// the path rules it applies to the transfer it is given.
//
// The worker reports only through its queued signals (the posted messages
// 7024 to 7026); it never touches the list or a page.
#pragma once

#include "foundation/workers.h"
#include "media/media_lists.h"

#include <QString>

#include <atomic>
#include <functional>

namespace ondi {

// The FTP settings of the page "Paramètres serveur FTP".
struct TReglagesFTP
{
    QString Hote;        // FTP_Hote
    QString Login;       // FTP_Login
    QString Passe;       // FTP_Passe (stored enciphered)
    int Port = 21;       // FTP_Port, 1 to 65535
    int Debit = 0;       // FTP_Debit: kB/s, 0 = no limit
    bool Passif = false; // FTP_Passif
};

// The folder as the server takes it: every "\" made "/", with a "/" in front.
QString RepertoireFTPEnvoi(const QString &repertoire);
// The name without any "/"; the local file's name when that leaves nothing.
QString NomFTPEnvoi(const QString &nomFTP, const QString &fichierLocal);
// The remote path: folder and name joined by one "/".
QString CheminFTP(const QString &repertoire, const QString &nom);

// The result of an upload (the value of 7026).
enum TResultatPodcast : int {
    kPodcastTermine = 0,
    kPodcastFichierInaccessible = 1,
    kPodcastEchecTransfert = 2,
    kPodcastInterrompu = 3,
};

class TThreadPodcastingFTP final : public TThreadTravail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadPodcastingFTP)

public:
    static constexpr int kTentatives = 4;
    // A resumed upload rewinds this much of what the server holds, in case
    // its last bytes were written from a damaged end of the connection.
    static constexpr qint64 kRecul = 4096;

    // Keeps a copy of the transfer (folder and name as RepertoireFTPEnvoi
    // and NomFTPEnvoi make them) and of the settings (host, login and
    // password trimmed).
    // brancher, when given, connects the signals before the worker starts.
    TThreadPodcastingFTP(const TPodcast &podcast, const TReglagesFTP &reglages,
                         const std::function<void(TThreadPodcastingFTP &)> &brancher = {});
    ~TThreadPodcastingFTP() override;

    // The cancel flag: the transfer under way ends at once, the partial
    // remote file is deleted and the result is kPodcastInterrompu. Any thread.
    void Annuler();
    bool Annule() const { return m_annule.load(); }

    qint64 Id() const { return m_id; }
    const QString &Fichier() const { return m_nom; }
    QString Chemin() const { return CheminFTP(m_repertoire, m_nomFTP); }

signals:
    // Queued to the main thread; sizes in bytes, the resumed part included.
    void PodcastDebut(qint64 id, qint64 total);        // 7024
    void PodcastProgression(qint64 id, qint64 envoye); // 7025
    void PodcastFin(qint64 id, int resultat);          // 7026

protected:
    void Executer() override;

private:
    int envoyer();
    // One attempt; true when the file went through. storDebute becomes true
    // once the server accepted a STOR of this transfer.
    bool tentative(int numero, bool &storDebute);
    // The resume point the server allows for this transfer, 0 when none.
    qint64 pointReprise(void *curl, qint64 taille);
    void supprimerDistant();
    QString url(const QString &chemin) const;
    void configurer(void *curl) const;

    qint64 m_id;
    QString m_nom;
    QString m_repertoire;
    QString m_nomFTP;
    TReglagesFTP m_reglages;
    std::atomic_bool m_annule{false};
    qint64 m_taille = 0;
    qint64 m_depart = 0;
    qint64 m_dernierEnvoye = -1;
    qint64 m_derniereProgressionMs = 0;
};

} // namespace ondi
