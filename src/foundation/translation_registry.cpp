#include "foundation/translation_registry.h"

namespace ondi {

void TRegistreTraduction::Inscrire(QObject *proprietaire, std::function<void()> appliquer)
{
    appliquer();
    m_setters.append({proprietaire, std::move(appliquer)});
}

void TRegistreTraduction::InscrireActualisation(QObject *proprietaire, std::function<void()> actualiser)
{
    m_actualisations.append({proprietaire, std::move(actualiser)});
}

void TRegistreTraduction::appeler(QList<Inscription> &liste)
{
    // A gone owner takes its entry with it; a call may register more pages
    // (a page built while the language is applied), so the list is walked by
    // index and the newcomers, already set by their registration, are skipped.
    liste.removeIf([](const Inscription &i) { return i.Proprietaire.isNull(); });
    const qsizetype nombre = liste.size();
    for (qsizetype i = 0; i < nombre && i < liste.size(); ++i) {
        if (liste.at(i).Proprietaire.isNull())
            continue;
        const auto appel = liste.at(i).Appel;
        appel();
    }
}

void TRegistreTraduction::Actualiser()
{
    appeler(m_setters);
    appeler(m_actualisations);
}

TRegistreTraduction &RegistreTraduction()
{
    static TRegistreTraduction registre;
    return registre;
}

} // namespace ondi
