#include "history/declaration_plays.h"

#include "foundation/database.h"

#include <QHash>

#include <algorithm>

namespace ondi {

TDonneesDeclaration LireDiffusionsDeclaration(qint64 premier, qint64 dernier)
{
    TDonneesDeclaration donnees;
    {
        // The titles are large: moving them as the list grows costs more
        // than counting the period's rows (the date index alone answers),
        // which bound the plays, and the titles, which bound those played.
        Requete nombres(QStringLiteral("SELECT (SELECT COUNT(*) FROM `diffusion_historique` "
                                       "WHERE `date` BETWEEN ? AND ?), "
                                       "(SELECT COUNT(*) FROM `diffusion_playlist_titres`)"));
        nombres.lier(1, premier).lier(2, dernier);
        if (nombres.suivante()) {
            const qint64 lignes = nombres.entier(0);
            donnees.Diffusions.reserve(std::size_t(lignes));
            donnees.Titres.reserve(std::size_t(std::min(lignes, nombres.entier(1))));
        }
    }
    // A play lasts until the row whose id is one higher: the newest row has
    // none and is in no declaration. The plays of an hour the clock showed
    // twice are in the order they were played.
    Requete requete(QStringLiteral(
        "SELECT h.`date`, duree_diffusion(h.`id`, h.`date`, n.`date`), t.`id`, t.`titre`, t.`genre`, t.`support`, t.`auteur`, "
        "t.`compositeur`, t.`marque`, t.`isrc`, t.`reference_commerciale`, t.`code_barre`, t.`rondelle`, "
        "t.`piste`, t.`interpretes_presents`, a.`artiste`, a.`nom`, a.`prenom`, t.`genre` = '', t.`marque` = '' "
        "FROM `diffusion_historique` h "
        "LEFT JOIN `diffusion_historique` n ON n.`id` = h.`id` + 1 "
        "JOIN `diffusion_playlist_titres` t ON t.`id` = h.`titre_id` "
        "JOIN `diffusion_playlist_artistes` a ON a.`id` = t.`artiste_id` "
        "WHERE h.`titre_id` > 0 AND h.`date` BETWEEN ? AND ? ORDER BY moment_vrai(h.`id`, h.`date`), h.`id`"));
    requete.lier(1, premier).lier(2, dernier);

    QHash<qint64, int> index;
    while (requete.suivante()) {
        TDiffusionDeclaree d;
        d.Date = requete.entier(0);
        d.Duree = requete.estNul(1) ? -1 : requete.entier(1);
        const qint64 id = requete.entier(2);
        const auto trouve = index.constFind(id);
        if (trouve != index.constEnd()) {
            d.Titre = *trouve;
        } else {
            d.Titre = int(donnees.Titres.size());
            index.insert(id, d.Titre);
            TTitreDeclare &t = donnees.Titres.emplace_back();
            t.Id = id;
            t.Titre = requete.texte(3);
            t.Genre = requete.texte(4);
            t.Support = requete.texte(5);
            t.Auteur = requete.texte(6);
            t.Compositeur = requete.texte(7);
            t.Marque = requete.texte(8);
            t.Isrc = requete.texte(9);
            t.Reference = requete.texte(10);
            t.CodeBarre = requete.texte(11);
            t.Rondelle = requete.entier(12);
            t.Piste = requete.entier(13);
            t.InterpretesPresents = requete.entier(14) != 0;
            t.Artiste = requete.texte(15);
            t.Nom = requete.texte(16);
            t.Prenom = requete.texte(17);
            t.GenreTexteVide = requete.entier(18) == 1;
            t.MarqueTexteVide = requete.entier(19) == 1;
        }
        donnees.Diffusions.push_back(d);
    }
    return donnees;
}

} // namespace ondi
