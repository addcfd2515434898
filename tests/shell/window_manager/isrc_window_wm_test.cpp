// The CD window ("Analyser un CD Audio...") on the test kit's desktops,
// opened from the titles page's button of a started run as the program opens
// it: whatever size and place it stored (taller than the work area, stored
// on a larger screen, under a panel on any edge, off every monitor), its
// whole frame, as X reports it, lies within one monitor's work area with
// "Copier", "Tout ajouter" and "Annuler" inside it, and what it stores after
// the use opens inside again at the next start. Minimised and restored from
// the taskbar, it keeps the folder being read, its rows, its current row and
// the output the operator chose.
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "foundation/configuration.h"
#include "history/isrc_settings.h"
#include "history/ui/isrc_window.h"
#include "history/ui/playlist_page.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "shell/ui/side_windows.h"
#include "support/dialog_capture.h"
#include "support/started_run_window.h"
#include "wm_desktop.h"

using namespace ondi;

namespace {

// Sizes and moves the window through the window manager, as the operator
// does with the mouse: its inside's size, its frame's place.
bool placerParGestionnaire(WId fenetre, const QRect &ou)
{
    QProcess outil;
    outil.start(QStringLiteral("wmctrl"),
                {QStringLiteral("-i"), QStringLiteral("-r"), QStringLiteral("0x%1").arg(quint64(fenetre), 0, 16),
                 QStringLiteral("-e"),
                 QStringLiteral("0,%1,%2,%3,%4").arg(ou.x()).arg(ou.y()).arg(ou.width()).arg(ou.height())});
    return outil.waitForFinished(10000) && outil.exitStatus() == QProcess::NormalExit && outil.exitCode() == 0;
}

// Maximises ("add") or restores ("remove") the window through the window
// manager, as its title bar's button does.
bool etatParGestionnaire(WId fenetre, const char *action)
{
    QProcess outil;
    outil.start(QStringLiteral("wmctrl"),
                {QStringLiteral("-i"), QStringLiteral("-r"), QStringLiteral("0x%1").arg(quint64(fenetre), 0, 16),
                 QStringLiteral("-b"), QLatin1String(action) + QStringLiteral(",maximized_vert,maximized_horz")});
    return outil.waitForFinished(10000) && outil.exitStatus() == QProcess::NormalExit && outil.exitCode() == 0;
}

bool Lancer(const QString &programme, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(programme, arguments);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Counts the window's shows that come from the window system (a restore
// from the taskbar), and whether a folder was being read at the first.
class ShowsSpontanes : public QObject
{
public:
    explicit ShowsSpontanes(TFicheISRC &fiche)
        : m_fiche(fiche)
    {
        fiche.installEventFilter(this);
    }
    int nombre = 0;
    bool analyseEnCours = false;

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (objet == &m_fiche && evenement->type() == QEvent::Show && evenement->spontaneous() && nombre++ == 0)
            analyseEnCours = m_fiche.AnalyseEnCours();
        return false;
    }

private:
    TFicheISRC &m_fiche;
};

struct Reglage
{
    const char *quoi;
    int gauche, haut, largeur, hauteur;
};

class FenetreCDBureau : public test::FixtureBureau
{
protected:
    // The primary monitor's work area and, on two monitors, the other's.
    QRect premiere() const { return m_aires.first(); }
    QRect derniere() const { return m_aires.last(); }

    // One start with the window's place and size stored, the window opened
    // from the titles page's button; pendant runs while it is open, then
    // "Annuler" closes it. The settings it stored after the use come back.
    TReglagesFicheISRC Ouvrir(const Reglage &r, const std::function<void(TFicheISRC &)> &pendant)
    {
        test::DomicileTemporaire domicile;
        test::ExecutionFenetre execution;
        TReglagesFicheISRC stockes;
        [&] {
            ASSERT_NO_FATAL_FAILURE(test::ExecutionProgramme::preparerBase([&r] {
                EcrireConfigurationEntier(QStringLiteral("Fiche ISRC - Left"), r.gauche);
                EcrireConfigurationEntier(QStringLiteral("Fiche ISRC - Top"), r.haut);
                EcrireConfigurationEntier(QStringLiteral("Fiche ISRC - Width"), r.largeur);
                EcrireConfigurationEntier(QStringLiteral("Fiche ISRC - Height"), r.hauteur);
            }));
            ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
            TFicheOndivelkaster &fiche = *execution.fiche();
            const std::unique_ptr<TFicheISRC> isrc = shell::CreerFicheISRC(execution.programme());
            // No CD drive and no sound output on the test machine.
            isrc->lecteursCD = [] { return QStringList(); };
            isrc->listerSorties = [] { return QList<TPeripheriqueSortie>(); };
            fiche.show();
            auto *page = fiche.findChild<TPagePlaylist *>();
            ASSERT_NE(page, nullptr);
            auto *bouton = page->findChild<QPushButton *>(QStringLiteral("Playlist_CD"));
            ASSERT_NE(bouton, nullptr);
            ASSERT_TRUE(bouton->isEnabled());
            bool ouverte = false;
            QTimer::singleShot(0, isrc.get(), [&] {
                ouverte = isrc->isVisible();
                pendant(*isrc);
                isrc->findChild<QPushButton *>(QStringLiteral("ISRC_Annuler"))->click();
            });
            bouton->click();
            EXPECT_TRUE(ouverte) << r.quoi;
            stockes = isrc->Reglages();
        }();
        execution.fermer();
        return stockes;
    }

    // The frame within one work area, the buttons inside it, as X places
    // them; the window's margins as the window manager framed it in marges.
    void VerifierDansAire(const TFicheISRC &isrc, const char *quoi, QMargins *marges = nullptr)
    {
        std::optional<QRect> dedans;
        // Framed, fitted, and laid out at the size X gives it.
        const bool place = QTest::qWaitFor(
            [&] {
                m_cadre = test::cadreX(isrc.winId());
                dedans = test::rectX(isrc.winId());
                return m_cadre && dedans && test::dansUneAire(*m_cadre, m_aires) && dedans->size() == isrc.size();
            },
            20000);
        QStringList aires;
        for (const QRect &a : m_aires)
            aires << test::texteRect(a);
        EXPECT_TRUE(place) << quoi << ": frame " << test::texteRect(m_cadre).toStdString() << ", inside "
                           << test::texteRect(dedans).toStdString() << " (Qt " << isrc.width() << "x" << isrc.height()
                           << "), work areas " << aires.join(QStringLiteral("; ")).toStdString();
        if (!m_cadre || !dedans)
            return;
        if (marges)
            *marges = QMargins(dedans->left() - m_cadre->left(), dedans->top() - m_cadre->top(),
                               m_cadre->right() - dedans->right(), m_cadre->bottom() - dedans->bottom());
        for (const char *nom : {"ISRC_Copier", "ISRC_Ajouter", "ISRC_Annuler"}) {
            const auto *bouton = isrc.findChild<QPushButton *>(QLatin1String(nom));
            ASSERT_NE(bouton, nullptr) << nom;
            const QRect ou(dedans->topLeft() + bouton->mapTo(&isrc, QPoint()), bouton->size());
            EXPECT_TRUE(bouton->isVisible() && dedans->contains(ou) && test::dansUneAire(ou, m_aires))
                << quoi << ": " << nom << " at " << test::texteRect(ou).toStdString() << ", inside "
                << test::texteRect(dedans).toStdString();
        }
    }
};

// A size taller or wider than the work area (the inside the window stored
// as large as the screen, or stored on a larger screen): the frame is cut to
// the area and the buttons stay clear of the panels; what the window stores
// after its use opens inside the same area at the next start.
TEST_F(FenetreCDBureau, AStoredSizeLargerThanTheWorkAreaIsCutToIt)
{
    const QRect a = premiere();
    const Reglage cas[] = {
        {"no place stored, taller than the work area", -1, -1, 450, 2000},
        {"the inside as large as the work area", a.x(), a.y(), a.width(), a.height()},
        // What a run on 1280x1024 with a bottom panel stored.
        {"stored on a larger screen", 0, 0, 1280, 984},
    };
    for (const Reglage &c : cas) {
        QMargins marges;
        const TReglagesFicheISRC stockes = Ouvrir(c, [&](TFicheISRC &isrc) {
            VerifierDansAire(isrc, c.quoi, &marges);
            if (c.gauche == -1) {
                // Centred on the primary monitor, as before.
                ASSERT_TRUE(m_cadre);
                EXPECT_TRUE(a.contains(*m_cadre)) << c.quoi << ": " << test::texteRect(m_cadre).toStdString();
            }
        });
        const QRect prochain(stockes.Gauche, stockes.Haut, stockes.Largeur + marges.left() + marges.right(),
                             stockes.Hauteur + marges.top() + marges.bottom());
        EXPECT_TRUE(test::dansUneAire(prochain, m_aires))
            << c.quoi << ": stored " << test::texteRect(prochain).toStdString();
    }
}

// A stored place under a panel on any edge, across two monitors, or off
// every monitor (one that is gone): the window comes back within the work
// area its place lands on (the nearest one), and a size that fits is kept.
TEST_F(FenetreCDBureau, AStoredPlaceOffTheWorkAreaComesBackInside)
{
    const QRect a = premiere();
    const QRect b = derniere();
    const struct
    {
        Reglage reglage;
        QRect aire; // the one it comes back within
    } cas[] = {
        {{"under the top panel", a.x() + 100, 5, 450, 455}, a},
        {{"under the left panel", 5, a.y() + 100, 450, 455}, a},
        {{"under the bottom panel", a.x() + 100, a.bottom() - 100, 450, 455}, a},
        {{"past the right of the last monitor", b.right() - 100, b.y() + 100, 450, 455}, b},
        {{"across two monitors, mostly on the last", a.right() - 150, a.y() + 100, 450, 455}, b},
        {{"off every monitor", 3000, 2000, 450, 455}, b},
        {{"past the left and the top", -400, -300, 450, 455}, a},
    };
    for (const auto &c : cas) {
        Ouvrir(c.reglage, [&](TFicheISRC &isrc) {
            VerifierDansAire(isrc, c.reglage.quoi);
            ASSERT_TRUE(m_cadre);
            EXPECT_TRUE(c.aire.contains(*m_cadre)) << c.reglage.quoi << ": " << test::texteRect(m_cadre).toStdString()
                                                   << " not within " << test::texteRect(c.aire).toStdString();
            EXPECT_EQ(isrc.size(), QSize(450, 455)) << c.reglage.quoi;
        });
    }
}

// The window made at start, as the operator uses it: made taller than the
// work area through the window manager (a size of the operator's, left alone
// while it is open), then opened again, or maximised and restored, its whole
// frame is fitted again.
TEST_F(FenetreCDBureau, EachOpeningAndEachReturnFromMaximisedFitsTheWindowAgain)
{
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
    TFicheOndivelkaster &fiche = *execution.fiche();
    const std::unique_ptr<TFicheISRC> isrc = shell::CreerFicheISRC(execution.programme());
    isrc->lecteursCD = [] { return QStringList(); };
    isrc->listerSorties = [] { return QList<TPeripheriqueSortie>(); };
    fiche.show();
    auto *page = fiche.findChild<TPagePlaylist *>();
    ASSERT_NE(page, nullptr);
    auto *bouton = page->findChild<QPushButton *>(QStringLiteral("Playlist_CD"));
    ASSERT_NE(bouton, nullptr);
    const QRect a = premiere();
    const auto ouvrir = [&](const std::function<void()> &pendant) {
        QTimer::singleShot(0, isrc.get(), [&] {
            pendant();
            isrc->findChild<QPushButton *>(QStringLiteral("ISRC_Annuler"))->click();
        });
        bouton->click();
    };
    const auto agrandir = [&] {
        ASSERT_TRUE(placerParGestionnaire(isrc->winId(), {a.x() + 50, a.y() + 50, 500, a.height() + 100}));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto cadre = test::cadreX(isrc->winId());
                return cadre && cadre->bottom() > a.bottom();
            },
            5000))
            << "the window manager did not size it so";
    };
    ouvrir([&] {
        VerifierDansAire(*isrc, "first opening");
        agrandir();
        QTest::qWait(300);
        const auto cadre = test::cadreX(isrc->winId());
        EXPECT_TRUE(cadre && cadre->bottom() > a.bottom())
            << "the operator's size was not left alone: " << test::texteRect(cadre).toStdString();
    });
    ouvrir([&] {
        VerifierDansAire(*isrc, "opened again");
        agrandir();
        ASSERT_TRUE(etatParGestionnaire(isrc->winId(), "add"));
        // The program knows it maximised before the operator restores it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return isrc->isMaximized()
                    && test::etatsX(isrc->winId()).contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"));
            },
            5000));
        ASSERT_TRUE(etatParGestionnaire(isrc->winId(), "remove"));
        VerifierDansAire(*isrc, "restored from maximised");
    });
}

// A folder being read, the window minimised and restored from the taskbar:
// the reading goes on to its end with every file in the grid, the output the
// operator chose for the preview stays chosen, and the row the operator moved
// to stays current. A real opening afterwards still takes the crossfading
// player's output again and shows the rows of the last reading.
TEST_F(FenetreCDBureau, ARestoreFromTheTaskbarKeepsTheReadingTheRowsAndTheOutput)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    // Enough files that the reading is still going when the window comes
    // back.
    constexpr int kFichiers = 400;
    const QString source = dossier.filePath(QStringLiteral("source.wav"));
    const QString modele = dossier.filePath(QStringLiteral("modele.mp3"));
    ASSERT_TRUE(Lancer(QStringLiteral("sox"),
                       {"-n", "-r", "44100", "-c", "2", "-b", "16", source, "synth", "2", "sine", "440"}));
    ASSERT_TRUE(Lancer(QStringLiteral("lame"), {"--quiet", source, modele}));
    ASSERT_TRUE(QFile::remove(source));
    for (int i = 1; i <= kFichiers; ++i)
        ASSERT_TRUE(QFile::copy(modele, dossier.filePath(QStringLiteral("Groupe %1 - Titre %1.mp3").arg(i))));
    ASSERT_TRUE(QFile::remove(modele));

    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
    TFicheOndivelkaster &fiche = *execution.fiche();
    const std::unique_ptr<TFicheISRC> isrc = shell::CreerFicheISRC(execution.programme());
    isrc->lecteursCD = [] { return QStringList(); };
    // The crossfading player's output is the first; the preview's may be
    // another.
    isrc->listerSorties = [] {
        return QList<TPeripheriqueSortie>{{QStringLiteral("Kit"), QString(), 0},
                                          {QStringLiteral("Kit bis"), QString(), 1}};
    };
    isrc->peripheriqueLecture = [] { return QStringLiteral("Kit"); };
    test::DialoguesCaptures dialogues;
    dialogues.ChoisirToujours(dossier.path());
    fiche.show();
    auto *page = fiche.findChild<TPagePlaylist *>();
    ASSERT_NE(page, nullptr);
    auto *bouton = page->findChild<QPushButton *>(QStringLiteral("Playlist_CD"));
    ASSERT_NE(bouton, nullptr);
    auto *sortie = isrc->findChild<QComboBox *>(QStringLiteral("ISRC_Peripherique"));
    ASSERT_NE(sortie, nullptr);
    QTableWidget *grille = isrc->Grille();
    const auto controle = [&](const char *nom) { return isrc->findChild<QWidget *>(QLatin1String(nom)); };
    const auto lue = [&] { return !isrc->AnalyseEnCours() && controle("ISRC_Recalculer")->isVisible(); };
    const auto ouvrir = [&](const std::function<void()> &pendant) {
        QTimer::singleShot(0, isrc.get(), [&] {
            pendant();
            isrc->findChild<QPushButton *>(QStringLiteral("ISRC_Annuler"))->click();
        });
        bouton->click();
    };
    // Minimised as its title bar's button does, brought back as its
    // taskbar button does.
    ShowsSpontanes shows(*isrc);
    const auto reduireEtRendre = [&] {
        QWidget &fenetre = *isrc;
        const int avant = shows.nombre;
        fenetre.showMinimized();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return test::etatsX(fenetre.winId()).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")); }, 10000))
            << "the window manager did not minimise it";
        ASSERT_TRUE(test::activerParGestionnaire(fenetre.winId()));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return isrc->isVisible()
                    && !test::etatsX(isrc->winId()).contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
            },
            10000))
            << "the window manager did not restore it";
        ASSERT_TRUE(QTest::qWaitFor([&] { return shows.nombre > avant; }, 10000))
            << "no show came from the window system";
        // Qt does not always hear of the window manager's restore of a
        // window it minimised itself: told here, so that the next
        // minimising is one again (no show follows from it).
        if (fenetre.isMinimized())
            fenetre.setWindowState(fenetre.windowState() & ~Qt::WindowMinimized);
    };
    ouvrir([&] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(isrc.get()));
        // The preview's output chosen by keys.
        sortie->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(sortie->currentText(), QStringLiteral("Kit"));
        QTest::keyClick(sortie, Qt::Key_Down);
        ASSERT_EQ(sortie->currentText(), QStringLiteral("Kit bis"));
        auto *choix = controle("ISRC_Choix");
        choix->setFocus(Qt::TabFocusReason);
        QTest::keyClick(choix, Qt::Key_Space);
        ASSERT_TRUE(isrc->AnalyseEnCours());
        ASSERT_NO_FATAL_FAILURE(reduireEtRendre());
        EXPECT_TRUE(shows.analyseEnCours) << "the files were read before the window came back";
        ASSERT_TRUE(QTest::qWaitFor(lue, 60000)) << "the reading never ended";
        EXPECT_EQ(grille->rowCount(), kFichiers);
        EXPECT_TRUE(grille->isVisible());
        EXPECT_EQ(sortie->currentText(), QStringLiteral("Kit bis"));

        // The operator's row, by keys, across another restore.
        grille->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(grille, Qt::Key_Down);
        ASSERT_EQ(grille->currentRow(), 3);
        ASSERT_NO_FATAL_FAILURE(reduireEtRendre());
        EXPECT_EQ(grille->currentRow(), 3);
        EXPECT_EQ(grille->rowCount(), kFichiers);
        EXPECT_EQ(sortie->currentText(), QStringLiteral("Kit bis"));
    });
    // Opened again: the crossfading player's output, the last rows shown.
    ouvrir([&] {
        EXPECT_EQ(sortie->currentText(), QStringLiteral("Kit"));
        EXPECT_EQ(grille->rowCount(), kFichiers);
        EXPECT_TRUE(grille->isVisible());
        EXPECT_TRUE(controle("ISRC_Copier")->isEnabled());
    });
}

} // namespace
