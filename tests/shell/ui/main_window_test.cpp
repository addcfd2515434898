// The frame of the main window: the eleven pages in their order, each named
// and numbered, and the bottom area, built from a started program core; an
// alert bringing it up on its page.
#include "audience/listener_polling.h"
#include "foundation/database.h"
#include "shell/data_folder.h"
#include "shell/program_core.h"
#include "shell/shutdown.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"

#include <QDir>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace ondi;

TEST(FicheOndivelkaster, PagesInTheirOrderWithTheirNames)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    {
        TProgramme programme;
        ASSERT_EQ(programme.Demarrer(), TResultatDemarrage::Demarre);
        EXPECT_TRUE(QDir(DossierDonnees()).exists());
        ASSERT_NE(ConnexionBDD(), nullptr) << "the database opens with the start";
        TFicheOndivelkaster fiche(programme);

        QTabWidget *classeur = fiche.ClasseurPrincipal();
        ASSERT_NE(classeur, nullptr);
        EXPECT_EQ(classeur->objectName(), QString("ClasseurPrincipal"));
        const QStringList noms = {"PageTitrage",        "PageMessages",        "PageDiffusion",  "PageAudience",
                                  "PageEnregistrement", "PageTelechargements", "PagePublicites", "PageOverlapping",
                                  "PageCron",           "PageBaseDonnees",     "PageOptions"};
        const QStringList legendes = {"Titrage",        "Messages",        "Diffusion",  "Audience",
                                      "Enregistrement", "Téléchargements", "Publicités", "Crossfading",
                                      "Tâche cron",     "Base de données", "Paramètres"};
        ASSERT_EQ(classeur->count(), noms.size());
        for (int i = 0; i < classeur->count(); ++i) {
            EXPECT_EQ(classeur->widget(i)->objectName(), noms.at(i));
            EXPECT_EQ(classeur->tabText(i), legendes.at(i));
            EXPECT_EQ(classeur->widget(i)->property("HelpContext").toInt(), i);
            EXPECT_EQ(fiche.page(noms.at(i)), classeur->widget(i));
        }
        ASSERT_NE(fiche.ClasseurBas(), nullptr);
        EXPECT_EQ(fiche.ClasseurBas()->widget(0)->objectName(), QString("PageInfos"));
        EXPECT_NE(fiche.page("LabelMiseAJour"), nullptr);

        // The pages go in the take-down, before the database closes.
        programme.Arreter(fiche.EtapesArret());
        EXPECT_EQ(fiche.ClasseurPrincipal(), nullptr);
        EXPECT_EQ(fiche.page("PageTitrage"), nullptr);
    }
    EXPECT_EQ(ConnexionBDD(), nullptr) << "the database closes with the run";
}

// An alert with its window box brings the hidden window up on the page of
// its settings; the three alert slots are stopped with the run.
TEST(FicheOndivelkaster, AnAlertBringsTheWindowUpOnItsPage)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    TProgramme programme;
    ASSERT_EQ(programme.Demarrer(), TResultatDemarrage::Demarre);
    for (const char *nom : {"ThreadsAlerte[1]", "ThreadsAlerte[2]", "ThreadsAlerte[3]"})
        EXPECT_TRUE(RegistreTraitements().Inscrits().contains(QString::fromLatin1(nom))) << nom;
    TFicheOndivelkaster fiche(programme);
    fiche.ClasseurPrincipal()->setCurrentIndex(0);
    ASSERT_FALSE(fiche.isVisible());

    programme.Audience().Alertes.DeclencherAlerte(true, false, true, QList<QPair<QString, QString>>{{"adresse1", "a"}},
                                                  kAlerteServeurs, QString());
    EXPECT_TRUE(fiche.isVisible());
    EXPECT_EQ(fiche.ClasseurPrincipal()->currentWidget(), fiche.page("PageAudience"));
    auto *boite = fiche.findChild<QWidget *>(QStringLiteral("Serveurs_Alertes1"));
    ASSERT_NE(boite, nullptr);
    EXPECT_TRUE(boite->isVisibleTo(&fiche));

    programme.Arreter(fiche.EtapesArret());
}
