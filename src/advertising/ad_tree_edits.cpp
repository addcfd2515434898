/*
 * Edits the rows of pub_diffusions that stand behind the advertising trees. A break is the set of
 * rows sharing one date: its spots have id_campagne above 0 and an order in rang, and its error
 * row has id_campagne 0. Deleting nodes goes through small helpers that each run their statements
 * as separate steps, inside a transaction opened by the caller, while a move lets the first error
 * abandon the whole swap. Database errors end here and reach the caller as false.
 */
#include "advertising/ad_tree_edits.h"

#include "advertising/ad_model.h"
#include "advertising/ad_patterns.h"
#include "foundation/database.h"
#include "foundation/dates.h"

#include <algorithm>
#include <functional>

namespace ondi {
namespace {

// A failed statement skips its own step only; the others still run.
template<class F> bool etape(F &&f)
{
    // Only ErreurBase is absorbed; another exception type still leaves through the caller. The
    // result tells a caller whether the values its step fills in can be used.
    try {
        f();
        return true;
    } catch (const ErreurBase &) {
        return false;
    }
}

// An invalid or NULL result gives defaut, so a break without an error row reads as 0 bits.
qint64 entier(const QString &sql, const QVariantList &valeurs, qint64 defaut = 0)
{
    const QVariant v = ValeurUnique(sql, valeurs);
    return v.isValid() && !v.isNull() ? v.toLongLong() : defaut;
}

void supprimerSpot(const TPublicitePlanningItem &spot)
{
    etape([&] {
        Executer(QStringLiteral("DELETE FROM pub_diffusions WHERE rang>0 and id_campagne=? AND date=?"),
                 {spot.IdCampagne, spot.Date});
    });
    etape([&] {
        // Closes the gap: with ranks 1, 2, 3 and rank 2 deleted, rank 3 becomes 2. The id_campagne
        // test keeps the error row out of the shift.
        Executer(QStringLiteral("UPDATE pub_diffusions SET rang=rang-1 WHERE id_campagne>0 AND date=? AND rang>?"),
                 {spot.Date, spot.Rang});
    });
}

void supprimerEcran(qint64 ecran)
{
    etape([&] { Executer(QStringLiteral("DELETE FROM pub_diffusions WHERE date=?"), {ecran}); });
}

void recalculerEcran(qint64 ecran, const TReglagesSuppression &reglages)
{
    qint64 annonceurs = 0;
    qint64 autopromotions = 0;
    qint64 bits = 0;
    const bool compte = etape([&] {
        // A spot whose campaign is gone counts as a self-promotion, as the
        // tree shows it.
        annonceurs = entier(QStringLiteral("SELECT COUNT(*) FROM pub_diffusions LEFT JOIN pub_campagnes "
                                           "ON id_campagne=pub_campagnes.id WHERE id_campagne>0 AND date=? "
                                           "AND IFNULL(id_annonceur, 0)>0"),
                            {ecran});
        autopromotions = entier(QStringLiteral("SELECT COUNT(*) FROM pub_diffusions LEFT JOIN pub_campagnes "
                                               "ON id_campagne=pub_campagnes.id WHERE id_campagne>0 AND date=? "
                                               "AND IFNULL(id_annonceur, 0)<1"),
                                {ecran});
        bits = entier(QStringLiteral("SELECT erreur FROM pub_diffusions WHERE id_campagne=0 AND date=? LIMIT 1"),
                      {ecran});
    });
    // Without reliable counts the break stays as it is; zeros left by a failed query would
    // otherwise delete it below.
    if (!compte)
        return;
    if (annonceurs + autopromotions == 0) {
        supprimerEcran(ecran);
        return;
    }
    // Only the maximum bit survives from the old row; the self-promotion bit is decided afresh
    // from the new counts.
    bits &= kErreurEcranMaximum;
    if (annonceurs > 0) {
        const QList<int> table = CalculerTableAutopromotions(reglages.Ratio, reglages.Maximum);
        // The index is clamped to the last entry: with 6 entries, 8 advertiser spots read entry 5.
        if (!table.isEmpty() && autopromotions < table.at(std::min<qint64>(annonceurs, table.size() - 1)))
            bits |= kErreurEcranAutopromotions;
    }
    etape([&] { Executer(QStringLiteral("DELETE FROM pub_diffusions WHERE id_campagne=0 AND date=?"), {ecran}); });
    if (bits != 0)
        etape([&] {
            Executer(QStringLiteral("INSERT INTO pub_diffusions (date_entree, date, erreur) VALUES (?, ?, ?)"),
                     {reglages.Maintenant, ecran, bits});
        });
}

} // namespace

bool DeplacerSpotPublicite(qint64 ecran, int rang, bool monter)
{
    try {
        Transaction transaction;
        QList<qint64> ids;
        // Moving rank 3 up selects ranks 2 and 3. Moving rank 1 up looks for rank 0, which rang>0
        // excludes, so a single row comes back and nothing moves.
        Requete r(QStringLiteral("SELECT id FROM pub_diffusions WHERE auditeurs=-2 and rang>0 and id_campagne>0 "
                                 "and date=? and (rang=? OR rang=?) ORDER BY rang ASC"));
        r.lier(1, ecran).lier(2, rang).lier(3, monter ? rang - 1 : rang + 1);
        while (r.suivante())
            ids.append(r.entier(0));
        if (ids.size() != 2)
            return false;
        // The ascending order puts the lower rank first, so it goes up by one and the other down
        // by one. Addressing rows by id matters because both share a rank between the two updates.
        Executer(QStringLiteral("UPDATE pub_diffusions SET rang=rang+1 WHERE id=?"), {ids.at(0)});
        Executer(QStringLiteral("UPDATE pub_diffusions SET rang=rang-1 WHERE id=?"), {ids.at(1)});
        return transaction.valider();
    } catch (const ErreurBase &) {
        return false;
    }
}

bool DeplacementPossible(const TNoeudPublicite &noeud, bool monter)
{
    if (noeud.Donnees.Nature != kNatureSpot || !noeud.Parent)
        return false;
    const auto &freres = noeud.Parent->Enfants;
    // The first child moved up gives -1 and the last moved down gives the child count; both fail
    // the range test.
    const int voisin = noeud.Ligne() + (monter ? -1 : 1);
    return voisin >= 0 && voisin < int(freres.size()) && freres.at(voisin)->Donnees.Nature == kNatureSpot;
}

bool SupprimerNoeudsPublicites(const QList<TPublicitePlanningItem> &noeuds, bool historique,
                               const TReglagesSuppression &reglages)
{
    try {
        Transaction transaction;
        for (const TPublicitePlanningItem &n : noeuds) {
            if (historique && n.Nature == kNatureJour) {
                const qint64 d0 = DebutJour(n.Date);
                etape([&] {
                    // The upper bound stops at the present moment, so deleting today from the
                    // history keeps its later breaks.
                    Executer(QStringLiteral("DELETE FROM pub_diffusions WHERE date>=? AND date<=?"),
                             {d0, std::min(FinJour(d0), reglages.Maintenant)});
                });
            } else if (historique && n.Nature == kNatureEcran) {
                supprimerEcran(n.Date);
            } else if (n.Nature == kNatureSpot) {
                supprimerSpot(n);
                if (historique) {
                    // Starts at -1 so that a failed count is not taken for an empty break; only a
                    // real 0 removes the remaining rows.
                    qint64 restants = -1;
                    etape([&] {
                        restants = entier(
                            QStringLiteral("SELECT COUNT(*) FROM pub_diffusions WHERE id_campagne>0 AND date=?"),
                            {n.Date}, -1);
                    });
                    if (restants == 0)
                        supprimerEcran(n.Date);
                } else {
                    recalculerEcran(n.Date, reglages);
                }
            }
        }
        return transaction.valider();
    } catch (const ErreurBase &) {
        return false;
    }
}

bool ViderHistoriquePublicites(qint64 maintenant)
{
    try {
        Executer(QStringLiteral("DELETE FROM pub_diffusions WHERE date<? or auditeurs<>-2"), {maintenant});
        return true;
    } catch (const ErreurBase &) {
        return false;
    }
}

bool HistoriquePublicitesAVider(qint64 maintenant)
{
    try {
        // One matching row is enough to answer, hence LIMIT 1.
        return ValeurUnique(QStringLiteral("SELECT date FROM pub_diffusions WHERE date<? LIMIT 1"), {maintenant})
            .isValid();
    } catch (const ErreurBase &) {
        return false;
    }
}

bool SupprimerJourHorsHorizon(qint64 maintenant, int jours)
{
    // With jours at 7 this goes 8 days ahead, then back to the start of that day.
    const qint64 d0 = DebutJour(maintenant + qint64(jours + 1) * 86400);
    try {
        Executer(QStringLiteral("DELETE FROM pub_diffusions WHERE date>=? AND date<=?"), {d0, FinJour(d0)});
        return true;
    } catch (const ErreurBase &) {
        return false;
    }
}

} // namespace ondi
