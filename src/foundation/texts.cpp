/*
 * Serves the numbered texts and date patterns from one shared table, in which the applied
 * language's values lie over the compiled-in French ones. Reads look in the overrides first and
 * fall back to French; installing a language fills the overrides, and going back to French empties
 * them while the French values stay loaded. Each function takes the table's lock for its own call
 * only.
 */
#include "foundation/texts.h"

#include <QHash>
#include <QReadWriteLock>

#include <algorithm>
#include <optional>

namespace ondi {
namespace {

// Workers format messages too, so the table is read under a lock; it is
// written only while a language is applied on the main thread.
struct Table
{
    QReadWriteLock verrou;
    QHash<int, QString> francais;
    QHash<int, QString> surcharges;
    // Empty while the language has not set its own patterns.
    std::optional<QString> formatCourt;
    std::optional<QString> formatLong;

    // Insertion replaces, so a number present in both arrays keeps the value of the second.
    Table()
    {
        for (std::size_t i = 0; i < detail::kNombreTextesFrancais; ++i)
            francais.insert(detail::kTextesFrancais[i].first, QString::fromUtf8(detail::kTextesFrancais[i].second));
        for (std::size_t i = 0; i < detail::kNombreTextesFrancaisSuite; ++i)
            francais.insert(detail::kTextesFrancaisSuite[i].first,
                            QString::fromUtf8(detail::kTextesFrancaisSuite[i].second));
    }
};

Table &table()
{
    // Built on the first call; C++ makes that initialisation thread-safe, so it needs no lock of
    // its own.
    static Table t;
    return t;
}

} // namespace

QString Texte(int numero)
{
    Table &t = table();
    QReadLocker verrou(&t.verrou);
    // Testing for the key, not for an empty value, lets an override set to an empty text win over
    // the French one.
    if (auto it = t.surcharges.constFind(numero); it != t.surcharges.constEnd())
        return *it;
    if (auto it = t.francais.constFind(numero); it != t.francais.constEnd())
        return *it;
    return QStringLiteral(" ");
}

QList<int> NumerosTextesFrancais()
{
    Table &t = table();
    QReadLocker verrou(&t.verrou);
    QList<int> numeros = t.francais.keys();
    // QHash gives its keys in no particular order.
    std::sort(numeros.begin(), numeros.end());
    return numeros;
}

QString TexteFrancais(int numero)
{
    Table &t = table();
    QReadLocker verrou(&t.verrou);
    return t.francais.value(numero);
}

void DefinirTexte(int numero, const QString &valeur)
{
    Table &t = table();
    QWriteLocker verrou(&t.verrou);
    t.surcharges.insert(numero, valeur);
}

void RetablirTextesFrancais()
{
    Table &t = table();
    QWriteLocker verrou(&t.verrou);
    t.surcharges.clear();
    t.formatCourt.reset();
    t.formatLong.reset();
}

QString FormatDateCourt()
{
    Table &t = table();
    QReadLocker verrou(&t.verrou);
    return t.formatCourt.value_or(QString::fromUtf8(detail::kFormatDateCourtFrancais));
}

QString FormatDateLong()
{
    Table &t = table();
    QReadLocker verrou(&t.verrou);
    return t.formatLong.value_or(QString::fromUtf8(detail::kFormatDateLongFrancais));
}

void DefinirFormatsDate(const QString &court, const QString &long_)
{
    Table &t = table();
    QWriteLocker verrou(&t.verrou);
    t.formatCourt = court;
    t.formatLong = long_;
}

QStringList NomsJours()
{
    QStringList noms;
    // Texte takes the lock for each name, so none is held here; a missing name comes back as a
    // blank and keeps its place in the list.
    for (int n = 1; n <= 7; ++n)
        noms << Texte(n);
    return noms;
}

QStringList NomsMois()
{
    QStringList noms;
    for (int n = 10; n <= 21; ++n)
        noms << Texte(n);
    return noms;
}

} // namespace ondi
