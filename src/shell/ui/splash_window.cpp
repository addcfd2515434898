#include "shell/ui/splash_window.h"

#include "foundation/platform/program.h"
#include "shell/data_folder.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ondi {

TFicheSplash::TFicheSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FicheSplash"));
    auto *disposition = new QVBoxLayout(this);
    auto *titre = new QLabel(QStringLiteral("%1 %2").arg(QLatin1String(kNomProduit), VersionProgramme(4)), this);
    titre->setAlignment(Qt::AlignCenter);
    disposition->addWidget(titre);
    resize(360, 120);
}

} // namespace ondi
