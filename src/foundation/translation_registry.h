// Where the pages hang the texts they take from the language: each page
// registers a setter that puts its captions, hints and items in place, and
// the refresh hooks that rebuild the texts it composes (information labels,
// planning texts, charts). Applying a language runs every setter, then every
// hook, so a change of language shows at once on every open page.
#pragma once

#include <QList>
#include <QPointer>

#include <functional>

namespace ondi {

class TRegistreTraduction final
{
public:
    // The setter runs now (the page gets the language in force) and after
    // each language applied, while proprietaire lives.
    void Inscrire(QObject *proprietaire, std::function<void()> appliquer);
    // A hook runs after each language applied, once every setter ran (it may
    // read captions that the setters just changed), while proprietaire lives.
    void InscrireActualisation(QObject *proprietaire, std::function<void()> actualiser);

    // Runs the setters, then the hooks, in the order they were registered.
    void Actualiser();

private:
    struct Inscription
    {
        QPointer<QObject> Proprietaire;
        std::function<void()> Appel;
    };
    static void appeler(QList<Inscription> &liste);

    QList<Inscription> m_setters;
    QList<Inscription> m_actualisations;
};

// The one registry of the run (main thread only).
TRegistreTraduction &RegistreTraduction();

} // namespace ondi
