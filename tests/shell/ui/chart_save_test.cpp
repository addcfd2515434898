// "Enregistrer..." under a chart of the "Courbes" page, as the main window
// builds it: the file holds the format its name says, whatever type the
// storage group or the dialog's filter picked.
#include "audience/ui/curves_page.h"
#include "foundation/texts.h"
#include "shell/data_folder.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/started_run_window.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace ondi;

TEST(EnregistrementGraphique, TheFileHoldsTheFormatOfItsName)
{
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    TProgramme &programme = execution.programme();
    RetablirTextesFrancais();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *page = fiche.findChild<TPageCourbesAudience *>();
    ASSERT_NE(page, nullptr);
    // The storage group's type, which the dialog opens on.
    ASSERT_EQ(programme.ReglagesAudience().Graphiques.Type, 0);
    programme.ReglagesAudience().Graphiques.TailleX = 200;
    programme.ReglagesAudience().Graphiques.TailleY = 150;
    const QString dossier = domicile.racine() + "/courbes";
    ASSERT_TRUE(QDir().mkpath(dossier));

    struct Cas
    {
        const char *tape;    // the name typed in the dialog
        const char *filtre;  // the filter left or picked there; empty: as it opened
        const char *fichier; // the file written
        QByteArray debut;    // its first bytes
    };
    const QByteArray png("\x89PNG\r\n\x1a\n", 8), jpeg("\xff\xd8\xff", 3), wmf("\xd7\xcd\xc6\x9a", 4);
    const Cas cas[] = {
        {"chart.png", "", "chart.png", png},
        {"photo.JPEG", "", "photo.JPEG", jpeg},
        {"dessin.wmf", "PNG (*.png)", "dessin.wmf", wmf},
        {"anime.gif", "BMP (*.bmp)", "anime.gif", "GIF89a"},
        // No type in the name: the filter's, and its extension.
        {"courbe", "BMP (*.bmp)", "courbe.bmp", "BM"},
        {"courbe.v2", "PNG (*.png)", "courbe.v2.png", png},
    };
    test::DialoguesCaptures dialogues;
    for (const Cas &c : cas) {
        dialogues.CheminChoisi = [&](const TChoixFichier &choix) {
            EXPECT_EQ(choix.filtre, QString("GIF (*.gif)"));
            return dossier + '/' + QString::fromUtf8(c.tape);
        };
        dialogues.FiltreChoisi = [&](const TChoixFichier &choix) {
            return *c.filtre ? QString::fromUtf8(c.filtre) : choix.filtre;
        };
        dialogues.boites.clear();
        page->Serveurs_GraphiqueSaveClick(1);
        EXPECT_TRUE(dialogues.boites.isEmpty()) << c.tape;
        QFile fichier(dossier + '/' + QString::fromUtf8(c.fichier));
        ASSERT_TRUE(fichier.open(QIODevice::ReadOnly)) << c.tape << ": " << c.fichier << " not written";
        EXPECT_TRUE(fichier.read(c.debut.size()) == c.debut) << c.tape;
    }
    EXPECT_EQ(QDir(dossier).entryList(QDir::Files).size(), std::size(cas)) << "one file for each save";
    execution.arreter();
}
