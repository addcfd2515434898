// The cron call: a web address the station's site wants called at a fixed
// period so that it can run its periodic jobs. The main clock counts the
// seconds and asks for a call (LancerAppelCron); a worker GETs the address
// and the reply, or an error mark, goes on top of the journal under a dated
// header. The page only shows the settings and the journal.
#pragma once

#include "foundation/configuration_keys.h"
#include "foundation/workers.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace ondi {

struct TReglagesCron
{
    bool Actif = false; // "Cron_Actif": the tool box
    QString URL;        // "Cron_URL", as typed
    int Secondes = 120; // "Cron_Secondes": the period
};

inline constexpr int kPeriodeCronMinimum = 5;
inline constexpr int kPeriodeCronMaximum = 3600;
// The journal keeps this many lines; the oldest, at the bottom, go first.
inline constexpr int kLignesJournalCron = 1000;
inline constexpr int kDelaiLectureCronMs = 5000;
// A job's reply is a word or a short log: the journal shows its first 8 KiB
// and says when it was cut (an address that points at a stream or a large
// file would otherwise send without end). The call itself, a trickle
// included, ends within 20 s.
inline constexpr qint64 kTailleReponseCronMax = 8 * 1024;
inline constexpr int kDelaiMaximalCronMs = 20000;

TClesConfiguration ClesConfigurationCron(TReglagesCron &reglages);

// True for an address the call can go to: valid with http or https.
bool URLCronValide(const QString &url);

// The journal's lines (newest first) once the reply has gone on top under
// its header for that moment, cut to kLignesJournalCron lines. Every line
// break of the reply (LF or CR LF) and every "<br>" or "<br/>" starts a
// line; the entry ends with an empty line.
QStringList AjouterReponseJournal(const QStringList &journal, const QString &reponse, const QDateTime &moment);

// The reply a failed call journals.
QString ReponseErreurCron();
// The mark that follows a reply cut at kTailleReponseCronMax bytes.
QString MarqueReponseCoupeeCron();

// GETs the address once, without following redirects; a failure, a reply of
// 300 or more included, gives the error mark. A reply longer than
// kTailleReponseCronMax reached the job all the same: it is kept cut, with
// the cut mark. The reply is handed to the main thread (AfficherReponse)
// once the request has ended.
class TThreadCrontab final : public TThreadTravail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadCrontab)

public:
    TThreadCrontab(const QString &url, int delaiLectureMs, std::function<void(const QString &)> afficherReponse);

    // On from creation until the request has ended.
    bool Occupe() const { return m_occupe.loadAcquire() != 0; }
    QString Reponse() const { return m_reponse; }

protected:
    void Executer() override;

private:
    void AfficherReponse();

    const QString m_url;
    const int m_delaiLectureMs;
    const std::function<void(const QString &)> m_afficherReponse;
    QString m_reponse;
    QAtomicInt m_occupe{1};
};

// The tool's core: its settings, its worker and its journal.
class TTacheCron final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTacheCron)

public:
    TTacheCron() = default;
    // The worker's last call reaches the journal: it stops first.
    ~TTacheCron() override;

    TReglagesCron Reglages;
    // The journal headers' moment.
    std::function<QDateTime()> Maintenant = [] { return QDateTime::currentDateTime(); };

    EmplacementThread<TThreadCrontab> ThreadCrontab;

    // Starts a call when the period is above 4 and the trimmed address is
    // valid with http or https; the previous call is stopped first.
    void LancerAppelCron();
    // A call has been started and its request has not ended.
    bool AppelEnCours() const;

    const QStringList &Journal() const { return m_journal; }
    void ViderJournal();

signals:
    // A call started or ended: the send button follows.
    void EtatAppelChange();
    void JournalChange();

private:
    void afficherReponse(const QString &reponse);

    QStringList m_journal; // newest first
};

} // namespace ondi
