// The tray icon in a real notification area: the suite starts an X display
// of its own (Xvfb) with a tray (trayer) before the application object, and
// runs on xcb there. The icon docks, animates on screen while a long
// operation runs, comes back when the tray restarts, and a right click on it
// opens the menu with the site first.
#include "foundation/platform/program.h"
#include "shell/data_folder.h"
#include "shell/main_clock.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "shell/ui/tray_icon.h"
#include "support/environment.h"
#include "support/started_run_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <poll.h>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace ondi;

namespace {

// A program started for the suite; it ends with the suite, or with the
// test process if that dies first.
pid_t lancer(const std::vector<std::string> &arguments, int tube = -1)
{
    std::vector<char *> argv;
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (tube >= 0)
        dup2(tube, 3);
    const int nul = ::open("/dev/null", O_RDWR);
    dup2(nul, 0);
    dup2(nul, 1);
    dup2(nul, 2);
    execvp(argv[0], argv.data());
    _exit(127);
}

struct Bureau
{
    std::vector<pid_t> processus;
    QString raison = QStringLiteral("not started");

    ~Bureau()
    {
        for (auto it = processus.rbegin(); it != processus.rend(); ++it) {
            kill(*it, SIGTERM);
            waitpid(*it, nullptr, 0);
        }
    }

    // Xvfb picks a free display and writes its number on descriptor 3.
    bool demarrer()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        if (xvfb.isEmpty() || trayer.isEmpty()) {
            raison = QStringLiteral("needs Xvfb and trayer (scripts/setup installs them)");
            return false;
        }
        int tube[2];
        if (pipe(tube) != 0)
            return false;
        processus.push_back(lancer(
            {xvfb.toStdString(), "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, tube[1]));
        close(tube[1]);
        std::string numero;
        pollfd attente{tube[0], POLLIN, 0};
        char c = 0;
        while (poll(&attente, 1, 10000) > 0 && read(tube[0], &c, 1) == 1 && c != '\n')
            numero += c;
        close(tube[0]);
        if (numero.empty()) {
            raison = QStringLiteral("Xvfb did not start");
            return false;
        }
        const std::string affichage = ":" + numero;
        setenv("DISPLAY", affichage.c_str(), 1);
        cheminTrayer = trayer.toStdString();
        processus.push_back(lancerTrayer());
        return true;
    }

    std::string cheminTrayer;
    pid_t lancerTrayer() const
    {
        return lancer({cheminTrayer, "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
                       "--transparent", "false"});
    }

    // The tray goes away (the desktop's panel stopped), then a new one
    // starts.
    void arreterTrayer()
    {
        kill(processus.back(), SIGTERM);
        waitpid(processus.back(), nullptr, 0);
    }
    void relancerTrayer() { processus.back() = lancerTrayer(); }
};

Bureau &bureau()
{
    static Bureau b;
    return b;
}

} // namespace

QApplication *ondiCreerApplicationTest(int &argc, char **argv)
{
    if (bureau().demarrer())
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    return new QApplication(argc, argv);
}

namespace {

QWidget *widgetIcone()
{
    for (QWidget *w : QApplication::allWidgets())
        if (qstrcmp(w->metaObject()->className(), "QSystemTrayIconSys") == 0 && w->isVisible())
            return w;
    return nullptr;
}

class PlateauReel : public ::testing::Test
{
protected:
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    TProgramme &programme = execution.programme();
    TFicheOndivelkaster *fiche = nullptr;

    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << bureau().raison.toStdString();
        // trayer takes the tray selection a moment after its start.
        ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 15000))
            << "trayer gives no notification area";
        ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
        fiche = execution.fiche();
        programme.Lancer(MaintenantUnixLocale());
    }

    // The icon's place on the screen once docked: trayer, on the right of
    // the top edge, has taken it in (until then it stands at 0, 0).
    QRect placeIcone() const
    {
        QRect place;
        const bool docke = QTest::qWaitFor(
            [&] {
                QWidget *icone = widgetIcone();
                place = icone ? QRect(icone->mapToGlobal(QPoint(0, 0)), icone->size()) : QRect();
                return place.x() > 0 && !place.isEmpty();
            },
            10000);
        return docke ? place : QRect();
    }
};

} // namespace

TEST_F(PlateauReel, TheIconDocksAndARightClickOpensTheMenuWithTheSiteFirst)
{
    TPiconeBarreTache *picone = fiche->Picone();
    EXPECT_TRUE(picone->PetiteIconeVisible());
    EXPECT_TRUE(picone->IconeSysteme()->isVisible());
    const QRect place = placeIcone();
    ASSERT_GT(place.x(), 0) << "the icon never docked";
    EXPECT_EQ(picone->InfobulleAffichee(), fiche->windowTitle());

    QWidget *icone = widgetIcone();
    ASSERT_NE(icone, nullptr);
    QMenu *menu = picone->MenuPop();
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(icone, Qt::RightButton, {}, icone->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000)) << "the menu did not open";
    const QList<QAction *> actions = menu->actions();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.first()->text(), QStringLiteral("Site web"));
    EXPECT_FALSE(actions.first()->isEnabled()) << "a build without the site's address greys it";
    EXPECT_EQ(menu->actionAt(menu->actionGeometry(actions.first()).center()), actions.first());
    menu->close();

    // A left click brings the hidden window up.
    fiche->hide();
    QTest::mouseClick(icone, Qt::LeftButton, {}, icone->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return fiche->isVisible(); }, 5000));
}

// The main clock sees a download: the picture in the tray changes from one
// second to the next, and comes back to rest once the download is over.
TEST_F(PlateauReel, TheIconAnimatesOnScreenWhileALongOperationRuns)
{
    const QRect place = placeIcone();
    ASSERT_GT(place.x(), 0) << "the icon never docked";
    QScreen *ecran = QGuiApplication::primaryScreen();
    const auto photo = [&] {
        return ecran->grabWindow(0, place.x(), place.y(), place.width(), place.height()).toImage();
    };
    QTest::qWait(500); // the icon's first paint
    const QImage repos = photo();

    bool telechargement = true;
    programme.HorlogePrincipale().Operations.TelechargementEnCours = [&] { return telechargement; };
    std::set<QByteArray> vues;
    std::set<int> images;
    // Sampled five times a second: every picture of the order, one a second.
    const bool toutes = QTest::qWaitFor(
        [&] {
            QTest::qWait(200);
            const QImage image = photo();
            vues.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
            images.insert(fiche->Picone()->ImageAffichee());
            return images.size() >= 4 && vues.size() >= 4;
        },
        8000);
    EXPECT_TRUE(toutes);
    EXPECT_EQ(images, (std::set<int>{0, 2, 4, 5}));
    EXPECT_GE(vues.size(), 4u) << "every picture of the order showed in the tray";
    EXPECT_EQ(fiche->Picone()->OrdreImageListAffiche(), QStringLiteral("0,2,4,5"));

    telechargement = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fiche->Picone()->Animation(); }, 3000));
    EXPECT_EQ(fiche->Picone()->ImageAffichee(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return photo() == repos; }, 3000)) << "the resting picture is back";
}

// The desktop's panel restarts: the icon docks again in the new tray, with
// its picture and tooltip.
TEST_F(PlateauReel, TheIconComesBackWhenTheTrayRestarts)
{
    ASSERT_GT(placeIcone().x(), 0) << "the icon never docked";
    TPiconeBarreTache *picone = fiche->Picone();
    picone->DefinirNumIconeImageList(1);
    bureau().arreterTrayer();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([] { return widgetIcone() == nullptr; }, 5000)) << "the icon left with the tray";
    bureau().relancerTrayer();
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 15000));
    const QRect place = placeIcone();
    ASSERT_GT(place.x(), 0) << "the icon did not come back";
    EXPECT_EQ(picone->ImageAffichee(), 1);
    EXPECT_EQ(picone->InfobulleAffichee(), fiche->windowTitle());
}
