// Where an arc of a cast begins and ends. Arc angles are whole degrees measured from
// straight up (12 o'clock), growing clockwise on screen: 90 is to the right, 180 down, 270
// to the left.
#pragma once

#include "platform/windows.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace arc_point_detail {

// The tangent of each whole degree from -89 to 89, the only ones an arc point takes, at
// index degrees + 89, worked out by the maths library once.
extern const std::array<double, 179> tangents;

// Truncates toward zero and keeps the low 16 bits, as the 16-bit integer the point holds;
// the clamp keeps the conversion defined for any value (the conversion itself truncates).
inline int16_t TruncateToWord(double value) {
    double clamped = std::clamp(value, -2147483648.0, 2147483647.0);
    return static_cast<int16_t>(static_cast<int32_t>(clamped));
}

} // namespace arc_point_detail

// A point on the ray from the centre of bounds in the direction of angle, on the vertical
// line through the right edge (angles 1 to 179) or the left edge (181 to 359); the angles
// 0, 90, 180 and 270 give the middle of an edge exactly. Only the point's direction from
// the centre matters to the arc. An angle outside 0 to 359 is first reduced modulo 360
// into that range, so -90 is 270 and 450 is 90.
// Inline, as an arc works out both of its points when it is made and streams hold many.
inline win::POINT ArcPointForAngle(const win::RECT& bounds, int16_t angle) {
    using namespace arc_point_detail;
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
        return {
            bounds.right,
            TruncateToWord(centreY - halfWidth * tangents[static_cast<size_t>(90 - degrees + 89)])};
    }
    return {
        bounds.left,
        TruncateToWord(centreY + halfWidth * tangents[static_cast<size_t>(270 - degrees + 89)])};
}
