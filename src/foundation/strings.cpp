/*
 * Searches, cuts and recases text held as UTF-16 while counting in code points. largeurPoint is
 * the one place that tells a surrogate pair from a single unit; apresPoints and nombrePoints step
 * with it, and the left, right and set-membership routines build on these three, so they do not
 * split a pair. Replacement and capitalising need no such count and work on the QString directly.
 */
#include "foundation/strings.h"

namespace ondi {
namespace {

// Code units taken by the code point at i (2 for a whole surrogate pair).
qsizetype largeurPoint(const QString &texte, qsizetype i)
{
    // A lone surrogate counts as one unit, so the step is at least 1 and the loops below come to
    // an end.
    return (texte.at(i).isHighSurrogate() && i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate()) ? 2 : 1;
}

// Offset in code units just past the first n code points.
qsizetype apresPoints(const QString &texte, qsizetype n)
{
    qsizetype i = 0;
    for (qsizetype k = 0; k < n && i < texte.size(); ++k)
        i += largeurPoint(texte, i);
    return i;
}

qsizetype nombrePoints(const QString &texte)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < texte.size(); i += largeurPoint(texte, i))
        ++n;
    return n;
}

bool estSeparateurMots(QChar c)
{
    return c == u' ' || c == u'&' || c == u'-' || c == u'(';
}

} // namespace

QString RemplacerTout(const QString &cherche, const QString &remplace, const QString &texte)
{
    // QString::replace would insert the replacement between every character.
    if (cherche.isEmpty())
        return texte;
    QString resultat = texte;
    return resultat.replace(cherche, remplace, Qt::CaseSensitive);
}

QString SupprimerOccurrences(const QString &cherche, const QString &texte)
{
    return RemplacerTout(cherche, QString(), texte);
}

QString GaucheChaine(const QString &texte, int n)
{
    if (n <= 0)
        return {};
    return texte.left(apresPoints(texte, n));
}

QString DroiteChaine(const QString &texte, int n)
{
    if (n <= 0)
        return {};
    const qsizetype total = nombrePoints(texte);
    if (n >= total)
        return texte;
    // With 5 code points and n = 2, the first 3 are skipped.
    return texte.mid(apresPoints(texte, total - n));
}

QString CapitaliserMots(const QString &texte)
{
    QString resultat = texte;
    bool debutMot = true;
    for (QChar &c : resultat) {
        const char16_t u = c.unicode();
        if (debutMot && u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - u'a' + u'A'));
        else if (!debutMot && u >= u'A' && u <= u'Z')
            c = QChar(char16_t(u - u'A' + u'a'));
        // A character outside the four separators ends the word start, a digit or slash included:
        // "ab/CD-ef" becomes "Ab/cd-Ef".
        debutMot = estSeparateurMots(c);
    }
    return resultat;
}

bool ContientCaractereHors(const QString &texte, const QString &ensemble)
{
    for (qsizetype i = 0; i < texte.size();) {
        const qsizetype largeur = largeurPoint(texte, i);
        if (!ensemble.contains(QStringView(texte).sliced(i, largeur)))
            return true;
        i += largeur;
    }
    return false;
}

} // namespace ondi
