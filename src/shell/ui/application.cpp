#include "shell/ui/application.h"

#include "shell/finalization.h"

#include <QDebug>
#include <QLibraryInfo>
#include <QMetaMethod>

namespace ondi {

namespace {

QtMessageHandler gestionnaireSuivant = nullptr;

// Qt's offscreen platform (scripts/run's choice where there is no display)
// answers each window call it cannot carry out (raise, masks, size hints)
// with a warning in Qt's default category, so no logging rule can single
// them out; they say nothing about the program.
void filtrerAvertissementsHorsEcran(QtMsgType type, const QMessageLogContext &contexte, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support ")))
        return;
    gestionnaireSuivant(type, contexte, message);
}

} // namespace

ApplicationOndivelkaster::ApplicationOndivelkaster(int &argc, char **argv)
    : QApplication(argc, argv)
{
    if (platformName() == QLatin1String("offscreen") && !gestionnaireSuivant)
        gestionnaireSuivant = qInstallMessageHandler(filtrerAvertissementsHorsEcran);
}

bool ApplicationOndivelkaster::fermetureDefinitiveEcoutee() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&ApplicationOndivelkaster::fermerDefinitivement));
}

bool ApplicationOndivelkaster::InstallerTraductionQt(const QString &langue)
{
    removeTranslator(&m_traductionQt);
    // load() empties the translator first, so a failed load leaves no
    // earlier language behind.
    if (!m_traductionQt.load(QStringLiteral("qtbase_") + langue, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return installTranslator(&m_traductionQt);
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
