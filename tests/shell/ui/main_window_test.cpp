// The frame of the main window: the eleven pages in their order, each named
// and numbered, and the bottom area, built from a started program core; an
// alert bringing it up on its page.
#include "audience/listener_polling.h"
#include "foundation/database.h"
#include "foundation/texts.h"
#include "history/history_update.h"
#include "history/ui/artist_report_tab.h"
#include "history/ui/custom_report_tab.h"
#include "history/ui/playlist_page.h"
#include "history/ui/reports_page.h"
#include "shell/data_folder.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "shell/shutdown.h"
#include "shell/ui/main_window.h"
#include "foundation/ini_file.h"
#include "titling/ui/messages_page.h"
#include "support/environment.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace ondi;

TEST(FicheOndivelkaster, TheMessagesPageComesWithItsOption)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    ASSERT_TRUE(QDir().mkpath(DossierDonnees()));
    TFichierIni ini(CheminFichierParametres());
    ini.EcrireBooleen(QString::fromUtf8(kSectionOptions), QStringLiteral("Messages animateurs"), true);
    ASSERT_TRUE(ini.Enregistrer());
    TProgramme programme;
    ASSERT_EQ(programme.Demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster fiche(programme);
    EXPECT_TRUE(fiche.ClasseurPrincipal()->isTabVisible(1));
    auto *page = fiche.findChild<TPageMessages *>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), QString("PageMessages"));
    EXPECT_TRUE(page->isEnabled());
    programme.Arreter(fiche.EtapesArret());
}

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
        // Without [Options] "Messages animateurs" the messages have no tab.
        EXPECT_FALSE(classeur->isTabVisible(1));
        EXPECT_EQ(fiche.findChild<TPageMessages *>(), nullptr);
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

// The broadcast page holds the reports beside the titles, wired to the run:
// the station name of the options, the options page brought into view when
// it is missing, the captions the titles' balloons name, the main clock that
// lets a grouping refill the sort list, and the custom report's settings
// kept from one run to the next.
TEST(FicheOndivelkaster, TheReportsPageIsWiredToTheRun)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    RetablirTextesFrancais();
    const QString cible = domicile.racine() + "/rapport.csv";
    {
        TProgramme programme;
        ASSERT_EQ(programme.Demarrer(), TResultatDemarrage::Demarre);
        programme.ReglagesShell().NomRadio.clear();
        TFicheOndivelkaster fiche(programme);

        auto *diffusion = fiche.findChild<QTabWidget *>("ClasseurDiffusion");
        ASSERT_NE(diffusion, nullptr);
        ASSERT_EQ(diffusion->count(), 3);
        EXPECT_EQ(diffusion->tabText(0), QString("Playlist"));
        EXPECT_EQ(diffusion->tabText(1), QString("Rapports"));
        EXPECT_EQ(diffusion->tabText(2), QString("Rapports par artiste"));
        auto *rapports = qobject_cast<TPageRapports *>(diffusion->widget(1));
        ASSERT_NE(rapports, nullptr);
        auto *playlist = qobject_cast<TPagePlaylist *>(diffusion->widget(0));
        ASSERT_NE(playlist, nullptr);
        ASSERT_TRUE(playlist->LibellesDeclarations);
        EXPECT_EQ(playlist->LibellesDeclarations(), QStringList({"SACEM", "SCPP", "SPPF"}));
        // The titles' popup opens the artist's report with the artist in it.
        auto *rapportArtiste = qobject_cast<TOngletRapportArtiste *>(diffusion->widget(2));
        ASSERT_NE(rapportArtiste, nullptr);
        ASSERT_TRUE(playlist->RapportArtiste);
        playlist->RapportArtiste("Dalida");
        EXPECT_EQ(diffusion->currentWidget(), rapportArtiste);
        EXPECT_EQ(rapportArtiste->Artistes()->currentText(), QString("Dalida"));

        QStringList boites;
        rapports->Avertir = [&](QWidget *, const QString &texte) { boites << texte; };
        fiche.ClasseurPrincipal()->setCurrentWidget(fiche.page("PageDiffusion"));
        diffusion->setCurrentWidget(rapports);
        rapports->RapportGlobal_GenererClick();
        EXPECT_EQ(boites, QStringList({"\n" + Texte(517)}));
        EXPECT_EQ(fiche.ClasseurPrincipal()->currentWidget(), fiche.page("PageOptions"));
        // The name typed on the options page is read at the click.
        programme.ReglagesShell().NomRadio = "Radio Kerne";
        rapports->RapportGlobal_GenererClick();
        EXPECT_EQ(boites.value(1), "\n" + Texte(518));

        // Before the clock runs a grouping keeps the order loaded at start.
        TOngletRapportPerso &perso = rapports->OngletPerso();
        perso.ChoisirFichier = [&](QWidget *, const QString &) { return cible; };
        perso.Personnalise_FichierChoisirClick();
        perso.Playlist_RapportPerso_Regroupement3LabelClick();
        EXPECT_EQ(perso.Travail().CodeTri, QString("01234"));
        // The window's close saves the settings.
        EXPECT_TRUE(EnregistrerParametres());
        programme.Arreter(fiche.EtapesArret());
    }
    {
        // The next run loads them, the order giving way to the grouping's.
        TProgramme programme;
        ASSERT_EQ(programme.Demarrer(), TResultatDemarrage::Demarre);
        const TReglagesRapportPerso &r = programme.Historique().RapportGlobal.ReglagesPerso;
        EXPECT_EQ(r.Fichier, cible);
        EXPECT_EQ(r.Regroupement, kRegroupementArtiste);
        EXPECT_EQ(r.Classement, QString("5234"));
        programme.Arreter();
    }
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
