// The two shortcut options: "Lancer avec la &session" (the Startup entry, run
// with "/P") and "Icône sur le &bureau" (the desktop entry), each a check
// box of the settings page mirrored by an item of the tray menu. They show
// the shortcuts present at start and change them at once when toggled;
// they are not stored as settings.
#pragma once

#include "foundation/platform/folders.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QCheckBox;
class QWidget;

namespace ondi {

class TOptionsRaccourcis final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOptionsRaccourcis)

public:
    // The boxes are those given (the settings page's), or made in parent;
    // the items are for the tray menu.
    explicit TOptionsRaccourcis(QWidget *parent, QCheckBox *option1 = nullptr, QCheckBox *option2 = nullptr);

    QCheckBox *Options_Option1 = nullptr;
    QCheckBox *Options_Option2 = nullptr;
    QAction *Lancer = nullptr;
    QAction *Icone = nullptr;

    // The shortcuts' description (the caption of the window).
    std::function<QString()> Description;
    QString Executable;

    // With no sender (at start): an existing shortcut checks both controls
    // and is written again. With the item as sender, the box is toggled.
    void LancerClick(QObject *sender);
    void IconeClick(QObject *sender);

private:
    void cliquer(QObject *sender, QCheckBox *case_, QAction *element, Dossier dossier, const QString &arguments);
};

} // namespace ondi
