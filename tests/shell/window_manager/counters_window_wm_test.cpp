// The counters window, as the program builds it on a run, on desktops kept
// by a window manager (openbox) with panels on an edge or two monitors of
// different heights: a stored place under a panel or off a monitor, a drag
// past an edge and a throw at one all leave it whole within one monitor's
// work area as X reports it; its ads balloon opened in a corner lies whole
// within the area; it never gets a taskbar button, shown again or not.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "advertising/ad_break_driver.h"
#include "foundation/configuration.h"
#include "foundation/ui/work_area.h"
#include "history/intro_counters.h"
#include "history/ui/counters_window.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "shell/ui/side_windows.h"
#include "support/environment.h"
#include "support/started_run_window.h"
#include "wm_desktop.h"

using namespace ondi;

namespace {

std::string texte(const QRect &r)
{
    return test::texteRect(r).toStdString();
}

// The run started with its window, and the counters window built on it and
// wired to it as the program's entry does.
class CompteursBureau : public test::FixtureBureau
{
protected:
    // The desktop as X reports it, as the suite's fixture reads it; but
    // where the fixture holds Qt's reading of each monitor's work area to
    // X's, this one holds the program's, which the window is placed by: on
    // a desktop of several monitors Qt gives each one whole, panels and all.
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no desktop with a window manager: run through the test kit "
                            "(TEST_WM_BUREAU and TEST_WM_DISPLAY_<name>)";
        m_aire = test::aireTravailX();
        ASSERT_FALSE(m_aire.isEmpty()) << "the window manager announces no work area";
        m_aires = test::airesMoniteursX();
        ASSERT_FALSE(m_aires.isEmpty()) << "RandR lists no monitor";
        const QList<QRect> programme = AiresTravail();
        ASSERT_EQ(programme.size(), m_aires.size());
        for (const QRect &aire : m_aires)
            ASSERT_TRUE(programme.contains(aire)) << "the program does not see the work area " << texte(aire);
        ASSERT_NO_FATAL_FAILURE(m_execution.demarrerAvecFenetre());
    }

    void TearDown() override
    {
        detruire();
        m_execution.fermer();
    }

    TProgramme &programme() { return m_execution.programme(); }

    // A new counters window, reading the place stored then, shown as the
    // box "Afficher l'intro timing" shows it.
    TFicheCompteurs &montrer()
    {
        detruire();
        m_compteurs = std::make_unique<TFicheCompteurs>(programme().Compteurs());
        shell::RelierFicheCompteurs(programme(), *m_execution.fiche(), *m_compteurs);
        programme().Compteurs().DefinirVisible(true);
        return *m_compteurs;
    }

    void detruire()
    {
        if (!m_compteurs)
            return;
        shell::DelierFicheCompteurs(programme(), *m_execution.fiche(), *m_compteurs);
        m_compteurs.reset();
    }

    // Waits until X shows the window's frame at that place (the window is
    // frameless: its frame is the window).
    bool attendreCadre(const QRect &attendu)
    {
        return QTest::qWaitFor(
            [&] {
                m_cadre = test::cadreX(m_compteurs->winId());
                return m_cadre == attendu;
            },
            10000);
    }

    // The other monitors' work areas.
    QList<QRect> airesVoisines(const QRect &a) const
    {
        QList<QRect> autres = m_aires;
        autres.removeOne(a);
        return autres;
    }

    test::DomicileTemporaire m_domicile;
    test::ExecutionFenetre m_execution;
    std::unique_ptr<TFicheCompteurs> m_compteurs;
};

constexpr int kLargeur = 100;
constexpr int kHauteur = 50;

TEST_F(CompteursBureau, AStoredPlaceUnderAPanelOrOffAMonitorComesBackWholeInsideOne)
{
    const QRect primaire = m_aires.first();
    const auto droite = [](const QRect &a) { return a.x() + a.width(); };
    const auto bas = [](const QRect &a) { return a.y() + a.height(); };
    struct Cas
    {
        std::string quoi;
        std::optional<QPoint> lue;
        QPoint attendue;
    };
    std::vector<Cas> cas = {
        // Centred on the primary monitor's work area, not on the whole
        // desktop's.
        {"none stored",
         std::nullopt,
         {primaire.x() + (primaire.width() - kLargeur) / 2, primaire.y() + (primaire.height() - kHauteur) / 2}},
    };
    for (const QRect &a : m_aires) {
        const std::string ou = " of " + texte(a);
        const int x = a.x() + 200;
        const int y = a.y() + 200;
        cas.push_back({"over the top edge" + ou, QPoint(x, a.y() - 20), QPoint(x, a.y())});
        cas.push_back({"over the left edge" + ou, QPoint(a.x() - 30, y), QPoint(a.x(), y)});
        cas.push_back(
            {"a pixel past the right" + ou, QPoint(droite(a) - kLargeur + 1, y), QPoint(droite(a) - kLargeur, y)});
        cas.push_back({"a pixel past the bottom" + ou, QPoint(x, bas(a) - kHauteur + 1), QPoint(x, bas(a) - kHauteur)});
        // Below the smaller of two monitors, on neither.
        cas.push_back({"well below" + ou, QPoint(x, bas(a) + 150), QPoint(x, bas(a) - kHauteur)});
    }
    for (const Cas &c : cas) {
        if (c.lue) {
            EcrireConfigurationEntier(QLatin1String(kCleFicheCompteurLeft), c.lue->x());
            EcrireConfigurationEntier(QLatin1String(kCleFicheCompteurTop), c.lue->y());
        } else {
            SupprimerConfiguration(QLatin1String(kCleFicheCompteurLeft));
            SupprimerConfiguration(QLatin1String(kCleFicheCompteurTop));
        }
        TFicheCompteurs &f = montrer();
        const QRect attendu(c.attendue, QSize(kLargeur, kHauteur));
        EXPECT_TRUE(attendreCadre(attendu))
            << c.quoi << ": frame " << test::texteRect(m_cadre).toStdString() << ", expected " << texte(attendu);
        EXPECT_TRUE(m_cadre && test::dansUneAire(*m_cadre, m_aires)) << c.quoi;
        // The place saved is where it lies, once Qt has read the frame X
        // already shows.
        static_cast<void>(QTest::qWaitFor([&] { return f.pos() == c.attendue; }, 2000));
        EXPECT_EQ(programme().Compteurs().PositionFenetre(), std::optional<QPoint>(c.attendue)) << c.quoi;
        EXPECT_EQ(f.pos(), c.attendue) << c.quoi;
    }
}

TEST_F(CompteursBureau, DraggedPastAnEdgeItStaysWholeInsideOrCrossesToTheNextMonitor)
{
    SupprimerConfiguration(QLatin1String(kCleFicheCompteurLeft));
    TFicheCompteurs &f = montrer();
    QTimer *deplacement = f.findChild<QTimer *>(QStringLiteral("HorlogeDeplacement"));
    auto *compteur = f.findChild<QLabel *>(QStringLiteral("TempsCurrent"));
    const QPoint prise(10, 10); // where the window is held
    for (const QRect &a : m_aires) {
        const QPoint centre(a.x() + (a.width() - kLargeur) / 2, a.y() + (a.height() - kHauteur) / 2);
        const int droite = a.x() + a.width();
        const int bas = a.y() + a.height();
        // A monitor right of this one at the window's height takes it.
        std::optional<QRect> voisine;
        for (const QRect &autre : airesVoisines(a)) {
            if (autre.contains(QPoint(droite, centre.y())))
                voisine = autre;
        }
        const struct
        {
            const char *quoi;
            QPoint voulue, attendue;
        } cas[] = {
            {"into the top edge", {centre.x(), a.y() - 15}, {centre.x(), a.y()}},
            {"into the left edge", {a.x() - 20, centre.y()}, {a.x(), centre.y()}},
            {"past the bottom", {centre.x(), bas - 20}, {centre.x(), bas - kHauteur}},
            {"past the right", {droite - 20, centre.y()}, {voisine ? voisine->x() : droite - kLargeur, centre.y()}},
        };
        for (const auto &c : cas) {
            const std::string quoi = std::string(c.quoi) + " of " + texte(a);
            f.move(centre);
            ASSERT_TRUE(attendreCadre(QRect(centre, f.size()))) << quoi;
            // Held, then moved as the cursor goes.
            QTest::mousePress(compteur, Qt::LeftButton, {}, compteur->mapFromGlobal(centre + prise));
            QTest::mouseMove(compteur, compteur->mapFromGlobal(c.voulue + prise));
            EXPECT_TRUE(attendreCadre(QRect(c.attendue, f.size())))
                << quoi << ": frame " << test::texteRect(m_cadre).toStdString();
            EXPECT_TRUE(m_cadre && test::dansUneAire(*m_cadre, m_aires)) << quoi;
            // Let go without a throw.
            QTest::qWait(200);
            QTest::mouseRelease(compteur, Qt::LeftButton, {}, compteur->mapFromGlobal(f.pos() + prise));
            EXPECT_FALSE(deplacement->isActive()) << quoi;
            EXPECT_EQ(f.pos(), c.attendue) << quoi;
        }
    }
}

TEST_F(CompteursBureau, ThrownAtAnEdgeItGlidesBackInsideTheMonitorItWasThrownOn)
{
    SupprimerConfiguration(QLatin1String(kCleFicheCompteurLeft));
    TFicheCompteurs &f = montrer();
    QTimer *deplacement = f.findChild<QTimer *>(QStringLiteral("HorlogeDeplacement"));
    auto *compteur = f.findChild<QLabel *>(QStringLiteral("TempsCurrent"));
    const QPoint prise(10, 10);
    for (const QRect &a : m_aires) {
        const QPoint centre(a.x() + (a.width() - kLargeur) / 2, a.y() + (a.height() - kHauteur) / 2);
        const int droite = a.x() + a.width() - kLargeur;
        const int bas = a.y() + a.height() - kHauteur;
        // 150 pixels from the edge, thrown at it: let go 6 pixels short.
        const struct
        {
            const char *quoi;
            QPoint depart, pas;
            int bord; // the last place inside on the axis of the throw
        } cas[] = {
            {"at the left edge", {a.x() + 150, centre.y()}, {-12, 0}, a.x()},
            {"at the top edge", {centre.x(), a.y() + 150}, {0, -12}, a.y()},
            {"at the right edge", {droite - 150, centre.y()}, {12, 0}, droite},
            {"at the bottom edge", {centre.x(), bas - 150}, {0, 12}, bas},
        };
        for (const auto &c : cas) {
            const std::string quoi = std::string(c.quoi) + " of " + texte(a);
            f.move(c.depart);
            ASSERT_TRUE(attendreCadre(QRect(c.depart, f.size()))) << quoi;
            QTest::mousePress(compteur, Qt::LeftButton, {}, compteur->mapFromGlobal(c.depart + prise));
            for (int n = 1; n <= 12; ++n) {
                QTest::mouseMove(compteur, compteur->mapFromGlobal(c.depart + prise + n * c.pas));
                QTest::qWait(20);
            }
            QTest::mouseRelease(compteur, Qt::LeftButton, {}, compteur->mapFromGlobal(f.pos() + prise));
            ASSERT_TRUE(deplacement->isActive()) << quoi << ": a throw glides";
            // Every place it glides through lies within the area; it goes
            // to the edge (within a tick or two: the ticks are seen as they
            // come) and back.
            const auto axe = [&] { return c.pas.x() != 0 ? f.x() : f.y(); };
            const bool enAvant = c.pas.x() + c.pas.y() > 0;
            int plusLoin = axe();
            std::optional<QRect> dehors;
            const auto noter = [&] {
                if (!dehors && !a.contains(f.frameGeometry()))
                    dehors = f.frameGeometry();
                plusLoin = enAvant ? std::max(plusLoin, axe()) : std::min(plusLoin, axe());
            };
            // Each tick's place is noted right after the window's own move
            // (connected after it), so a loaded machine that runs several
            // ticks between two looks of the wait misses none.
            const QMetaObject::Connection chaquePas = QObject::connect(deplacement, &QTimer::timeout, &f, noter);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    noter();
                    return !deplacement->isActive();
                },
                10000))
                << quoi;
            QObject::disconnect(chaquePas);
            EXPECT_FALSE(dehors) << quoi << ": it went to " << test::texteRect(dehors).toStdString();
            EXPECT_LE(std::abs(plusLoin - c.bord), 2) << quoi << ": it reached " << plusLoin;
            EXPECT_NE(axe(), c.bord) << quoi << ": and came back";
            // Come to rest off the edge, whole inside, as X shows it.
            EXPECT_TRUE(attendreCadre(f.frameGeometry())) << quoi;
            EXPECT_TRUE(m_cadre && a.contains(*m_cadre)) << quoi << ": " << test::texteRect(m_cadre).toStdString();
        }
    }
}

TEST_F(CompteursBureau, TheBalloonOpenedInABottomRightCornerLiesWholeInsideWithBothCampaigns)
{
    SupprimerConfiguration(QLatin1String(kCleFicheCompteurLeft));
    TFicheCompteurs &f = montrer();
    // As the break driver tells the window around a break.
    TEcransPublicitaires &ecrans = programme().EcransPublicitaires();
    const QString lignes = QStringLiteral("- Campagne de printemps\n- Campagne d'été");
    emit ecrans.BullePublicites(QStringLiteral("Ecran publicitaire de 12:30"), lignes);
    emit ecrans.AfficherIconePublicites(true);
    auto *icone = f.findChild<QLabel *>(QStringLiteral("Publicites"));
    ASSERT_TRUE(icone->isVisible());
    for (const QRect &a : m_aires) {
        const QPoint coin(a.x() + a.width() - kLargeur, a.y() + a.height() - kHauteur);
        f.move(coin);
        ASSERT_TRUE(attendreCadre(QRect(coin, f.size()))) << texte(a);
        QTest::mouseClick(icone, Qt::LeftButton);
        QWidget *bulle = f.Bulle();
        ASSERT_TRUE(bulle) << texte(a);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bulle)) << texte(a);
        std::optional<QRect> rect;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Qt may have made its X window again since the widget's
                // id was taken.
                rect = test::rectX(bulle->windowHandle()->winId());
                return rect && a.contains(*rect);
            },
            5000))
            << texte(a) << ": balloon " << test::texteRect(rect).toStdString();
        // Above the icon, the room below being gone.
        EXPECT_TRUE(rect && rect->bottom() < icone->mapToGlobal(QPoint(0, 0)).y())
            << texte(a) << ": balloon " << test::texteRect(rect).toStdString();
        auto *texteBulle = bulle->findChild<QLabel *>(QStringLiteral("BalloonTexte"));
        EXPECT_EQ(texteBulle->text(), lignes);
        EXPECT_GE(texteBulle->height(), texteBulle->sizeHint().height()) << "both lines whole";
        EXPECT_TRUE(a.contains(QRect(texteBulle->mapToGlobal(QPoint(0, 0)), texteBulle->size()))) << texte(a);
    }
}

TEST_F(CompteursBureau, ItNeverHasATaskbarButtonShownAgainOrNot)
{
    TFicheCompteurs &f = montrer();
    const auto etats = [&](const char *quand) {
        QStringList vus;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                vus = test::etatsX(f.winId());
                return vus.contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR"));
            },
            10000))
            << quand << ": " << vus.join(u' ').toStdString();
        // Qt's own state stays beside it: the window is kept on top.
        EXPECT_TRUE(vus.contains(QLatin1String("_NET_WM_STATE_ABOVE")))
            << quand << ": " << vus.join(u' ').toStdString();
        EXPECT_TRUE(vus.contains(QLatin1String("_NET_WM_STATE_SKIP_PAGER"))) << quand;
    };
    ASSERT_TRUE(attendreDansAire(f));
    etats("first shown");
    for (const char *quand : {"shown again", "shown a third time"}) {
        programme().Compteurs().DefinirVisible(false);
        ASSERT_FALSE(f.isVisible());
        // Withdrawn, the window manager drops its state.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !test::etatsX(f.winId()).contains(QLatin1String("_NET_WM_STATE_ABOVE")); }, 5000))
            << quand;
        programme().Compteurs().DefinirVisible(true);
        ASSERT_TRUE(attendreDansAire(f)) << quand;
        etats(quand);
    }
}

} // namespace
