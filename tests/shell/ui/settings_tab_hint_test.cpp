// The hints that send the operator to the settings tab name that tab by its
// own caption, in every language: the Mode page's line on the station name
// and the box of a report asked for while the station's details are missing.
#include "foundation/database.h"
#include "foundation/platform/program.h"
#include "foundation/texts.h"
#include "history/ui/artist_report_tab.h"
#include "history/ui/playlist_page.h"
#include "shell/data_folder.h"
#include "shell/language.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/started_run_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Answers the next message box with Cancel, keeping its text.
void AnnulerProchaineBoite(QString &texte)
{
    auto *minuterie = new QTimer;
    minuterie->setInterval(10);
    QObject::connect(minuterie, &QTimer::timeout, minuterie, [minuterie, &texte] {
        auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!boite)
            return;
        texte = boite->text();
        boite->button(QMessageBox::Cancel)->click();
        minuterie->deleteLater();
    });
    minuterie->start();
}

} // namespace

TEST(OngletParametres, TheModeLineAndTheStationBoxNameTheSettingsTabInEveryLanguage)
{
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    TProgramme &programme = execution.programme();
    RetablirTextesFrancais();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    programme.ReglagesShell().NomRadio.clear();
    Executer(QStringLiteral("INSERT INTO `diffusion_playlist_artistes` (`artiste`) VALUES ('Dalida')"));
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    QTabWidget *classeur = fiche.ClasseurPrincipal();
    QWidget *options = fiche.page("PageOptions");
    auto *ligneMode = fiche.findChild<QLabel *>("LabelTitresNomInfo");
    auto *playlist = fiche.findChild<TPagePlaylist *>();
    auto *rapportArtiste = fiche.findChild<TOngletRapportArtiste *>();
    ASSERT_TRUE(options && ligneMode && playlist && rapportArtiste);
    ASSERT_TRUE(playlist->RapportArtiste);
    playlist->RapportArtiste("Dalida");
    ASSERT_TRUE(test::Attendre([&] {
        QApplication::processEvents();
        return rapportArtiste->Generer()->isEnabled();
    }));

    const QString lng = DossierDonnees() + NomExecutable() + ".lng";
    struct Cas
    {
        const char *langue, *onglet;
    };
    // Spanish tells the two texts apart: its "Configuración" was the
    // caption of no tab at all.
    for (const Cas &c : {Cas{"English", "Settings"}, Cas{"Español", "Parámetros"}, Cas{"Français", "Paramètres"}}) {
        AppliquerLangue(lng, programme.Langues(), QString::fromUtf8(c.langue));
        const QString onglet = classeur->tabText(classeur->indexOf(options));
        EXPECT_EQ(onglet, QString::fromUtf8(c.onglet)) << c.langue;
        const QString entreGuillemets = u'"' + onglet + u'"';
        EXPECT_TRUE(ligneMode->text().contains(entreGuillemets)) << qPrintable(ligneMode->text());

        classeur->setCurrentIndex(0);
        QString boite;
        AnnulerProchaineBoite(boite);
        rapportArtiste->RapportArtiste_GenererClick();
        EXPECT_TRUE(boite.contains(entreGuillemets)) << qPrintable(boite);
        EXPECT_EQ(classeur->currentWidget(), options) << c.langue << ": Cancel leads to the tab the box names";
    }
    execution.arreter();
}
