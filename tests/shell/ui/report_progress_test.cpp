// The first report of a large history, in a whole run with its window on a
// private home: the job opens with the history's clean-up, and the page
// shows the bar and Stop from that start, not once the clean-up has ended.
#include <thread>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/platform/program.h"
#include "history/custom_report.h"
#include "history/general_report.h"
#include "history/history_update.h"
#include "shell/data_folder.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/large_database.h"
#include "support/report_settings.h"
#include "support/started_run_window.h"
#include "support/watchdog.h"

using namespace ondi;

namespace {

// The page brought into view as the operator would, through every tab
// and stack above it.
void amenerALaVue(QWidget *page)
{
    for (QWidget *w = page; w && w->parentWidget(); w = w->parentWidget()) {
        auto *pile = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (!pile)
            continue;
        if (auto *onglets = qobject_cast<QTabWidget *>(pile->parentWidget()))
            onglets->setCurrentWidget(w);
        else
            pile->setCurrentWidget(w);
    }
}

qint64 repetitions()
{
    return ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM diffusion_historique h JOIN diffusion_historique p "
                                       "ON p.id = h.id - 1 WHERE h.titre_id = p.titre_id"))
        .toLongLong();
}

class ProgressionRapport : public test::FixtureExecutionFenetre, public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        grande.Diffusions = 20000;
        grande.PeriodeRepetition = 12;
        grande.DernierePassage = MaintenantUnixLocale() - 3600;
        ASSERT_NO_FATAL_FAILURE(execution.preparerBase([this] { ASSERT_NO_THROW(test::RemplirGrandeBase(grande)); }));

        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        dossierSACEM = domicile.racine() + "/sacem";
        ASSERT_TRUE(QDir().mkpath(dossierSACEM));
        rapportPerso = domicile.racine() + "/rapport.csv";
        test::ReglerRapportsGrandeBase(programme, grande, dossierSACEM, rapportPerso);
        fiche = &execution.construireFenetre();
        programme.Lancer(MaintenantUnixLocale());
        fiche->show();

        // The job's end box, closed as the operator would.
        fermeBoites.setInterval(10);
        QObject::connect(&fermeBoites, &QTimer::timeout, [this] {
            auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!boite || !boite->isVisible())
                return;
            ++boitesFermees;
            boite->button(QMessageBox::Ok) ? boite->button(QMessageBox::Ok)->click() : boite->reject();
        });
        fermeBoites.start();
    }

    void TearDown() override
    {
        fermeBoites.stop();
        execution.fermer();
    }

    template<class T> T *trouver(const char *nom)
    {
        T *objet = fiche->findChild<T *>(QLatin1String(nom));
        EXPECT_NE(objet, nullptr) << nom;
        return objet;
    }

    test::TGrandeBase grande;
    TFicheOndivelkaster *fiche = nullptr;
    QString dossierSACEM;
    QString rapportPerso;
    QTimer fermeBoites;
    int boitesFermees = 0;
};

TEST_P(ProgressionRapport, ShowsFromTheStartOfTheHistoryCleanUp)
{
    test::ChienDeGarde garde(std::chrono::seconds(90));
    auto *page = trouver<QWidget>(GetParam());
    auto *generer = trouver<QPushButton>("RapportGlobal_Generer");
    auto *barre = trouver<QProgressBar>("RapportGlobal_Progression");
    auto *stop = trouver<QPushButton>("RapportGlobal_Stop");
    ASSERT_TRUE(page && generer && barre && stop);
    amenerALaVue(page);
    ASSERT_TRUE(generer->isVisible());
    ASSERT_FALSE(barre->isVisible());

    // Another thread holds the database: the job stops at the start of its
    // clean-up, the repeats all still there, while the window is looked at.
    QSemaphore tenue;
    QSemaphore rendre;
    qint64 repetitionsPendant = -1;
    std::thread bloqueur([&] {
        Transaction attente;
        repetitionsPendant = repetitions();
        tenue.release();
        rendre.acquire();
        EXPECT_TRUE(attente.valider());
    });
    tenue.acquire();
    generer->click();
    const bool enCours = programme.Historique().RapportGlobal.ThreadRapportGlobal.Occupe();
    const bool barreVisible = barre->isVisible();
    const int position = barre->value();
    const bool stopVisible = stop->isVisible();
    const bool stopActif = stop->isEnabled();
    rendre.release();
    bloqueur.join();

    EXPECT_TRUE(enCours);
    EXPECT_GT(repetitionsPendant, 0);
    EXPECT_TRUE(barreVisible);
    EXPECT_EQ(position, 0);
    EXPECT_TRUE(stopVisible);
    EXPECT_TRUE(stopActif);

    // The job then runs to its end: the clean-up stored, the file written,
    // the page back at rest.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !programme.Historique().RapportGlobal.ThreadRapportGlobal.Occupe() && boitesFermees > 0; },
        60000));
    EXPECT_EQ(repetitions(), 0);
    EXPECT_FALSE(barre->isVisible());
    EXPECT_FALSE(stop->isVisible());
    if (QLatin1String(GetParam()) == QLatin1String("PageSACEM"))
        EXPECT_EQ(QDir(dossierSACEM).entryList(QDir::Files).size(), 1);
    else
        EXPECT_GT(QFileInfo(rapportPerso).size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Onglets, ProgressionRapport, ::testing::Values("PageSACEM", "OngletRapportPerso"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace
