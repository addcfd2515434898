/*
 * Ties the server list to the `serveurs` table: one function reads the rows in id order, the other
 * describes how they are written, and InscrireListesAudience registers both. Only the stored
 * columns travel; the live and period figures of a loaded server start at their defaults.
 */
#include "audience/audience_lists.h"

#include "foundation/configuration.h"
#include "foundation/database.h"

namespace ondi {
namespace {

bool chargerServeurs(TListesAudience &l)
{
    return LireListe(
        l.Serveurs,
        QStringLiteral("SELECT id, pseudo, adresse, type, login, passe, montage, actif FROM serveurs ORDER BY id"),
        [](const Requete &r) {
            // The numbers follow the SELECT's order, from 0 for id to 7 for actif; a column
            // inserted there shifts those after it.
            TServeur s;
            s.Id = r.entier(0);
            s.Pseudo = r.texte(1);
            s.Adresse = r.texte(2);
            s.TypeServeur = int(r.entier(3));
            s.Login = r.texte(4);
            s.Passe = DechiffrerPasseListe(r.texte(5));
            s.Montage = r.texte(6);
            s.Actif = r.entier(7) != 0;
            return s;
        });
}

void ecrireServeurs(TListesAudience &l)
{
    const QStringList colonnes{"pseudo", "adresse", "type", "login", "passe", "montage", "actif"};
    const auto valeurs = [](const TServeur &s) {
        return QVariantList{
            s.Pseudo, s.Adresse, s.TypeServeur, s.Login, ChiffrerPasseListe(s.Passe), s.Montage, BooleenListe(s.Actif)};
    };
    TEcritureListe<TServeur> e{"serveurs", colonnes, colonnes, valeurs, valeurs};
    // The id of a deleted server, whose statistics stay, is never given again.
    e.nouvelId = [] {
        // The raised counter is stored before the id is handed out: a last index of 7 gives 8 and
        // leaves 8 in index_serveurs.
        const int id = DernierIndexServeurs() + 1;
        EcrireConfigurationEntier(QStringLiteral("index_serveurs"), id);
        return std::optional<qint64>(id);
    };
    EcrireListe(l.Serveurs, e);
}

} // namespace

void InscrireListesAudience(TRegistreListes &registre, TListesAudience &listes)
{
    InscrireListe(registre, kListeServeurs, listes, chargerServeurs, ecrireServeurs);
}

} // namespace ondi
