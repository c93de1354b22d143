// The field block of a test object, in the order a reader of a test thinks of it: bounds,
// then the pen (pattern, size, fore, back), then the fill (pattern, fore, back).
#pragma once

#include "platform/windows.h"
#include "src/cast/cast_fields.h"

#include <ostream>

inline CastFields Fields(win::RECT bounds, uint16_t penPattern, uint16_t penSize, uint32_t penFore,
                         uint32_t penBack, uint16_t fillPattern, uint32_t fillFore,
                         uint32_t fillBack) {
    CastFields fields;
    fields.left = static_cast<int16_t>(bounds.left);
    fields.top = static_cast<int16_t>(bounds.top);
    fields.right = static_cast<int16_t>(bounds.right);
    fields.bottom = static_cast<int16_t>(bounds.bottom);
    fields.fillFore = fillFore;
    fields.fillBack = fillBack;
    fields.penFore = penFore;
    fields.penBack = penBack;
    fields.fillPattern = fillPattern;
    fields.penPattern = penPattern;
    fields.penSize = penSize;
    return fields;
}

namespace win {

inline void PrintTo(const POINT& point, std::ostream* out) {
    *out << "(" << point.x << ", " << point.y << ")";
}

inline void PrintTo(const RECT& rect, std::ostream* out) {
    *out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom
         << ")";
}

} // namespace win
