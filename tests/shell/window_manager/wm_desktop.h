// The test kit's desktops as X and the window manager report them: the
// suite runs once for each desktop, on xcb, its name in $TEST_WM_BUREAU and
// its display in $TEST_WM_DISPLAY_<name>. Without them every test skips
// (FixtureBureau::SetUp).
#pragma once

#include <optional>

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace ondi::test {

// What an X tool prints, or an empty text when it failed.
QString sortieX(const QStringList &arguments);

// The work area the window manager announces (_NET_WORKAREA of the first
// desktop).
QRect aireTravailX();
// Each monitor's work area as X gives it: the monitors RandR lists, each
// within the announced work area; the primary first.
QList<QRect> airesMoniteursX();

// A window as X places it, without any frame around it (the inside of a
// framed window; a balloon or a tooltip, which are not framed, whole).
std::optional<QRect> rectX(WId fenetre);
// A window with the frame the window manager put around it (the extents it
// announces on the window), once it framed it.
std::optional<QRect> cadreX(WId fenetre);
// The states the window manager holds for the window (_NET_WM_STATE), as
// atom names.
QStringList etatsX(WId fenetre);
// Moves the window's frame to that place through the window manager, as a
// drag or a keyboard move of the operator's does.
bool deplacerParGestionnaire(WId fenetre, QPoint coin);
// Brings the window up through the window manager, as a click on its
// taskbar button does (a minimised window is restored).
bool activerParGestionnaire(WId fenetre);

QString texteRect(const std::optional<QRect> &r);

// Whether the frame lies whole within one of the areas.
bool dansUneAire(const QRect &cadre, const QList<QRect> &aires);

// The desktop's name ("1024x768", "top_panel", "two_monitors"...).
QString nomBureau();

class FixtureBureau : public ::testing::Test
{
protected:
    void SetUp() override;

    // Waits until the window manager framed the window and its frame lies
    // within one monitor's work area; the last frame seen is in m_cadre.
    bool attendreDansAire(const QWidget &fenetre, int delaiMs = 20000);

    QRect m_aire;         // the announced work area
    QList<QRect> m_aires; // each monitor's
    std::optional<QRect> m_cadre;
};

} // namespace ondi::test
