#include "foundation/database_copy_worker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

#include "foundation/database_backup.h"
#include "foundation/database_snapshots.h"

namespace ondi {
namespace {

bool copier(const QString &destination, bool datee, const std::function<bool()> &arreter)
{
    return datee ? CopierBaseDonneesOuverteDatee(destination, arreter) : CopierBaseDonneesOuverte(destination, arreter);
}

} // namespace

TThreadCopieBase::TThreadCopieBase(const QString &destination, bool datee)
    : m_destination(destination)
    , m_datee(datee)
{
}

TThreadCopieBase::~TThreadCopieBase() = default;

void TThreadCopieBase::Executer()
{
    m_reussie = copier(m_destination, m_datee, [this] { return Termine(); });
}

EmplacementThread<TThreadCopieBase> &EmplacementCopieBase()
{
    static EmplacementThread<TThreadCopieBase> slot;
    return slot;
}

bool CopierBaseDonneesEnTravail(EmplacementThread<TThreadCopieBase> &slot, const QString &destination, bool datee)
{
    if (!QCoreApplication::instance())
        return copier(destination, datee, {});
    TThreadCopieBase *const travail = DemarrerThread(slot, destination, datee);
    if (!travail)
        return false;
    const QPointer<TThreadCopieBase> suivi(travail);
    QEventLoop boucle;
    // A worker that never ran (a newer copy took its place) goes without
    // its end.
    QObject::connect(travail, &QThread::finished, &boucle, &QEventLoop::quit, Qt::QueuedConnection);
    QObject::connect(travail, &QObject::destroyed, &boucle, &QEventLoop::quit);
    // User input waits: a click now would start what the copy's caller
    // starts after it.
    if (!travail->isFinished())
        boucle.exec(QEventLoop::ExcludeUserInputEvents);
    if (!suivi)
        return false;
    // Ended before the copy: the run is ending (QCoreApplication::exit()
    // ends every loop). The copy goes with it, leaving no file.
    if (!suivi->isFinished()) {
        suivi->Terminer();
        return false;
    }
    return suivi->Reussie();
}

} // namespace ondi
