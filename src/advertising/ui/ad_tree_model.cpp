/*
 * Presents a tree of advertising nodes to Qt's views, fetching texts, images and tooltips on
 * demand from the helpers for programme and history nodes. Each index carries the raw address of
 * its node, so parents, children and rows are found by following the nodes themselves, with no
 * table kept here. A change of structure therefore has to go through reconstruire, whose reset
 * makes views drop their old indexes; actualiserTextes serves when the nodes stay and their
 * wording changes.
 */
#include "advertising/ui/ad_tree_model.h"

#include "foundation/texts.h"

#include <QFontMetrics>
#include <QSize>

namespace ondi {

QIcon IconeArbrePublicites(int image)
{
    // Each image is loaded at its first use and shared by later calls; a number outside the range
    // gives an empty icon.
    static std::array<QIcon, kNombreImagesArbres> icones;
    if (image < 0 || image >= kNombreImagesArbres)
        return QIcon();
    if (icones[image].isNull())
        icones[image] = QIcon(QStringLiteral(":/images/pub_arbre_%1.png").arg(image));
    return icones[image];
}

TModeleArbrePublicites::TModeleArbrePublicites(TArbrePublicites &arbre, std::function<qint64()> maintenant,
                                               QObject *parent)
    : QAbstractItemModel(parent)
    , m_arbre(arbre)
    , m_maintenant(std::move(maintenant))
{
}

void TModeleArbrePublicites::reconstruire(const std::function<void()> &construire)
{
    // construire may free nodes whose addresses sit in live indexes, so it must run inside the
    // reset.
    beginResetModel();
    construire();
    endResetModel();
}

void TModeleArbrePublicites::actualiserTextes()
{
    // Without roots, rowCount() - 1 would be -1 and the range would end on an invalid index.
    if (!m_arbre.Racines.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    // Deeper rows: a layout change repaints them all.
    emit layoutChanged();
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

TNoeudPublicite *TModeleArbrePublicites::noeud(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<TNoeudPublicite *>(index.internalPointer()) : nullptr;
}

QModelIndex TModeleArbrePublicites::indexDe(const TNoeudPublicite *n, int colonne) const
{
    // A null node gives the invalid index, which Qt reads as the invisible root.
    return n ? createIndex(n->Ligne(), colonne, const_cast<TNoeudPublicite *>(n)) : QModelIndex();
}

QModelIndex TModeleArbrePublicites::index(int ligne, int colonne, const QModelIndex &parent) const
{
    if (ligne < 0 || colonne < 0 || colonne >= columnCount())
        return {};
    const auto &enfants = parent.isValid() ? noeud(parent)->Enfants : m_arbre.Racines;
    if (ligne >= int(enfants.size()))
        return {};
    return createIndex(ligne, colonne, enfants[ligne].get());
}

QModelIndex TModeleArbrePublicites::parent(const QModelIndex &enfant) const
{
    const TNoeudPublicite *n = noeud(enfant);
    return n && n->Parent ? indexDe(n->Parent) : QModelIndex();
}

int TModeleArbrePublicites::rowCount(const QModelIndex &parent) const
{
    // Children hang under column 0; the listeners column has none.
    if (parent.column() > 0)
        return 0;
    return int(parent.isValid() ? noeud(parent)->Enfants.size() : m_arbre.Racines.size());
}

int TModeleArbrePublicites::columnCount(const QModelIndex &) const
{
    return m_arbre.Historique ? 2 : 1;
}

QVariant TModeleArbrePublicites::data(const QModelIndex &index, int role) const
{
    const TNoeudPublicite *n = noeud(index);
    if (!n)
        return {};
    const qint64 maintenant = m_maintenant();
    // Column 1 answers before the switch, so it gets no image or tooltip.
    if (index.column() == 1) {
        if (role == Qt::DisplayRole)
            return TexteAuditeursPublicite(*n);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return TexteNoeudPublicite(*n, m_arbre.Historique, maintenant);
    case Qt::DecorationRole:
        return IconeArbrePublicites(ImageNoeudPublicite(*n, m_arbre.Historique));
    case Qt::ToolTipRole: {
        const QString bulle = BulleNoeudPublicite(*n, m_arbre.Historique);
        return bulle.isEmpty() ? QVariant() : QVariant(bulle);
    }
    case Qt::AccessibleTextRole:
        // The screen reader gets the node's lines joined by spaces.
        return TexteNoeudPublicite(*n, m_arbre.Historique, maintenant).replace(u'\n', u' ');
    default:
        return {};
    }
}

QVariant TModeleArbrePublicites::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 1 ? Texte(279) : QString();
}

} // namespace ondi
