// The titles grid's two-row header: the "Artiste" group merged over its
// columns, the declaration icons of each cell and the hover signals the
// page's balloons follow.
#pragma once

#include "history/playlist_columns.h"

#include <QHeaderView>
#include <QList>
#include <QRect>
#include <QString>

namespace ondi {

// --- The header ------------------------------------------------------------------

// Two rows: a column of the "Artiste" group shows the group above its
// caption, any other column its caption over both rows. Adjacent columns
// whose upper texts are equal share one upper cell; the alias alone shows
// the group over both rows.
class TEntetePlaylist final : public QHeaderView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TEntetePlaylist)

public:
    explicit TEntetePlaylist(QWidget *parent = nullptr);

    // The declaration icons in the header cells.
    void DefinirIcones(bool icones);
    bool Icones() const { return m_icones; }

    // Works out the merged cells again (after a move, a language change or
    // new columns).
    void FusionnerEntetes();

    // The upper text of a field's column, and whether its cell spans both
    // rows.
    QString TexteHaut(int champ) const;
    bool DeuxRangees(int champ) const;
    // The fields whose upper cells are merged with the one of champ, in
    // the grid's order (champ alone when it is not merged).
    QList<int> Groupe(int champ) const;

    // A header cell: the field whose description it shows, its row (0 the
    // upper, 1 the lower) and its rectangle in the header.
    struct TCellule
    {
        int Champ = -1;
        int Rangee = 0;
        QRect Rect;
    };
    TCellule CelluleA(const QPoint &point) const;
    // Where the cell's icon is drawn; empty when it has none.
    QRect RectIcone(const TCellule &cellule) const;
    // Whether a press at point (in the header's viewport) would take a
    // column's border to resize it, as the header judges it.
    bool SurBordure(const QPoint &point) const;

    QSize sizeHint() const override;

    static constexpr int kTailleIcone = 12;

signals:
    // The mouse rests over the icon of a cell (global point of the icon).
    void SurIcone(int champ, int rangee, const QPoint &point);
    // The mouse moved anywhere else.
    void HorsIcone();
    // The mouse left a cell for another one or left the header.
    void SortieCellule();
    // A column is being dragged or sized, and when that ends.
    void DebutManipulation();
    void FinManipulation();

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    const QList<TTypeColumnObject> &colonnes() const;
    // The upper cell of field champ: its whole rectangle (over the merged
    // columns), in header coordinates.
    QRect rectHaut(int champ, const QRect &section) const;
    void dessinerCellule(QPainter *painter, const QRect &cellule, const QString &texte) const;
    void dessinerIcone(QPainter *painter, const QRect &cellule, quint8 declarations) const;
    void dessinerFleche(QPainter *painter, const QRect &cellule) const;

    bool m_icones = true;
    // By field: the first and the last visual index of its merged upper cell.
    QList<int> m_debut;
    QList<int> m_fin;
    int m_champSouris = -1;
    int m_rangeeSouris = -1;
};

} // namespace ondi
