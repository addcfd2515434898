// The Qt model over a programme or history tree (advertising/ad_trees.h):
// one column of multi-line texts with images, and in the history a second
// column with the listeners of each break.
#pragma once

#include "advertising/ad_trees.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <array>
#include <functional>

namespace ondi {

// The tree images (resources/images/pub_arbre_<n>.png).
QIcon IconeArbrePublicites(int image);

class TModeleArbrePublicites final : public QAbstractItemModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TModeleArbrePublicites)

public:
    // Nodes are at least this high (several lines grow them).
    static constexpr int kHauteurMinimale = 20;

    TModeleArbrePublicites(TArbrePublicites &arbre, std::function<qint64()> maintenant, QObject *parent = nullptr);

    TArbrePublicites &arbre() { return m_arbre; }
    // Runs construire between the model's reset brackets.
    void reconstruire(const std::function<void()> &construire);
    // The texts changed in place (a rename, a change of language).
    void actualiserTextes();

    TNoeudPublicite *noeud(const QModelIndex &index) const;
    QModelIndex indexDe(const TNoeudPublicite *noeud, int colonne = 0) const;

    QModelIndex index(int ligne, int colonne, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &enfant) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TArbrePublicites &m_arbre;
    std::function<qint64()> m_maintenant;
};

} // namespace ondi
