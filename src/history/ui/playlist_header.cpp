#include "history/ui/playlist_header.h"

#include "foundation/texts.h"
#include "foundation/ui/own_controls.h"
#include "history/ui/playlist_grid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace ondi {

// --- TEntetePlaylist ----------------------------------------------------------------------

TEntetePlaylist::TEntetePlaylist(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("GrillePlaylist_Entete"));
    setSectionsMovable(true);
    setSectionsClickable(true);
    setSortIndicatorShown(true);
    setHighlightSections(false);
    setMouseTracking(true);
    setMinimumSectionSize(24);
    setDefaultAlignment(Qt::AlignCenter);
    connect(this, &QHeaderView::sectionMoved, this, [this] { FusionnerEntetes(); });
}

const QList<TTypeColumnObject> &TEntetePlaylist::colonnes() const
{
    static const QList<TTypeColumnObject> aucune;
    if (auto *modele = qobject_cast<TModelePlaylist *>(model()))
        return modele->Colonnes();
    return aucune;
}

void TEntetePlaylist::DefinirIcones(bool icones)
{
    m_icones = icones;
    viewport()->update();
}

QString TEntetePlaylist::TexteHaut(int champ) const
{
    const auto &c = colonnes();
    if (champ < 0 || champ >= c.size())
        return {};
    return c[champ].Groupe.isEmpty() ? c[champ].Titre : c[champ].Groupe;
}

bool TEntetePlaylist::DeuxRangees(int champ) const
{
    const auto &c = colonnes();
    if (champ < 0 || champ >= c.size())
        return true;
    if (c[champ].Groupe.isEmpty())
        return true;
    // The alias without its name columns beside it shows the group alone.
    return champ == kColonneArtiste && champ < m_debut.size() && m_debut[champ] == m_fin[champ];
}

QList<int> TEntetePlaylist::Groupe(int champ) const
{
    if (champ < 0 || champ >= m_debut.size())
        return {champ};
    QList<int> champs;
    for (int v = m_debut[champ]; v <= m_fin[champ]; ++v)
        champs.append(logicalIndex(v));
    return champs;
}

void TEntetePlaylist::FusionnerEntetes()
{
    const int n = count();
    m_debut = QList<int>(n);
    m_fin = QList<int>(n);
    int v = 0;
    while (v < n) {
        const int champ = logicalIndex(v);
        int fin = v;
        if (!isSectionHidden(champ)) {
            const QString texte = TexteHaut(champ);
            while (fin + 1 < n && !isSectionHidden(logicalIndex(fin + 1))
                   && TexteHaut(logicalIndex(fin + 1)).compare(texte, Qt::CaseInsensitive) == 0)
                ++fin;
        }
        for (int w = v; w <= fin; ++w) {
            m_debut[logicalIndex(w)] = v;
            m_fin[logicalIndex(w)] = fin;
        }
        v = fin + 1;
    }
    viewport()->update();
}

QSize TEntetePlaylist::sizeHint() const
{
    QSize taille = QHeaderView::sizeHint();
    QFont gras = font();
    gras.setBold(true);
    taille.setHeight(2 * (QFontMetrics(gras).height() + 6));
    return taille;
}

QRect TEntetePlaylist::rectHaut(int champ, const QRect &section) const
{
    const int hauteur = DeuxRangees(champ) ? section.height() : section.height() / 2;
    if (champ >= m_debut.size())
        return {section.left(), section.top(), section.width(), hauteur};
    const int premier = logicalIndex(m_debut[champ]);
    const int dernier = logicalIndex(m_fin[champ]);
    const int gauche = sectionViewportPosition(premier);
    const int droite = sectionViewportPosition(dernier) + sectionSize(dernier);
    return {gauche, section.top(), droite - gauche, hauteur};
}

void TEntetePlaylist::dessinerCellule(QPainter *painter, const QRect &cellule, const QString &texte) const
{
    painter->fillRect(cellule, palette().button());
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(cellule.topRight(), cellule.bottomRight());
    painter->drawLine(cellule.bottomLeft(), cellule.bottomRight());
    painter->setPen(isEnabled() ? palette().color(QPalette::ButtonText) : QColor(192, 192, 192));
    const QRect zone = cellule.adjusted(4, 0, -4, 0);
    painter->drawText(zone, Qt::AlignCenter, painter->fontMetrics().elidedText(texte, Qt::ElideRight, zone.width()));
}

void TEntetePlaylist::dessinerIcone(QPainter *painter, const QRect &cellule, quint8 declarations) const
{
    const bool obligatoire = declarations & (kSacemObligatoire | kScppObligatoire | kSppfObligatoire);
    const QRect icone(cellule.left() + 3, cellule.top() + 3, kTailleIcone, kTailleIcone);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(obligatoire ? QColor(208, 48, 32) : QColor(48, 112, 208));
    painter->drawEllipse(icone);
    QFont petite = painter->font();
    petite.setPixelSize(kTailleIcone - 3);
    petite.setBold(true);
    painter->setFont(petite);
    painter->setPen(Qt::white);
    painter->drawText(icone, Qt::AlignCenter, obligatoire ? QStringLiteral("!") : QStringLiteral("i"));
    painter->restore();
}

void TEntetePlaylist::dessinerFleche(QPainter *painter, const QRect &cellule) const
{
    const int x = cellule.right() - 10;
    const int y = cellule.center().y();
    QPolygon fleche;
    if (sortIndicatorOrder() == Qt::AscendingOrder)
        fleche << QPoint(x - 4, y + 2) << QPoint(x + 4, y + 2) << QPoint(x, y - 3);
    else
        fleche << QPoint(x - 4, y - 2) << QPoint(x + 4, y - 2) << QPoint(x, y + 3);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(isEnabled() ? palette().color(QPalette::ButtonText) : QColor(192, 192, 192));
    painter->drawPolygon(fleche);
    painter->restore();
}

void TEntetePlaylist::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const auto &c = colonnes();
    if (logicalIndex < 0 || logicalIndex >= c.size())
        return;
    const TTypeColumnObject &colonne = c[logicalIndex];
    painter->save();
    painter->setClipRect(rect);
    QFont gras = font();
    gras.setBold(true);
    painter->setFont(gras);

    // The upper cell is painted whole and clipped to this section, so the
    // sections of a merged cell put its text together.
    const QRect haut = rectHaut(logicalIndex, rect);
    const bool deux = DeuxRangees(logicalIndex);
    dessinerCellule(painter, haut, TexteHaut(logicalIndex));
    const int premier = logicalIndex < m_debut.size() ? this->logicalIndex(m_debut[logicalIndex]) : logicalIndex;
    QRect celluleFleche = haut;
    if (deux) {
        if (m_icones && premier >= 0 && premier < c.size() && c[premier].Declarations != 0)
            dessinerIcone(painter, haut, c[premier].Declarations);
    } else {
        const QRect bas(rect.left(), rect.top() + haut.height(), rect.width(), rect.height() - haut.height());
        dessinerCellule(painter, bas, colonne.Titre);
        if (m_icones && colonne.Declarations != 0)
            dessinerIcone(painter, bas, colonne.Declarations);
        celluleFleche = bas;
    }
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
        dessinerFleche(painter, celluleFleche.intersected(rect));
    painter->restore();
}

TEntetePlaylist::TCellule TEntetePlaylist::CelluleA(const QPoint &point) const
{
    TCellule cellule;
    const int champ = logicalIndexAt(point);
    if (champ < 0 || isSectionHidden(champ))
        return cellule;
    const QRect section(sectionViewportPosition(champ), 0, sectionSize(champ), viewport()->height());
    const QRect haut = rectHaut(champ, section);
    if (haut.contains(QPoint(haut.left(), point.y()))) {
        cellule.Champ = logicalIndex(m_debut.value(champ, visualIndex(champ)));
        cellule.Rangee = 0;
        cellule.Rect = haut;
    } else {
        cellule.Champ = champ;
        cellule.Rangee = 1;
        cellule.Rect = QRect(section.left(), haut.bottom() + 1, section.width(), section.height() - haut.height());
    }
    return cellule;
}

QRect TEntetePlaylist::RectIcone(const TCellule &cellule) const
{
    const auto &c = colonnes();
    if (!m_icones || cellule.Champ < 0 || cellule.Champ >= c.size() || c[cellule.Champ].Declarations == 0)
        return {};
    // Upper cells carry an icon only when they span both rows.
    if (cellule.Rangee == 0 && !DeuxRangees(cellule.Champ))
        return {};
    return {cellule.Rect.left() + 3, cellule.Rect.top() + 3, kTailleIcone, kTailleIcone};
}

bool TEntetePlaylist::SurBordure(const QPoint &point) const
{
    const int x = orientation() == Qt::Horizontal ? point.x() : point.y();
    int visuel = visualIndexAt(x);
    if (visuel < 0)
        return false;
    const int champ = logicalIndex(visuel);
    const int debut = sectionViewportPosition(champ);
    const int marge = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    bool gauche = x < debut + marge;
    bool droite = x > debut + sectionSize(champ) - marge;
    if (isRightToLeft() && orientation() == Qt::Horizontal)
        std::swap(gauche, droite);
    // The left border is the right one of the visible column before.
    int bord = -1;
    if (droite) {
        bord = champ;
    } else if (gauche) {
        while (--visuel >= 0 && bord < 0)
            if (!isSectionHidden(logicalIndex(visuel)))
                bord = logicalIndex(visuel);
    }
    return bord >= 0 && sectionResizeMode(bord) == QHeaderView::Interactive;
}

void TEntetePlaylist::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const TCellule cellule = CelluleA(point);
    if (cellule.Champ != m_champSouris || cellule.Rangee != m_rangeeSouris) {
        if (m_champSouris >= 0)
            emit SortieCellule();
        m_champSouris = cellule.Champ;
        m_rangeeSouris = cellule.Rangee;
    }
    const QRect icone = RectIcone(cellule);
    // The icon's last column and row are left out, as the mouse on its edge
    // is most often on its way elsewhere.
    if (!icone.isEmpty() && event->buttons() == Qt::NoButton && point.x() >= icone.left() && point.x() <= icone.right()
        && point.y() >= icone.top() && point.y() <= icone.bottom() - 1)
        emit SurIcone(cellule.Champ, cellule.Rangee, mapToGlobal(icone.bottomLeft()));
    else
        emit HorsIcone();
    QHeaderView::mouseMoveEvent(event);
}

void TEntetePlaylist::mousePressEvent(QMouseEvent *event)
{
    emit DebutManipulation();
    QHeaderView::mousePressEvent(event);
}

void TEntetePlaylist::mouseReleaseEvent(QMouseEvent *event)
{
    QHeaderView::mouseReleaseEvent(event);
    emit FinManipulation();
}

void TEntetePlaylist::leaveEvent(QEvent *event)
{
    if (m_champSouris >= 0)
        emit SortieCellule();
    m_champSouris = -1;
    m_rangeeSouris = -1;
    emit HorsIcone();
    QHeaderView::leaveEvent(event);
}

} // namespace ondi
