// The rectangle helpers of USER. Right and bottom are exclusive throughout (windef.h).
#pragma once

#include "platform/windef.h"

#include <algorithm>

namespace win {

inline BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
    if (!r) {
        return 0;
    }
    *r = RECT{left, top, right, bottom};
    return 1;
}
inline BOOL SetRectEmpty(RECT* r) {
    return SetRect(r, 0, 0, 0, 0);
}
inline BOOL CopyRect(RECT* to, const RECT* from) {
    if (!to || !from) {
        return 0;
    }
    *to = *from;
    return 1;
}
inline BOOL IsRectEmpty(const RECT* r) {
    return !r || r->right <= r->left || r->bottom <= r->top;
}
inline BOOL OffsetRect(RECT* r, int dx, int dy) {
    if (!r) {
        return 0;
    }
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return 1;
}
// Grows the rectangle by dx on the left and right and dy on top and bottom; negative
// values shrink it. The result is kept as computed, even when left passes right.
inline BOOL InflateRect(RECT* r, int dx, int dy) {
    if (!r) {
        return 0;
    }
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return 1;
}
inline BOOL PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
inline BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) {
        return 0;
    }
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(out);
        return 0;
    }
    *out = r;
    return 1;
}
inline BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) {
        return 0;
    }
    if (IsRectEmpty(a)) {
        *out = *b;
    } else if (IsRectEmpty(b)) {
        *out = *a;
    } else {
        *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                    std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(out);
}
inline BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && *a == *b;
}

} // namespace win
