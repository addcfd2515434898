// The main window as a whole: its caption, its colour, the owner-drawn tabs
// of its page controls with the icon format of the main tabs, the window's
// shortcuts and the routing of the mouse wheel.
#pragma once

#include "shell/window_title.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>

#include <functional>
#include <optional>
#include <tuple>

class QAbstractItemView;
class QKeyEvent;
class QPainter;
class QScrollArea;
class QWheelEvent;

namespace ondi {

// "Couleur" is a BGR integer ($4080FF: red FF, green 80, blue 40). A
// negative value names a colour of the system by its index in the low byte
// ($FF00000F: the button face); it is taken from the desktop's palette, and
// an index the palette has no counterpart for gives the window's colour.
QColor CouleurFenetre(int couleur);
int EntierCouleurFenetre(const QColor &couleur);

// The icon formats of the main tabs ("Format icônes").
enum FormatIcones { kGrandesIcones = 0, kPetitesIcones = 1, kTexteSeul = 2 };
// The main tabs' size: 120 x 70, 120 x 47, or automatic width (0) x 20.
// Where the row is shorter than that, the tabs share its width down to
// what their caption and picture need (TBarreOnglets).
QSize TailleOngletsPrincipaux(int format);
// The icon's side in the main tabs: 48, 24, or 0 for text only.
int TailleIconeOnglets(int format);
// The bottom page control keeps this height whatever the window's size.
constexpr int kHauteurClasseurBas = 86;
// The most a page, or a group box on it, leaves above and below its
// contents inside its frame.
constexpr int kMargePage = 4;
// Brings each page of the page control, and each group box on it, within
// kMargePage of its frame, above and below: the frame already sets them
// apart, and on a screen of 768 pixels every pixel they keep goes to the
// lists. One laid out with less keeps it.
void ResserrerPages(QTabWidget &classeur);
// The latest moment (local Unix time) a date picker of the window offers,
// 18 January 2038 03:14:07: a day short of the largest signed 32-bit second,
// so that the end of a chosen day still fits the stored moments.
constexpr qint64 kDernierMomentSelectionnable = 2147397247;

// The tabs of every page control of the window, drawn on the window's
// colour: the text blue on the current tab, black elsewhere; the main tabs
// carry their page's icon above the text in the chosen format, the other
// tabs their icon left of the text.
class TBarreOnglets final : public QTabBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TBarreOnglets)

public:
    explicit TBarreOnglets(bool principale, QWidget *parent = nullptr);

    void DefinirCouleur(const QColor &couleur);
    void DefinirFormat(int format);
    int Format() const { return m_format; }
    QSize tabSizeHint(int index) const override;
    // The main tabs shrink to their caption or picture, whichever is wider,
    // and the row is never narrower than all of them side by side.
    QSize minimumTabSizeHint(int index) const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evenement) override;
    // Left and Right step over hidden tabs (the custom messages' tab when
    // they are off): the toolkit's bar would show their empty page.
    void keyPressEvent(QKeyEvent *evenement) override;

private:
    bool m_principale;
    int m_format = kGrandesIcones;
    QColor m_couleur;
};

// The main page control, with its owner-drawn, movable tabs.
class TClasseurPrincipal final : public QTabWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TClasseurPrincipal)

public:
    explicit TClasseurPrincipal(QWidget *parent = nullptr);
    TBarreOnglets *Barre() const { return m_barre; }
    // A page's height for a width is the one its lists and journals would
    // like, taller than the pages need: asked of the page control, it
    // would hold the window taller than a small screen. The page control
    // asks only the pages' minimum; each page lays itself out in the
    // height it gets, its lists giving up height first.
    bool hasHeightForWidth() const override { return false; }

private:
    TBarreOnglets *m_barre;
};

// Draws the visible tabs of a bar on the window's colour (see TBarreOnglets).
void DessinerOnglets(const QTabBar &barre, QPainter &peintre, const QColor &couleur, bool principale, int format);

// Draws the tabs of the page controls the pages built (their bars are
// the toolkit's own) as TBarreOnglets draws the main ones, minus the format.
class TPeintreOnglets final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPeintreOnglets)

public:
    explicit TPeintreOnglets(QObject *parent = nullptr);
    void Suivre(QTabBar *barre);
    void DefinirCouleur(const QColor &couleur);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    QColor m_couleur;
    QList<QPointer<QTabBar>> m_barres;
};

// Keeps a wheel turn on what the mouse points at: while an edit, a combo or
// a list has the focus, a turn elsewhere is dropped (no field the user is
// not pointing at changes); over a scroll box the box moves by one step;
// over a grid of a shown window the grid takes the focus and scrolls.
class TFiltreMolette final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFiltreMolette)

public:
    explicit TFiltreMolette(QObject *parent = nullptr);

    // True when the turn is dropped. cible is the widget under the mouse.
    static bool FiltrerMolette(QWidget *cible, const QWheelEvent &evenement);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    std::optional<std::tuple<quint64, QPointF, QPoint>> m_dernierJuge;
};

// The keys that change tabs, seen before the controls of the window (the
// toolkit would give Ctrl+Tab to the innermost page control, out of reach of
// the main tabs once the focus is inside a page):
// - Ctrl+Tab and Ctrl+Shift+Tab: the next or previous main tab, wherever the
//   focus is;
// - Ctrl+PageDown and Ctrl+PageUp: the next or previous tab of the innermost
//   page control holding the focus (a page's own tabs), the main tabs when
//   the focus is in none.
// Hidden and disabled tabs are skipped; the last tab leads to the first.
// cible is the control the key was sent to. True when the key was one of
// these.
bool NaviguerOnglets(QTabWidget &principal, QWidget *cible, const QKeyEvent &touche);

// Makes every control of the window reachable with Tab, in turn: a grid or a
// list passes Tab on to the next control (the arrows move inside it), and the
// scroll arrows of a tab bar take no focus (the bar's own arrows bring the
// current tab into view).
void PreparerNavigationClavier(QWidget &fenetre);

// The window's own keys, seen before its controls: Ctrl+R opens the data
// folder, Ctrl+E the settings file when it exists, F5 refreshes the
// audience charts while they show. Ctrl must be alone for R and E.
struct TRaccourcisFenetre
{
    std::function<void(const QUrl &)> Ouvrir;   // the desktop's opener
    std::function<QString()> DossierDonnees;    // the data folder
    std::function<QString()> FichierParametres; // the settings file
    std::function<bool()> ActualiserGraphiques; // false: the charts are not shown

    // True when the key was one of the window's.
    bool Traiter(const QKeyEvent &touche) const;
};

} // namespace ondi
