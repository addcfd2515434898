#include "shell/ui/shortcut_options.h"

#include "foundation/platform/program.h"
#include "foundation/texts.h"
#include "shell/installation.h"

#include <QAction>
#include <QCheckBox>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOptionsRaccourcis, "ondivelkaster.shell.shortcuts", QtInfoMsg)

namespace ondi {

namespace {

// The item's Tag: set while the box and the item are brought in line, so
// the box's own change, raised by the toggle, does nothing.
constexpr auto kTag = "Tag";

} // namespace

TOptionsRaccourcis::TOptionsRaccourcis(QWidget *parent, QCheckBox *option1, QCheckBox *option2)
    : QObject(parent)
    , Executable(CheminExecutable())
{
    Options_Option1 = option1 ? option1 : new QCheckBox(Texte(254), parent);
    Options_Option1->setObjectName(QStringLiteral("Options_Option1"));
    Options_Option2 = option2 ? option2 : new QCheckBox(Texte(255), parent);
    Options_Option2->setObjectName(QStringLiteral("Options_Option2"));
    Lancer = new QAction(Texte(114), this);
    Lancer->setObjectName(QStringLiteral("Lancer"));
    Lancer->setCheckable(true);
    Icone = new QAction(Texte(115), this);
    Icone->setObjectName(QStringLiteral("Icone"));
    Icone->setCheckable(true);
    for (QAction *element : {Lancer, Icone})
        element->setProperty(kTag, 0);

    // On the state, so that the keyboard and the accessibility bus change the
    // shortcut as a click does; the box toggled from here is held off by
    // the item's Tag.
    connect(Options_Option1, &QCheckBox::toggled, this, [this] { LancerClick(Options_Option1); });
    connect(Options_Option2, &QCheckBox::toggled, this, [this] { IconeClick(Options_Option2); });
    connect(Lancer, &QAction::triggered, this, [this] { LancerClick(Lancer); });
    connect(Icone, &QAction::triggered, this, [this] { IconeClick(Icone); });
}

void TOptionsRaccourcis::LancerClick(QObject *sender)
{
    cliquer(sender, Options_Option1, Lancer, Dossier::Demarrage, QStringLiteral("/P"));
}

void TOptionsRaccourcis::IconeClick(QObject *sender)
{
    cliquer(sender, Options_Option2, Icone, Dossier::Bureau, QString());
}

void TOptionsRaccourcis::cliquer(QObject *sender, QCheckBox *case_, QAction *element, Dossier dossier,
                                 const QString &arguments)
{
    const QString emplacement = DossierSpecial(dossier);
    if (!EstDossierSpecialValide(emplacement))
        return;
    if (!sender) {
        if (RaccourciPresent(Executable, emplacement))
            cliquer(element, case_, element, dossier, arguments);
        return;
    }
    if (element->property(kTag).toInt() != 0)
        return;
    element->setProperty(kTag, 1);
    if (sender == element)
        case_->toggle();
    element->setChecked(case_->isChecked());
    // A shortcut that cannot be changed leaves the box as toggled.
    if (!AppliquerRaccourci(Executable, emplacement, case_->isChecked(), Description ? Description() : QString(),
                            arguments))
        qCInfo(lcOptionsRaccourcis).noquote() << "the shortcut in" << emplacement << "could not be changed";
    element->setProperty(kTag, 0);
}

} // namespace ondi
