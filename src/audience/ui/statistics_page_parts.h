// What the statistics page's files share.
#pragma once

#include <QDate>
#include <QtGlobal>

namespace ondi {

constexpr int kTexteServeurs = 141;

// The local Unix time of the day's midnight.
qint64 unixLocaleJour(const QDate &jour);

} // namespace ondi
