// "Enregistrer..." under a chart of the "Courbes" page, as the main window
// builds it: the file holds the format its name says, whatever type the
// storage group or the dialog's filter picked; a file that cannot be
// written is told with the system's reason.
#include "audience/ui/curves_page.h"
#include "foundation/texts.h"
#include "shell/data_folder.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/started_run_window.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace ondi;

// The started window with its "Courbes" page, in French, its charts saved
// small.
class EnregistrementGraphique : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        page = execution.construireFenetre().findChild<TPageCourbesAudience *>();
        ASSERT_NE(page, nullptr);
        programme.ReglagesAudience().Graphiques.TailleX = 200;
        programme.ReglagesAudience().Graphiques.TailleY = 150;
    }

    TPageCourbesAudience *page = nullptr;
};

TEST_F(EnregistrementGraphique, TheFileHoldsTheFormatOfItsName)
{
    // The storage group's type, which the dialog opens on.
    ASSERT_EQ(programme.ReglagesAudience().Graphiques.Type, 0);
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

// The extension comes after the dialog: the question about an existing file
// is asked by the page, about the file that would be written, and only then.
TEST_F(EnregistrementGraphique, AnExistingFileIsReplacedOnlyWhenTheOperatorSaysYes)
{
    const QString dossier = domicile.racine() + "/courbes";
    ASSERT_TRUE(QDir().mkpath(dossier));
    const QString existant = dossier + "/x.png";
    const QByteArray ancien("ancien contenu");
    const QByteArray png("\x89PNG\r\n\x1a\n", 8);

    struct Cas
    {
        const char *tape;
        QMessageBox::StandardButton reponse;
        bool remplace;
    };
    const Cas cas[] = {
        {"x", QMessageBox::No, false},
        {"x.png", QMessageBox::No, false},
        {"x", QMessageBox::Yes, true},
    };
    test::DialoguesCaptures dialogues;
    dialogues.FiltreChoisi = [](const TChoixFichier &) { return QString("PNG (*.png)"); };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.tape);
        test::EcrireFichier(existant, ancien);
        dialogues.boites.clear();
        dialogues.choix.clear();
        dialogues.ChoisirToujours(dossier + '/' + QString::fromUtf8(c.tape));
        dialogues.RepondreToujours(c.reponse);
        page->Serveurs_GraphiqueSaveClick(1);

        ASSERT_EQ(dialogues.choix.size(), 1);
        EXPECT_FALSE(dialogues.choix[0].choix.confirmerEcrasement) << "one question, not two";
        ASSERT_EQ(dialogues.boites.size(), 1);
        EXPECT_EQ(dialogues.boites[0].boite.texte,
                  "Le fichier " + existant + " existe déjà.\n\nSouhaitez-vous le remplacer ?");
        EXPECT_EQ(dialogues.boites[0].boite.defaut, QMessageBox::No);
        QFile fichier(existant);
        ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
        const QByteArray contenu = fichier.readAll();
        if (c.remplace)
            EXPECT_TRUE(contenu.startsWith(png));
        else
            EXPECT_EQ(contenu, ancien);
        EXPECT_EQ(QDir(dossier).entryList(QDir::Files), QStringList{"x.png"}) << "no other file written";
    }
    execution.arreter();
}

// A save that cannot be written says so with the file and the system's
// reason, as the other saves do, and leaves nothing behind: a folder gone
// since it was chosen, a folder in the way of the file, a folder this user
// may not write (root writes anyway, so that one runs only for others).
TEST_F(EnregistrementGraphique, ASaveThatCannotBeWrittenIsToldWithItsReason)
{
    auto *enregistrer = page->findChild<QPushButton *>(QStringLiteral("Serveurs_Graphique1Save"));
    ASSERT_NE(enregistrer, nullptr);
    const QString racine = domicile.racine();
    ASSERT_TRUE(QDir().mkpath(racine + "/dans le chemin.png"));
    const QString lectureSeule = racine + "/lecture seule";
    ASSERT_TRUE(QDir().mkpath(lectureSeule));
    ASSERT_TRUE(QFile::setPermissions(lectureSeule, QFile::ReadOwner | QFile::ExeOwner));
    const bool root = geteuid() == 0;

    struct Cas
    {
        QString chemin;
        const char *filtre;
        bool seulementSansRoot;
    };
    const Cas cas[] = {
        {racine + "/parti/courbe.png", "PNG (*.png)", false},   {racine + "/parti/courbe.csv", "CSV (*.csv)", false},
        {racine + "/dans le chemin.png", "PNG (*.png)", false}, {lectureSeule + "/courbe.gif", "GIF (*.gif)", true},
        {lectureSeule + "/courbe.csv", "CSV (*.csv)", true},
    };
    for (const Cas &c : cas) {
        if (c.seulementSansRoot && root)
            continue;
        SCOPED_TRACE(c.chemin.toStdString());
        test::DialoguesCaptures dialogues;
        dialogues.ChoisirToujours(c.chemin);
        dialogues.FiltreChoisi = [&](const TChoixFichier &) { return QString::fromUtf8(c.filtre); };
        // The folder in the way is a file that exists: replacing it is asked first.
        dialogues.RepondreToujours(QMessageBox::Yes);
        enregistrer->click();

        ASSERT_FALSE(dialogues.boites.isEmpty()) << "a failed save says nothing";
        test::VerifierBoiteEchecEnregistrement(dialogues.boites.last().boite, c.chemin);
    }
    EXPECT_FALSE(QFileInfo::exists(racine + "/parti")) << "no folder made";
    EXPECT_TRUE(QFileInfo(racine + "/dans le chemin.png").isDir()) << "the folder in the way is left alone";
    EXPECT_TRUE(QDir(lectureSeule).isEmpty());
    QFile::setPermissions(lectureSeule, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    execution.arreter();
}
