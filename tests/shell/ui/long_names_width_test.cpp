// Long names on the pages of the recordings, the downloads and the
// advertising, on a screen of 1024×768: a preview or a list showing a name
// cuts it at the page's edge rather than widening the page. The pages share
// the window's width, so one page held wide makes every page scroll sideways.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

#include "foundation/database.h"
#include "media/recording_scheduler.h"
#include "shell/data_folder.h"
#include "foundation/ui/work_area.h"
#include "shell/program_core.h"
#include "titling/titling.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/started_run_window.h"

using namespace ondi;

namespace {

// A name with no place to break a line, longer than the screen is wide.
const QString kNomLong = QStringLiteral("la_grande_matinale_du_week_end").repeated(6);

class NomsLongs : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        FixerAiresTravail({QRect(0, 0, 1024, 768)});
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    }
    void TearDown() override
    {
        execution.fermer();
        FixerAiresTravail({});
    }

    // The window as the program builds it, filling the screen.
    void ouvrir()
    {
        fiche = &execution.construireFenetre();
        fiche->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fiche));
        fiche->setGeometry(0, 0, 1024, 768);
        disposer();
    }

    // Shows the main page `nom`, and in it the tab holding `controle`.
    QWidget *montrer(const char *nom, QWidget *controle)
    {
        QTabWidget *classeur = fiche->ClasseurPrincipal();
        QWidget *page = nullptr;
        for (int i = 0; i < classeur->count(); ++i)
            if (classeur->widget(i)->objectName() == QLatin1String(nom))
                page = classeur->widget(i);
        if (!page)
            return nullptr;
        classeur->setCurrentWidget(page);
        // A tab's page sits in the tab widget's stack.
        for (QWidget *w = controle; w && w != page; w = w->parentWidget()) {
            QWidget *pile = w->parentWidget();
            if (auto *onglets = qobject_cast<QTabWidget *>(pile ? pile->parentWidget() : nullptr))
                onglets->setCurrentWidget(w);
        }
        disposer();
        return page;
    }

    // The layouts settle level by level, each one posting to its parent.
    static void disposer()
    {
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
    }

    // The width the page can have in the window without scrolling sideways.
    int largeurDisponible(const QWidget *page) const
    {
        const auto *defilement = fiche->findChild<QScrollArea *>(QStringLiteral("ScrollBox"));
        return defilement->viewport()->width() - (fiche->ClasseurPrincipal()->width() - page->width());
    }

    TFicheOndivelkaster *fiche = nullptr;
};

} // namespace

// What the operator types shows again, expanded, beside or under the field.
TEST_F(NomsLongs, ATypedNameShownInAPreviewKeepsThePageWithinTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(ouvrir());
    const struct
    {
        const char *page;
        const char *champ;
        QString texte;
    } cas[] = {
        {"PageTelechargements", "Telechargements_Source", QStringLiteral("https://podcasts.example.com/") + kNomLong},
        {"PageTelechargements", "Telechargements_Nom", kNomLong},
        {"PageEnregistrement", "Enregistrement_Nom", kNomLong},
        {"PageEnregistrement", "Enregistrement_OptionNom", kNomLong},
        {"PagePublicites", "PubConfig_NomGenerique", kNomLong},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.champ);
        auto *champ = fiche->findChild<QLineEdit *>(QLatin1String(c.champ));
        ASSERT_NE(champ, nullptr);
        QWidget *page = montrer(c.page, champ);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(champ->isVisible());
        ASSERT_LE(page->minimumSizeHint().width(), largeurDisponible(page));
        champ->setText(c.texte);
        disposer();
        EXPECT_LE(page->minimumSizeHint().width(), largeurDisponible(page));
        champ->clear();
        disposer();
    }
}

// A broadcast's name may be 255 characters long, and a device's is the
// system's: both are in their lists when the page is made.
TEST_F(NomsLongs, LongNamesInTheRecordingListsKeepThePageWithinTheScreen)
{
    Executer(QStringLiteral("INSERT INTO emissions (message, parametres, repertoire, nom, podcast_repertoire, "
                            "podcast_nom) VALUES (?, '', '', '', '', '')"),
             {kNomLong});
    programme.Titrage().Emissions.ChargerEmissions();
    TRecordPeripherique peripherique;
    peripherique.Nom = kNomLong;
    peripherique.NomSysteme = QStringLiteral("alsa_input.") + kNomLong;
    peripherique.Entrees = {kNomLong};
    programme.Enregistrements().PeripheriquesEnregistrement = {peripherique};
    ASSERT_NO_FATAL_FAILURE(ouvrir());

    auto *emission = fiche->findChild<QComboBox *>(QStringLiteral("Enregistrement_Emission"));
    ASSERT_NE(emission, nullptr);
    QWidget *page = montrer("PageEnregistrement", emission);
    ASSERT_NE(page, nullptr);
    // The names are in the lists, and the inputs' list shows.
    for (const char *nom : {"Enregistrement_Emission", "PodCast_Peripherique", "PodCast_Entree"}) {
        auto *liste = fiche->findChild<QComboBox *>(QLatin1String(nom));
        ASSERT_NE(liste, nullptr) << nom;
        ASSERT_TRUE(liste->isVisible()) << nom;
        ASSERT_GE(liste->findText(kNomLong), 0) << nom;
    }
    EXPECT_LE(page->minimumSizeHint().width(), largeurDisponible(page));
}
