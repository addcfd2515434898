#include "foundation/ui/rebuild_window.h"

#include "foundation/restart.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace ondi {

TFicheReconstruction::TFicheReconstruction(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FicheReconstruction"));
    setWindowTitle(QStringLiteral("Ondivelkaster"));
    auto *disposition = new QVBoxLayout(this);
    m_message = new QLabel(this);
    disposition->addWidget(m_message);
}

void TFicheReconstruction::demarrer()
{
    QTimer::singleShot(0, this, [this] {
        if (regenerer)
            regenerer();
        RedemarrerProgramme(QStringLiteral("/M"));
    });
}

} // namespace ondi
