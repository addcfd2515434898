/*
 * Moves each transfer through a small state machine held both in the shared list and in the table
 * podcasting: 1 waiting, 0 uploading, -1 failed. A due row is handed to a worker in a single slot,
 * and its queued reports come back as ids that are looked up again in the list. Success deletes
 * the row, while any other end stores -1. Storing re-sorts the list by date, so an index found
 * earlier may point to another row afterwards. The same code turns settings into configuration
 * keys and computes the names and times that new transfers start with.
 */
#include "media/podcasts.h"

#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/texts.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopedValueRollback>

#include <algorithm>

namespace ondi {

Q_LOGGING_CATEGORY(lcPodcasts, "ondi.podcasts")

namespace {

// Every "%" of the numbered text becomes the value. The inserted value is not scanned again, so a
// file name that holds "%" comes through intact.
QString remplir(int numero, const QString &valeur)
{
    QString t = Texte(numero);
    return t.replace(u'%', valeur);
}

QString nomFichier(const QString &chemin)
{
    return QFileInfo(chemin).fileName();
}

// A moment key whose time of day is what counts (the reader gives the same
// moment to its date and time controls): kept as minutes of the day.
TCleConfiguration cleHeure(const QString &cle, int &minutes)
{
    // Both closures keep a reference to minutes, so the settings object must outlive the keys.
    // Reading keeps only the time since that day's start, in whole minutes, and gives 0 for a
    // value that is not a number. Writing puts the minutes on today's date: 870 is stored as the
    // start of today plus 52200 seconds, and reads back as 870, that is 14:30.
    return {cle,
            [cle, &minutes] {
                bool ok = false;
                const qint64 valeur = LireConfiguration(cle).toLongLong(&ok);
                minutes = ok ? int((valeur - DebutJour(valeur)) / 60) : 0;
            },
            [cle, &minutes] {
                EcrireConfiguration(cle, QString::number(DebutJour(MaintenantUnixLocale()) + qint64(minutes) * 60));
            }};
}

} // namespace

// --- Names and lines --------------------------------------------------------------------

QString NomWebCompatible(const QString &nom)
{
    // The two strings are paired by position: a letter found at index i in accents is replaced by
    // the one at i in simples. A letter added to one needs its partner at the same place in the
    // other. "œ" is handled apart because it gives two letters.
    static const QString accents = QStringLiteral("ÀÁÂÃÄÅàáâãäåÒÓÔÕÖØòóôõöøÈÉÊËèéêëÇçÌÍÎÏìíîïÙÚÛÜùúûüÿÑñ€");
    static const QString simples = QStringLiteral("aaaaaaaaaaaaooooooooooooeeeeeeeecciiiiiiiiuuuuuuuuynnE");
    QString r;
    r.reserve(nom.size());
    for (const QChar c : nom) {
        const qsizetype i = accents.indexOf(c);
        if (i >= 0)
            r += simples.at(i);
        else if (c == u'œ')
            r += QStringLiteral("oe");
        else
            r += c;
    }
    for (QChar &c : r) {
        const char16_t u = c.unicode();
        const bool garde = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
            || u == u'.';
        if (!garde)
            c = u'_';
    }
    // One pass is not enough, since replace does not look again at what it has just written:
    // "____" gives "__" first and "_" on the next turn. For example "n°1 - été.mp3" becomes
    // "n_1___ete.mp3", then "n_1_ete.mp3".
    while (r.contains(QStringLiteral("__")))
        r.replace(QStringLiteral("__"), QStringLiteral("_"));
    return r.trimmed().toLower();
}

QString LignePodcast(const TPodcast &p)
{
    QString etat;
    if (p.Etat == -1)
        etat = Texte(372);
    else if (p.Etat == 0)
        etat = Texte(373);
    else
        etat = FormaterDate(QStringLiteral("- hh:nn"), true, true, DateHeureDepuisUnixLocale(p.Date));
    return nomFichier(p.Nom) + u'=' + etat;
}

qint64 DatePodcastManuel(qint64 maintenant, int heureFixeMinutes)
{
    // The integer division drops the seconds: 10:00:45 gives 11:00:00.
    if (heureFixeMinutes < 0)
        return (maintenant + 3600) / 60 * 60;
    const qint64 jour = DebutJour(maintenant);
    // The comparison below works on whole minutes and is strict. With a fixed hour of 600 (10:00),
    // 09:59:59 is minute 599 and gives today at 10:00, while 10:00:00 is minute 600 and already
    // gives tomorrow.
    const int minute = int((maintenant - jour) / 60);
    return jour + (minute < heureFixeMinutes ? 0 : 86400) + qint64(heureFixeMinutes) * 60;
}

// --- Settings ----------------------------------------------------------------------------

TClesConfiguration ClesConfigurationPodcasts(TReglagesPodcasts &r)
{
    TClesConfiguration cles;
    cles.push_back(CleTexte(QStringLiteral("FTP Hôte"), r.FTP.Hote));
    cles.push_back(CleTexte(QStringLiteral("FTP Login"), r.FTP.Login));
    cles.push_back(CleTexteChiffre(QStringLiteral("FTP Passe"), r.FTP.Passe));
    cles.push_back(CleEntiere(QStringLiteral("FTP Port"), r.FTP.Port, 21, 1, 65535));
    cles.push_back(CleBooleenne(QStringLiteral("FTP Passif"), r.FTP.Passif, false));
    cles.push_back(CleEntiere(QStringLiteral("FTP Débit"), r.FTP.Debit, 0, 0, 16384));
    cles.push_back(CleBooleenne(QStringLiteral("Podcast émission webcompatible"), r.Emissions.WebCompatible, false));
    cles.push_back(CleBooleenne(QStringLiteral("Podcast manuel webcompatible"), r.Manuels.WebCompatible, false));
    cles.push_back(CleBooleenne(QStringLiteral("Podcast émission heure fixe"), r.Emissions.HeureFixe, false));
    cles.push_back(CleBooleenne(QStringLiteral("Podcast manuel heure fixe"), r.Manuels.HeureFixe, false));
    cles.push_back(cleHeure(QStringLiteral("Podcast émission heure"), r.Emissions.Heure));
    cles.push_back(cleHeure(QStringLiteral("Podcast manuel heure"), r.Manuels.Heure));
    cles.push_back(CleTexte(QStringLiteral("Podcast émission répertoire"), r.Emissions.RepertoireFTP));
    cles.push_back(CleTexte(QStringLiteral("Podcast manuel répertoire"), r.Manuels.RepertoireFTP));
    return cles;
}

// --- The queue ------------------------------------------------------------------------

TPodcasts::TPodcasts(TListe<TPodcast> &liste, QObject *parent)
    : QObject(parent)
    , m_liste(liste)
{
    // A default clock that the owner may replace. It dates the transfers added by hand; the
    // scheduler is given its time as an argument instead.
    Maintenant = [] { return MaintenantUnixLocale(); };
}

TPodcasts::~TPodcasts()
{
    // Cancelled before the release, so that a transfer under way is cut short and not left to run
    // to its end.
    if (ThreadPodcastingFTP)
        ThreadPodcastingFTP->Annuler();
    ArreterThread(ThreadPodcastingFTP, true);
}

int TPodcasts::IndexId(qint64 id) const
{
    const QList<TPodcast> &l = m_liste.elements;
    for (int i = 0; i < l.size(); ++i)
        if (l[i].Id == id)
            return i;
    return -1;
}

bool TPodcasts::EnvoiPodcastEnCours() const
{
    // A cancelled worker counts as not running even while its thread is still in the slot. Code
    // that must know the slot is really free cannot rely on this alone.
    return ThreadPodcastingFTP.Occupe() && !ThreadPodcastingFTP->Annule() && !ThreadPodcastingFTP->Termine();
}

qint64 TPodcasts::IdEnCours() const
{
    return EnvoiPodcastEnCours() ? ThreadPodcastingFTP->Id() : -1;
}

void TPodcasts::PlanifierPodcasts(qint64 maintenant)
{
    if (EnvoiPodcastEnCours())
        return;
    const QList<TPodcast> &l = m_liste.elements;
    for (int i = 0; i < l.size(); ++i) {
        // Only state 1 is started, so a failed row stays put until it is stored again as waiting
        // or launched by its index. At most one row is tried per call; if the launch fails, the
        // row is still in state 1 and a later call can try it again.
        if (l[i].Etat == 1 && l[i].Date <= maintenant) {
            LancerEnvoiPodcast(i);
            return;
        }
    }
}

bool TPodcasts::LancerEnvoiPodcast(int index)
{
    // m_arretEnCours is tested on its own because a cancelled worker no longer counts as running:
    // without it, a scheduler tick inside the wait of ArreterEnvoiPodcast could start a new upload
    // in the slot. Neither state nor date is checked here, so a failed or not yet due row can be
    // launched too.
    if (m_arretEnCours || EnvoiPodcastEnCours() || index < 0 || index >= m_liste.elements.size())
        return false;
    TPodcast &p = m_liste.elements[index];
    const auto brancher = [this](TThreadPodcastingFTP &t) {
        connect(&t, &TThreadPodcastingFTP::PodcastDebut, this, &TPodcasts::WMPodcastDebut, Qt::QueuedConnection);
        connect(&t, &TThreadPodcastingFTP::PodcastProgression, this, &TPodcasts::WMPodcastProgression,
                Qt::QueuedConnection);
        connect(&t, &TThreadPodcastingFTP::PodcastFin, this, &TPodcasts::WMPodcastFin, Qt::QueuedConnection);
        connect(&t, &QThread::finished, this, &TPodcasts::finThread, Qt::QueuedConnection);
    };
    // The previous worker, ended or told to stop, is released first.
    if (!DemarrerThread(ThreadPodcastingFTP, p, Reglages.FTP, brancher))
        return false;
    // Set in memory only; the stored row keeps its state until the end report deletes it or marks
    // it failed. p still refers into the list during the signals below, so a slot of ListeModifiee
    // must not add, remove or reorder rows.
    p.Etat = 0;
    m_total = 0;
    emit ListeModifiee();
    if (Journal) {
        Journal(QString());
        Journal(remplir(379, nomFichier(p.Nom)));
    }
    emit DebutEnvoi(p.Id);
    return true;
}

void TPodcasts::finThread()
{
    // The end handler: the slot lets go of the worker that ended, not of a
    // newer one.
    auto *fini = qobject_cast<TThreadPodcastingFTP *>(sender());
    if (fini && ThreadPodcastingFTP.get() == fini)
        ArreterThread(ThreadPodcastingFTP, true);
}

void TPodcasts::ArreterEnvoiPodcast()
{
    if (!EnvoiPodcastEnCours())
        return;
    // The progress already posted lands before the cancel.
    QCoreApplication::sendPostedEvents(this);
    TThreadPodcastingFTP *t = ThreadPodcastingFTP.get();
    // The wait runs the event loop: the window keeps painting and answering,
    // the clock ticks, the worker's reports arrive. Its transfer ends at once
    // on the cancel and its DELE has a short bound, so the wait is short.
    // The program told to end meanwhile cuts the wait short; the end of the
    // run then stops the worker.
    QEventLoop attente;
    // Connected before the cancel so the end cannot slip by: a worker that finishes between the
    // isFinished test and exec has its quit queued to this thread, and the loop handles it as soon
    // as it runs.
    connect(t, &QThread::finished, &attente, &QEventLoop::quit);
    t->Annuler();
    if (!t->isFinished()) {
        // Nothing starts in the slot before this worker has ended.
        const QScopedValueRollback arret(m_arretEnCours, true);
        attente.exec();
    }
    // A worker quick enough to end before the wait began left its end
    // report queued: it lands now, as it would have during the wait.
    QCoreApplication::sendPostedEvents(this);
    emit Selectionner(-1);
}

int TPodcasts::EnregistrerInfosPodcast(TPodcast podcast, bool echec)
{
    try {
        // A new row goes to the database first, so a failed insert leaves the list and idsConnus
        // as they were. echec plays no part for a new row.
        if (podcast.Id == -1) {
            InsererPodcast(podcast);
            m_liste.elements.append(podcast);
            m_liste.idsConnus.insert(podcast.Id);
        } else {
            const int i = IndexId(podcast.Id);
            if (i < 0)
                return -1;
            TPodcast &p = m_liste.elements[i];
            if (echec) {
                // Only the state changes: the caller's other values are ignored and the row keeps
                // its date, names and folder.
                p.Etat = -1;
                Executer(QStringLiteral("UPDATE podcasting SET etat = ? WHERE id = ?"), {p.Etat, p.Id});
            } else {
                p = podcast;
                p.Etat = 1;
                Executer(QStringLiteral("UPDATE podcasting SET etat = ?, date = ?, nom = ?, repertoire_ftp = ?, "
                                        "nom_ftp = ? WHERE id = ?"),
                         {p.Etat, p.Date, p.Nom, p.RepertoireFTP, p.NomFTP, p.Id});
            }
        }
    } catch (const std::exception &e) {
        qCWarning(lcPodcasts).noquote() << "podcast not stored:" << e.what();
        return -1;
    }
    trier();
    emit ListeModifiee();
    emit Selectionner(podcast.Id);
    // Looked up again because the sort may have moved the row.
    return IndexId(podcast.Id);
}

void TPodcasts::trier()
{
    // The scheduler takes the first due transfer in list order: equal
    // times keep the order they were queued in.
    std::stable_sort(m_liste.elements.begin(), m_liste.elements.end(),
                     [](const TPodcast &a, const TPodcast &b) { return a.Date < b.Date; });
}

bool TPodcasts::SupprimerPodcast(qint64 id)
{
    try {
        // The database goes first: if the delete throws, the list keeps the row and the two still
        // agree.
        Executer(QStringLiteral("DELETE FROM podcasting WHERE id = ?"), {id});
    } catch (const std::exception &e) {
        qCWarning(lcPodcasts).noquote() << "podcast row not deleted:" << e.what();
        return false;
    }
    m_liste.elements.removeIf([id](const TPodcast &p) { return p.Id == id; });
    m_liste.idsConnus.remove(id);
    emit ListeModifiee();
    return true;
}

int TPodcasts::AjouterPodcastManuel(const QString &fichier)
{
    TPodcast p;
    p.Id = -1;
    p.Etat = 1;
    p.Nom = fichier;
    p.RepertoireFTP = Reglages.Manuels.RepertoireFTP.trimmed();
    // Only the remote name is made fit for the web; Nom keeps the full local path, which the
    // upload has to open.
    p.NomFTP = nomFichier(fichier);
    if (Reglages.Manuels.WebCompatible)
        p.NomFTP = NomWebCompatible(p.NomFTP);
    p.Date = DatePodcastManuel(Maintenant(), Reglages.Manuels.HeureFixeMinutes());
    return EnregistrerInfosPodcast(p, false);
}

void TPodcasts::WMPodcastDebut(qint64 id, qint64 total)
{
    // Kept because the progress reports carry only the bytes sent, not the total.
    m_total = total;
    emit Progression(id, 0, total);
}

void TPodcasts::WMPodcastProgression(qint64 id, qint64 envoye)
{
    emit Progression(id, envoye, m_total);
}

void TPodcasts::WMPodcastFin(qint64 id, int resultat)
{
    // Emitted before the lookup, so listeners learn of the end even when the row was removed
    // during the upload.
    emit FinEnvoi(id);
    const int i = IndexId(id);
    if (i < 0)
        return;
    // A copy, not a reference: the deletion or the sort further down moves the list's elements.
    const TPodcast p = m_liste.elements[i];
    const QString nom = nomFichier(p.Nom);
    if (resultat == kPodcastTermine) {
        if (Journal)
            Journal(remplir(380, nom));
        SupprimerPodcast(id);
    } else {
        if (Journal)
            Journal(remplir(resultat == kPodcastInterrompu           ? 383
                                : resultat == kPodcastEchecTransfert ? 382
                                                                     : 381,
                            nom));
        // An upload the user stopped raises no alert, but it is still stored as failed below,
        // which keeps the scheduler from starting it again. The destination is built with the same
        // path rules as the worker's, so the alert names the path the upload aimed at.
        if (resultat != kPodcastInterrompu && DeclencherAlerte) {
            const QString destination = CheminFTP(RepertoireFTPEnvoi(p.RepertoireFTP), NomFTPEnvoi(p.NomFTP, p.Nom));
            const QList<QPair<QString, QString>> paires{
                {QStringLiteral("date"), QString::number(UnixLocaleVersUTC(p.Date))},
                {QStringLiteral("source"), p.Nom},
                {QStringLiteral("destination"), destination},
            };
            DeclencherAlerte(Alerte->Fenetre, Alerte->Url, true, paires, kAlertePodcasts, Alerte->Adresse);
        }
        EnregistrerInfosPodcast(p, true);
    }
    emit Selectionner(-1);
}

} // namespace ondi
