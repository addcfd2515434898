// The search box of the history and playlist pages: F3 and Enter search,
// Ctrl+A selects the text.
#pragma once

#include <QKeyEvent>
#include <QLineEdit>

#include <functional>

namespace ondi {

class TEditionRecherche final : public QLineEdit
{
public:
    std::function<void()> Rechercher;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_F3 || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (Rechercher)
                Rechercher();
            return;
        }
        if (event->matches(QKeySequence::SelectAll)) {
            selectAll();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace ondi
