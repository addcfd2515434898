/*
 * Runs the list of downloads on the receiving side: starts one worker per item, turns its messages
 * into item state and signals, and decides between finishing, retrying and failing. A worker posts
 * to the shared mailbox, the receiver queues the message, and TraiterMessage finds the item by Id
 * and checks its run number before acting. Bytes gather in the ".part" file, which takes the final
 * name only at the end. The certificate file and the disk probe are shared by all downloads and
 * guarded by one mutex.
 */
#include "media/downloads.h"

#include <algorithm>
#include <mutex>

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include "media/downloads_private.h"

namespace ondi {

namespace {

std::mutex g_mutexAutorites;
// SSL_CERT_FILE, as OpenSSL and the curl tool read it, replaces the system's
// roots for the whole run (a station's own authority, a test's).
QByteArray g_fichierAutorites = qgetenv("SSL_CERT_FILE");
std::function<TEspaceDisque(const QString &)> g_sondeEspace; // guarded by g_mutexAutorites

} // namespace

using telechargement_detail::Reprendre;

// ---------------------------------------------------------------------------
// The item

TIndyDownloadableFile::TIndyDownloadableFile(TIndyDownloads &Proprietaire, const QString &URL_, const QString &Login_,
                                             const QString &Passe_, const QString &Fichier_, int Id_, int Debit_,
                                             int Tentatives_, int Redirections, int DelaiLecture_, bool SupprimerAvant_,
                                             bool Passif_)
    : URL(URL_)
    , Login(Login_)
    , Passe(Passe_)
    , Fichier(Fichier_)
    , FichierPartiel(Fichier_ + QStringLiteral(".part"))
    , Debit(std::max(Debit_, 0))
    , Id(Id_ == -1 ? Proprietaire.ProchainId() : Id_)
    , RedirectionsMax(std::max(Redirections, 0))
    , TentativesMax(std::max(Tentatives_, 1))
    , DelaiLecture(std::max(DelaiLecture_, 0))
    , SupprimerAvant(SupprimerAvant_)
    , Passif(Passif_)
    , m_proprietaire(Proprietaire)
{
}

TIndyDownloadableFile::~TIndyDownloadableFile()
{
    ArreterTache(true);
}

void TIndyDownloadableFile::Demarrer()
{
    // Annuler comes first because LancerTentative does nothing while a worker is still busy.
    Annuler();
    Tentatives = 0;
    LancerTentative(true);
}

void TIndyDownloadableFile::Annuler()
{
    // Etat is 3 while running, 1 after a failure, 2 once the file is in place and 0 after a
    // cancel; only the first two leave a worker or a ".part" to clear.
    if (Etat != 1 && Etat != 3)
        return;
    ArreterTache(true);
    Etat = 0;
}

void TIndyDownloadableFile::LancerTentative(bool SupprimerPartiel)
{
    if (Tache.Occupe())
        return;
    if (SupprimerAvant)
        QFile::remove(Fichier);
    FichierPartiel = Fichier + QStringLiteral(".part");
    if (SupprimerPartiel)
        QFile::remove(FichierPartiel);
    const QFileInfo partiel(FichierPartiel);
    // The worker applies the same Reprendre to the same file, so both sides agree on the resume
    // offset without exchanging it.
    Reprise = partiel.exists() ? Reprendre(partiel.size()) : 0;
    Position = Reprise;
    ++Tentatives;
    Etat = 3;
    Motif = ArretErreur;
    // Raised before the start so that the new worker carries the new number, and messages from the
    // previous one no longer match.
    ++SerieTache;
    if (!DemarrerThread(Tache, URL, Passif, DelaiLecture, RedirectionsMax, m_proprietaire.Fenetre(), Debit, Id,
                        FichierPartiel, Passe, Login, SerieTache)) {
        // No worker to report it: the attempt fails as a worker's would.
        std::lock_guard verrou(m_proprietaire.Fenetre()->mutex);
        // The post is queued, so the retry runs later from the event loop instead of nesting
        // inside this call, and Tentatives still bounds it.
        if (auto *r = static_cast<TIndyReceptionMessageCopyData *>(m_proprietaire.Fenetre()->recepteur))
            r->Poster(WM_TELECHARGEMENT_ERREUR, Id, 0, {}, SerieTache);
    }
}

void TIndyDownloadableFile::Finaliser()
{
    // QFile::rename does not overwrite, so the old file has to go first; if it cannot be removed,
    // the item ends as failed.
    QFile::remove(Fichier);
    if (QFileInfo::exists(FichierPartiel) && !QFileInfo::exists(Fichier) && QFile::rename(FichierPartiel, Fichier))
        Etat = 2;
    else
        Etat = 1;
}

void TIndyDownloadableFile::ArreterTache(bool SupprimerPartiel)
{
    // ExecuterCurl wakes at once on the stop request, whatever the transfer
    // is waiting for, so no connection needs dropping from here.
    ArreterThread(Tache, true);
    if (SupprimerPartiel && !FichierPartiel.isEmpty())
        QFile::remove(FichierPartiel);
}

// ---------------------------------------------------------------------------
// The engine

TIndyReceptionMessageCopyData::TIndyReceptionMessageCopyData(TIndyDownloads &composant)
    : QObject(&composant)
{
    // Workers emit from their own threads while holding the mailbox mutex. Queuing lets
    // TraiterMessage run in the engine's thread, outside that lock, where it can stop the worker
    // that posted.
    connect(this, &TIndyReceptionMessageCopyData::MessageRecu, &composant, &TIndyDownloads::TraiterMessage,
            Qt::QueuedConnection);
}

void TIndyReceptionMessageCopyData::Poster(int message, int id, qint64 valeur, const QString &adresse, int serie)
{
    emit MessageRecu(message, id, valeur, adresse, serie);
}

TIndyDownloads::TIndyDownloads(QObject *parent)
    : QObject(parent)
    , m_recepteur(new TIndyReceptionMessageCopyData(*this))
    , m_boite(std::make_shared<BoiteMessagesTelechargement>())
{
    m_boite->recepteur = m_recepteur;
}

TIndyDownloads::~TIndyDownloads()
{
    // Done before taking the lock, because workers being stopped may still need the same mutex to
    // post.
    Vider();
    std::lock_guard verrou(m_boite->mutex);
    m_boite->recepteur = nullptr;
}

int TIndyDownloads::IndexDe(int Id) const
{
    for (size_t i = 0; i < m_liste.size(); ++i)
        if (m_liste[i]->Id == Id)
            return int(i);
    return -1;
}

TIndyDownloadableFile *TIndyDownloads::Ajouter(std::unique_ptr<TIndyDownloadableFile> element)
{
    m_liste.push_back(std::move(element));
    // The pointer survives growth of the list, since the list holds owners and not the items
    // themselves, but it dies with Supprimer.
    return m_liste.back().get();
}

void TIndyDownloads::Supprimer(int index)
{
    if (index < 0 || index >= Nombre())
        return;
    // Out of the list first: the item's messages still queued find nothing.
    auto element = std::move(m_liste[size_t(index)]);
    // The item is destroyed on return, which stops its worker and deletes its ".part".
    m_liste.erase(m_liste.begin() + index);
}

void TIndyDownloads::Vider()
{
    while (!m_liste.empty())
        Supprimer(Nombre() - 1);
}

void TIndyDownloads::DefinirFichierAutorites(const QString &chemin)
{
    std::lock_guard verrou(g_mutexAutorites);
    g_fichierAutorites = QFile::encodeName(chemin);
}

QByteArray TIndyDownloads::FichierAutorites()
{
    std::lock_guard verrou(g_mutexAutorites);
    return g_fichierAutorites;
}

void TIndyDownloads::DefinirSondeEspace(std::function<TEspaceDisque(const QString &)> sonde)
{
    std::lock_guard verrou(g_mutexAutorites);
    g_sondeEspace = std::move(sonde);
}

TEspaceDisque TIndyDownloads::EspaceDisque(const QString &dossier)
{
    std::function<TEspaceDisque(const QString &)> sonde;
    {
        std::lock_guard verrou(g_mutexAutorites);
        // Copied under the lock and called outside it, so a slow probe does not hold up other
        // threads and may itself use these setters.
        sonde = g_sondeEspace;
    }
    if (sonde)
        return sonde(dossier);
    const QStorageInfo volume(dossier);
    if (!volume.isValid() || !volume.isReady())
        return {};
    return {volume.bytesAvailable(), volume.bytesTotal()};
}

qint64 TIndyDownloads::PlancherDisque(qint64 total)
{
    // A twentieth of the volume, capped at 512 MiB: 4 GiB gives about 205 MiB, and the cap applies
    // from 10 GiB up. A negative total counts as 0.
    return std::min<qint64>(qint64(512) * 1024 * 1024, std::max<qint64>(total, 0) / 20);
}

void TIndyDownloads::Terminer(TIndyDownloadableFile &e)
{
    // Stops the worker but keeps the ".part", which Finaliser is about to rename.
    e.ArreterTache(false);
    e.Finaliser();
    if (e.Etat == 2)
        emit OnSucceeded(&e);
    else
        emit OnFailed(&e);
}

void TIndyDownloads::TraiterMessage(int message, int id, qint64 valeur, const QString &adresse, int serie)
{
    const int index = IndexDe(id);
    if (index < 0)
        return;
    TIndyDownloadableFile &e = *m_liste[size_t(index)];
    // A stopped worker may have posted before it saw the stop: its news
    // would restart or finish a run that is no longer its own.
    if (message != WM_TELECHARGEMENT_SUSPENDU && ((serie != -1 && serie != e.SerieTache) || e.Etat != 3))
        return;
    switch (message) {
    case WM_TELECHARGEMENT_DEBUT:
        // A negative value means the ".part" restarted from zero. With 3000 bytes kept of 10000, a
        // resumed transfer announces 7000 and Taille becomes 7000 + 3000; a restarted one
        // announces -10000 and Reprise drops to 0.
        if (valeur < 0) {
            e.Reprise = 0;
            e.Taille = -valeur;
        } else {
            e.Position = e.Reprise;
            e.Taille = valeur + e.Reprise;
        }
        emit OnBeginWork(&e);
        break;
    case WM_TELECHARGEMENT_PROGRESSION:
        // The worker counts only this transfer's bytes: 500 received after resuming at 3000 gives
        // 3500.
        e.Position = valeur + e.Reprise;
        emit OnWork(&e);
        break;
    case WM_TELECHARGEMENT_FIN_TRAVAIL:
        emit OnEndWork(&e);
        break;
    case WM_TELECHARGEMENT_TERMINE:
        Terminer(e);
        break;
    case WM_TELECHARGEMENT_ERREUR:
        // Tested before the completeness check below: a server that sends more than it announced
        // can leave Position equal to Taille, and that file must not be accepted.
        if (valeur == ArretLongueurDepassee || valeur == ArretDisquePlein) {
            // What was written is not the file, and the next attempt would
            // fill the disk again: the run fails here, its ".part" gone.
            e.Motif = int(valeur);
            e.ArreterTache(true);
            e.Etat = 1;
            emit OnFailed(&e);
        } else if (e.Taille > 0 && e.Position == e.Taille) {
            // An error after the last expected byte still leaves a whole file, so it is finished
            // and not fetched again. Requiring Taille above 0 keeps two zeros from passing for
            // completion.
            Terminer(e);
        } else if (e.Tentatives > e.TentativesMax) {
            // The first launch counts as 1, so with TentativesMax at 3 it is the fourth failure
            // that ends the run.
            e.Etat = 1;
            emit OnFailed(&e);
        } else {
            // The worker posts its error before it has ended, and LancerTentative would return at
            // once if it were still busy. Both calls keep the ".part" so that the next attempt can
            // resume.
            e.ArreterTache(false);
            e.LancerTentative(false);
        }
        break;
    case WM_TELECHARGEMENT_REDIRECTION:
        e.URL = adresse;
        emit OnRedirect(&e);
        break;
    case WM_TELECHARGEMENT_SUSPENDU:
        // Exempt from the state check above because Annuler has usually set Etat to 0 before this
        // message is handled.
        emit OnSuspended(&e);
        break;
    default:
        break;
    }
}

} // namespace ondi
