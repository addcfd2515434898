/*
 * Keeps the rows of a playlist as lists of strings, paints them and lets one cell at a time be
 * edited, in a table selected by whole rows. The model holds raw values, read through Qt::UserRole
 * by the painter, while the shown text passes through TexteColonne. The delegate does not write an
 * edit to the model: it hands row, column and text to its Enregistrer callback, and DefinirValeur
 * is the way in for a single new value. The view remembers the clicked column, which the delegate
 * asks for to shade the selection. Copying, deleting, validating and typing leave the view as
 * signals.
 */
#include "history/ui/playlist_grid.h"

#include "foundation/texts.h"
#include "foundation/ui/own_controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace ondi {

namespace {

bool champValide(int champ)
{
    return champ >= 0 && champ < kNombreColonnesPlaylist;
}

// These columns hold a yes or no: the delegate paints a box, data() gives them no display text,
// and flags() keeps them from opening an editor.
bool caseACocher(int champ)
{
    return champ == kColonneTraite || champ == kColonneInterpretesPresents;
}

// The columns where a value equal to the one above is drawn pale.
bool repetitionPale(int champ)
{
    switch (champ) {
    case kColonneArtiste:
    case kColonneTitre:
    case kColonneNom:
    case kColonnePrenom:
    case kColonneAuteur:
    case kColonneCompositeur:
    case kColonneMarque:
    case kColonneReferenceCommerciale:
    case kColonneRondelle:
        return true;
    default:
        return false;
    }
}

// In these columns a selection of several rows stays bright on every row:
// they are the ones a batch fills from the selection.
bool selectionPleine(int champ)
{
    // The first test relies on the order of the column constants: a column inserted between the
    // intro timing and the first name joins the bright ones without being listed here.
    return (champ >= kColonneIntroTiming && champ <= kColonnePrenom) || champ == kColonneIsrc;
}

// A mix of every bit of the place into every bit of the id (the finaliser
// of MurmurHash3), so that neighbouring cells fall far apart in a hash.
quintptr identifiantCellule(int ligne, int champ)
{
    // The row fills the high 32 bits and the column the low ones, so row 2, column 5 starts as
    // 0x0000000200000005 and no two cells start alike. The steps that follow can each be undone,
    // so the 64-bit results stay distinct too; where quintptr has 32 bits, the last line keeps
    // only the low half and two cells may share an id.
    quint64 v = (quint64(quint32(ligne)) << 32) | quint32(champ);
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    v *= 0xc4ceb9fe1a85ec53ULL;
    v ^= v >> 33;
    return quintptr(v);
}

// A value is ticked when it reads as a number other than zero: "1" and "-1" are, while "0", an
// empty string and plain text are not.
bool coche(const QString &valeur)
{
    bool ok = false;
    const double v = valeur.toDouble(&ok);
    return ok && v != 0;
}

} // namespace

// --- TModelePlaylist ---------------------------------------------------------------

TModelePlaylist::TModelePlaylist(QObject *parent)
    : QAbstractTableModel(parent)
    , m_colonnes(ColonnesPlaylist())
{
}

// The table is flat: a valid parent is a cell, and a cell has no children, hence the zero.
int TModelePlaylist::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lignes.size());
}

int TModelePlaylist::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kNombreColonnesPlaylist;
}

// The id takes part in both the hash and the comparison of a QModelIndex. It must therefore depend
// on row and column alone, or two indexes of the same cell would no longer be equal.
QModelIndex TModelePlaylist::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    return createIndex(row, column, identifiantCellule(row, column));
}

// A row may hold fewer fields than the grid has columns, hence the last test. A place outside the
// rows or fields reads as an empty string, so callers need no check of their own.
QString TModelePlaylist::Valeur(int ligne, int champ) const
{
    if (ligne < 0 || ligne >= m_lignes.size() || !champValide(champ) || champ >= m_lignes[ligne].size())
        return {};
    return m_lignes[ligne][champ];
}

QVariant TModelePlaylist::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const QString valeur = Valeur(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return caseACocher(index.column()) ? QString() : TexteColonne(valeur, index.column());
    case Qt::AccessibleTextRole:
        // The picture of a box says nothing to a screen reader, so the state is given in words:
        // text 760 when ticked, 761 otherwise.
        if (caseACocher(index.column()))
            return ondi::Texte(coche(valeur) ? 760 : 761);
        return TexteColonne(valeur, index.column());
    case Qt::UserRole:
        return valeur;
    default:
        return {};
    }
}

QVariant TModelePlaylist::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A section with no entry in m_colonnes falls back on Qt's default caption, its number counted
    // from 1, instead of reading past the end of the list.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_colonnes.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_colonnes[section].Titre;
    case Qt::InitialSortOrderRole:
        return QVariant::fromValue(Qt::AscendingOrder);
    default:
        return {};
    }
}

int TModelePlaylist::LigneDeId(int champ, qint64 id) const
{
    // Only the two id columns can be searched. Ids are compared as text, so 42 finds "42" but not
    // "042". When several rows carry the same artist id, the first from the top wins; -1 means
    // none was found.
    if (champ != kColonneId && champ != kColonneArtisteId)
        return -1;
    const QString texte = QString::number(id);
    for (int ligne = 0; ligne < m_lignes.size(); ++ligne)
        if (m_lignes[ligne].vue(champ) == texte)
            return ligne;
    return -1;
}

void TModelePlaylist::Remplacer(QList<TLignePlaylist> lignes)
{
    // The reset makes attached views drop their selection and current cell, so a caller that wants
    // them kept has to note them before and set them again afterwards.
    beginResetModel();
    m_lignes = std::move(lignes);
    endResetModel();
}

void TModelePlaylist::Ajouter(const TLignePlaylist &ligne)
{
    // The count is taken before the append because it is the place of the new row: with 3 rows,
    // the views are told of an insertion from 3 to 3. The announcement has to come before the list
    // changes.
    const int n = int(m_lignes.size());
    beginInsertRows({}, n, n);
    m_lignes.append(ligne);
    endInsertRows();
}

void TModelePlaylist::Vider()
{
    Remplacer({});
}

Qt::ItemFlags TModelePlaylist::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const int champ = index.column();
    // createEditor tests this flag again, so this is where a column is made read-only: the box
    // columns and those past the last visible one stay closed to editing.
    if (index.isValid() && champ <= kDerniereColonneVisiblePlaylist && !caseACocher(champ))
        f |= Qt::ItemIsEditable;
    return f;
}

void TModelePlaylist::DefinirValeur(int ligne, int champ, const QString &valeur)
{
    if (ligne < 0 || ligne >= m_lignes.size() || !champValide(champ))
        return;
    m_lignes[ligne].definir(champ, valeur);
    emit dataChanged(index(ligne, champ), index(ligne, champ));
}

void TModelePlaylist::DefinirValeurArtiste(qint64 artisteId, int champ, const QString &valeur)
{
    const QString id = QString::number(artisteId);
    // An artist may appear in many rows, so the search does not stop at the first match; each
    // changed cell is announced separately by DefinirValeur.
    for (int ligne = 0; ligne < m_lignes.size(); ++ligne)
        if (m_lignes[ligne].vue(kColonneArtisteId) == id)
            DefinirValeur(ligne, champ, valeur);
}

void TModelePlaylist::DefinirColonnes(const QList<TTypeColumnObject> &colonnes)
{
    m_colonnes = colonnes;
    emit headerDataChanged(Qt::Horizontal, 0, kNombreColonnesPlaylist - 1);
}

// --- TDessinPlaylist ------------------------------------------------------------------------

TDessinPlaylist::TDessinPlaylist(QTableView *grille)
    : QStyledItemDelegate(grille)
    , m_grille(grille)
{
}

QColor TDessinPlaylist::Fond()
{
    return {255, 255, 225};
}

QColor TDessinPlaylist::Texte()
{
    return Qt::blue;
}

QColor TDessinPlaylist::Selection()
{
    return Qt::yellow;
}

QColor TDessinPlaylist::Eclaircir(const QColor &c, double part)
{
    // Moves each channel towards 255 by the given part, rounded to the nearest: 0 leaves the
    // colour alone and 1 gives white. Yellow (255, 255, 0) at 0.4 becomes (255, 255, 102). The
    // transparency of the source colour is not carried over.
    auto vers = [part](int v) { return qBound(0, int(v + (255 - v) * part + 0.5), 255); };
    return {vers(c.red()), vers(c.green()), vers(c.blue())};
}

void TDessinPlaylist::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int champ = index.column();
    const int ligne = index.row();
    QColor fond = Fond();
    if (option.state & QStyle::State_Selected) {
        // Without the callback the column is -1, which matches none, so the whole selected row
        // takes the paler yellow.
        const int cliquee = ColonneCliquee ? ColonneCliquee() : -1;
        if (champ == cliquee) {
            fond = Selection();
            const auto *selection = m_grille->selectionModel();
            // The cast is unchecked: the delegate must be built on a TGrillePlaylist, although its
            // constructor accepts any QTableView.
            const auto *grille = static_cast<TGrillePlaylist *>(m_grille);
            const auto [premiere, derniere] = grille->BornesSelection();
            const int coin = selection ? selection->currentIndex().row() : -1;
            // With several rows selected, only the current row keeps the full yellow in the
            // clicked column, unless a batch fills that column. With rows 3 to 6 selected and 6
            // current, 3 to 5 are paler and 6 is bright.
            if (derniere > premiere && !selectionPleine(champ) && ligne != coin)
                fond = Eclaircir(Selection(), 0.7);
        } else {
            fond = Eclaircir(Selection(), 0.4);
        }
    }
    painter->fillRect(option.rect, fond);

    const auto *modele = index.model();
    const QString valeur = index.data(Qt::UserRole).toString();
    if (caseACocher(champ)) {
        constexpr int cote = 13;
        const QRect boite(option.rect.center().x() - cote / 2, option.rect.center().y() - cote / 2, cote, cote);
        painter->save();
        painter->setPen(QColor(96, 96, 96));
        painter->setBrush(Qt::white);
        // A one-pixel outline drawn by drawRect extends one pixel past the width and height given,
        // so both are reduced by one to stay within the 13 pixels.
        painter->drawRect(boite.adjusted(0, 0, -1, -1));
        if (coche(valeur)) {
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(Texte(), 2));
            painter->drawPolyline(QPolygon() << QPoint(boite.left() + 3, boite.center().y())
                                             << QPoint(boite.left() + 5, boite.bottom() - 3)
                                             << QPoint(boite.right() - 3, boite.top() + 3));
        }
        painter->restore();
    } else {
        QColor couleur = Texte();
        // The raw values are compared, not the shown texts. The first row has nothing above it and
        // keeps the full colour.
        if (ligne > 0 && repetitionPale(champ) && modele->index(ligne - 1, champ).data(Qt::UserRole) == valeur)
            couleur = Eclaircir(Texte(), 0.6);
        const QRect zone = option.rect.adjusted(3, 0, -3, 0);
        painter->save();
        painter->setFont(option.font);
        painter->setPen(couleur);
        const QString texte = index.data(Qt::DisplayRole).toString();
        painter->drawText(zone, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(texte, Qt::ElideRight, zone.width()));
        painter->restore();
    }
    // Drawn last, so that neither the background nor the text covers the dotted frame of the
    // current cell.
    if (option.state & QStyle::State_HasFocus) {
        painter->save();
        painter->setPen(QPen(Texte(), 1, Qt::DotLine));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

// --- The editors ---------------------------------------------------------------------

QWidget *TDessinPlaylist::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int champ = index.column();
    // A null editor tells the view not to start editing. With more than one row selected the edit
    // is refused, even on an editable cell.
    if (!(index.flags() & Qt::ItemIsEditable) || m_grille->selectionModel()->selectedRows().size() > 1)
        return nullptr;
    QWidget *editeur = nullptr;
    switch (champ) {
    case kColonneIntroTiming:
    case kColonneRondelle:
    case kColonnePiste: {
        auto *e = new TNumEditDecimal(parent);
        e->setAllowDecimales(champ == kColonneIntroTiming);
        e->setAlignment(TEditAlignment::alCenter);
        editeur = e;
        break;
    }
    case kColonneDuree:
    case kColonneIsrc:
    case kColonneCodeBarre: {
        auto *e = new TAlignMaskEdit(parent);
        e->DefinirMasque(MasquesColonnes()[champ].Masque);
        // The empty form the mask shows.
        e->setText(QString());
        // This has to follow the setting of the mask and the emptying of the text, as displayText
        // then holds just the mask's blanks and separators. setEditorData compares the cell's text
        // with it to recognise an unfilled value.
        e->Defaut = e->displayText();
        e->setAlignment(TAlignmentValue::taCenter);
        editeur = e;
        break;
    }
    case kColonneGenre:
    case kColonneSupport: {
        auto *e = new TAlignComboBox(parent);
        e->setEditable(false);
        QStringList libelles;
        for (const TGenre &g : champ == kColonneGenre ? Genres() : Supports())
            libelles.append(g.Libelle);
        // The labels are sorted for the reader, so a place in the list is not a place in Genres()
        // or Supports(); setEditorData and setModelData go by the label's text for that reason.
        libelles.sort(Qt::CaseInsensitive);
        e->addItems(libelles);
        e->SetItemsAlignment(0);
        editeur = e;
        break;
    }
    default: {
        auto *e = new TAlignEdit(parent);
        e->setAlignment(TAlignmentValue::taCenter);
        editeur = e;
    }
    }
    editeur->setObjectName(QStringLiteral("EditeurPlaylist"));
    // The editor lies over the painted cell; without its own background the cell's text could show
    // through.
    editeur->setAutoFillBackground(true);
    QPalette palette = editeur->palette();
    palette.setColor(QPalette::Base, Qt::yellow);
    palette.setColor(QPalette::Button, Qt::yellow);
    palette.setColor(QPalette::Text, Qt::blue);
    palette.setColor(QPalette::ButtonText, Qt::blue);
    editeur->setPalette(palette);
    QFont police = editeur->font();
    police.setBold(true);
    editeur->setFont(police);
    return editeur;
}

void TDessinPlaylist::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const int champ = index.column();
    const QString affiche = index.data(Qt::DisplayRole).toString();
    if (auto *combo = qobject_cast<TAlignComboBox *>(editor)) {
        // findText gives -1 for a label that is not in the list, and the first entry is then
        // selected instead of none.
        combo->setCurrentIndex(qMax(0, combo->findText(affiche)));
    } else if (auto *masque = qobject_cast<TAlignMaskEdit *>(editor)) {
        const QString vide = MasquesColonnes()[champ].Vide;
        // An empty cell, or one that shows just the blank mask, starts from the column's own empty
        // form.
        masque->setText(affiche.isEmpty() || affiche == masque->Defaut ? vide : affiche);
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        // The shown text has a point, but the user types the separator of the locale: "2.5" opens
        // as "2,5" where that is a comma. setModelData does not turn it back, so Enregistrer
        // receives the local form.
        edit->setText(champ == kColonneIntroTiming ? QString(affiche).replace(u'.', QLocale().decimalPoint())
                                                   : affiche);
    }
}

void TDessinPlaylist::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    QString texte;
    if (auto *combo = qobject_cast<TAlignComboBox *>(editor))
        texte = combo->currentText();
    else if (auto *masque = qobject_cast<TAlignMaskEdit *>(editor))
        texte = masque->displayText();
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        texte = edit->text();
    // The model argument is left unused: without a callback the typed text is dropped and the cell
    // keeps its value.
    if (Enregistrer)
        Enregistrer(index.row(), index.column(), texte);
}

void TDessinPlaylist::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                           const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

// --- TGrillePlaylist ------------------------------------------------------------------------

TGrillePlaylist::TGrillePlaylist(QWidget *parent)
    : QTableView(parent)
    , m_modele(new TModelePlaylist(this))
    , m_entete(new TEntetePlaylist(this))
{
    setObjectName(QStringLiteral("GrillePlaylist"));
    setAccessibleName(ondi::Texte(232));
    setHorizontalHeader(m_entete);
    setModel(m_modele);
    // The sort is the page's (a new query), but the header shows it and a
    // click on a caption asks for it.
    setSortingEnabled(false);
    // Has to come after setSortingEnabled(false), which hides the indicator along with turning the
    // sort off.
    m_entete->setSortIndicatorShown(true);
    auto *dessin = new TDessinPlaylist(this);
    // The delegate is a child of the grid, so the captured pointer does not outlive it.
    dessin->ColonneCliquee = [this] { return m_colonneCliquee; };
    setItemDelegate(dessin);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Enter, Space and a double click open the editors (the page decides).
    setEditTriggers(QAbstractItemView::DoubleClicked);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    // Tab leaves the grid for the next control instead of walking through the cells.
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Every row is as high as the others: nothing is measured while scrolling.
    verticalHeader()->setMinimumSectionSize(1);
    // The sections exist only once the model is set, so widths and hidden columns have to be dealt
    // with after setModel.
    for (int champ = 0; champ < kNombreColonnesPlaylist; ++champ)
        m_entete->resizeSection(champ, LargeurColonneDefaut(champ));
    // The ids stay in the model, where LigneDeId and DefinirValeurArtiste look rows up by them;
    // only their columns are out of sight.
    m_entete->hideSection(kColonneId);
    m_entete->hideSection(kColonneArtisteId);
    m_entete->FusionnerEntetes();
}

int TGrillePlaylist::LigneHaut() const
{
    // With ScrollPerItem the bar counts rows, not pixels, so its value is the row at the top.
    // Changing the vertical scroll mode would break this method and DefinirLigneHaut.
    return verticalScrollBar()->value();
}

void TGrillePlaylist::DefinirLigneHaut(int ligne)
{
    verticalScrollBar()->setValue(qMax(0, ligne));
}

// Gives the outer limits only: ranges 2 to 4 and 7 to 9 give 2 and 9, with nothing to show the
// gap. Both are -1 when nothing is selected; LignesSelectionnees gives the exact rows.
std::pair<int, int> TGrillePlaylist::BornesSelection() const
{
    int premiere = -1;
    int derniere = -1;
    if (!selectionModel())
        return {premiere, derniere};
    for (const QItemSelectionRange &plage : selectionModel()->selection()) {
        if (premiere < 0 || plage.top() < premiere)
            premiere = plage.top();
        derniere = qMax(derniere, plage.bottom());
    }
    return {premiere, derniere};
}

QList<int> TGrillePlaylist::LignesSelectionnees() const
{
    QList<int> lignes;
    if (!selectionModel())
        return lignes;
    for (const QItemSelectionRange &plage : selectionModel()->selection())
        for (int ligne = plage.top(); ligne <= plage.bottom(); ++ligne)
            lignes.append(ligne);
    // Ranges come in no promised order and may overlap, so the rows are sorted first, which
    // std::unique needs to find the duplicates.
    std::sort(lignes.begin(), lignes.end());
    lignes.erase(std::unique(lignes.begin(), lignes.end()), lignes.end());
    return lignes;
}

void TGrillePlaylist::SelectionnerLignes(int premiere, int derniere)
{
    const int n = m_modele->rowCount();
    if (n == 0 || premiere < 0) {
        selectionModel()->clearSelection();
        return;
    }
    // Limits are brought into the grid: with 10 rows, 8 to 20 selects 8 and 9, and 5 to 2 selects
    // row 5 alone. The current cell is not moved, unlike in AllerA.
    premiere = qBound(0, premiere, n - 1);
    derniere = qBound(premiere, derniere, n - 1);
    selectionModel()->select(
        QItemSelection(m_modele->index(premiere, 0), m_modele->index(derniere, kNombreColonnesPlaylist - 1)),
        QItemSelectionModel::ClearAndSelect);
}

void TGrillePlaylist::SelectionnerLignes(const QList<int> &lignes)
{
    // One range per run of adjacent rows: a whole grid selected stays one
    // range, not one per row.
    QItemSelection selection;
    // The list should be in ascending order for the runs to be found: 2, 3, 4, 7 gives the ranges
    // 2 to 4 and 7. An empty list clears the selection.
    for (int i = 0; i < lignes.size();) {
        int j = i;
        while (j + 1 < lignes.size() && lignes[j + 1] == lignes[j] + 1)
            ++j;
        selection.select(m_modele->index(lignes[i], 0), m_modele->index(lignes[j], kNombreColonnesPlaylist - 1));
        i = j + 1;
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TGrillePlaylist::AllerA(int ligne, int champ)
{
    const QModelIndex index = m_modele->index(ligne, champ);
    if (!index.isValid())
        return;
    // Moving the current cell also goes through currentChanged, so the given column becomes the
    // clicked one, while the selection still covers the whole row.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TGrillePlaylist::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // When the current cell becomes invalid, the last clicked column is kept, so the shading still
    // has a column to follow.
    if (current.isValid())
        m_colonneCliquee = current.column();
    QTableView::currentChanged(current, previous);
    // The clicked column's shading follows it.
    viewport()->update();
}

void TGrillePlaylist::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && event->key() == Qt::Key_C) {
        emit Copier();
        return;
    }
    if (ctrl && event->key() == Qt::Key_A) {
        // Everything selected without moving the view or the clicked column.
        const int haut = LigneHaut();
        const int horizontal = horizontalScrollBar()->value();
        const int cliquee = m_colonneCliquee;
        if (m_modele->rowCount() > 0)
            SelectionnerLignes(0, m_modele->rowCount() - 1);
        m_colonneCliquee = cliquee;
        DefinirLigneHaut(haut);
        horizontalScrollBar()->setValue(horizontal);
        viewport()->update();
        return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        emit Supprimer();
        return;
    }
    // Must stay ahead of the test for typed characters: a space is printable and would otherwise
    // go out through Frappe.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit Valider();
        return;
    }
    const QString texte = event->text();
    // Characters typed with Ctrl or Alt are left to the table, as are keys without a single
    // printable character, such as the arrows. The others go out as Frappe and never reach Qt's
    // own search by typing.
    if (!ctrl && !(event->modifiers() & Qt::AltModifier) && texte.size() == 1 && texte.at(0).isPrint()) {
        emit Frappe(texte);
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace ondi
