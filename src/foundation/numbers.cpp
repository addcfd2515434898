/*
 * Computes upper bounds for graph axes and tests list membership. ArrondirEchelle hands values
 * below 100 to ArrondirDizaine, and both share one half-to-even rounding.
 */
#include "foundation/numbers.h"

#include <algorithm>
#include <cmath>

namespace ondi {
namespace {

// Half to even, whatever the floating-point rounding mode in force.
double arrondiBancaire(double v)
{
    const double bas = std::floor(v);
    const double ecart = v - bas;
    if (ecart < 0.5)
        return bas;
    if (ecart > 0.5)
        return bas + 1;
    // On an exact half the even neighbour wins: 2.5 gives 2, 3.5 gives 4.
    return std::fmod(bas, 2.0) == 0 ? bas : bas + 1;
}

} // namespace

double ArrondirDizaine(double x)
{
    if (!std::isfinite(x))
        return 10;
    return std::max(arrondiBancaire((x + 5) / 10) * 10, 10.0);
}

double ArrondirEchelle(double x)
{
    if (!std::isfinite(x))
        return 10;
    if (x >= 100)
        return std::max(arrondiBancaire((x + 50) / 100) * 100, 100.0);
    return ArrondirDizaine(x);
}

bool EntierDansTableau(int valeur, const QList<int> &tableau)
{
    return tableau.contains(valeur);
}

} // namespace ondi
