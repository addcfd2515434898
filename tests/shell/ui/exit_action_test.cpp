// Exceptions that reach the application object, and the exit action that
// follows the end of the run.
#include "shell/finalization.h"
#include "shell/ui/application.h"
#include "shell/ui/entry.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace ondi;

// This suite runs under the program's own application object.
QApplication *ondiCreerApplicationTest(int &argc, char **argv)
{
    return new ApplicationOndivelkaster(argc, argv);
}

namespace {

struct FinalisationPropre : ::testing::Test
{
    void SetUp() override { Finalisation = {}; }
    void TearDown() override { Finalisation = {}; }
};

// Runs one throwing handler from the event loop, as a timer or a click would.
template<typename Lanceur> void declencherDansBoucle(Lanceur lanceur)
{
    QTimer::singleShot(0, qApp, lanceur);
    QTimer::singleShot(50, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

} // namespace

TEST_F(FinalisationPropre, WriteRightsErrorClosesForGoodThenNamesTheFile)
{
    auto *app = qobject_cast<ApplicationOndivelkaster *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    int fermetures = 0;
    // The listener goes with the test (as the main window does).
    QObject fenetre;
    QObject::connect(app, &ApplicationOndivelkaster::fermerDefinitivement, &fenetre, [&] { ++fermetures; });

    declencherDansBoucle([] { throw EAdminRights("/srv/radio/ondivelkaster.ini"); });
    EXPECT_EQ(fermetures, 1);
    EXPECT_EQ(Finalisation.Action, kFinalisationErreurEcriture);
    EXPECT_EQ(Finalisation.Parametre, QString("/srv/radio/ondivelkaster.ini"));

    QString affiche;
    shell::ExecuterFinalisation([&](const QString &texte) { affiche = texte; });
    EXPECT_EQ(affiche,
              QString("/srv/radio/ondivelkaster.ini\n\nEcriture impossible dans le fichier.\n"
                      "Vérifiez que vous disposez des droits suffisants.\n\n"
                      "Unable to write the file.\n"
                      "Check that you're running this application with sufficient rights."));
}

TEST_F(FinalisationPropre, OtherErrorsAreDroppedAndTheProgramGoesOn)
{
    auto *app = qobject_cast<ApplicationOndivelkaster *>(QCoreApplication::instance());
    int fermetures = 0;
    // The listener goes with the test (as the main window does).
    QObject fenetre;
    QObject::connect(app, &ApplicationOndivelkaster::fermerDefinitivement, &fenetre, [&] { ++fermetures; });
    bool apres = false;

    declencherDansBoucle([] { throw std::runtime_error("dans un gestionnaire"); });
    declencherDansBoucle([] { throw 42; });
    declencherDansBoucle([&] { apres = true; });
    EXPECT_TRUE(apres);
    EXPECT_EQ(fermetures, 0);
    EXPECT_EQ(Finalisation.Action, kFinalisationAucune);

    bool affiche = false;
    shell::ExecuterFinalisation([&](const QString &) { affiche = true; });
    EXPECT_FALSE(affiche);
}
