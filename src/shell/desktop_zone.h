// The desktop zone: the union of the work areas of every screen, to which
// saved window positions are limited. It starts from the rectangle
// (0, 0, 0, 0), so it always holds the point (0, 0).
#pragma once

#include <QList>
#include <QRect>
#include <cstdint>

namespace ondi {

// Edges as the window positions are stored: Right and Bottom are exclusive.
struct TZoneBureau
{
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    bool operator==(const TZoneBureau &) const = default;
};

TZoneBureau CalculerZoneBureau(const QList<QRect> &zonesTravail);

// The zone of this run, computed at start from the screens' available areas.
extern TZoneBureau ZoneBureau;

} // namespace ondi
