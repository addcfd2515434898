// The window shown while the main window is being created (not with the
// desktop session): the logo and a progress bar the creation advances.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace ondi {

class TFicheSplash final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFicheSplash)

public:
    explicit TFicheSplash(QWidget *parent = nullptr);

    // One step of the main window's creation: +2, drawn at once (the event
    // loop does not run yet). Never beyond the bar's maximum, where the five
    // steps of the creation would otherwise end.
    void Avancer();

    int position() const;

protected:
    void showEvent(QShowEvent *evenement) override;

private:
    QLabel *m_image = nullptr;
    QProgressBar *m_progression = nullptr;
};

} // namespace ondi
