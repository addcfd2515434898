// The CD and folder analysis window of a started run, from the keyboard
// alone: opened by Space on the titles page's button, a folder of six MP3
// files read, Tab and Shift+Tab leave the grid of rows for the window's other
// controls (the arrows still move inside it, Ctrl+C still copies a cell,
// Return and Space still play a row), so every control of the window is
// reached in turn, the player's too.
#include <algorithm>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"
#include "history/ui/isrc_window.h"
#include "history/ui/playlist_page.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "shell/ui/side_windows.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/started_run_window.h"

using namespace ondi;

namespace {

bool Lancer(const QString &programme, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(programme, arguments);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The key, sent where the focus is, as the keyboard sends it.
void Touche(Qt::Key cle, Qt::KeyboardModifiers modificateurs = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, cle, modificateurs);
}

QString NomFocus()
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(none)");
}

class FicheISRCClavier : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_TRUE(m_dossier.isValid());
        // Six short MP3 files, as a folder of a station's new titles.
        const QString source = m_dossier.filePath(QStringLiteral("source.wav"));
        ASSERT_TRUE(Lancer(QStringLiteral("sox"),
                           {"-n", "-r", "44100", "-c", "2", "-b", "16", source, "synth", "2", "sine", "440"}));
        for (int i = 1; i <= 6; ++i)
            ASSERT_TRUE(
                Lancer(QStringLiteral("lame"),
                       {"--quiet", source, m_dossier.filePath(QStringLiteral("Groupe %1 - Titre %1.mp3").arg(i))}));
        ASSERT_TRUE(QFile::remove(source));

        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        m_fiche = &execution.construireFenetre();
        m_isrc = shell::CreerFicheISRC(programme);
        // No CD drive on the test machine; the kit's sound output, twice.
        m_isrc->lecteursCD = [] { return QStringList(); };
        m_isrc->listerSorties = [] {
            const QString puits = test::VariableKit("TEST_PULSE_NULL_SINK");
            return QList<TPeripheriqueSortie>{{QStringLiteral("Kit"), puits, 0}, {QStringLiteral("Kit bis"), puits, 1}};
        };
        m_page = m_fiche->findChild<TPagePlaylist *>();
        ASSERT_NE(m_page, nullptr);
        AfficherOnglets(m_page);
        ASSERT_NO_FATAL_FAILURE(execution.montrerActive());
        m_dialogues.ChoisirToujours(m_dossier.path());
    }
    void TearDown() override
    {
        m_isrc.reset();
        execution.fermer();
    }

    template<class T = QWidget> T *controle(const char *nom) const
    {
        return m_isrc->findChild<T *>(QLatin1String(nom));
    }

    // The window opened by Space on the titles page's button; dedans runs
    // in it, then "Annuler" closes it, whatever dedans left.
    void Ouvrir(const std::function<void()> &dedans)
    {
        auto *bouton = m_page->findChild<QPushButton *>(QStringLiteral("Playlist_CD"));
        ASSERT_NE(bouton, nullptr);
        bouton->setFocus(Qt::TabFocusReason);
        bool ouverte = false;
        QTimer::singleShot(0, m_isrc.get(), [&] {
            ouverte = true;
            QApplication::setActiveWindow(m_isrc.get());
            if (QTest::qWaitForWindowActive(m_isrc.get()))
                dedans();
            else
                ADD_FAILURE() << "the window did not become active";
            controle<QPushButton>("ISRC_Annuler")->click();
        });
        Touche(Qt::Key_Space);
        EXPECT_TRUE(ouverte);
    }

    // Tab until the control has the keyboard (at most a round of the window).
    void TabJusqua(const char *nom)
    {
        for (int pas = 0; pas < 40 && NomFocus() != QLatin1String(nom); ++pas)
            ASSERT_NO_FATAL_FAILURE(Touche(Qt::Key_Tab));
        ASSERT_EQ(NomFocus(), QLatin1String(nom));
    }

    // The folder chosen with "..." by Space, read to its end.
    void LireDossier()
    {
        ASSERT_NO_FATAL_FAILURE(TabJusqua("ISRC_Choix"));
        ASSERT_NO_FATAL_FAILURE(Touche(Qt::Key_Space));
        ASSERT_TRUE(test::Attendre([&] {
            QApplication::processEvents();
            return !m_isrc->AnalyseEnCours() && controle("ISRC_Recalculer")->isVisible();
        }));
        ASSERT_EQ(m_isrc->Grille()->rowCount(), 6);
    }

    QTemporaryDir m_dossier;
    test::DialoguesCaptures m_dialogues;
    TFicheOndivelkaster *m_fiche = nullptr;
    std::unique_ptr<TFicheISRC> m_isrc;
    TPagePlaylist *m_page = nullptr;
};

} // namespace

// Tab and Shift+Tab go round the window's controls through the grid, which
// is one stop of the round: its current cell stays where the operator left
// it. Ctrl+Tab, which changes tabs in the main window, moves no cell here
// (the window has no tabs: it does nothing, as on its other controls).
TEST_F(FicheISRCClavier, TabLeavesTheGridAndGoesRoundEveryControl)
{
    Ouvrir([&] {
        ASSERT_NO_FATAL_FAILURE(LireDossier());
        QTableWidget *grille = m_isrc->Grille();
        ASSERT_EQ(QApplication::focusWidget(), grille) << "the end of the reading gives it the keyboard";
        ASSERT_NO_FATAL_FAILURE(Touche(Qt::Key_Down));
        ASSERT_NO_FATAL_FAILURE(Touche(Qt::Key_Right));
        const QPoint cellule(grille->currentColumn(), grille->currentRow());
        ASSERT_EQ(cellule, QPoint(1, 1));

        // Every enabled control of the window, once per round, in the order
        // they are seen (play, pause and stop are greyed until a row plays).
        const QStringList tour{"ISRC_GrilleInfos", "ISRC_Peripherique", "ISRC_Bouton1", "ISRC_Bouton5",
                               "ISRC_Copier",      "ISRC_Ajouter",      "ISRC_Annuler", "ISRC_Lecteurs",
                               "ISRC_Choix",       "ISRC_Recalculer"};
        const auto parcourir = [&](Qt::KeyboardModifiers modificateurs) {
            QStringList vus;
            for (int pas = 0; pas < 2 * tour.size(); ++pas) {
                vus << NomFocus();
                Touche(Qt::Key_Tab, modificateurs);
            }
            return vus;
        };
        QStringList attendu = tour + tour;
        EXPECT_EQ(parcourir(Qt::NoModifier), attendu);
        std::reverse(attendu.begin() + 1, attendu.end());
        EXPECT_EQ(parcourir(Qt::ShiftModifier), attendu);
        EXPECT_EQ(QPoint(grille->currentColumn(), grille->currentRow()), cellule);

        for (const Qt::KeyboardModifiers ctrl :
             {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
            ASSERT_NO_FATAL_FAILURE(Touche(Qt::Key_Tab, ctrl));
            EXPECT_EQ(QApplication::focusWidget(), grille);
            EXPECT_EQ(QPoint(grille->currentColumn(), grille->currentRow()), cellule);
        }
    });
}

// The operator who stays in the grid sees no difference: the arrows move
// from row to row and cell to cell, and Ctrl+C copies the cell.
TEST_F(FicheISRCClavier, TheArrowsAndCtrlCStillWorkInTheGrid)
{
    Ouvrir([&] {
        ASSERT_NO_FATAL_FAILURE(LireDossier());
        QTableWidget *grille = m_isrc->Grille();
        ASSERT_EQ(QApplication::focusWidget(), grille);
        for (Qt::Key cle : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Right})
            ASSERT_NO_FATAL_FAILURE(Touche(cle));
        EXPECT_EQ(grille->currentRow(), 2);
        EXPECT_EQ(grille->currentColumn(), 2);
        QApplication::clipboard()->clear();
        ASSERT_NO_FATAL_FAILURE(Touche(Qt::Key_C, Qt::ControlModifier));
        EXPECT_EQ(QApplication::clipboard()->text(), m_isrc->Lignes().at(2).Titre);
        ASSERT_NO_FATAL_FAILURE(Touche(Qt::Key_Left));
        ASSERT_NO_FATAL_FAILURE(Touche(Qt::Key_C, Qt::ControlModifier));
        EXPECT_EQ(QApplication::clipboard()->text(), m_isrc->Lignes().at(2).Artiste);
    });
}

// Return plays the grid's row and Space plays and pauses it, the keyboard
// staying in the grid; once a row plays, its position bar and its buttons
// are in the round of Tab too.
TEST_F(FicheISRCClavier, APlayingRowsBarAndButtonsAreReachedByTab)
{
    if (test::VariableKit("PULSE_SERVER").isEmpty() || test::VariableKit("TEST_PULSE_NULL_SINK").isEmpty())
        GTEST_SKIP() << "needs the test kit's PulseAudio daemon (PULSE_SERVER, TEST_PULSE_NULL_SINK)";
    Ouvrir([&] {
        ASSERT_NO_FATAL_FAILURE(LireDossier());
        QTableWidget *grille = m_isrc->Grille();
        ASSERT_EQ(QApplication::focusWidget(), grille);
        ASSERT_NO_FATAL_FAILURE(Touche(Qt::Key_Down));
        ASSERT_NO_FATAL_FAILURE(Touche(Qt::Key_Return));
        ASSERT_NE(m_isrc->Lecteur(), nullptr) << "Return opened the row's file";
        EXPECT_EQ(controle<QLabel>("ISRC_BarreInfoTitre")->text(),
                  QFileInfo(m_isrc->Lignes().at(1).Fichier).completeBaseName());
        EXPECT_EQ(QApplication::focusWidget(), grille);
        ASSERT_NO_FATAL_FAILURE(Touche(Qt::Key_Space));
        EXPECT_TRUE(controle("ISRC_Bouton3")->isVisible()) << "playing: pause shows";
        ASSERT_NO_FATAL_FAILURE(Touche(Qt::Key_Space));
        EXPECT_TRUE(controle("ISRC_Bouton2")->isVisible()) << "paused: play shows";
        EXPECT_EQ(grille->currentRow(), 1);

        QStringList vus;
        for (int pas = 0; pas < 6; ++pas) {
            ASSERT_NO_FATAL_FAILURE(Touche(Qt::Key_Tab));
            vus << NomFocus();
        }
        EXPECT_EQ(vus,
                  QStringList({"ISRC_Peripherique", "ISRC_Barre", "ISRC_Bouton1", "ISRC_Bouton2", "ISRC_Bouton4",
                               "ISRC_Bouton5"}));
    });
}
