/*
 * Adapts stock Qt widgets by stepping in where they accept, draw or enable something. The masked
 * edit settles its text when focus leaves or Enter comes, while the numeric edit filters single
 * keys itself and leaves pastes to a validator, both following the same switches. The combo boxes
 * hand their list rows to delegates that read the settings back from the combo box, so a change
 * shows at the next paint. The group box passes its check state on to its children from several
 * events, each time after QGroupBox has done its own greying.
 */
#include "foundation/ui/own_controls.h"

#include "foundation/input_filters.h"
#include "foundation/ui/dialogs.h"

#include <QAbstractItemView>
#include <QChildEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QValidator>

namespace ondi {

Qt::Alignment AlignementQt(TAlignmentValue a)
{
    switch (a) {
    case TAlignmentValue::taRight:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TAlignmentValue::taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TAlignmentValue::taLeft:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

Qt::Alignment AlignementQt(TEditAlignment a)
{
    switch (a) {
    case TEditAlignment::alRight:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TEditAlignment::alCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TEditAlignment::alLeft:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// --- Edits ------------------------------------------------------------------------

TAlignEdit::TAlignEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

// QLineEdit::setAlignment is not virtual: a call through a QLineEdit pointer moves the text but
// leaves m_alignment, and so Alignment(), unchanged.
void TAlignEdit::setAlignment(TAlignmentValue a)
{
    m_alignment = a;
    QLineEdit::setAlignment(AlignementQt(a));
}

TAlignMaskEdit::TAlignMaskEdit(QWidget *parent)
    : TAlignEdit(parent)
{
}

void TAlignMaskEdit::DefinirMasque(const QString &masqueStocke)
{
    setInputMask(MasqueQt(masqueStocke));
}

// With no mask and no validator hasAcceptableInput is true, so the text then stays as it is.
// Replacing it with setText emits textChanged but not textEdited.
bool TAlignMaskEdit::ValiderSaisie()
{
    if (hasAcceptableInput())
        return true;
    setText(Defaut);
    return false;
}

void TAlignMaskEdit::focusOutEvent(QFocusEvent *event)
{
    // Comes before the base class, which may emit editingFinished: the handlers of that signal
    // then read the settled text, not a half-filled mask.
    ValiderSaisie();
    TAlignEdit::focusOutEvent(event);
}

void TAlignMaskEdit::keyPressEvent(QKeyEvent *event)
{
    // QLineEdit emits returnPressed only when the input is acceptable, so the text is settled
    // before the key is passed on.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        ValiderSaisie();
    TAlignEdit::keyPressEvent(event);
}

namespace {

// A paste or a drop must read as something the keys could have typed.
class TValidateurNumerique final : public QValidator
{
public:
    explicit TValidateurNumerique(TNumEditDecimal *edit)
        : QValidator(edit)
        , m_edit(edit)
    {
    }

    // Answers Acceptable or Invalid, never Intermediate, so a paste that breaks the rules is
    // refused whole. The switches are read from the edit at each call, which is why changing them
    // needs no new validator.
    State validate(QString &texte, int &) const override
    {
        return TexteNumeriqueValide(texte, m_edit->AllowNegatives(), m_edit->AllowDecimales(), m_edit->Separateur())
            ? Acceptable
            : Invalid;
    }

private:
    TNumEditDecimal *m_edit;
};

} // namespace

TNumEditDecimal::TNumEditDecimal(QWidget *parent)
    : QLineEdit(parent)
{
    setText(QStringLiteral("0"));
    setValidator(new TValidateurNumerique(this));
}

// Follows the widget's locale, for example a comma in French. Only the first character of the
// locale's decimal point is used, and a full stop stands in when there is none.
QChar TNumEditDecimal::Separateur() const
{
    const QString point = locale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

void TNumEditDecimal::setAlignment(TEditAlignment a)
{
    m_alignment = a;
    QLineEdit::setAlignment(AlignementQt(a));
}

void TNumEditDecimal::setAllowNegatives(bool b)
{
    // Stored before the text is rewritten, because setText runs the validator and that reads the
    // flag back through AllowNegatives.
    m_negatifs = b;
    setText(TexteApresNegatifs(text(), b, Separateur()));
}

void TNumEditDecimal::setAllowDecimales(bool b)
{
    m_decimales = b;
    setText(TexteApresDecimales(text(), Separateur()));
}

void TNumEditDecimal::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting the key without calling the base class keeps it from reaching the parent,
        // where it could press a dialog's default button; returnPressed is not emitted either.
        event->accept();
        return;
    }
    const QString frappe = event->text();
    // Arrows, Backspace, Delete and Ctrl shortcuts are editing commands, not text, so QLineEdit
    // handles them. Pasted text thus skips the key filter and meets only the validator.
    if (frappe.size() != 1 || !frappe.at(0).isPrint() || (event->modifiers() & Qt::ControlModifier)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The filter sees the text as it will be once the selection is replaced.
    QString avant = text();
    // With "12.5" typed and ".5" selected, the filter is given "12": a separator about to be
    // replaced does not count as already present.
    if (hasSelectedText())
        avant.remove(selectionStart(), selectedText().size());
    // The filter may refuse the key, which is then swallowed, or return the character to insert.
    // insert also removes the selection and runs the validator on the result.
    const std::optional<QChar> c = FiltrerToucheNumerique(frappe.at(0), avant, m_negatifs, m_decimales, Separateur());
    event->accept();
    if (c)
        insert(QString(*c));
}

// --- Combo boxes --------------------------------------------------------------------

bool BulleElementCombo(const QString &texte, int largeurTexte, int largeurCombo, int largeurBarre)
{
    // For a combo box 100 pixels wide with a scroll bar of 17, the limit is 100 - 3 - 17 = 80: a
    // text of 80 pixels gets a balloon, one of 79 does not.
    return !texte.isEmpty() && largeurTexte >= largeurCombo - 3 - largeurBarre;
}

namespace {

// Items drawn at the combo box's alignment, each as tall as its text
// wrapped at word boundaries in the combo box's width.
class TDessinAligne final : public QStyledItemDelegate
{
public:
    explicit TDessinAligne(TAlignComboBox *combo)
        : QStyledItemDelegate(combo)
        , m_combo(combo)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Indexed by the combo box's own numbering: 0 left, 1 right, 2 centred. SetItemsAlignment
        // refuses other values, which keeps the index inside the array.
        static constexpr Qt::Alignment alignements[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
        option->displayAlignment = alignements[m_combo->ItemsAlignment()] | Qt::AlignVCenter;
        option->features |= QStyleOptionViewItem::WrapText;
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize taille = QStyledItemDelegate::sizeHint(option, index);
        // The height of 10000 only leaves room for the wrapped lines; the combo box's width is
        // what forces the breaks. The row takes the taller of this and the usual height, so an
        // icon or a style's padding is not cut.
        const QRect texte = m_combo->fontMetrics().boundingRect(QRect(0, 0, m_combo->width(), 10000), Qt::TextWordWrap,
                                                                index.data(Qt::DisplayRole).toString());
        taille.setHeight(std::max(taille.height(), texte.height()));
        return taille;
    }

private:
    TAlignComboBox *m_combo;
};

} // namespace

TAlignComboBox::TAlignComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // Without tracking, moves would arrive only while a mouse button is held, and the balloon
    // could not follow the pointer.
    view()->viewport()->setMouseTracking(true);
    view()->viewport()->installEventFilter(this);
}

// Ignores the value already set and values outside 0 to 2. Going back to 0 keeps the delegate
// installed; it then reads 0 and aligns left, still wrapping the text.
void TAlignComboBox::SetItemsAlignment(int alignement)
{
    if (alignement == m_alignement || alignement < 0 || alignement > 2)
        return;
    m_alignement = alignement;
    if (alignement != 0)
        setItemDelegate(new TDessinAligne(this));
    view()->viewport()->update();
}

// A point below the last row gives an invalid index, whose data is an empty text;
// BulleElementCombo answers false for it, so no balloon shows.
QString TAlignComboBox::BulleA(const QPoint &point) const
{
    const QModelIndex index = view()->indexAt(point);
    const QString texte = index.data(Qt::DisplayRole).toString();
    const QScrollBar *barre = view()->verticalScrollBar();
    const int largeurBarre = barre && barre->isVisible() ? barre->width() : 0;
    if (!BulleElementCombo(texte, fontMetrics().horizontalAdvance(texte), width(), largeurBarre))
        return {};
    return texte;
}

bool TAlignComboBox::eventFilter(QObject *objet, QEvent *event)
{
    if (objet == view()->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const auto *souris = static_cast<QMouseEvent *>(event);
            const QString bulle = BulleA(souris->position().toPoint());
            if (bulle.isEmpty()) {
                QToolTip::hideText();
            } else {
                // The balloon starts at the combo box's left edge, whatever the pointer's x, and
                // 20 pixels below the pointer so that it does not cover the row.
                const QPoint point(mapToGlobal(QPoint(0, 0)).x(), souris->globalPosition().toPoint().y() + 20);
                QToolTip::showText(point, bulle, view()->viewport());
            }
        } else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide) {
            QToolTip::hideText();
        } else if (event->type() == QEvent::ToolTip) {
            return true; // the balloon is ours
        }
    }
    return QComboBox::eventFilter(objet, event);
}

void TAlignComboBox::paintEvent(QPaintEvent *event)
{
    // An editable combo box shows its text in a line edit of its own, so painting the text here as
    // well would draw it twice.
    if (m_alignement == 0 || isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter peintre(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Kept aside because the option's text is emptied before the label is drawn; otherwise the
    // style would draw it too, at its own alignment.
    const QString texte = option.currentText;
    peintre.drawComplexControl(QStyle::CC_ComboBox, option);
    // The style draws the icon; the text is ours, placed as the items are.
    option.currentText.clear();
    peintre.drawControl(QStyle::CE_ComboBoxLabel, option);
    const QRect zone =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).adjusted(2, 0, -2, 0);
    const Qt::Alignment alignement = m_alignement == 1 ? Qt::AlignRight : Qt::AlignHCenter;
    peintre.drawItemText(zone, alignement | Qt::AlignVCenter, palette(), isEnabled(),
                         fontMetrics().elidedText(texte, Qt::ElideRight, zone.width()), QPalette::ButtonText);
}

void TAlignComboBox::hidePopup()
{
    // The list can close while the pointer is still over a row, so the balloon is taken down here
    // too.
    QToolTip::hideText();
    QComboBox::hidePopup();
}

namespace {

class TDessinFiche final : public QStyledItemDelegate
{
public:
    explicit TDessinFiche(TComboboxOwnerDraw *combo)
        : QStyledItemDelegate(combo)
        , m_combo(combo)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Tested at each paint, so the function may be set after construction; until then rows
        // look like those of a plain list.
        if (!m_combo->DessinerElement) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        // Fills the copied option with the row's text, font and icon, so DessinerElement receives
        // a complete one.
        initStyleOption(&opt, index);
        m_combo->DessinerElement(painter, opt, index.row());
    }

private:
    TComboboxOwnerDraw *m_combo;
};

} // namespace

TComboboxOwnerDraw::TComboboxOwnerDraw(QWidget *parent)
    : QComboBox(parent)
{
    setItemDelegate(new TDessinFiche(this));
}

// --- Folder chooser ------------------------------------------------------------------

bool TDirBrowseDialog::Execute()
{
    // An empty path counts as a cancel, and DirName is written only after that test.
    const QString choix = ChoisirDossier(m_parent, Title, StartDir);
    if (choix.isEmpty())
        return false;
    DirName = choix.left(255);
    return true;
}

// --- Group box with a check box caption ------------------------------------------

TCheckGroupBox::TCheckGroupBox(const QString &titre, QWidget *parent)
    : QGroupBox(titre, parent)
{
    // Both calls come before the connection, so building the box does not emit OnCheckBoxClick.
    setCheckable(true);
    setChecked(true);
    // QGroupBox greys or ungreys the children before toggled is delivered;
    // the switch here decides in the end.
    connect(this, &QGroupBox::toggled, this, &TCheckGroupBox::CheckBoxClick);
}

bool TCheckGroupBox::enfantsActifs() const
{
    // With CheckedEnables false the sense is reversed: an unchecked box gives false == false, and
    // the children are on.
    return isChecked() == m_checkedEnables;
}

void TCheckGroupBox::setCheckedEnables(bool b)
{
    m_checkedEnables = b;
    // Goes through CheckBoxClick, so OnCheckBoxClick is emitted although the check box itself did
    // not move. In a disabled group nothing happens yet; changeEvent applies the new sense once
    // the group is enabled.
    if (isEnabled())
        CheckBoxClick();
}

void TCheckGroupBox::setAutoEnableComponents(bool b)
{
    m_auto = b;
    ActiverControles();
}

void TCheckGroupBox::ActiverControles()
{
    // Without m_auto the children are enabled explicitly, which undoes the greying by QGroupBox.
    // Only direct children are set; widgets deeper down follow their parent's state.
    const bool actifs = !m_auto || (enfantsActifs() && isEnabled());
    for (QObject *enfant : children()) {
        if (enfant->isWidgetType())
            static_cast<QWidget *>(enfant)->setEnabled(actifs);
    }
}

void TCheckGroupBox::CheckBoxClick()
{
    // The children are settled before the signal, so a handler may still change a single control
    // and have the last word.
    ActiverControles();
    emit OnCheckBoxClick();
}

void TCheckGroupBox::changeEvent(QEvent *event)
{
    QGroupBox::changeEvent(event);
    // Applies what was changed while the group was disabled, after the base class has done its own
    // update.
    if (event->type() == QEvent::EnabledChange && isEnabled())
        ActiverControles();
}

void TCheckGroupBox::childEvent(QChildEvent *event)
{
    QGroupBox::childEvent(event);
    // QGroupBox greys an unchecked box's child again when it is polished.
    if ((event->added() || event->polished()) && event->child()->isWidgetType() && isEnabled()) {
        // Gives a control added later the switch's current state. The group is known to be enabled
        // here, so only the switch counts.
        const bool actifs = !m_auto || enfantsActifs();
        static_cast<QWidget *>(event->child())->setEnabled(actifs);
    }
}

} // namespace ondi
