/*
 * Computes the cell texts, totals and row order of two server grids from a server list and the
 * tool's on/off flag, keeping no state between calls. One filter, compte, decides which servers
 * enter the live totals and whose figures serve as sort keys, so both agree on who counts. The row
 * functions apply looser rules, so a server can show figures that the totals leave out. Sorting
 * works on the raw figures rather than the cell texts and yields indexes, so the server list
 * itself is not moved.
 */
#include "audience/live_statistics.h"

#include "audience/polling_answers.h"
#include "foundation/dates.h"
#include "foundation/texts.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ondi {
namespace {

constexpr int kTexteTotal = 158;
constexpr int kTexteNonTeste = 159;
constexpr int kTexteCoupe = 160;

const QString kInconnu = QStringLiteral("?");

// Half-way values go to the even neighbour, as every rounding of the
// audience figures does.
qint64 arrondir(double x)
{
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4; std::round would give 3 and 4.
    return qint64(std::nearbyint(x));
}

bool compte(const TServeur &s, bool outil)
{
    return outil && s.Actif && s.Etat == kEtatAudienceOK;
}

// "Non testé" in the state column, the figures empty.
QStringList nonTeste(const QString &nom)
{
    QStringList cellules(kColonnesGrilleDirecte);
    cellules[0] = nom;
    cellules[7] = Texte(kTexteNonTeste);
    return cellules;
}

QString positifOuVide(int valeur)
{
    // Zero is a real figure and shows as "0"; only a negative value leaves the cell empty.
    return valeur < 0 ? QString() : QString::number(valeur);
}

// The sort keys: a figure counts only for a server the last poll reached.
double cleDirecte(int colonne, const TServeur &s, bool comptee)
{
    // Handled before the comptee test, since the state must also order the servers that failed
    // their poll; a disabled one gets -1 and sorts below state 0.
    if (colonne == 7)
        return s.Actif ? s.Etat : -1;
    if (!comptee)
        return -1;
    switch (colonne) {
    case 1:
        return s.Auditeurs;
    case 2:
        return s.Slots;
    case 3:
        // The ratio stays unrounded, so two servers that both show 33 % can still be told apart.
        // Without slots the key is -1, below a true load of 0.
        return s.Slots > 0 ? double(s.Auditeurs) / double(s.Slots) : -1;
    case 4:
        return s.Bitrate;
    case 5:
        return s.Moyenne;
    case 6:
        return s.Disponibilite;
    default:
        return 0;
    }
}

double cleCumul(int colonne, const TServeur &s, bool comptee)
{
    if (!comptee)
        return -1;
    switch (colonne) {
    case 1:
        return s.AuditeursMin;
    case 2:
        return s.AuditeursMoyen;
    case 3:
        return s.AuditeursMax;
    default:
        return 0;
    }
}

} // namespace

// --- The live grid ------------------------------------------------------------------------

TTotauxDirects CalculerTotauxDirects(const QList<TServeur> &serveurs, bool outil)
{
    TTotauxDirects t;
    qint64 auditeursPonderes = 0;
    qint64 sommePonderee = 0;
    for (const TServeur &s : serveurs) {
        if (!compte(s, outil))
            continue;
        t.Auditeurs += s.Auditeurs;
        t.Capacite += std::max(s.Slots, 0);
        // Keeps the load consistent with the capacity: 30 listeners on 100 slots plus 20 on a
        // server with -1 slots give Auditeurs 50 but Charge 30, hence a load of 30 %, not 50 %.
        if (s.Slots >= 0)
            t.Charge += s.Auditeurs;
        if (s.Moyenne >= 0) {
            auditeursPonderes += s.Auditeurs;
            // Widened before the multiplication so that the product is computed in 64 bits. Ten
            // listeners at 60 s and thirty at 100 s give 3600 / 40 = 90 s.
            sommePonderee += qint64(s.Moyenne) * s.Auditeurs;
        }
    }
    // Servers that report no listening time (the audience service's) or no
    // listener at all leave the mean at 0 rather than dividing by nothing.
    if (auditeursPonderes > 0)
        t.EcouteMoyenne = int(arrondir(double(sommePonderee) / double(auditeursPonderes)));
    return t;
}

QStringList CellulesTotauxDirects(const QList<TServeur> &serveurs, bool outil)
{
    if (!outil)
        return nonTeste(Texte(kTexteTotal));
    const TTotauxDirects t = CalculerTotauxDirects(serveurs, outil);
    QStringList cellules(kColonnesGrilleDirecte);
    cellules[0] = Texte(kTexteTotal);
    cellules[1] = QString::number(t.Auditeurs);
    // A zero capacity leaves this cell empty, while the load next to it shows "?" and avoids the
    // division.
    if (t.Capacite >= 1)
        cellules[2] = QString::number(t.Capacite);
    cellules[3] = t.Capacite == 0 ? kInconnu : QString::number(arrondir(double(t.Charge) * 100.0 / t.Capacite));
    cellules[5] = FormaterDuree(t.EcouteMoyenne, false, true);
    return cellules;
}

QStringList CellulesServeurDirect(const TServeur &s, bool outil)
{
    if (!outil || !s.Actif)
        return nonTeste(s.NomServeur());
    QStringList cellules(kColonnesGrilleDirecte);
    cellules[0] = s.NomServeur();
    // Tested after the disabled case, so an enabled server still waiting for its poll gets "?" in
    // columns 1 to 7, the state included. Any other state falls through and shows the figures the
    // server holds, even if the totals skip it.
    if (s.Etat == kEtatAudienceNonTeste) {
        for (int colonne = 1; colonne < kColonnesGrilleDirecte; ++colonne)
            cellules[colonne] = kInconnu;
        return cellules;
    }
    cellules[1] = QString::number(s.Auditeurs);
    cellules[2] = s.Slots < 1 ? kInconnu : QString::number(s.Slots);
    cellules[3] = s.Slots <= 0 ? kInconnu : QString::number(arrondir(double(s.Auditeurs) * 100.0 / s.Slots));
    cellules[4] = QString::number(s.Bitrate);
    cellules[5] = s.Moyenne < 0 ? kInconnu : FormaterDuree(s.Moyenne, false, true);
    // -1.0 marks an availability that is not known; its cell stays empty instead of showing "?".
    if (s.Disponibilite != -1.0)
        cellules[6] = QString::number(s.Disponibilite);
    cellules[7] = TexteEtatServeur(s.Etat);
    return cellules;
}

QString TexteEtatServeur(int etat)
{
    // The state texts have consecutive numbers starting at kTexteCoupe, so state 1 reads text 161.
    // Renumbering them breaks this sum.
    if (etat >= 0 && etat < kEtatAudienceOK)
        return Texte(kTexteCoupe + etat);
    return {};
}

// --- The period grid ------------------------------------------------------------------------

void InitialiserTotauxStatistiques(TTotauxStatistiques &totaux)
{
    totaux = {};
}

QStringList CellulesTotauxCumul(const TTotauxStatistiques &t)
{
    return {Texte(kTexteTotal), QString::number(t.StatistiquesTotalMin), QString::number(t.StatistiquesTotalMoyen),
            QString::number(t.StatistiquesTotalMax)};
}

QStringList CellulesServeurCumul(const TServeur &s)
{
    return {s.NomServeur(), positifOuVide(s.AuditeursMin), positifOuVide(s.AuditeursMoyen),
            positifOuVide(s.AuditeursMax)};
}

// --- Sorting ------------------------------------------------------------------------------

int ComparerServeursGrille(TGrilleAudience grille, int colonne, const TServeur &a, const TServeur &b, bool outil)
{
    if (colonne == 0)
        return QString::compare(a.Pseudo, b.Pseudo, Qt::CaseInsensitive);
    // Calling every pair equal makes the stable sort keep the list order; the name column above
    // still sorts with the tool off.
    if (!outil)
        return 0;
    const double ca = grille == TGrilleAudience::Directe ? cleDirecte(colonne, a, compte(a, outil))
                                                         : cleCumul(colonne, a, compte(a, outil));
    const double cb = grille == TGrilleAudience::Directe ? cleDirecte(colonne, b, compte(b, outil))
                                                         : cleCumul(colonne, b, compte(b, outil));
    return ca < cb ? -1 : (ca > cb ? 1 : 0);
}

QList<int> OrdreLignesGrille(TGrilleAudience grille, int colonne, bool inverse, const QList<TServeur> &serveurs,
                             bool outil)
{
    QList<int> ordre(serveurs.size());
    std::iota(ordre.begin(), ordre.end(), 0);
    std::stable_sort(ordre.begin(), ordre.end(), [&](int i, int j) {
        const int c = ComparerServeursGrille(grille, colonne, serveurs.at(i), serveurs.at(j), outil);
        // The direction flips the comparison instead of reversing the result, which would also
        // reverse equal rows. Both tests must stay strict, as std::stable_sort requires: equal
        // rows may not come before each other.
        return inverse ? c > 0 : c < 0;
    });
    return ordre;
}

} // namespace ondi
