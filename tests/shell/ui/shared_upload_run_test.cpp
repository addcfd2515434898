// The shared titles option on the settings page of a started run built
// without the publisher's server: greyed with a hint that says why, neither
// the box nor its caption ticks it, and the save stores it off.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "foundation/configuration.h"
#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"
#include "history/history_update.h"
#include "history/shared_upload.h"
#include "shell/data_folder.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/started_run_window.h"

using namespace ondi;

// The refusal is followed from the widgets to the uploader and then to the stored configuration,
// since a setting greyed on screen could still be switched on further down.
TEST(EnvoiBDDExecution, WithoutThePublishersServerTheOptionIsGreyedAndSaysWhy)
{
    // Whether a server is named is fixed by the build, not by the test, so a build that has one
    // skips instead of failing.
    if (!HoteServeurEditeur().isEmpty())
        GTEST_SKIP() << "this build names the publisher's server";
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    TProgramme &programme = execution.programme();
    // The hint is compared below with a French literal, so the French texts are put back before
    // the run starts and the window is built.
    RetablirTextesFrancais();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    fiche.show();
    AfficherOnglets(fiche.page(QStringLiteral("PageOptions")));
    QApplication::processEvents();
    auto *option = fiche.findChild<QCheckBox *>(QStringLiteral("Options_Option5"));
    auto *legende = fiche.findChild<QLabel *>(QStringLiteral("Options_Option5Label"));
    auto *test = fiche.findChild<QPushButton *>(QStringLiteral("Options_Option5Test"));
    ASSERT_TRUE(option && legende && test);
    const QString pourquoi = QStringLiteral("Cette version du programme ne connaît aucun serveur de base "
                                            "commune : l'envoi ne peut pas être activé.");
    // The casts give the list one element type; a QCheckBox pointer and a QLabel pointer would not
    // deduce to a common one.
    for (QWidget *controle : {static_cast<QWidget *>(option), static_cast<QWidget *>(legende)}) {
        SCOPED_TRACE(controle->objectName().toStdString());
        EXPECT_FALSE(controle->isEnabled());
        EXPECT_EQ(controle->toolTip(), pourquoi);
        EXPECT_EQ(controle->accessibleDescription(), pourquoi);
    }
    EXPECT_FALSE(test->isEnabled());

    QTest::mouseClick(option, Qt::LeftButton);
    QTest::mouseClick(legende, Qt::LeftButton);
    EXPECT_FALSE(option->isChecked());
    TEnvoiBDD &envoi = programme.Historique().EnvoiBDD;
    EXPECT_FALSE(envoi.OptionEnvoiBDD);
    EXPECT_FALSE(envoi.HorlogeEnvoiBDD.isActive());
    ASSERT_TRUE(EnregistrerParametres());
    // True is passed here, the opposite of the expected value, so a fallback returned for an
    // unwritten key could not pass for a stored "off".
    EXPECT_FALSE(LireConfigurationBooleen(QStringLiteral("Option envoi BDD"), true));
    execution.arreter();
}
