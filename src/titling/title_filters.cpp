/*
 * Runs a title through the ordered filters, each working on what the one before it left.
 */
#include "titling/title_filters.h"

#include "foundation/overlap_suffix.h"
#include "foundation/text_routines.h"

namespace ondi {
namespace {

bool EstMasque(const QString &motif)
{
    return motif.contains(u'*') || motif.contains(u'?');
}

} // namespace

QString AppliquerFiltresTitre(const QString &texte, const QList<TTitre> &filtres)
{
    QString resultat = texte;
    for (const TTitre &filtre : filtres) {
        // Ends the pass once a filter has emptied the title; otherwise a later "*" filter could
        // fill it again.
        if (resultat.isEmpty())
            break;
        const bool ignorer = filtre.TypeModification != 0;
        if (EstMasque(filtre.Avant)) {
            if (!CorrespondMasque(resultat.toLower(), filtre.Avant.toLower()))
                continue;
            resultat = ignorer ? QString() : filtre.Apres;
        } else {
            // An empty pattern occurs nowhere; QString would find it everywhere.
            if (filtre.Avant.isEmpty() || !resultat.contains(filtre.Avant, Qt::CaseInsensitive))
                continue;
            // With Avant "feat" and Apres "ft", "A feat B" becomes "A ft B" when Occurrence is
            // set, and just "ft" when it is not.
            if (ignorer)
                resultat.clear();
            else if (filtre.Occurrence != 0)
                resultat.replace(filtre.Avant, filtre.Apres, Qt::CaseInsensitive);
            else
                resultat = filtre.Apres;
        }
    }
    return SuffixeOverlap(resultat, QString(), kOverlapNom);
}

} // namespace ondi
