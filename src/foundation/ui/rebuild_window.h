// The only window of a rebuild start: it compacts the database, then starts
// the program again with "/M".
#pragma once

#include <QWidget>
#include <functional>

class QLabel;

namespace ondi {

class TFicheReconstruction final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFicheReconstruction)

public:
    explicit TFicheReconstruction(QWidget *parent = nullptr);

    // The rebuild itself, run before the restart; none yet when the program
    // has no database open.
    std::function<void()> regenerer;

    // Runs the rebuild, then the restart with "/M".
    void demarrer();

private:
    QLabel *m_message = nullptr;
};

} // namespace ondi
