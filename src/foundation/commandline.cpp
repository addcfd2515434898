/*
 * Cuts a command line into tokens with one reader, which the other two line functions call
 * repeatedly, each time from the position the last call returned. An empty token tells them the
 * line has ended, since blanks and empty quote pairs are skipped before a token starts.
 */
#include "foundation/commandline.h"

namespace ondi {
namespace {

// Past the end, or a NUL, both read as the end of the line.
char16_t caractere(const QString &ligne, qsizetype i)
{
    return (i >= 0 && i < ligne.size()) ? ligne.at(i).unicode() : char16_t(0);
}

} // namespace

qsizetype LireParametreLigne(const QString &ligne, qsizetype position, QString &jeton)
{
    jeton.clear();
    qsizetype p = qMax<qsizetype>(position, 0);
    for (;;) {
        while (caractere(ligne, p) != 0 && caractere(ligne, p) <= u' ')
            ++p;
        // Skipping a pair can uncover more blanks or another pair, hence the loop. An argument
        // written as "" therefore yields no token.
        if (caractere(ligne, p) == u'"' && caractere(ligne, p + 1) == u'"')
            p += 2;
        else
            break;
    }
    while (caractere(ligne, p) > u' ') {
        if (caractere(ligne, p) == u'"') {
            ++p;
            // Blanks do not stop this loop, so a" b"c gives a bc; an unclosed quote runs to the
            // end of the line.
            while (caractere(ligne, p) != 0 && caractere(ligne, p) != u'"')
                jeton += ligne.at(p++);
            if (caractere(ligne, p) != 0)
                ++p; // the closing quote
        } else {
            jeton += ligne.at(p++);
        }
    }
    return p;
}

QString ParametreLigne(const QString &ligne, int n)
{
    if (n < 0)
        return {};
    QString jeton;
    qsizetype p = 0;
    for (;;) {
        p = LireParametreLigne(ligne, p, jeton);
        if (n == 0 || jeton.isEmpty())
            return jeton;
        --n;
    }
}

int NombreParametresLigne(const QString &ligne)
{
    QString jeton;
    qsizetype p = LireParametreLigne(ligne, 0, jeton);
    int nombre = 0;
    for (;;) {
        p = LireParametreLigne(ligne, p, jeton);
        if (jeton.isEmpty())
            return nombre;
        ++nombre;
    }
}

bool EstMarqueurParametre(const QString &texte)
{
    if (texte.size() < 2 || texte.at(0) != u'%')
        return false;
    bool nonNul = false;
    for (qsizetype i = 1; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        if (c < u'0' || c > u'9')
            return false;
        // Noting a non-zero digit instead of converting avoids overflow on long numbers: %10 and
        // %01 pass, %0 fails.
        nonNul = nonNul || c != u'0';
    }
    return nonNul;
}

} // namespace ondi
