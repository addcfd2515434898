/*
 * Builds the pairs of closures that tie a configuration key to a variable of its owner. They copy
 * the key, default and limits but hold the target by reference, so a write stores what the
 * variable contains at that moment.
 */
#include "foundation/configuration_keys.h"

#include "foundation/cipher.h"
#include "foundation/configuration.h"

#include <algorithm>

namespace ondi {

TCleConfiguration CleEntiere(const QString &cle, int &cible, int defaut, int minimum, int maximum)
{
    return {cle,
            [cle, &cible, defaut, minimum, maximum] {
                // With limits 1 and 10, a stored 50 reads as 10. The default is clamped too, and
                // minimum must not exceed maximum.
                cible = std::clamp(LireConfigurationEntier(cle, defaut), minimum, maximum);
            },
            [cle, &cible] { EcrireConfigurationEntier(cle, cible); }};
}

TCleConfiguration CleBooleenne(const QString &cle, bool &cible, bool defaut)
{
    return {cle, [cle, &cible, defaut] { cible = LireConfigurationBooleen(cle, defaut); },
            [cle, &cible] { EcrireConfigurationBooleen(cle, cible); }};
}

TCleConfiguration CleTexte(const QString &cle, QString &cible, const QString &defaut, bool rogner, int longueurMax)
{
    return {cle,
            [=, &cible] {
                QString valeur = LireConfiguration(cle, defaut);
                if (rogner)
                    valeur = valeur.trimmed();
                // Cutting after the trim keeps leading blanks from using up the allowed length.
                if (longueurMax > 0 && valeur.size() > longueurMax)
                    valeur.truncate(longueurMax);
                cible = valeur;
            },
            [cle, &cible] { EcrireConfiguration(cle, cible); }};
}

TCleConfiguration CleTexteChiffre(const QString &cle, QString &cible)
{
    return {cle, [cle, &cible] { cible = DechiffrerChaine(LireConfiguration(cle)); },
            [cle, &cible] { EcrireConfiguration(cle, ChiffrerChaine(cible)); }};
}

} // namespace ondi
