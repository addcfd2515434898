// The application object. Every event goes through its notify(), where the
// exceptions that escape an event handler end: nothing may unwind through
// Qt's event loop.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>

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

signals:
    // Asks the main window to close for good (main thread, from notify()).
    void fermerDefinitivement();
};

// An EAdminRights sets the exit action 3 with its file and closes the program
// for good; anything else is dropped and the program goes on.
void TraiterExceptionApplication(QObject *emetteur, const std::exception_ptr &exception);

} // namespace ondi
