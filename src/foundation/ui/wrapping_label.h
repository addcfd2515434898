// A label whose text wraps to its width, and which asks its layout for the
// height of its lines at the width it has, not for a height for every width.
#pragma once

#include <QLabel>

namespace ondi {

// The toolkit's wrapping label makes every layout above it ask for heights
// for the width, and a column then holds its lists and journals at their
// preferred height: a page no longer fits a small screen. This label wraps
// the same, and its minimum and preferred heights follow the width it is
// given: the height of its lines, no more, so that a layout with room to
// spare gives it to the lists rather than to blank lines around a caption.
class TEtiquetteRepliee final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TEtiquetteRepliee)

public:
    explicit TEtiquetteRepliee(QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return false; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *evenement) override;
    void showEvent(QShowEvent *evenement) override;
};

} // namespace ondi
