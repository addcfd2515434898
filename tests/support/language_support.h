// Another language in force for the time of a test: the given numbered texts
// (and, when given, the date patterns) are applied to every registered page;
// the built-in French is back on every page once it goes, whatever failed.
#pragma once

#include "foundation/texts.h"
#include "foundation/translation_registry.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <utility>

namespace ondi::test {

class LangueAppliquee final
{
public:
    explicit LangueAppliquee(std::initializer_list<std::pair<int, const char *>> textes,
                             const char *formatDateCourt = nullptr)
    {
        for (const auto &[numero, texte] : textes)
            DefinirTexte(numero, QString::fromUtf8(texte));
        if (formatDateCourt)
            DefinirFormatsDate(QString::fromUtf8(formatDateCourt), FormatDateLong());
        RegistreTraduction().Actualiser();
    }
    ~LangueAppliquee()
    {
        RetablirTextesFrancais();
        RegistreTraduction().Actualiser();
    }
    LangueAppliquee(const LangueAppliquee &) = delete;
    LangueAppliquee &operator=(const LangueAppliquee &) = delete;
};

// The caption a control shows: a label's or button's text, a group box's
// title, else the widget's title (a page placed as a tab).
inline QString Legende(const QWidget *w)
{
    if (!w)
        return QStringLiteral("<missing>");
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title();
    return w->windowTitle();
}

} // namespace ondi::test
