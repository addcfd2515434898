// The program's own small controls: edits and combo boxes whose text can be
// centred, the masked edit that falls back to its empty form, the numeric
// edit, the folder chooser and the group box whose caption is a check box.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QString>

#include <functional>

class QPainter;
class QStyleOptionViewItem;

namespace ondi {

enum class TAlignmentValue { taLeft, taRight, taCenter };
enum class TEditAlignment { alLeft, alCenter, alRight };

Qt::Alignment AlignementQt(TAlignmentValue a);
Qt::Alignment AlignementQt(TEditAlignment a);

// --- Edits ------------------------------------------------------------------------

class TAlignEdit : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAlignEdit)

public:
    explicit TAlignEdit(QWidget *parent = nullptr);

    TAlignmentValue Alignment() const { return m_alignment; }
    void setAlignment(TAlignmentValue a);

private:
    TAlignmentValue m_alignment = TAlignmentValue::taLeft;
};

// A stored mask ("mask;keep-literals;blank"); a text that does not fill the
// mask is never an error: the edit shows Defaut again.
class TAlignMaskEdit final : public TAlignEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAlignMaskEdit)

public:
    explicit TAlignMaskEdit(QWidget *parent = nullptr);

    void DefinirMasque(const QString &masqueStocke);
    QString Defaut;

    // What closing the edit does: true when the text fits the mask, else
    // the text becomes Defaut.
    bool ValiderSaisie();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// Digits only, with a decimal separator and a leading minus when allowed;
// a paste goes through the same rules. Enter is swallowed.
class TNumEditDecimal final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TNumEditDecimal)

public:
    explicit TNumEditDecimal(QWidget *parent = nullptr);

    TEditAlignment Alignment() const { return m_alignment; }
    void setAlignment(TEditAlignment a);
    bool AllowNegatives() const { return m_negatifs; }
    void setAllowNegatives(bool b);
    bool AllowDecimales() const { return m_decimales; }
    void setAllowDecimales(bool b);

    QChar Separateur() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void majValidateur();

    TEditAlignment m_alignment = TEditAlignment::alLeft;
    bool m_negatifs = false;
    bool m_decimales = false;
};

// --- Combo boxes --------------------------------------------------------------------

// Whether the list shows an item's whole text in a balloon: only when the
// text does not fit the combo box's width (less 3 pixels and the list's
// scroll bar when it has one).
bool BulleElementCombo(const QString &texte, int largeurTexte, int largeurCombo, int largeurBarre);

class TAlignComboBox final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAlignComboBox)

public:
    explicit TAlignComboBox(QWidget *parent = nullptr);

    // 0 left, 1 right, 2 centred.
    void SetItemsAlignment(int alignement);
    int ItemsAlignment() const { return m_alignement; }

    // The balloon text over the list row at point (list viewport
    // coordinates); empty when no balloon shows.
    QString BulleA(const QPoint &point) const;

    void hidePopup() override;

protected:
    bool eventFilter(QObject *objet, QEvent *event) override;
    // A list that is not edited shows its chosen item aligned as its items.
    void paintEvent(QPaintEvent *event) override;

private:
    int m_alignement = 0;
};

// The form draws the items: DessinerElement paints row index of the list.
class TComboboxOwnerDraw final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TComboboxOwnerDraw)

public:
    explicit TComboboxOwnerDraw(QWidget *parent = nullptr);

    std::function<void(QPainter *painter, const QStyleOptionViewItem &option, int index)> DessinerElement;
};

// --- Folder chooser ------------------------------------------------------------------

class TDirBrowseDialog final
{
public:
    explicit TDirBrowseDialog(QWidget *parent = nullptr)
        : m_parent(parent)
    {
    }

    QString Title;
    QString StartDir;
    QString DirName;

    // True when the user chose a folder (then in DirName); a cancel leaves
    // DirName as it was.
    bool Execute();

private:
    QWidget *m_parent;
};

// --- Group box with a check box caption ------------------------------------------

// The children count as switched on when Checked equals CheckedEnables; with
// AutoEnableComponents they follow that switch, without it they stay usable
// whatever the check box says (Qt's own checkable group box would grey them).
class TCheckGroupBox final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCheckGroupBox)

public:
    explicit TCheckGroupBox(const QString &titre = {}, QWidget *parent = nullptr);

    bool CheckedEnables() const { return m_checkedEnables; }
    void setCheckedEnables(bool b);
    bool AutoEnableComponents() const { return m_auto; }
    void setAutoEnableComponents(bool b);

    void CheckBoxClick();
    void ActiverControles();

signals:
    void OnCheckBoxClick();

protected:
    void changeEvent(QEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    bool enfantsActifs() const;

    bool m_checkedEnables = true;
    bool m_auto = true;
};

} // namespace ondi
