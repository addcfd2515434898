/*
 * Loads and saves the campaign and advertiser lists, and works out what a save means for the ad
 * planner and the advertisers' web report. InscrireListesPublicites registers a load and a save
 * function for each list. A save first compares the edited item with its earlier values and
 * carries a new name over to pub_diffusions, then hands the whole list to EcrireListe with hooks
 * for inserted and deleted items. Planner requests go out during the save, while the web report is
 * returned as a step to run afterwards.
 */
#include "advertising/ad_lists.h"

#include "advertising/ad_model.h"
#include "advertising/ad_planning_core.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/texts.h"

#include <algorithm>

namespace ondi {
namespace {

// The numbers passed to entier and texte are positions in the SELECT, so a column added in the
// middle shifts every read after it.
bool chargerCampagnes(TListesPublicites &l)
{
    return LireListe(
        l.Campagnes,
        QStringLiteral(
            "SELECT id, nom, repertoire_source, id_annonceur, actif, diffusion_jours, diffusion_heures, "
            "diffusion_quantite, degre, periode_debut, periode_fin, commentaire FROM pub_campagnes ORDER BY nom"),
        [](const Requete &r) {
            TCampagne c;
            c.Id = r.entier(0);
            c.Nom = r.texte(1);
            c.RepertoireSource = r.texte(2);
            c.IdAnnonceur = r.entier(3);
            c.Actif = r.entier(4) != 0;
            c.DiffusionJours = int(r.entier(5));
            c.DiffusionHeures = int(r.entier(6));
            c.DiffusionQuantite = int(r.entier(7));
            c.Degre = int(r.entier(8));
            c.PeriodeDebut = r.entier(9);
            c.PeriodeFin = r.entier(10);
            c.Commentaire = r.texte(11);
            return c;
        });
}

// The entry that stands for self-promotion in the advertiser list. It has no row of its own: the
// load puts it in front and the save skips it.
TAnnonceur autopromotion()
{
    TAnnonceur a;
    a.Id = kIdAutopromotion;
    a.Nom = Texte(555);
    return a;
}

bool chargerAnnonceurs(TListesPublicites &l)
{
    // The self-promotion pseudo-advertiser stays first.
    const TAnnonceur premier = l.Annonceurs.elements.isEmpty() || l.Annonceurs.elements.first().Id != 0
        ? autopromotion()
        : l.Annonceurs.elements.first();
    const bool lu = LireListe(
        l.Annonceurs,
        QStringLiteral("SELECT id, nom, commentaire, login, passe, actif FROM pub_annonceurs ORDER BY nom"),
        [](const Requete &r) {
            TAnnonceur a;
            a.Id = r.entier(0);
            a.Nom = r.texte(1);
            a.Commentaire = r.texte(2);
            a.Login = r.texte(3);
            // The password is held deciphered in memory and enciphered again by ecrireAnnonceurs,
            // so comparisons there work on the readable form.
            a.Passe = DechiffrerPasseListe(r.texte(4));
            a.Actif = r.entier(5) != 0;
            return a;
        });
    // premier was copied before the read filled the list. Index 0 must be the pseudo-advertiser,
    // because ecrireAnnonceurs handles edits only from index 1.
    l.Annonceurs.elements.prepend(premier);
    return lu;
}

// Whether a campaign can place spots between debut and fin. A quantity of 0 rules out an
// advertiser's campaign but not a self-promotion. Bounds that touch count as overlapping: a period
// ending exactly at debut is still in.
bool comptePourPlanning(const TCampagne &c, qint64 debut, qint64 fin)
{
    return c.Actif && !(c.IdAnnonceur > 0 && c.DiffusionQuantite == 0) && c.DiffusionJours != 0
        && c.DiffusionHeures != 0 && PlagesChevauchent(c.PeriodeDebut, c.PeriodeFin, debut, fin);
}

// jours is a bit mask of days, as in DiffusionJours.
void demanderRecalcul(TPlanificationPublicites &planificateur, qint64 debut, qint64 fin, int jours)
{
    planificateur.DemanderRecalculPublicites(debut, fin, jours, 2);
}

// The re-planning a campaign's new values ask for.
void replanifierCampagne(TPlanificationPublicites &planificateur, const TCampagne &avant, const TCampagne &apres)
{
    const qint64 maintenant = MaintenantUnixLocale();
    // The end of the last day the planner covers; changes wholly beyond it need no request.
    const qint64 horizon = FinJour(maintenant + qint64(planificateur.JoursAPlanifier) * 86400);
    // The same conditions as comptePourPlanning, applied to the old values.
    const bool avantCompte = avant.Actif && (avant.DiffusionQuantite != 0 || avant.IdAnnonceur < 1)
        && avant.DiffusionJours != 0 && avant.DiffusionHeures != 0
        && PlagesChevauchent(avant.PeriodeDebut, avant.PeriodeFin, maintenant, horizon);
    const bool apresCompte = comptePourPlanning(apres, maintenant, horizon);
    // One side is enough to go on: a campaign that has just stopped counting still needs its
    // former days planned again.
    if (!avantCompte && !apresCompte)
        return;
    int masque = 0;
    // Only a switch between self-promotion and advertiser matters here. Moving a campaign from
    // advertiser 3 to advertiser 7 asks for nothing by itself.
    const bool annonceurChange = (avant.IdAnnonceur == 0) != (apres.IdAnnonceur == 0);
    // A change that affects every broadcast day takes the old and new days together; when only the
    // days differ, those present on both sides are left alone. From 3 to 6, the first case gives 3
    // | 6 = 7 and the second 3 ^ 6 = 5.
    if (annonceurChange || avant.Actif != apres.Actif || avant.Degre != apres.Degre
        || avant.DiffusionQuantite != apres.DiffusionQuantite || avant.DiffusionHeures != apres.DiffusionHeures
        || avant.PeriodeDebut != apres.PeriodeDebut || avant.PeriodeFin != apres.PeriodeFin)
        masque = avant.DiffusionJours | apres.DiffusionJours;
    else if (avant.DiffusionJours != apres.DiffusionJours)
        masque = avant.DiffusionJours ^ apres.DiffusionJours;
    else
        return;
    // The span joins both periods, so that days the campaign has left are planned again too:
    // moving from days 10-20 to 15-30 asks for 10-30.
    demanderRecalcul(planificateur, std::min(avant.PeriodeDebut, apres.PeriodeDebut),
                     std::max(avant.PeriodeFin, apres.PeriodeFin), masque);
}

void ecrireCampagnes(TListesPublicites &l, TPlanificationPublicites &planificateur, bool renomme,
                     const TEditionCampagne *edition)
{
    // edition is null when the save carries no campaign edit, and the index is checked against the
    // current list. The list already holds the new values, with the old ones in edition->avant.
    if (edition && edition->index >= 0 && edition->index < l.Campagnes.elements.size()) {
        const TCampagne &c = l.Campagnes.elements.at(edition->index);
        replanifierCampagne(planificateur, edition->avant, c);
        // The broadcasts keep their own copy of the name, which the global report falls back on
        // once the campaign is deleted, so a rename must reach it.
        if (renomme && l.Campagnes.idsConnus.contains(c.Id))
            Executer(QStringLiteral("UPDATE pub_diffusions SET nom_campagne = ? WHERE id_campagne = ?"), {c.Nom, c.Id});
    }
    // The names and the values below must stay in the same order. Both lists serve twice in the
    // TEcritureListe.
    const QStringList colonnes{"nom",
                               "repertoire_source",
                               "actif",
                               "id_annonceur",
                               "diffusion_jours",
                               "diffusion_heures",
                               "diffusion_quantite",
                               "degre",
                               "periode_debut",
                               "periode_fin",
                               "commentaire"};
    const auto valeurs = [](const TCampagne &c) {
        return QVariantList{c.Nom,
                            c.RepertoireSource,
                            BooleenListe(c.Actif),
                            c.IdAnnonceur,
                            c.DiffusionJours,
                            c.DiffusionHeures,
                            c.DiffusionQuantite,
                            c.Degre,
                            c.PeriodeDebut,
                            c.PeriodeFin,
                            c.Commentaire};
    };
    TEcritureListe<TCampagne> e{"pub_campagnes", colonnes, colonnes, valeurs, valeurs};
    // A campaign just inserted asks for its own days over its own period, without a test against
    // the horizon. This also covers a save that comes with no edition.
    e.apresInsertion = [&planificateur](TCampagne &c) {
        if (c.Actif && !(c.IdAnnonceur != 0 && c.DiffusionQuantite == 0) && c.DiffusionJours != 0
            && c.DiffusionHeures != 0)
            demanderRecalcul(planificateur, c.PeriodeDebut, c.PeriodeFin, c.DiffusionJours);
    };
    EcrireListe(l.Campagnes, e);
}

// Returns whether the advertisers' web report must be sent.
bool ecrireAnnonceurs(TListesPublicites &l, const TPlanificationPublicites &planificateur, bool renomme,
                      const TEditionAnnonceur *edition)
{
    bool rapport = renomme;
    // Starts above 0, unlike the campaigns, to leave out the self-promotion entry.
    if (edition && edition->index > 0 && edition->index < l.Annonceurs.elements.size()) {
        const TAnnonceur &a = l.Annonceurs.elements.at(edition->index);
        // While a recalculation is pending, a change of login, password or active state does not
        // ask for the report by itself; a rename or an insertion still does.
        if (!planificateur.RecalculEnAttente()
            && (a.Login != edition->avant.Login || a.Passe != edition->avant.Passe || a.Actif != edition->avant.Actif))
            rapport = true;
        // The broadcasts are matched by campaign, so the advertiser's rows are found through its
        // campaigns.
        if (renomme && l.Annonceurs.idsConnus.contains(a.Id))
            Executer(QStringLiteral("UPDATE pub_diffusions SET nom_annonceur = ? "
                                    "WHERE id_campagne IN (SELECT id FROM pub_campagnes WHERE id_annonceur = ?)"),
                     {a.Nom, a.Id});
    }
    const QStringList colonnes{"nom", "commentaire", "login", "passe", "actif"};
    const auto valeurs = [](const TAnnonceur &a) {
        return QVariantList{a.Nom, a.Commentaire, a.Login, ChiffrerPasseListe(a.Passe), BooleenListe(a.Actif)};
    };
    TEcritureListe<TAnnonceur> e{"pub_annonceurs", colonnes, colonnes, valeurs, valeurs};
    // Without this, the pseudo-advertiser would be written to the table as a real one.
    e.ignore = [](const TAnnonceur &a) { return a.Id == kIdAutopromotion; };
    e.avantSuppression = [&l](qint64 id) {
        // Its campaigns become self-promotions.
        Executer(QStringLiteral("UPDATE pub_campagnes SET id_annonceur = 0 WHERE id_annonceur = ?"), {id});
        // The loaded campaigns must follow the table, or their next save would write the deleted
        // advertiser's id back.
        for (TCampagne &c : l.Campagnes.elements) {
            if (c.IdAnnonceur == id)
                c.IdAnnonceur = kIdAutopromotion;
        }
    };
    // Sets the local variable by reference while EcrireListe runs, so rapport is final only after
    // that call.
    e.apresInsertion = [&rapport](TAnnonceur &) { rapport = true; };
    EcrireListe(l.Annonceurs, e);
    return rapport;
}

} // namespace

void InscrireListesPublicites(TRegistreListes &registre, TListesPublicites &listes,
                              TPlanificationPublicites &planificateur)
{
    registre.Inscrire(
        kListeCampagnes, [&listes] { return chargerCampagnes(listes); },
        [&listes, &planificateur](const TOptionsEnregistrement &options) {
            // The pointer form of any_cast gives null instead of throwing when the options hold no
            // campaign edit.
            ecrireCampagnes(listes, planificateur, options.Renomme, std::any_cast<TEditionCampagne>(&options.Edition));
            return TSuiteEnregistrement();
        });
    registre.Inscrire(
        kListeAnnonceurs, [&listes] { return chargerAnnonceurs(listes); },
        [&listes, &planificateur](const TOptionsEnregistrement &options) {
            const bool rapport = ecrireAnnonceurs(listes, planificateur, options.Renomme,
                                                  std::any_cast<TEditionAnnonceur>(&options.Edition));
            if (!rapport)
                return TSuiteEnregistrement();
            // The signal is wrapped in the returned step and not emitted here, because it must
            // wait until the save's transaction has ended.
            return TSuiteEnregistrement([&listes] { emit listes.EnvoyerRapportPublicitesWeb(); });
        });
}

} // namespace ondi
