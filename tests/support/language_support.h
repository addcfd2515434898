// Another language in force for the time of a test: the given numbered texts
// (and, when given, the date patterns) are applied to every registered page;
// the built-in French is back on every page once it goes, whatever failed.
#pragma once

#include "foundation/texts.h"
#include "foundation/translation_registry.h"

#include <QAbstractButton>
#include <QList>
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <utility>

namespace ondi::test {

class LangueAppliquee final
{
public:
    // Texts built at run time (a whole table, marks made from numbers), and
    // what must follow a change of texts before the pages are told (the
    // composed texts, for one): it runs after the texts are set and again
    // once French is back.
    using Textes = QList<std::pair<int, QString>>;

    explicit LangueAppliquee(std::initializer_list<std::pair<int, const char *>> textes,
                             const char *formatDateCourt = nullptr)
    {
        Textes liste;
        for (const auto &[numero, texte] : textes)
            liste.append({numero, QString::fromUtf8(texte)});
        appliquer(liste, formatDateCourt);
    }
    explicit LangueAppliquee(const Textes &textes, std::function<void()> avantActualiser = {},
                             const char *formatDateCourt = nullptr)
        : m_avantActualiser(std::move(avantActualiser))
    {
        appliquer(textes, formatDateCourt);
    }
    ~LangueAppliquee()
    {
        RetablirTextesFrancais();
        if (m_avantActualiser)
            m_avantActualiser();
        RegistreTraduction().Actualiser();
    }
    LangueAppliquee(const LangueAppliquee &) = delete;
    LangueAppliquee &operator=(const LangueAppliquee &) = delete;

private:
    void appliquer(const Textes &textes, const char *formatDateCourt)
    {
        for (const auto &[numero, texte] : textes)
            DefinirTexte(numero, texte);
        if (formatDateCourt)
            DefinirFormatsDate(QString::fromUtf8(formatDateCourt), FormatDateLong());
        if (m_avantActualiser)
            m_avantActualiser();
        RegistreTraduction().Actualiser();
    }

    std::function<void()> m_avantActualiser;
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
