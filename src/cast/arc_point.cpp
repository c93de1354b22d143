#include "src/cast/arc_point.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// The tangent of a whole degree from -89 to 89, the only ones an arc point takes, worked
// out by the maths library once.
double TangentOfDegrees(int degrees) {
    static const std::array<double, 179> tangents = [] {
        std::array<double, 179> table{};
        for (int d = -89; d <= 89; ++d) {
            table[static_cast<size_t>(d + 89)] = std::tan(d * std::numbers::pi / 180.0);
        }
        return table;
    }();
    return tangents[static_cast<size_t>(degrees + 89)];
}

// Truncates toward zero and keeps the low 16 bits, as the 16-bit integer the point holds;
// the clamp keeps the conversion defined for any value (the conversion itself truncates).
int16_t TruncateToWord(double value) {
    double clamped = std::clamp(value, -2147483648.0, 2147483647.0);
    return static_cast<int16_t>(static_cast<int32_t>(clamped));
}

} // namespace

win::POINT ArcPointForAngle(const win::RECT& bounds, int16_t angle) {
    int degrees = angle % 360;
    if (degrees < 0) {
        degrees += 360;
    }
    // The halves are divided as signed integers, truncated toward zero like the rest.
    int halfWidth = (bounds.right - bounds.left) / 2;
    int halfHeight = (bounds.bottom - bounds.top) / 2;
    int centreX = bounds.left + halfWidth;
    int centreY = bounds.top + halfHeight;

    if (degrees == 0) {
        return {centreX, bounds.top};
    }
    if (degrees == 90) {
        return {bounds.right, centreY};
    }
    if (degrees == 180) {
        return {centreX, bounds.bottom};
    }
    if (degrees == 270) {
        return {bounds.left, centreY};
    }
    if (degrees < 180) {
        return {bounds.right, TruncateToWord(centreY - halfWidth * TangentOfDegrees(90 - degrees))};
    }
    return {bounds.left, TruncateToWord(centreY + halfWidth * TangentOfDegrees(270 - degrees))};
}
