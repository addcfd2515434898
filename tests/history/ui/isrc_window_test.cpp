// The ISRC window on a folder and on a disc image: its rows, the repeated
// values drawn in light blue, what it says without data, the buttons during
// and after the analysis, how it may close and what it keeps of its use.
#include "foundation/texts.h"
#include "foundation/ui/work_area.h"
#include "history/ui/isrc_window.h"

#include "support/cd_image.h"
#include "support/dialog_capture.h"
#include "support/environment.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <memory>

using namespace ondi;

namespace {

class FicheISRC : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_TRUE(m_dossier.isValid());
        fiche = std::make_unique<TFicheISRC>(reglages);
        fiche->lecteursCD = [] { return QStringList(); };
        fiche->listerSorties = [] { return QList<TPeripheriqueSortie>(); };
        fiche->show();
    }
    void TearDown() override
    {
        if (fiche && fiche->isVisible())
            fiche->done(TFicheISRC::kResultatAnnuler);
    }
    template<class T> T *controle(const char *nom) { return fiche->findChild<T *>(QLatin1String(nom)); }
    // Picks the path and waits for the end of the analysis.
    void Analyser(const QString &chemin)
    {
        controle<QComboBox>("ISRC_Lecteurs")->setEditText(chemin);
        fiche->ISRC_LecteursChange();
        ASSERT_TRUE(test::Attendre([&] {
            QApplication::processEvents();
            return !fiche->AnalyseEnCours() && controle<QPushButton>("ISRC_Stopper")->isHidden();
        }));
    }
    QString Cellule(int ligne, int colonne) { return fiche->Grille()->item(ligne, colonne)->text(); }

    QTemporaryDir m_dossier;
    TReglagesFicheISRC reglages;
    std::unique_ptr<TFicheISRC> fiche;
};

TEST_F(FicheISRC, FolderRowsWithRepeatedValuesInBlue)
{
    for (const char *nom : {"Groupe - Un.wav", "Groupe - Deux~4.mp3", "Solo - Trois.ogg"})
        test::EcrireFichier(m_dossier.filePath(nom), "pas de son");
    test::EcrireFichier(m_dossier.filePath("Notes - Texte.txt"), "texte");
    Analyser(m_dossier.path());

    QTableWidget *grille = fiche->Grille();
    ASSERT_EQ(grille->rowCount(), 3);
    EXPECT_TRUE(grille->isVisible());
    EXPECT_EQ(controle<QLabel>("ISRC_Panneau")->text(), QString());
    const QStringList attendu[] = {{"0", "Groupe", "Deux", "00:00:00", "?", "", "", ""},
                                   {"0", "Groupe", "Un", "00:00:00", "?", "", "", ""},
                                   {"0", "Solo", "Trois", "00:00:00", "?", "", "", ""}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(Cellule(r, c), attendu[r][c]) << r << "," << c;
    // From the second row: a value equal to the one above is light blue,
    // except the length and the ISRC.
    const QColor bleu(153, 153, 255);
    EXPECT_EQ(grille->item(1, 1)->foreground().color(), bleu);
    EXPECT_EQ(grille->item(1, 0)->foreground().color(), bleu);
    EXPECT_NE(grille->item(1, 2)->foreground().color(), bleu);
    EXPECT_NE(grille->item(1, 3)->foreground().color(), bleu);
    EXPECT_NE(grille->item(1, 4)->foreground().color(), bleu);
    EXPECT_NE(grille->item(2, 1)->foreground().color(), bleu);
    EXPECT_NE(grille->item(0, 1)->foreground().color(), bleu);

    EXPECT_TRUE(controle<QPushButton>("ISRC_Copier")->isEnabled());
    EXPECT_TRUE(controle<QPushButton>("ISRC_Ajouter")->isEnabled());
    EXPECT_TRUE(controle<QPushButton>("ISRC_Annuler")->isEnabled());
    EXPECT_TRUE(controle<QPushButton>("ISRC_Bouton1")->isEnabled());
    EXPECT_TRUE(controle<QPushButton>("ISRC_Bouton5")->isEnabled());
    EXPECT_TRUE(controle<QComboBox>("ISRC_Lecteurs")->isEnabled());
    EXPECT_EQ(fiche->LigneSelectionnee(), 0);
    EXPECT_EQ(fiche->Lignes()[0].Fichier, m_dossier.filePath("Groupe - Deux~4.mp3"));

    // Ctrl+C copies the selected cell.
    grille->setCurrentCell(1, 2);
    QTest::keyClick(grille, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Un"));

    // Nothing to analyse: no rows, and the panel says so.
    Analyser(m_dossier.filePath("absent"));
    EXPECT_EQ(grille->rowCount(), 0);
    EXPECT_FALSE(grille->isVisible());
    EXPECT_EQ(controle<QLabel>("ISRC_Panneau")->text(), QStringLiteral("Aucune donnée exploitable"));
}

// "..." opens the folder chooser at the path shown and analyses the folder
// chosen; a cancelled chooser leaves the path and the rows as they were.
TEST_F(FicheISRC, TheFolderButtonAnalysesTheChosenFolder)
{
    test::EcrireFichier(m_dossier.filePath("Solo - Trois.ogg"), "pas de son");
    test::DialoguesCaptures dialogues;
    dialogues.ChoisirToujours(m_dossier.path());
    auto *lecteurs = controle<QComboBox>("ISRC_Lecteurs");
    lecteurs->setEditText(QStringLiteral("/depart"));
    controle<QPushButton>("ISRC_Choix")->click();
    ASSERT_EQ(dialogues.choix.size(), 1);
    EXPECT_EQ(dialogues.choix[0].choix.mode, TChoixFichier::Mode::Dossier);
    EXPECT_EQ(dialogues.choix[0].choix.dossier, QStringLiteral("/depart"));
    EXPECT_EQ(lecteurs->currentText(), m_dossier.path());
    ASSERT_TRUE(test::Attendre([&] {
        QApplication::processEvents();
        return !fiche->AnalyseEnCours() && controle<QPushButton>("ISRC_Stopper")->isHidden();
    }));
    ASSERT_EQ(fiche->Grille()->rowCount(), 1);
    EXPECT_EQ(Cellule(0, 2), QStringLiteral("Trois"));

    dialogues.CheminChoisi = nullptr;
    controle<QPushButton>("ISRC_Choix")->click();
    EXPECT_EQ(dialogues.choix.size(), 2);
    EXPECT_EQ(lecteurs->currentText(), m_dossier.path());
    EXPECT_EQ(fiche->Grille()->rowCount(), 1);
}

TEST_F(FicheISRC, DiscImageRowsShowTheirISRC)
{
    const test::TImageCD image = test::EcrireImageCD(m_dossier.path());
    Analyser(image.Cue);
    ASSERT_EQ(fiche->Grille()->rowCount(), 2);
    EXPECT_EQ(Cellule(0, 0), QStringLiteral("1"));
    EXPECT_EQ(Cellule(0, 1), QStringLiteral("Artiste Un"));
    EXPECT_EQ(Cellule(0, 3), QStringLiteral("00:00:03"));
    EXPECT_EQ(Cellule(0, 4), QStringLiteral("FR-Z03-98-00212"));
    EXPECT_EQ(Cellule(1, 4), QStringLiteral("US-RC1-76-07839"));
    EXPECT_EQ(Cellule(1, 5), QStringLiteral("3760123456789"));
    EXPECT_EQ(fiche->Lignes()[1].ISRC, QStringLiteral("USRC17607839"));
    EXPECT_FALSE(controle<QWidget>("ISRC_Progression")->isVisible());
}

// Only a button's result (or the end of the session) closes the window;
// Esc cancels, and its place, widths and folder are kept.
TEST_F(FicheISRC, ClosesOnlyWithAResult)
{
    Analyser(m_dossier.path());
    fiche->close();
    EXPECT_TRUE(fiche->isVisible());
    QTest::keyClick(fiche.get(), Qt::Key_Escape);
    EXPECT_FALSE(fiche->isVisible());
    EXPECT_EQ(fiche->result(), TFicheISRC::kResultatAnnuler);
    fiche->EnregistrerReglages();
    EXPECT_EQ(reglages.Largeurs, QStringLiteral("80|190|190|120|150|150|150|150|"));
    EXPECT_EQ(reglages.Dossier, m_dossier.path());

    fiche->show();
    bool finSession = false;
    fiche->arretSession = [&] { return finSession; };
    fiche->close();
    EXPECT_TRUE(fiche->isVisible());
    finSession = true;
    fiche->close();
    EXPECT_FALSE(fiche->isVisible());

    fiche->show();
    controle<QPushButton>("ISRC_Ajouter")->setEnabled(true);
    controle<QPushButton>("ISRC_Ajouter")->click();
    EXPECT_EQ(fiche->result(), TFicheISRC::kResultatToutAjouter);
}

// The size and place the window stored are taken within the work area of the
// monitor the place lands on, before any window manager has a say: two
// monitors, the primary with panels on its left, top and bottom edges, the
// other taller with a strip at its bottom.
TEST(FicheISRCAireTravail, TheStoredSizeAndPlaceAreTakenWithinTheAreaTheyLandOn)
{
    const QRect principale(48, 32, 976, 696);
    const QRect seconde(1024, 0, 1280, 984);
    FixerAiresTravail({principale, seconde});
    struct Restaurer
    {
        ~Restaurer() { FixerAiresTravail({}); }
    } restaurer;
    const struct
    {
        const char *quoi;
        int gauche, haut, largeur, hauteur;
        QRect attendu;
    } cas[] = {
        {"nothing stored: centred on the primary", -1, -1, 450, 455, {311, 152, 450, 455}},
        {"nothing stored, taller than the area", -1, -1, 450, 2000, {311, 32, 450, 696}},
        {"stored on a larger screen", 0, 0, 1280, 984, {48, 32, 976, 696}},
        {"under the top panel", 100, 5, 450, 455, {100, 32, 450, 455}},
        {"under the left panel", 5, 100, 450, 455, {48, 100, 450, 455}},
        {"under the bottom panel", 100, 600, 450, 455, {100, 273, 450, 455}},
        {"on the second monitor, under its strip", 1100, 800, 450, 455, {1100, 529, 450, 455}},
        {"across both, mostly on the second", 900, 100, 450, 455, {1024, 100, 450, 455}},
        {"off every monitor, nearest the second", 3000, 2000, 450, 455, {1854, 529, 450, 455}},
        {"past the left and the top", -400, -300, 450, 455, {48, 32, 450, 455}},
        {"far past every edge, as large as can be", INT_MAX, INT_MIN, INT_MAX, INT_MAX, {1024, 0, 1280, 984}},
    };
    for (const auto &c : cas) {
        TReglagesFicheISRC reglages;
        reglages.Gauche = c.gauche;
        reglages.Haut = c.haut;
        reglages.Largeur = c.largeur;
        reglages.Hauteur = c.hauteur;
        TFicheISRC fiche(reglages);
        const QRect r = fiche.geometry();
        EXPECT_EQ(r, c.attendu) << c.quoi << ": " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
}

} // namespace
