// How the polling files read the figures of a server's answer and of a
// result text. Private to the polling files of this folder.
#pragma once

#include <QChar>
#include <QString>

#include <cmath>

namespace ondi::lecture_sondage {

inline const QChar kNul(u'\0');

// A whole number as the servers write it (blanks around allowed); 0 when the
// text is not one.
inline int LireEntier(const QString &texte, bool *ok = nullptr)
{
    bool lu = false;
    const int valeur = texte.trimmed().toInt(&lu);
    if (ok)
        *ok = lu;
    return lu ? valeur : 0;
}

// Half-way values go to the even neighbour.
inline qint64 Arrondir(double x)
{
    return qint64(std::nearbyint(x));
}

// A result text that ends with two NULs.
inline bool ResultatComplet(const QString &resultat)
{
    return resultat.size() >= 2 && resultat.at(resultat.size() - 1) == kNul && resultat.at(resultat.size() - 2) == kNul;
}

} // namespace ondi::lecture_sondage
