#include "shell/ui/window_frame.h"

#include "foundation/platform/program.h"
#include "shell/ui/tab_row_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPalette>
#include <QPen>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionTab>
#include <QTextEdit>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace ondi {

namespace {

// The system colours by their index, as the palette's roles.
QColor couleurSysteme(int index)
{
    struct Role
    {
        int index;
        QPalette::ColorGroup groupe;
        QPalette::ColorRole role;
    };
    static constexpr Role roles[] = {
        {0, QPalette::Active, QPalette::Button},           // scroll bar
        {1, QPalette::Active, QPalette::Window},           // desktop
        {2, QPalette::Active, QPalette::Highlight},        // active caption
        {3, QPalette::Inactive, QPalette::Highlight},      // inactive caption
        {4, QPalette::Active, QPalette::Window},           // menu
        {5, QPalette::Active, QPalette::Base},             // window
        {6, QPalette::Active, QPalette::Shadow},           // window frame
        {7, QPalette::Active, QPalette::WindowText},       // menu text
        {8, QPalette::Active, QPalette::Text},             // window text
        {9, QPalette::Active, QPalette::HighlightedText},  // caption text
        {10, QPalette::Active, QPalette::Window},          // active border
        {11, QPalette::Inactive, QPalette::Window},        // inactive border
        {12, QPalette::Active, QPalette::Dark},            // application workspace
        {13, QPalette::Active, QPalette::Highlight},       // highlight
        {14, QPalette::Active, QPalette::HighlightedText}, // highlighted text
        {15, QPalette::Active, QPalette::Button},          // button face
        {16, QPalette::Active, QPalette::Mid},             // button shadow
        {17, QPalette::Disabled, QPalette::Text},          // grey text
        {18, QPalette::Active, QPalette::ButtonText},      // button text
        {19, QPalette::Inactive, QPalette::HighlightedText},
        {20, QPalette::Active, QPalette::Light},    // button highlight
        {21, QPalette::Active, QPalette::Shadow},   // dark shadow
        {22, QPalette::Active, QPalette::Midlight}, // light
        {23, QPalette::Active, QPalette::ToolTipText},
        {24, QPalette::Active, QPalette::ToolTipBase},
        {26, QPalette::Active, QPalette::Link},
        {27, QPalette::Active, QPalette::Highlight},
        {28, QPalette::Inactive, QPalette::Highlight},
        {29, QPalette::Active, QPalette::Highlight}, // menu highlight
        {30, QPalette::Active, QPalette::Window},    // menu bar
    };
    const QPalette palette = QGuiApplication::palette();
    for (const Role &r : roles)
        if (r.index == index)
            return palette.color(r.groupe, r.role);
    return palette.color(QPalette::Active, QPalette::Window);
}

} // namespace

QColor CouleurFenetre(int couleur)
{
    if (couleur < 0)
        return couleurSysteme(couleur & 0xFF);
    const auto v = quint32(couleur);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int EntierCouleurFenetre(const QColor &couleur)
{
    return couleur.red() | (couleur.green() << 8) | (couleur.blue() << 16);
}

QSize TailleOngletsPrincipaux(int format)
{
    switch (format) {
    case kPetitesIcones:
        return {120, 47};
    case kTexteSeul:
        return {0, 20};
    default:
        return {120, 70};
    }
}

int TailleIconeOnglets(int format)
{
    switch (format) {
    case kPetitesIcones:
        return 24;
    case kTexteSeul:
        return 0;
    default:
        return 48;
    }
}

namespace {

void resserrer(QWidget &cadre)
{
    QLayout *disposition = cadre.layout();
    if (!disposition)
        return;
    QMargins marges = disposition->contentsMargins();
    marges.setTop(std::min(marges.top(), kMargePage));
    marges.setBottom(std::min(marges.bottom(), kMargePage));
    disposition->setContentsMargins(marges);
}

} // namespace

void ResserrerPages(QTabWidget &classeur)
{
    for (int index = 0; index < classeur.count(); ++index) {
        QWidget *page = classeur.widget(index);
        resserrer(*page);
        for (QGroupBox *groupe : page->findChildren<QGroupBox *>())
            resserrer(*groupe);
        // The layouts of a page not shown keep the sizes they last computed
        // until it shows, and the page control's minimum is the largest of
        // its pages': they compute them again with the new margins.
        page->updateGeometry();
        for (QWidget *enfant : page->findChildren<QWidget *>())
            enfant->updateGeometry();
        for (QLayout *disposition : page->findChildren<QLayout *>())
            disposition->invalidate();
    }
}

// ---- The tabs ----------------------------------------------------------

TBarreOnglets::TBarreOnglets(bool principale, QWidget *parent)
    : QTabBar(parent)
    , m_principale(principale)
    , m_couleur(CouleurFenetre(4227327))
{
    // The operator orders the main tabs by dragging them.
    setMovable(principale);
    setDrawBase(false);
    // The last resort of a row that cannot shrink enough (a desktop
    // narrower than the main tabs, a page control full of tabs): it scrolls
    // rather than lose tabs.
    setUsesScrollButtons(true);
    static const bool accessible = [] {
        QAccessible::installFactory(InterfaceRangeeOnglets);
        return true;
    }();
    Q_UNUSED(accessible);
}

TClasseurPrincipal::TClasseurPrincipal(QWidget *parent)
    : QTabWidget(parent)
    , m_barre(new TBarreOnglets(true, this))
{
    setTabBar(m_barre);
}

void TBarreOnglets::DefinirCouleur(const QColor &couleur)
{
    m_couleur = couleur;
    update();
}

void TBarreOnglets::DefinirFormat(int format)
{
    m_format = (format == kPetitesIcones || format == kTexteSeul) ? format : kGrandesIcones;
    // The tab sizes are cached by the bar: a style refresh recomputes them.
    setIconSize(m_principale ? QSize(TailleIconeOnglets(m_format), TailleIconeOnglets(m_format)) : QSize(16, 16));
    updateGeometry();
    adjustSize();
    update();
}

QSize TBarreOnglets::tabSizeHint(int index) const
{
    if (!m_principale)
        return QTabBar::tabSizeHint(index);
    const QSize taille = TailleOngletsPrincipaux(m_format);
    if (taille.width() > 0)
        return taille;
    // Text only: as wide as the caption needs.
    return {fontMetrics().horizontalAdvance(tabText(index)) + 16, taille.height()};
}

QSize TBarreOnglets::minimumTabSizeHint(int index) const
{
    if (!m_principale)
        return QTabBar::minimumTabSizeHint(index);
    // The caption is drawn centred, 2 pixels right of the middle: a few
    // pixels on each side keep it whole.
    constexpr int kMarge = 10;
    const QSize taille = tabSizeHint(index);
    const int legende = fontMetrics().horizontalAdvance(tabText(index).remove(u'&')) + kMarge;
    const int image = TailleIconeOnglets(m_format) + kMarge;
    return {std::min(taille.width(), std::max(legende, image)), taille.height()};
}

QSize TBarreOnglets::minimumSizeHint() const
{
    if (!m_principale)
        return QTabBar::minimumSizeHint();
    // The scroll buttons stay a last resort (a desktop narrower than the
    // tabs): the window's minimum width takes the whole row.
    int largeur = 0;
    for (int index = 0; index < count(); ++index)
        if (isTabVisible(index))
            largeur += minimumTabSizeHint(index).width();
    return {largeur, QTabBar::minimumSizeHint().height()};
}

void TBarreOnglets::paintEvent(QPaintEvent *)
{
    QPainter peintre(this);
    DessinerOnglets(*this, peintre, m_couleur, m_principale, m_format);
}

namespace {

// The next tab that can be shown from depuis in the direction pas (1 or -1),
// going round when circulaire; -1 when there is none.
int ongletSuivant(const QTabBar &barre, int depuis, int pas, bool circulaire)
{
    const int nombre = barre.count();
    for (int n = 1; n < nombre; ++n) {
        int index = depuis + n * pas;
        if (circulaire)
            index = ((index % nombre) + nombre) % nombre;
        else if (index < 0 || index >= nombre)
            return -1;
        if (barre.isTabVisible(index) && barre.isTabEnabled(index))
            return index;
    }
    return -1;
}

} // namespace

void TBarreOnglets::keyPressEvent(QKeyEvent *evenement)
{
    const int touche = evenement->key();
    if (touche != Qt::Key_Left && touche != Qt::Key_Right) {
        QTabBar::keyPressEvent(evenement);
        return;
    }
    const int pas = (touche == Qt::Key_Right) != isRightToLeft() ? 1 : -1;
    if (const int index = ongletSuivant(*this, currentIndex(), pas, false); index >= 0)
        setCurrentIndex(index);
}

void DessinerOnglets(const QTabBar &barre, QPainter &peintre, const QColor &couleur, bool principale, int format)
{
    const QFontMetrics mesures = barre.fontMetrics();
    for (int index = 0; index < barre.count(); ++index) {
        if (!barre.isTabVisible(index))
            continue;
        const QRect r = barre.tabRect(index);
        if (r.isEmpty())
            continue;
        peintre.fillRect(r, couleur);
        const QString texte = barre.tabText(index).remove(u'&');
        const int largeurTexte = mesures.horizontalAdvance(texte);
        const int hauteurTexte = mesures.height();
        const QIcon icone = barre.tabIcon(index);
        const int a = TailleIconeOnglets(format);
        int x = 0;
        int y = 0;
        if (principale && a > 0 && !icone.isNull()) {
            const int gauche = r.left() + (r.width() - a) / 2 + 2;
            // QIcon::paint never enlarges: an icon whose largest picture is
            // 16 px would stay small among the others.
            const QPixmap image = icone.pixmap(QSize(a, a), barre.devicePixelRatioF());
            peintre.save();
            peintre.setRenderHint(QPainter::SmoothPixmapTransform);
            peintre.drawPixmap(QRect(gauche, r.top() + 4, a, a), image);
            peintre.restore();
            const int b = r.top() + a + 3;
            x = r.left() + (r.width() - largeurTexte) / 2 + 2;
            y = b + (r.bottom() + 1 - b - hauteurTexte) / 2 + 1;
        } else {
            int decalage = (r.width() - largeurTexte) / 2;
            const int decalageVertical = (r.height() - hauteurTexte) / 2 + 1;
            if (!principale && !icone.isNull()) {
                const QSize image = barre.iconSize();
                decalage = (r.width() + image.width() - largeurTexte + 4) / 2;
                icone.paint(&peintre,
                            QRect(r.left() + decalage - image.width() - 2,
                                  r.top() + (r.height() - image.height()) / 2 + 2, image.width(), image.height()));
            }
            x = r.left() + decalage + 2;
            y = r.top() + decalageVertical;
        }
        const bool courant = index == barre.currentIndex();
        peintre.save();
        peintre.setClipRect(r);
        peintre.setPen(courant ? QColor(Qt::blue) : QColor(Qt::black));
        peintre.drawText(QRect(x, y, largeurTexte + 1, hauteurTexte), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         texte);
        // The keyboard's place: a dotted frame inside the current tab while
        // the row has the focus (the style's own mark shows only after a
        // key moved the focus, and the tabs are drawn here, not by it).
        if (courant && barre.hasFocus()) {
            peintre.setPen(QPen(QColor(Qt::black), 1, Qt::DotLine));
            peintre.drawRect(r.adjusted(2, 2, -3, -3));
        }
        peintre.restore();
    }
}

TPeintreOnglets::TPeintreOnglets(QObject *parent)
    : QObject(parent)
    , m_couleur(CouleurFenetre(4227327))
{
}

void TPeintreOnglets::Suivre(QTabBar *barre)
{
    barre->installEventFilter(this);
    barre->setDrawBase(false);
    m_barres.append(barre);
}

void TPeintreOnglets::DefinirCouleur(const QColor &couleur)
{
    m_couleur = couleur;
    for (const QPointer<QTabBar> &barre : std::as_const(m_barres))
        if (barre)
            barre->update();
}

bool TPeintreOnglets::eventFilter(QObject *objet, QEvent *evenement)
{
    if (evenement->type() != QEvent::Paint)
        return false;
    auto *barre = qobject_cast<QTabBar *>(objet);
    if (!barre)
        return false;
    QPainter peintre(barre);
    DessinerOnglets(*barre, peintre, m_couleur, false, kGrandesIcones);
    return true;
}

// ---- The mouse wheel ---------------------------------------------------

namespace {

bool estChampSaisie(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QListView *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w);
}

// The grid or list a widget belongs to (its viewport included).
QAbstractItemView *vueDe(QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (auto *vue = qobject_cast<QAbstractItemView *>(w))
            return vue;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool estDansOuEgal(const QWidget *w, const QWidget *ancetre)
{
    return ancetre && (w == ancetre || ancetre->isAncestorOf(w));
}

} // namespace

TFiltreMolette::TFiltreMolette(QObject *parent)
    : QObject(parent)
{
}

bool TFiltreMolette::FiltrerMolette(QWidget *cible, const QWheelEvent &evenement)
{
    if (!cible)
        return true;
    // A field with the focus changes only when the mouse points at it.
    QWidget *focus = QApplication::focusWidget();
    if (focus && estChampSaisie(focus) && !estDansOuEgal(cible, focus))
        return true;
    QAbstractItemView *vue = vueDe(cible);
    if (!vue) {
        // A scroll box under the mouse moves by one step.
        for (QWidget *w = cible; w; w = w->parentWidget()) {
            if (auto *boite = qobject_cast<QScrollArea *>(w)) {
                QScrollBar *barre = boite->verticalScrollBar();
                const int pas = barre->singleStep();
                barre->setValue(barre->value() + (evenement.angleDelta().y() < 0 ? pas : -pas));
                return true;
            }
            if (w->isWindow())
                break;
        }
        return false;
    }
    // A grid of a shown window takes the focus, then scrolls.
    if (vue->window()->isVisible() && vue->focusPolicy() != Qt::NoFocus && !vue->hasFocus())
        vue->setFocus(Qt::MouseFocusReason);
    return false;
}

bool TFiltreMolette::eventFilter(QObject *objet, QEvent *evenement)
{
    if (evenement->type() != QEvent::Wheel || !objet->isWidgetType())
        return false;
    // A turn the widget does not take is sent again to each parent: only
    // its first delivery, to the widget under the mouse, is judged.
    auto *molette = static_cast<QWheelEvent *>(evenement);
    const auto marque = std::make_tuple(molette->timestamp(), molette->globalPosition(), molette->angleDelta());
    if (m_dernierJuge && *m_dernierJuge == marque)
        return false;
    m_dernierJuge = marque;
    return FiltrerMolette(static_cast<QWidget *>(objet), *molette);
}

// ---- The window's keys -------------------------------------------------

bool NaviguerOnglets(QTabWidget &principal, QWidget *cible, const QKeyEvent &touche)
{
    const Qt::KeyboardModifiers modificateurs = touche.modifiers() & ~Qt::KeypadModifier;
    const int cle = touche.key();
    QTabWidget *classeur = nullptr;
    int pas = 0;
    if ((cle == Qt::Key_Tab || cle == Qt::Key_Backtab) && (modificateurs & ~Qt::ShiftModifier) == Qt::ControlModifier) {
        classeur = &principal;
        pas = cle == Qt::Key_Backtab || (modificateurs & Qt::ShiftModifier) ? -1 : 1;
    } else if ((cle == Qt::Key_PageDown || cle == Qt::Key_PageUp) && modificateurs == Qt::ControlModifier) {
        for (QWidget *w = cible; w && w != &principal && !w->isWindow(); w = w->parentWidget())
            if ((classeur = qobject_cast<QTabWidget *>(w)))
                break;
        if (!classeur)
            classeur = &principal;
        pas = cle == Qt::Key_PageDown ? 1 : -1;
    } else {
        return false;
    }
    if (const int index = ongletSuivant(*classeur->tabBar(), classeur->currentIndex(), pas, true); index >= 0)
        classeur->setCurrentIndex(index);
    return true;
}

void PreparerNavigationClavier(QWidget &fenetre)
{
    for (QAbstractItemView *vue : fenetre.findChildren<QAbstractItemView *>())
        vue->setTabKeyNavigation(false);
    for (QTabBar *barre : fenetre.findChildren<QTabBar *>())
        for (QToolButton *fleche : barre->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
            fleche->setFocusPolicy(Qt::NoFocus);
}

bool TRaccourcisFenetre::Traiter(const QKeyEvent &touche) const
{
    const Qt::KeyboardModifiers modificateurs = touche.modifiers() & ~Qt::KeypadModifier;
    if (modificateurs == Qt::ControlModifier && touche.key() == Qt::Key_R) {
        if (Ouvrir && DossierDonnees)
            Ouvrir(QUrl::fromLocalFile(DossierDonnees()));
        return true;
    }
    if (modificateurs == Qt::ControlModifier && touche.key() == Qt::Key_E) {
        const QString fichier = FichierParametres ? FichierParametres() : QString();
        if (Ouvrir && !fichier.isEmpty() && QFileInfo(fichier).isFile())
            Ouvrir(QUrl::fromLocalFile(fichier));
        return true;
    }
    if (touche.key() == Qt::Key_F5 && modificateurs == Qt::NoModifier)
        return ActualiserGraphiques && ActualiserGraphiques();
    return false;
}

} // namespace ondi
