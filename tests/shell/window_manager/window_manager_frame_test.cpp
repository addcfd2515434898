// The window on a desktop as operators have it: a window manager (openbox)
// that adds a title bar and borders around it, and a strip at the bottom of
// the screen kept for a panel. The first start, and a restart that finds a
// stored place or size off the work area, open the window with its whole
// frame inside the work area the window manager announces, as X reports
// them (not as Qt reckons them).
//
// The suite runs once for each desktop of the test kit, on xcb: the size is
// in $TEST_WM_BUREAU, the display in $TEST_WM_DISPLAY_<size>. Without them
// every test skips.
#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include "foundation/configuration.h"
#include "shell/desktop_zone.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/started_run_window.h"

using namespace ondi;

QApplication *ondiCreerApplicationTest(int &argc, char **argv)
{
    const QByteArray bureau = qgetenv("TEST_WM_BUREAU");
    const QByteArray affichage = bureau.isEmpty() ? QByteArray() : qgetenv("TEST_WM_DISPLAY_" + bureau);
    if (!affichage.isEmpty()) {
        setenv("DISPLAY", affichage.constData(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    return new QApplication(argc, argv);
}

namespace {

// What an X tool prints, or an empty text when it failed.
QString sortieX(const QStringList &arguments)
{
    QProcess outil;
    outil.start(arguments.first(), arguments.mid(1));
    if (!outil.waitForFinished(10000) || outil.exitStatus() != QProcess::NormalExit || outil.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(outil.readAllStandardOutput());
}

QList<int> nombres(const QString &texte)
{
    QList<int> resultat;
    static const QRegularExpression nombre(QStringLiteral("-?\\d+"));
    for (const QRegularExpressionMatch &m : nombre.globalMatch(texte))
        resultat << m.captured().toInt();
    return resultat;
}

// The work area of the first desktop, as the window manager announces it.
QRect aireTravail()
{
    const QString texte = sortieX({QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    const int egal = texte.indexOf(u'=');
    const QList<int> n = egal < 0 ? QList<int>() : nombres(texte.mid(egal));
    return n.size() >= 4 ? QRect(n[0], n[1], n[2], n[3]) : QRect();
}

// The window with the frame the window manager put around it (the extents
// it announces on the window), once it framed it.
std::optional<QRect> cadreX(WId fenetre)
{
    const QString id = QString::number(fenetre);
    const QString extents = sortieX(
        {QStringLiteral("xprop"), QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
    const int egal = extents.indexOf(u'=');
    const QList<int> marges = egal < 0 ? QList<int>() : nombres(extents.mid(egal));
    if (marges.size() != 4)
        return std::nullopt;
    const QString info = sortieX({QStringLiteral("xwininfo"), QStringLiteral("-id"), id});
    const auto valeur = [&info](const char *etiquette) -> std::optional<int> {
        const QRegularExpression re(QLatin1String(etiquette) + QStringLiteral(":\\s*(-?\\d+)"));
        const QRegularExpressionMatch m = re.match(info);
        return m.hasMatch() ? std::optional<int>(m.captured(1).toInt()) : std::nullopt;
    };
    const auto x = valeur("Absolute upper-left X");
    const auto y = valeur("Absolute upper-left Y");
    const auto largeur = valeur("Width");
    const auto hauteur = valeur("Height");
    if (!x || !y || !largeur || !hauteur)
        return std::nullopt;
    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    return QRect(*x, *y, *largeur, *hauteur).adjusted(-marges[0], -marges[2], marges[1], marges[3]);
}

QString texteRect(const std::optional<QRect> &r)
{
    if (!r)
        return QStringLiteral("not framed");
    return QStringLiteral("%1,%2 %3x%4 (bottom %5)")
        .arg(r->x())
        .arg(r->y())
        .arg(r->width())
        .arg(r->height())
        .arg(r->y() + r->height());
}

class CadreFenetre : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no desktop with a window manager: run through the test kit "
                            "(TEST_WM_BUREAU and TEST_WM_DISPLAY_<size>)";
        m_aire = aireTravail();
        ASSERT_FALSE(m_aire.isEmpty()) << "the window manager announces no work area";
        ASSERT_LT(m_aire.height(), QGuiApplication::primaryScreen()->geometry().height())
            << "the bottom strip is not kept for a panel";
        // As the program's entry computes it.
        QList<QRect> zones;
        for (const QScreen *ecran : QGuiApplication::screens())
            zones.append(ecran->availableGeometry());
        ZoneBureau = CalculerZoneBureau(zones);
    }
    void TearDown() override { ZoneBureau = m_zoneAvant; }

    // Shows the window as the program's entry does, and waits until the
    // window manager framed it and the frame lies within the work area;
    // the last frame seen is in m_cadre.
    bool montrerDansAire(TFicheOndivelkaster &fiche)
    {
        fiche.show();
        return QTest::qWaitFor(
            [&] {
                m_cadre = cadreX(fiche.winId());
                return m_cadre && m_aire.contains(*m_cadre);
            },
            20000);
    }

    QRect m_aire;
    std::optional<QRect> m_cadre;
    TZoneBureau m_zoneAvant = ZoneBureau;
};

TEST_F(CadreFenetre, TheFirstStartFitsTheWholeFrameInTheWorkArea)
{
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
    TFicheOndivelkaster &fiche = *execution.fiche();
    EXPECT_TRUE(montrerDansAire(fiche)) << "frame " << texteRect(m_cadre).toStdString() << ", work area "
                                        << texteRect(m_aire).toStdString();
    // As tall as the work area, title bar and borders included: the lists
    // and journals take what the screen gives.
    ASSERT_TRUE(m_cadre);
    EXPECT_EQ(m_cadre->height(), m_aire.height()) << texteRect(m_cadre).toStdString();
}

TEST_F(CadreFenetre, ARestartBringsAStoredPlaceOrSizeOffTheWorkAreaBackInside)
{
    const QRect a = m_aire;
    const struct
    {
        const char *quoi;
        int left, top, width, height;
    } cas[] = {
        // What a window framed the old way saved: its inside as large as
        // the work area.
        {"the inside as large as the work area", a.x(), a.y(), a.width(), a.height()},
        {"under the panel", a.x() + 100, a.bottom() - 150, 950, 500},
        {"past the left and the top", a.x() - 400, a.y() - 300, 950, 500},
        {"past the right", a.right() - 200, a.y() + 50, 950, 500},
        {"larger than the screen", a.x(), a.y(), 5000, 5000},
    };
    for (const auto &c : cas) {
        test::DomicileTemporaire domicile;
        test::ExecutionFenetre execution;
        ASSERT_NO_FATAL_FAILURE(test::ExecutionProgramme::preparerBase([&c] {
            EcrireConfigurationEntier(QStringLiteral("Left"), c.left);
            EcrireConfigurationEntier(QStringLiteral("Top"), c.top);
            EcrireConfigurationEntier(QStringLiteral("Width"), c.width);
            EcrireConfigurationEntier(QStringLiteral("Height"), c.height);
        }));
        ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre()) << c.quoi;
        TFicheOndivelkaster &fiche = *execution.fiche();
        EXPECT_TRUE(montrerDansAire(fiche)) << c.quoi << ": frame " << texteRect(m_cadre).toStdString()
                                            << ", work area " << texteRect(m_aire).toStdString();
        // A stored size that fits stays what it was.
        if (c.width == 950) {
            EXPECT_EQ(fiche.size(), QSize(950, 500)) << c.quoi;
        }
        execution.fermer();
    }
}

} // namespace
