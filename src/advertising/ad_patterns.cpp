// Break patterns, the self-promotion table and the ranking lists.
#include "advertising/ad_patterns.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace ondi {

TAleatoire AleatoireSysteme()
{
    // A bound of 1 or less gives 0 without drawing a number, so an empty range never reaches
    // bounded().
    return [](int m) { return m <= 1 ? 0 : int(QRandomGenerator::global()->bounded(m)); };
}

QString SchemaEcran(int n, int k, bool intro, bool fin, bool logo)
{
    // With no spots the intro and end jingle are dropped too, and this is the only case where logo
    // counts.
    if (n <= 0)
        return logo ? QStringLiteral("L") : QString();
    QString schema;
    if (n < k) {
        schema = QString(n, QLatin1Char('A'));
    } else {
        // Starts all "P", then places the k self-promotions evenly: n 5 and k 2 give indexes 1 and
        // 3, so "PAPAP". With k equal to n every place becomes "A".
        schema = QString(n, QLatin1Char('P'));
        // ceil(n*i/(k+1)) in integers: the float form rounds the same way
        // for every break size we allow, but integers need no argument.
        for (int i = 1; i <= k; ++i)
            schema[(n * i + k) / (k + 1) - 1] = QLatin1Char('A');
    }
    if (intro)
        schema.prepend(QLatin1Char('I'));
    if (fin)
        schema.append(QLatin1Char('F'));
    return schema;
}

QString SchemaEcranRepartition(int n, int r, bool intro, bool fin, bool logo)
{
    // The test keeps r = -1 from dividing by zero.
    const int k = r + 1 > 0 ? n / (r + 1) : 0;
    return SchemaEcran(n, k, intro, fin, logo);
}

int CompterCaractere(QChar lettre, const QString &texte)
{
    return int(texte.count(lettre));
}

// Works backwards from break lengths: each length n is laid out and its "P" and "A" counted. With
// r 2 and maximum 4, lengths 1 to 4 give the pairs (1,0), (2,0), (2,1) and (3,1), so the table is
// 0, 0, 1, 1.
QList<int> CalculerTableAutopromotions(int r, int maximum)
{
    QList<int> table;
    for (int n = 1; n <= maximum; ++n) {
        const QString s = SchemaEcranRepartition(n, r);
        const int p = CompterCaractere(QLatin1Char('P'), s);
        while (table.size() < p + 1)
            table.append(0);
        // Several lengths can share the same p; the longest one, coming last, wins.
        table[p] = int(s.size()) - p;
    }

    // Sizes no break length produces are interpolated between their
    // neighbours; -1 marks them while the gaps are filled.
    constexpr int kVide = -1;
    // A computed 0 is treated as a gap too, as it looks the same as an entry never written.
    for (int &v : table)
        if (v == 0)
            v = kVide;
    if (table.isEmpty())
        table.append(kVide);
    // Entry 0 is fixed so that every gap has a known left neighbour.
    table[0] = 0;

    for (int j = 1; j < table.size();) {
        if (table.at(j) != kVide) {
            ++j;
            continue;
        }
        const int a = j - 1;
        const int va = table.at(a);
        int b = j;
        while (b < table.size() && table.at(b) == kVide)
            ++b;
        for (int x = j; x < b; ++x) {
            if (b < table.size()) {
                const int vb = table.at(b);
                const int pente = int(std::trunc(double(vb - va) / double(b - a) * double(x - a)));
                // The cap keeps x advertiser spots plus their self-promotions within maximum.
                table[x] = std::min(maximum - x, va + pente);
            } else {
                // No known entry follows, so the last known value is carried to the end.
                table[x] = va;
            }
        }
        j = b;
    }
    return table;
}

void AjouterClassement(TClassement &liste, qint64 index, int cle, bool autopromotion)
{
    liste.append({index, cle, autopromotion});
}

int ComparerClesCroissantes(const TClassementObject &a, const TClassementObject &b)
{
    return a.Cle - b.Cle;
}

int ComparerClesDecroissantes(const TClassementObject &a, const TClassementObject &b)
{
    return b.Cle - a.Cle;
}

void MelangerSerie(TClassement &liste, int premier, int dernier, const TAleatoire &aleatoire)
{
    if (premier < 0 || dernier >= liste.size() || premier > dernier)
        return;
    // Each place draws from itself and those after it, so the bound passed is never below 2.
    for (int i = premier; i < dernier; ++i)
        liste.swapItemsAt(i, i + aleatoire(dernier - i + 1));

    const int longueur = dernier - premier + 1;
    int s = 0;
    for (int i = premier; i <= dernier; ++i)
        s += liste.at(i).Autopromotion ? 1 : 0;
    if (s == 0)
        return;
    const QString schema = SchemaEcran(longueur, s);
    // The schema holds exactly s "A", so a wrong place always finds its match further on, and the
    // last place comes right by itself.
    for (int i = premier; i < dernier; ++i) {
        const bool voulu = schema.at(i - premier) == QLatin1Char('A');
        if (liste.at(i).Autopromotion == voulu)
            continue;
        for (int j = i + 1; j <= dernier; ++j) {
            if (liste.at(j).Autopromotion == voulu) {
                liste.swapItemsAt(i, j);
                break;
            }
        }
    }
}

void TrierClassement(TClassement &liste, bool decroissant, const TAleatoire &aleatoire)
{
    const auto compare = decroissant ? ComparerClesDecroissantes : ComparerClesCroissantes;
    // Stability fixes the order of ties before the shuffle, which a replay with the same random
    // source depends on.
    std::stable_sort(liste.begin(), liste.end(),
                     [compare](const TClassementObject &a, const TClassementObject &b) { return compare(a, b) < 0; });
    for (int debut = 0; debut < liste.size();) {
        int fin = debut;
        while (fin + 1 < liste.size() && liste.at(fin + 1).Cle == liste.at(debut).Cle)
            ++fin;
        MelangerSerie(liste, debut, fin, aleatoire);
        debut = fin + 1;
    }
}

} // namespace ondi
