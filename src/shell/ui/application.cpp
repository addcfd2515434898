#include "shell/ui/application.h"

#include "shell/finalization.h"

#include <QDebug>
#include <QMetaMethod>

namespace ondi {

ApplicationOndivelkaster::ApplicationOndivelkaster(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool ApplicationOndivelkaster::fermetureDefinitiveEcoutee() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&ApplicationOndivelkaster::fermerDefinitivement));
}

bool ApplicationOndivelkaster::notify(QObject *destinataire, QEvent *evenement)
{
    try {
        return QApplication::notify(destinataire, evenement);
    } catch (...) {
        TraiterExceptionApplication(destinataire, std::current_exception());
    }
    return false;
}

void TraiterExceptionApplication(QObject *emetteur, const std::exception_ptr &exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const EAdminRights &e) {
        Finalisation.Action = kFinalisationErreurEcriture;
        Finalisation.Parametre = e.chemin();
        if (auto *app = qobject_cast<ApplicationOndivelkaster *>(QCoreApplication::instance());
            app && app->fermetureDefinitiveEcoutee())
            emit app->fermerDefinitivement();
        else
            QCoreApplication::quit();
    } catch (const std::exception &e) {
        qWarning().noquote() << "error in an event handler of" << (emetteur ? emetteur->objectName() : QString()) << ":"
                             << e.what();
    } catch (...) {
        qWarning().noquote() << "unknown error in an event handler";
    }
}

} // namespace ondi
