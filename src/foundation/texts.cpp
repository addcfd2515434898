#include "foundation/texts.h"

#include <QHash>
#include <QReadWriteLock>

namespace ondi {
namespace {

// Workers format messages too, so the table is read under a lock; it is
// written only while a language is applied on the main thread.
struct Table
{
    QReadWriteLock verrou;
    QHash<int, QString> francais;
    QHash<int, QString> surcharges;

    Table()
    {
        for (std::size_t i = 0; i < detail::kNombreTextesFrancais; ++i)
            francais.insert(detail::kTextesFrancais[i].first,
                            QString::fromUtf8(detail::kTextesFrancais[i].second));
    }
};

Table &table()
{
    static Table t;
    return t;
}

} // namespace

QString Texte(int numero)
{
    Table &t = table();
    QReadLocker verrou(&t.verrou);
    if (auto it = t.surcharges.constFind(numero); it != t.surcharges.constEnd())
        return *it;
    if (auto it = t.francais.constFind(numero); it != t.francais.constEnd())
        return *it;
    return QStringLiteral(" ");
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
}

} // namespace ondi
