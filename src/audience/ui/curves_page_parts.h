// What the curves page's files share.
#pragma once

class QValueAxis;

namespace ondi {

constexpr int kTexteTousServeurs = 163;

// The left axis from 0 to maximum, labelled at whole steps from 0.
void graduerAxe(QValueAxis *axe, double maximum);

} // namespace ondi
