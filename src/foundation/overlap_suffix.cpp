/*
 * Splits a name at its last "~" and reads or replaces the number after it. Numbers go through
 * NormaliserNombre, which tries both decimal signs and lets LireNombrePositif judge each attempt
 * under the default locale.
 */
#include "foundation/overlap_suffix.h"

#include <QLocale>

#include <cmath>

namespace ondi {

std::optional<double> LireNombrePositif(const QString &texte)
{
    QLocale locale;
    // "1.234" must not read as a thousand and some under a locale that groups
    // with ".": the mark has no group separators.
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double valeur = locale.toDouble(texte, &ok);
    if (!ok || !std::isfinite(valeur) || valeur < 0)
        return std::nullopt;
    return valeur;
}

QString NormaliserNombre(const QString &texte)
{
    const QString separateur = QLocale().decimalPoint();
    // Under a comma locale "1.5" becomes "1,5" on the first try; a number with neither sign passes
    // unchanged.
    for (const QChar cherche : {QChar(u'.'), QChar(u',')}) {
        QString essai = texte;
        essai.replace(cherche, separateur);
        if (LireNombrePositif(essai))
            return essai;
    }
    return {};
}

QString SuffixeOverlap(const QString &texte, const QString &valeur, int mode)
{
    const qsizetype tilde = texte.lastIndexOf(u'~');
    const QString nom = tilde < 0 ? texte : texte.left(tilde);
    switch (mode) {
    case kOverlapNom:
        return nom;
    case kOverlapValeur:
        return tilde < 0 ? QString() : NormaliserNombre(texte.mid(tilde + 1));
    // The old mark is already cut, so marks do not pile up: "a~3" with "5" gives "a~5".
    case kOverlapRemplacer: {
        const QString nombre = NormaliserNombre(valeur);
        return nombre.isEmpty() ? nom : nom + u'~' + nombre;
    }
    default:
        return texte;
    }
}

} // namespace ondi
