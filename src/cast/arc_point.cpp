/*
 * Fills the tangent table during static initialisation, so that ArcPointForAngle only looks values
 * up: -89 degrees is at index 0, 89 at 178.
 */
#include "src/cast/arc_point.h"

#include <cmath>
#include <numbers>

namespace arc_point_detail {

const std::array<double, 179> tangents = [] {
    std::array<double, 179> table{};
    for (int d = -89; d <= 89; ++d) {
        table[static_cast<size_t>(d + 89)] = std::tan(d * std::numbers::pi / 180.0);
    }
    return table;
}();

} // namespace arc_point_detail
