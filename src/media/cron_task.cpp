/*
 * Calls a web address in a worker and keeps a journal of the replies, newest first. TTacheCron
 * starts the worker with the trimmed address; TThreadCrontab makes the request, turns its outcome
 * into text and hands that back through a callback. The callback adds the text to the journal and
 * signals both the journal and the call state.
 */
#include "media/cron_task.h"

#include "foundation/dates.h"
#include "foundation/http.h"
#include "foundation/texts.h"
#include "foundation/urls.h"

namespace ondi {

TClesConfiguration ClesConfigurationCron(TReglagesCron &r)
{
    TClesConfiguration cles;
    cles.push_back(CleBooleenne(QStringLiteral("Cron_Actif"), r.Actif, false));
    cles.push_back(CleTexte(QStringLiteral("Cron_URL"), r.URL));
    cles.push_back(
        CleEntiere(QStringLiteral("Cron_Secondes"), r.Secondes, 120, kPeriodeCronMinimum, kPeriodeCronMaximum));
    return cles;
}

bool URLCronValide(const QString &url)
{
    return URLValide(url, {QStringLiteral("http"), QStringLiteral("https")});
}

QString ReponseErreurCron()
{
    return QStringLiteral("\r\n-- ") + Texte(99) + QStringLiteral(" --\r\n");
}

QString MarqueReponseCoupeeCron()
{
    return QStringLiteral("\r\n-- ") + Texte(1077).replace(QStringLiteral("%s"), QString::number(kTailleReponseCronMax))
        + QStringLiteral(" --\r\n");
}

QStringList AjouterReponseJournal(const QStringList &journal, const QString &reponse, const QDateTime &moment)
{
    QString texte = reponse;
    // The pairs go first, so that no carriage return is left at the end of a line. An error reply,
    // having a break on both sides, shows a blank line before and after its text.
    texte.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texte.replace(QLatin1String("<br/>"), QLatin1String("\n"));
    texte.replace(QLatin1String("<br>"), QLatin1String("\n"));
    const QString entete = Texte(100).replace(u'%', FormaterDate(QStringLiteral("- hh:mm:ss"), false, false, moment));
    // The entry ends with a line break of its own: the memo's last line is
    // the one before it.
    QStringList lignes = (entete + u'\n' + texte).split(u'\n');
    lignes += journal;
    // The limit counts lines, not replies, and cuts from the oldest end: an old reply can lose its
    // last lines, and a very long new one pushes out all the others.
    while (lignes.size() > kLignesJournalCron)
        lignes.removeLast();
    return lignes;
}

// --- The worker ---------------------------------------------------------------------------

TThreadCrontab::TThreadCrontab(const QString &url, int delaiLectureMs,
                               std::function<void(const QString &)> afficherReponse)
    : m_url(url)
    , m_delaiLectureMs(delaiLectureMs)
    , m_afficherReponse(std::move(afficherReponse))
{
}

void TThreadCrontab::Executer()
{
    m_reponse.clear();
    {
        TIDHttp http;
        http.ReadTimeout = m_delaiLectureMs;
        http.HandleRedirects = false;
        http.TailleMaximale = kTailleReponseCronMax;
        http.CouperReponse = true;
        http.DelaiMaximal = kDelaiMaximalCronMs;
        try {
            const QByteArray corps = http.Get(m_url);
            // A redirect is not followed: the call did not reach the job.
            if (http.CodeReponse() >= 300)
                m_reponse = ReponseErreurCron();
            else if (http.ReponseCoupee())
                m_reponse = TexteReponse(corps) + MarqueReponseCoupeeCron();
            else
                m_reponse = TexteReponse(corps);
        } catch (const std::exception &) {
            m_reponse = ReponseErreurCron();
        }
    }
    // Cleared before the reply is shown: showing it emits EtatAppelChange, and a listener asking
    // AppelEnCours at that moment must find the call over.
    m_occupe.storeRelease(0);
    Synchroniser([this] { AfficherReponse(); });
}

void TThreadCrontab::AfficherReponse()
{
    if (m_afficherReponse)
        m_afficherReponse(m_reponse);
}

// --- The core -----------------------------------------------------------------------------

TTacheCron::~TTacheCron()
{
    // The worker's callback holds `this`, so the thread is stopped before the members it would
    // write to are destroyed.
    ArreterThread(ThreadCrontab, true);
}

void TTacheCron::LancerAppelCron()
{
    const QString url = Reglages.URL.trimmed();
    // Nothing is started or signalled when the period is 4 seconds or less or the address is
    // refused.
    if (Reglages.Secondes <= 4 || !URLCronValide(url))
        return;
    // A worker that could not start leaves the slot empty: the button comes
    // back all the same.
    DemarrerThread(ThreadCrontab, url, kDelaiLectureCronMs,
                   [this](const QString &reponse) { afficherReponse(reponse); });
    emit EtatAppelChange();
}

bool TTacheCron::AppelEnCours() const
{
    // The slot may still hold a worker whose call is over, so its busy flag is asked as well.
    return ThreadCrontab && ThreadCrontab->Occupe();
}

void TTacheCron::ViderJournal()
{
    m_journal.clear();
    emit JournalChange();
}

void TTacheCron::afficherReponse(const QString &reponse)
{
    // Maintenant, when set, replaces the system clock for the time shown in the entry.
    m_journal = AjouterReponseJournal(m_journal, reponse, Maintenant ? Maintenant() : QDateTime::currentDateTime());
    emit JournalChange();
    emit EtatAppelChange();
}

} // namespace ondi
