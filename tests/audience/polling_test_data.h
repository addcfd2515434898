// What the audience polling tests share: result texts written with "~" for
// each NUL, results and servers in one line, and failures that name the
// figures.
#pragma once

#include "audience/listener_polling.h"

#include <ostream>

namespace ondi {
// Failures name the figures rather than the bytes.
[[maybe_unused]] static void PrintTo(const TResultatServeur &r, std::ostream *os)
{
    *os << r.Etat << "|" << r.Slots << "|" << r.Auditeurs << "|" << r.Bitrate << "|" << r.Moyenne;
}
} // namespace ondi

namespace ondi::test {

inline const QChar kNul(u'\0');

// A result text written with "~" for each NUL.
inline QString texte(const char *avecTildes)
{
    return QString::fromUtf8(avecTildes).replace(u'~', kNul);
}

inline TResultatServeur resultat(int etat, int capacite = 0, int auditeurs = 0, int bitrate = 0, int moyenne = 0)
{
    return {etat, capacite, auditeurs, bitrate, moyenne};
}

inline TServeur serveur(qint64 id, bool actif = true, int etat = kEtatAudienceNonTeste, int auditeurs = 0)
{
    TServeur s;
    s.Id = id;
    s.Pseudo = QStringLiteral("Radio %1").arg(id);
    s.Adresse = QStringLiteral("host%1.example:8000").arg(id);
    s.Actif = actif;
    s.Etat = etat;
    s.Auditeurs = auditeurs;
    return s;
}

} // namespace ondi::test
