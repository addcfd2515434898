// Small numeric helpers: graph axis bounds, membership.
#pragma once

#include <QList>

namespace ondi {

// Upper bound of a graph axis: Round((x + 5) / 10) * 10, at least 10, a
// half going to the even neighbour (0 gives 10, 10 gives 20, 20 gives 20).
// A NaN or infinite value gives 10.
double ArrondirDizaine(double x);
// From 100 up, Round((x + 50) / 100) * 100 (at least 100); below,
// ArrondirDizaine(x). A NaN or infinite value gives 10.
double ArrondirEchelle(double x);

// True when valeur occurs in tableau.
bool EntierDansTableau(int valeur, const QList<int> &tableau);

} // namespace ondi
