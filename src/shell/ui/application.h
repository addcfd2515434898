// The application object. Every event goes through its notify(), where the
// exceptions that escape an event handler end: nothing may unwind through
// Qt's event loop.
#pragma once

#include <exception>
#include <functional>

#include <QApplication>
#include <QTranslator>

namespace ondi {

class ApplicationOndivelkaster final : public QApplication
{
    Q_OBJECT

public:
    ApplicationOndivelkaster(int &argc, char **argv);

    bool notify(QObject *destinataire, QEvent *evenement) override;

    // Someone listens to fermerDefinitivement (the main window, while it
    // lives); else a fatal error quits the loop.
    bool fermetureDefinitiveEcoutee() const;

    // Qt's own texts (the standard buttons of every question box, the file
    // dialogs) in the interface's language, from the translations Qt ships
    // (qtbase_<langue>.qm); a new language replaces the previous one. False
    // when none is installed for that language: Qt's texts are then English.
    bool InstallerTraductionQt(const QString &langue);

signals:
    // Asks the main window to close for good (main thread, from notify()).
    void fermerDefinitivement();

private:
    QTranslator m_traductionQt;
};

// An EAdminRights sets the exit action 3 with its file and closes the program
// for good; anything else is dropped and the program goes on.
void TraiterExceptionApplication(QObject *emetteur, const std::exception_ptr &exception);

} // namespace ondi
