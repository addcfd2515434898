/*
 * Finds, counts and cuts out pieces of text by plain case-sensitive search. ExtraireEntre is
 * ExtraireEntrePosition with the position thrown away; the other routines do not depend on each
 * other. CopierPChar stands apart, as it fills a raw char buffer owned by the caller.
 */
#include "foundation/text_search.h"

namespace ondi {

qsizetype PositionPrecedente(const QString &sous, const QString &texte, qsizetype position)
{
    if (sous.isEmpty() || position < 0)
        return -1;
    // An occurrence that ends at position starts size - 1 earlier: for two letters and position 4,
    // at 3.
    const qsizetype debutMax = position - sous.size() + 1;
    if (debutMax < 0)
        return -1;
    // lastIndexOf takes the latest allowed start.
    return texte.lastIndexOf(sous, qMin(debutMax, texte.size() - 1));
}

int CompterOccurrences(const QString &texte, const QString &sous)
{
    if (sous.isEmpty())
        return 0;
    int n = 0;
    for (qsizetype i = texte.indexOf(sous); i >= 0; i = texte.indexOf(sous, i + sous.size()))
        ++n;
    return n;
}

QString ExtraireEntrePosition(const QString &texte, const QString &debut, const QString &fin, int n,
                              qsizetype &position)
{
    position = -1;
    if (debut.isEmpty() || n < 1)
        return {};
    qsizetype i = texte.indexOf(debut);
    for (int k = 1; k < n && i >= 0; ++k)
        i = texte.indexOf(debut, i + debut.size());
    if (i < 0)
        return {};
    // Set before fin is looked for, so an empty result with a position means that fin is missing
    // or nothing lies between.
    position = i;
    const qsizetype apres = i + debut.size();
    const qsizetype j = fin.isEmpty() ? apres : texte.indexOf(fin, apres);
    if (j < 0)
        return {};
    return texte.mid(apres, j - apres);
}

QString ExtraireEntre(const QString &texte, const QString &debut, const QString &fin, int n)
{
    qsizetype position = -1;
    return ExtraireEntrePosition(texte, debut, fin, n, position);
}

std::size_t CopierPChar(char *destination, std::size_t taille, const char *source)
{
    if (!destination || taille == 0)
        return 0;
    std::size_t n = 0;
    if (source)
        while (n + 1 < taille && source[n] != '\0') {
            destination[n] = source[n];
            ++n;
        }
    destination[n] = '\0';
    return n;
}

} // namespace ondi
