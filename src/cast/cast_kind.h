// The kind numbers of the cast object records.
#pragma once

#include <cstdint>

enum class CastKind : int16_t {
    Polygon = 0,
    Line = 1,
    Oval = 2,
    Rect = 3,
    RoundRect = 4,
    Arc = 5,
    Text = 6,
};
