// What the curves page's files share.
#pragma once

class QFont;
class QValueAxis;

namespace ondi {

constexpr int kTexteTousServeurs = 163;

// The left axis from 0 to maximum, labelled at whole steps from 0, with
// no more labels than the plot's height (in pixels, 0 before the chart is
// laid out) can show whole, drawn in the font given or, on a chart too short
// for two labels in it, a smaller one.
void graduerAxe(QValueAxis *axe, double maximum, double hauteur, const QFont &police);

} // namespace ondi
