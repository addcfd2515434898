// The two shortcut options of the settings page and their tray items, in a
// private home: they show the shortcuts present at start (ours written again
// with the current caption), switch ours on and off together, and never touch
// another installation's entry. The version notice on the window blinks
// with the caption.
#include "foundation/dates.h"
#include "foundation/platform/folders.h"
#include "foundation/platform/program.h"
#include "foundation/platform/shortcuts.h"
#include "shell/data_folder.h"
#include "shell/installation.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "shell/ui/shortcut_options.h"
#include "shell/version_exchange.h"
#include "shell/window_title.h"
#include "support/environment.h"
#include "support/started_run_window.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Differs from CheminExecutable(), which is what makes an entry pointing here another
// installation's. The space in it also checks that a target with one reads back whole.
const QString kAutreProgramme = QStringLiteral("/opt/autre installation/ondivelkaster");

} // namespace

// No run is started here: the options stand on a bare widget and are driven directly. Each option
// is switched once from the tray action and once from the box, so the link between the two is
// checked both ways.
TEST(OptionsRaccourcis, TheBoxAndTheTrayItemSwitchOursTogetherAndLeaveAnotherInstallations)
{
    test::DomicileTemporaire domicile;
    QWidget page;
    TOptionsRaccourcis options(&page);
    // The text this returns becomes the entry's description, read back below as field 4.
    options.Description = [] { return QStringLiteral("Ondivelkaster 9.9 - Radio Sud"); };
    const QString bureau = DossierSpecial(Dossier::Bureau);
    const QString etranger = bureau + QStringLiteral("Ondivelkaster.desktop");
    // The other installation's entry already holds the plain name, so ours is expected beside it
    // under the numbered one instead of over it.
    const QString mien = bureau + QStringLiteral("Ondivelkaster (2).desktop");
    ASSERT_TRUE(CreerRaccourci(kAutreProgramme, etranger, QStringLiteral("autre")));

    // Another installation's entry is not ours: nothing is checked at start.
    options.IconeClick(nullptr);
    EXPECT_FALSE(options.Options_Option2->isChecked());
    EXPECT_FALSE(options.Icone->isChecked());

    options.Icone->trigger();
    EXPECT_TRUE(options.Options_Option2->isChecked());
    EXPECT_TRUE(options.Icone->isChecked());
    // Field 1 of an entry is its target, 2 its arguments and 4 its description. The Desktop entry
    // has no arguments, unlike the Startup one below.
    EXPECT_EQ(LireRaccourci(mien, 1), CheminExecutable());
    EXPECT_EQ(LireRaccourci(mien, 4), QStringLiteral("Ondivelkaster 9.9 - Radio Sud"));
    EXPECT_TRUE(LireRaccourci(mien, 2).isEmpty());

    options.Options_Option2->click();
    EXPECT_FALSE(options.Icone->isChecked());
    EXPECT_FALSE(QFile::exists(mien));
    // Removing ours must go by the target and not by the program's name, which both files carry:
    // the other entry still reads back its own path.
    EXPECT_EQ(LireRaccourci(etranger, 1), kAutreProgramme);

    // The Startup entry runs the program hidden.
    options.Options_Option1->click();
    EXPECT_TRUE(options.Lancer->isChecked());
    // Nothing else holds the name in this folder, so the entry gets it without a number.
    const QString demarrage = DossierSpecial(Dossier::Demarrage) + QStringLiteral("Ondivelkaster.desktop");
    EXPECT_EQ(LireRaccourci(demarrage, 2), QStringLiteral("/P"));
    options.Lancer->trigger();
    EXPECT_FALSE(options.Options_Option1->isChecked());
    EXPECT_FALSE(QFile::exists(demarrage));
}

TEST(OptionsRaccourcis, AtStartTheWindowsOptionsFollowTheShortcutsPresent)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    const QString demarrage = DossierSpecial(Dossier::Demarrage) + QStringLiteral("Ondivelkaster.desktop");
    {
        test::ExecutionFenetre execution;
        TProgramme &programme = execution.programme();
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        // The first run made the Startup entry; an old description is
        // written again with the caption of now.
        ASSERT_TRUE(CreerRaccourci(CheminExecutable(), demarrage, QStringLiteral("ancienne"), QStringLiteral("/P")));
        // Set before the window is built, so that the caption written into the entry at the end
        // already carries the station's name.
        programme.ReglagesShell().NomRadio = QStringLiteral("Radio Sud");
        TFicheOndivelkaster &fiche = execution.construireFenetre();
        auto *option1 = qobject_cast<QCheckBox *>(fiche.page(QStringLiteral("Options_Option1")));
        auto *option2 = qobject_cast<QCheckBox *>(fiche.page(QStringLiteral("Options_Option2")));
        ASSERT_NE(option1, nullptr);
        ASSERT_NE(option2, nullptr);
        EXPECT_TRUE(fiche.page(QStringLiteral("PageOptions"))->isAncestorOf(option1));
        // The states are read only after this call, once the start is complete. Only the Startup
        // entry is expected, so the first box is ticked and the second is not.
        programme.Lancer(MaintenantUnixLocale());
        EXPECT_TRUE(option1->isChecked());
        EXPECT_FALSE(option2->isChecked());
        // This is the tray action with the object name "Lancer", not the program's method of the
        // same name called above.
        auto *lancer = fiche.findChild<QAction *>(QStringLiteral("Lancer"));
        ASSERT_NE(lancer, nullptr);
        EXPECT_TRUE(lancer->isChecked());
        // The entry held "ancienne" a moment ago, so finding the caption here proves that it was
        // written again and not merely recognised.
        EXPECT_EQ(LireRaccourci(demarrage, 4), TitreFenetre(0, QStringLiteral("Radio Sud")));
        execution.arreter();
    }
}

// The blink's handler is called by hand, one call for each phase, so the test waits for no timer:
// the first call shows text and caption, the second blanks both.
TEST(NoticeMiseAJour, TheNoticeAndTheCaptionBlinkTogetherOnTheWindow)
{
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    programme.ReglagesShell().NomRadio = QStringLiteral("Radio Sud");
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *notice = qobject_cast<QLabel *>(fiche.page(QStringLiteral("LabelMiseAJour")));
    ASSERT_NE(notice, nullptr);
    fiche.show();

    TMiseAJourInfos &mise = programme.MiseAJourInfos();
    mise.VersionReference = QStringLiteral("1.2.3.4");
    // The reply is raw UTF-8 bytes. The literal is cut after \xA9 because a hex escape takes every
    // hex digit that follows, and the "c" of "cutable" is one.
    mise.TraiterReponseMiseAJour("[Version]\r\nVersion=99.0\r\nEx\xC3\xA9"
                                 "cutable=https://example.org/odk\r\n");
    mise.HorlogeClignoteMiseAJourTimer();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QStringLiteral("Mise à jour version 99.0 en ligne !\nCliquez ici pour la télécharger."));
    EXPECT_EQ(fiche.windowTitle(), TitreFenetre(0, QStringLiteral("Radio Sud")));
    mise.HorlogeClignoteMiseAJourTimer();
    // In the blank phase the label stays visible and only its text goes, so visibility alone does
    // not tell the two phases apart.
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().trimmed().isEmpty());
    EXPECT_TRUE(fiche.windowTitle().isEmpty());

    // A later reply without a newer version ends the blink, caption back.
    mise.TraiterReponseMiseAJour("[Version]\r\nVersion=1.2.3.4\r\n");
    // The reply comes in the blank phase, with the caption empty, so ending the blink has to put
    // the caption back and not just stop the timer.
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(fiche.windowTitle(), TitreFenetre(0, QStringLiteral("Radio Sud")));
    execution.arreter();
}
