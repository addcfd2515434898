// The titles grid's widgets: the model over the rows held in memory, the
// two-row header with its merged "Artiste" group and its declaration icons,
// the cell painter and the table view with its keys.
//
// The model's column j is always field j (its kind); the header moves its
// sections, so the grid's order of columns is the header's visual order.
#pragma once

#include "history/playlist_columns.h"
#include "history/playlist_query.h"
#include "history/ui/playlist_header.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

namespace ondi {

// --- The rows -------------------------------------------------------------------

class TModelePlaylist final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TModelePlaylist)

public:
    explicit TModelePlaylist(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // Each cell's index carries a scrambled id of its place. Qt hashes an
    // index as (row << 4) + column + id, so with no id the cells of a grid
    // this wide fill one dense run of the model's persistent-index table,
    // where each removal shifts the rest of the run: dropping the cells a
    // screen reader has read (a persistent index each) grows with their
    // square, and 20,000 of them held the stop for a minute.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    // Display: the column's display text (nothing for the two check
    // columns, which are drawn); Qt::UserRole: the stored text.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The visible columns open an editor, except the two check columns
    // (toggled at once) and the ids.
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const QList<TLignePlaylist> &Lignes() const { return m_lignes; }
    QString Valeur(int ligne, int champ) const;
    // The first row whose title id (kColonneId) or artist id
    // (kColonneArtisteId) is id; -1 when none.
    int LigneDeId(int champ, qint64 id) const;

    void Remplacer(QList<TLignePlaylist> lignes);
    // A row after the last one: the rows above keep their numbers, so the
    // view keeps its place.
    void Ajouter(const TLignePlaylist &ligne);
    void Vider();
    // A stored value changed by an edit, in memory only.
    void DefinirValeur(int ligne, int champ, const QString &valeur);
    // The same for every row of an artist (its alias, name, first name).
    void DefinirValeurArtiste(qint64 artisteId, int champ, const QString &valeur);

    const QList<TTypeColumnObject> &Colonnes() const { return m_colonnes; }
    // The captions and groups of the language in force.
    void DefinirColonnes(const QList<TTypeColumnObject> &colonnes);

private:
    QList<TLignePlaylist> m_lignes;
    QList<TTypeColumnObject> m_colonnes;
};

// --- The cells ---------------------------------------------------------------------

// Pale yellow ground and blue text; the selected rows yellow, brighter in the
// clicked column; check marks for the two yes/no columns; a value repeated
// from the row above in pale blue, so runs of one artist or author stand out.
class TDessinPlaylist final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDessinPlaylist)

public:
    explicit TDessinPlaylist(QTableView *grille);

    // The field of the clicked column.
    std::function<int()> ColonneCliquee;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The cell editors by column kind (the program's own controls, yellow
    // with a bold blue font): numbers, masked texts, label lists, texts.
    // Only while the selection is one row.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    // Hands the editor's text to Enregistrer; the model is changed there.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // What an edit stores: the row, the field and the editor's text (for a
    // masked editor left at its empty form, the mask's Vide).
    std::function<void(int ligne, int champ, const QString &texte)> Enregistrer;

    static QColor Fond();
    static QColor Texte();
    static QColor Selection();
    // c moved by part (0 to 1) of the way to white.
    static QColor Eclaircir(const QColor &c, double part);

private:
    QTableView *m_grille;
};

// --- The view -------------------------------------------------------------------------

class TGrillePlaylist final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TGrillePlaylist)

public:
    explicit TGrillePlaylist(QWidget *parent = nullptr);

    TModelePlaylist *Modele() const { return m_modele; }
    TEntetePlaylist *Entete() const { return m_entete; }

    // The field of the clicked column: set by every click and every move of
    // the current cell.
    int ColonneCliquee() const { return m_colonneCliquee; }
    void DefinirColonneCliquee(int champ) { m_colonneCliquee = champ; }

    // A cell editor is open (the operator is typing in a cell).
    bool EditionEnCours() const { return state() == QAbstractItemView::EditingState; }

    int LigneHaut() const;
    void DefinirLigneHaut(int ligne);
    // The selected rows, top to bottom, and the first and last of them
    // (-1 when none).
    QList<int> LignesSelectionnees() const;
    std::pair<int, int> BornesSelection() const;
    void SelectionnerLignes(int premiere, int derniere);
    // These rows (sorted, without repeats) alone; after a sort the titles
    // chosen may lie apart.
    void SelectionnerLignes(const QList<int> &lignes);
    // Makes the cell current and the selection its row alone.
    void AllerA(int ligne, int champ);
    // The scroll ranges follow the rows at once (not at the next layout).
    void MettreAJourGeometrie() { updateGeometries(); }

signals:
    void Copier();
    void Supprimer(); // Delete
    void Valider();   // Enter, or Space
    void Frappe(const QString &caractere);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    TModelePlaylist *m_modele;
    TEntetePlaylist *m_entete;
    int m_colonneCliquee = kColonneTitre;
};

} // namespace ondi
