/*
 * Readings of the desktop taken by running xprop, xrandr and xwininfo and parsing what they print,
 * with wmctrl used to act on windows as the window manager would. A tool that fails yields empty
 * text, which the parsers turn into an empty rectangle, list or optional. The fixture reads the
 * work areas once in SetUp and checks that the program reckons with the same ones. Its wait then
 * reads a window's frame again and again until it fits one of those areas, so SetUp must have
 * filled them first.
 */
#include "wm_desktop.h"

#include "foundation/ui/work_area.h"

#include <cstdlib>

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

QApplication *ondiCreerApplicationTest(int &argc, char **argv)
{
    // Qt picks its platform while QApplication is being constructed, so both variables have to be
    // set before that. With no desktop named, or no display given for it, the environment is left
    // as it is.
    const QByteArray bureau = qgetenv("TEST_WM_BUREAU");
    const QByteArray affichage = bureau.isEmpty() ? QByteArray() : qgetenv("TEST_WM_DISPLAY_" + bureau);
    if (!affichage.isEmpty()) {
        setenv("DISPLAY", affichage.constData(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    return new QApplication(argc, argv);
}

namespace ondi::test {

namespace {

// The signed integers of a text in order of appearance: " = 1, 1, 20, 5" gives 1, 1, 20, 5.
// Callers pass only what follows the equals sign, so digits in a property's name or type cannot
// slip in.
QList<int> nombres(const QString &texte)
{
    QList<int> resultat;
    static const QRegularExpression nombre(QStringLiteral("-?\\d+"));
    for (const QRegularExpressionMatch &m : nombre.globalMatch(texte))
        resultat << m.captured().toInt();
    return resultat;
}

QString idX(WId fenetre)
{
    return QStringLiteral("0x%1").arg(quint64(fenetre), 0, 16);
}

} // namespace

QString sortieX(const QStringList &arguments)
{
    // The list must hold at least the tool's name. A tool that cannot start, takes over ten
    // seconds, crashes or exits with a code other than zero gives the same empty text.
    QProcess outil;
    outil.start(arguments.first(), arguments.mid(1));
    if (!outil.waitForFinished(10000) || outil.exitStatus() != QProcess::NormalExit || outil.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(outil.readAllStandardOutput());
}

QRect aireTravailX()
{
    const QString texte = sortieX({QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    const int egal = texte.indexOf(u'=');
    // The property holds four numbers for each virtual desktop, so the first four are the first
    // desktop's x, y, width and height.
    const QList<int> n = egal < 0 ? QList<int>() : nombres(texte.mid(egal));
    return n.size() >= 4 ? QRect(n[0], n[1], n[2], n[3]) : QRect();
}

QList<QRect> airesMoniteursX()
{
    // " 0: +*screen 1024/271x768/203+0+0  screen"
    const QString texte = sortieX({QStringLiteral("xrandr"), QStringLiteral("--listmonitors")});
    static const QRegularExpression ligne(
        QStringLiteral("^\\s*\\d+:\\s+\\S*?(\\*?)\\S*\\s+(\\d+)/\\d+x(\\d+)/\\d+\\+(-?\\d+)\\+(-?\\d+)"),
        QRegularExpression::MultilineOption);
    // One announced area covers the whole desktop, so it is cut to each monitor. A 1024x768
    // monitor at 0,0 under an area of 1024x740 at 0,0 keeps 1024x740; with no announced area the
    // monitor counts whole.
    const QRect aire = aireTravailX();
    QList<QRect> aires;
    for (const QRegularExpressionMatch &m : ligne.globalMatch(texte)) {
        // Groups 4 and 5 are the position, 2 and 3 the size in pixels; the millimetres after each
        // slash are matched but not kept.
        const QRect moniteur(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(2).toInt(),
                             m.captured(3).toInt());
        const QRect dedans = aire.isEmpty() ? moniteur : moniteur.intersected(aire);
        if (m.captured(1) == QLatin1String("*"))
            aires.prepend(dedans);
        else
            aires.append(dedans);
    }
    return aires;
}

std::optional<QRect> rectX(WId fenetre)
{
    const QString info = sortieX({QStringLiteral("xwininfo"), QStringLiteral("-id"), idX(fenetre)});
    // The match is case-sensitive, so "Width" does not pick up the "Border width" line that
    // xwininfo also prints.
    const auto valeur = [&info](const char *etiquette) -> std::optional<int> {
        const QRegularExpression re(QLatin1String(etiquette) + QStringLiteral(":\\s*(-?\\d+)"));
        const QRegularExpressionMatch m = re.match(info);
        return m.hasMatch() ? std::optional<int>(m.captured(1).toInt()) : std::nullopt;
    };
    const auto x = valeur("Absolute upper-left X");
    const auto y = valeur("Absolute upper-left Y");
    const auto largeur = valeur("Width");
    const auto hauteur = valeur("Height");
    // One missing value voids the whole reading, so a caller gets a complete rectangle or none.
    if (!x || !y || !largeur || !hauteur)
        return std::nullopt;
    return QRect(*x, *y, *largeur, *hauteur);
}

std::optional<QRect> cadreX(WId fenetre)
{
    const QString extents = sortieX(
        {QStringLiteral("xprop"), QStringLiteral("-id"), idX(fenetre), QStringLiteral("_NET_FRAME_EXTENTS")});
    const int egal = extents.indexOf(u'=');
    const QList<int> marges = egal < 0 ? QList<int>() : nombres(extents.mid(egal));
    // Before the window is framed the property may be absent; xprop then prints no equals sign and
    // the list stays empty.
    if (marges.size() != 4)
        return std::nullopt;
    // The extents and the inside come from two separate tool runs, so a window still moving can
    // change between them. With margins 1, 1, 20, 5, an inside of 800x600 at 101,120 gives a frame
    // of 802x625 at 100,100.
    const std::optional<QRect> interieur = rectX(fenetre);
    if (!interieur)
        return std::nullopt;
    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    return interieur->adjusted(-marges[0], -marges[2], marges[1], marges[3]);
}

QStringList etatsX(WId fenetre)
{
    const QString texte = sortieX(
        {QStringLiteral("xprop"), QStringLiteral("-id"), idX(fenetre), QStringLiteral("_NET_WM_STATE")});
    const int egal = texte.indexOf(u'=');
    if (egal < 0)
        return {};
    QStringList etats;
    for (const QString &etat : texte.mid(egal + 1).split(u',', Qt::SkipEmptyParts))
        etats << etat.trimmed();
    return etats;
}

bool deplacerParGestionnaire(WId fenetre, QPoint coin)
{
    // wmctrl's argument is gravity, x, y, width, height: 0 keeps the window's own gravity and -1
    // leaves a size unchanged. Success means only that wmctrl ran well; the move itself may come
    // later, so callers have to wait for it.
    QProcess outil;
    outil.start(QStringLiteral("wmctrl"),
                {QStringLiteral("-i"), QStringLiteral("-r"), idX(fenetre), QStringLiteral("-e"),
                 QStringLiteral("0,%1,%2,-1,-1").arg(coin.x()).arg(coin.y())});
    return outil.waitForFinished(10000) && outil.exitStatus() == QProcess::NormalExit && outil.exitCode() == 0;
}

bool activerParGestionnaire(WId fenetre)
{
    // As with a move, true does not mean that the window is up yet.
    QProcess outil;
    outil.start(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-a"), idX(fenetre)});
    return outil.waitForFinished(10000) && outil.exitStatus() == QProcess::NormalExit && outil.exitCode() == 0;
}

QString texteRect(const std::optional<QRect> &r)
{
    if (!r)
        return QStringLiteral("not framed");
    // Right and bottom are the first pixels past the rectangle, one more than QRect::right() and
    // bottom() give: 1024x740 at 0,0 prints right 1024, bottom 740.
    return QStringLiteral("%1,%2 %3x%4 (right %5, bottom %6)")
        .arg(r->x())
        .arg(r->y())
        .arg(r->width())
        .arg(r->height())
        .arg(r->x() + r->width())
        .arg(r->y() + r->height());
}

bool dansUneAire(const QRect &cadre, const QList<QRect> &aires)
{
    // Areas are tried one by one, not joined, so a frame astride two monitors fails even when both
    // together cover it. A frame equal to an area passes.
    for (const QRect &aire : aires) {
        if (aire.contains(cadre))
            return true;
    }
    return false;
}

QString nomBureau()
{
    return QString::fromLocal8Bit(qgetenv("TEST_WM_BUREAU"));
}

void FixtureBureau::SetUp()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "no desktop with a window manager: run through the test kit "
                        "(TEST_WM_BUREAU and TEST_WM_DISPLAY_<name>)";
    m_aire = aireTravailX();
    ASSERT_FALSE(m_aire.isEmpty()) << "the window manager announces no work area";
    m_aires = airesMoniteursX();
    ASSERT_FALSE(m_aires.isEmpty()) << "RandR lists no monitor";
    // The program sees the same monitors and areas as X: what it reckons
    // with is the desktop as the window manager keeps it.
    const QList<QRect> programme = AiresTravail();
    // The check goes one way and asks for exact equality: each area from X must be among the
    // program's, while further ones in the program's list are let through.
    for (const QRect &aire : m_aires) {
        ASSERT_TRUE(programme.contains(aire))
            << "the program does not see the work area " << texteRect(aire).toStdString();
    }
}

bool FixtureBureau::attendreDansAire(const QWidget &fenetre, int delaiMs)
{
    return QTest::qWaitFor(
        [&] {
            // Each poll overwrites the frame, even with nothing when the reading fails, so after a
            // timeout it shows the last state for the failure message. qWaitFor handles Qt events
            // between polls, which lets the window respond to the window manager.
            m_cadre = cadreX(fenetre.winId());
            return m_cadre && dansUneAire(*m_cadre, m_aires);
        },
        delaiMs);
}

} // namespace ondi::test
