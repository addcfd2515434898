// How the polling files read the figures of a server's answer and of a
// result text. Private to the polling files of this folder.
#pragma once

#include <algorithm>
#include <cmath>

#include <QChar>
#include <QString>

#include "audience/polling_answers.h"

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

// A listener figure of at most kAuditeursMax, or no number at all (read as
// 0 by LireEntier). A run of digits too long for any integer is above it.
inline bool AuditeursPlausibles(const QString &texte)
{
    const QString t = texte.trimmed();
    bool lu = false;
    const qint64 valeur = t.toLongLong(&lu);
    if (lu)
        return valeur <= kAuditeursMax;
    const QStringView chiffres = t.startsWith(u'+') ? QStringView(t).mid(1) : QStringView(t);
    return chiffres.isEmpty()
        || !std::all_of(chiffres.begin(), chiffres.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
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
