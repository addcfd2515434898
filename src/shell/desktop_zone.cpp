/*
 * Grows a rectangle from (0, 0, 0, 0) over each work area in turn; an empty list leaves it
 * unchanged.
 */
#include "shell/desktop_zone.h"

#include <algorithm>

namespace ondi {

TZoneBureau ZoneBureau;

TZoneBureau CalculerZoneBureau(const QList<QRect> &zonesTravail)
{
    TZoneBureau zone;
    for (const QRect &r : zonesTravail) {
        // QRect::right() is inclusive; the stored edges are not.
        zone.Left = std::min<std::int32_t>(zone.Left, r.x());
        zone.Top = std::min<std::int32_t>(zone.Top, r.y());
        // x 1920 with width 1280 gives Right 3200.
        zone.Right = std::max<std::int32_t>(zone.Right, r.x() + r.width());
        zone.Bottom = std::max<std::int32_t>(zone.Bottom, r.y() + r.height());
    }
    return zone;
}

} // namespace ondi
