// One-pixel lines. For a line whose major axis is x, pixel i (0 <= i < |dx|) is at
// x0 + i in the direction of the line, and its y is y0 plus i * dy / |dx| rounded to
// nearest with halves rounded toward smaller y; the same with the axes exchanged for a
// line whose major axis is y. Positions are computed exactly, so a clipped line has the
// same pixels as the whole one.
#include "platform/gdi/scan_line.h"

#include "platform/gdi/dc.h"

#include <algorithm>
#include <cstdint>

namespace win::gdi {
namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

// minor * i / major rounded to nearest, halves toward -infinity (major > 0,
// |minor| <= major), for i = first, first + 1, ...: -floor((major - 2 i minor) / (2 major)),
// kept as quotient and remainder so that each step needs no division.
class MinorAxis {
public:
    MinorAxis(int64_t minor, int64_t major, int64_t first) : step(2 * minor), divisor(2 * major) {
        int64_t numerator = major - 2 * first * minor;
        quotient = FloorDiv(numerator, divisor);
        remainder = numerator - quotient * divisor;
    }

    int64_t Offset() const { return -quotient; }

    void Next() {
        remainder -= step;
        if (remainder < 0) {
            remainder += divisor;
            --quotient;
        } else if (remainder >= divisor) {
            remainder -= divisor;
            ++quotient;
        }
    }

private:
    int64_t step;
    int64_t divisor;
    int64_t quotient = 0;
    int64_t remainder = 0; // 0 <= remainder < divisor
};

// The steps i in [0, count) whose coordinate start + direction * i lies in [low, high).
void StepsInside(int64_t start, int64_t direction, int64_t count, int64_t low, int64_t high,
                 int64_t* first, int64_t* end) {
    int64_t a;
    int64_t b;
    if (direction > 0) {
        a = low - start;
        b = high - start;
    } else {
        a = start - high + 1;
        b = start - low + 1;
    }
    *first = std::max<int64_t>(a, 0);
    *end = std::min<int64_t>(b, count);
}

template <class Sink> void LineInto(POINT from, POINT to, const RECT& clip, Sink& sink) {
    int64_t dx = int64_t{to.x} - from.x;
    int64_t dy = int64_t{to.y} - from.y;
    if (dx == 0 && dy == 0) {
        return;
    }
    if (std::abs(dx) >= std::abs(dy)) {
        int64_t count = std::abs(dx);
        int64_t direction = dx > 0 ? 1 : -1;
        int64_t first;
        int64_t end;
        StepsInside(from.x, direction, count, clip.left, clip.right, &first, &end);
        if (dy == 0) {
            // A horizontal line is one span.
            if (first < end && from.y >= clip.top && from.y < clip.bottom) {
                int64_t a = from.x + direction * first;
                int64_t b = from.x + direction * (end - 1);
                sink.FillSpan(from.y, static_cast<int>(std::min(a, b)),
                              static_cast<int>(std::max(a, b) + 1));
            }
            return;
        }
        // Consecutive pixels of one row go out as one span.
        int64_t runY = 0;
        int64_t runLeft = 0;
        int64_t runRight = 0;
        bool inRun = false;
        MinorAxis minor(dy, count, first);
        for (int64_t i = first; i < end; ++i, minor.Next()) {
            int64_t x = from.x + direction * i;
            int64_t y = from.y + minor.Offset();
            if (y < clip.top || y >= clip.bottom) {
                continue;
            }
            if (inRun && y == runY && (x == runRight || x == runLeft - 1)) {
                runLeft = std::min(runLeft, x);
                runRight = std::max(runRight, x + 1);
                continue;
            }
            if (inRun) {
                sink.FillSpan(static_cast<int>(runY), static_cast<int>(runLeft),
                              static_cast<int>(runRight));
            }
            inRun = true;
            runY = y;
            runLeft = x;
            runRight = x + 1;
        }
        if (inRun) {
            sink.FillSpan(static_cast<int>(runY), static_cast<int>(runLeft),
                          static_cast<int>(runRight));
        }
        return;
    }
    int64_t count = std::abs(dy);
    int64_t direction = dy > 0 ? 1 : -1;
    int64_t first;
    int64_t end;
    StepsInside(from.y, direction, count, clip.top, clip.bottom, &first, &end);
    if (dx == 0) {
        // A vertical line is one run of a column.
        if (first < end && from.x >= clip.left && from.x < clip.right) {
            int64_t a = from.y + direction * first;
            int64_t b = from.y + direction * (end - 1);
            sink.FillColumn(from.x, static_cast<int>(std::min(a, b)),
                            static_cast<int>(std::max(a, b) + 1));
        }
        return;
    }
    // Consecutive pixels of one column go out as one run.
    int64_t runX = 0;
    int64_t runTop = 0;
    int64_t runBottom = 0;
    bool inRun = false;
    MinorAxis minor(dx, count, first);
    for (int64_t i = first; i < end; ++i, minor.Next()) {
        int64_t y = from.y + direction * i;
        int64_t x = from.x + minor.Offset();
        if (x < clip.left || x >= clip.right) {
            continue;
        }
        if (inRun && x == runX && (y == runBottom || y == runTop - 1)) {
            runTop = std::min(runTop, y);
            runBottom = std::max(runBottom, y + 1);
            continue;
        }
        if (inRun) {
            sink.FillColumn(static_cast<int>(runX), static_cast<int>(runTop),
                            static_cast<int>(runBottom));
        }
        inRun = true;
        runX = x;
        runTop = y;
        runBottom = y + 1;
    }
    if (inRun) {
        sink.FillColumn(static_cast<int>(runX), static_cast<int>(runTop),
                        static_cast<int>(runBottom));
    }
}

template <class Sink>
void PolylineInto(const POINT* points, int count, bool closed, const RECT& clip, Sink& sink) {
    for (int i = 0; i + 1 < count; ++i) {
        LineInto(points[i], points[i + 1], clip, sink);
    }
    if (closed && count > 1) {
        LineInto(points[count - 1], points[0], clip, sink);
    }
}

} // namespace

void ScanLine(POINT from, POINT to, const RECT& clip, SpanSink& sink) {
    LineInto(from, to, clip, sink);
}

void ScanLine(POINT from, POINT to, const RECT& clip, SolidPainter& sink) {
    LineInto(from, to, clip, sink);
}

void ScanPolyline(const POINT* points, int count, bool closed, const RECT& clip, SpanSink& sink) {
    PolylineInto(points, count, closed, clip, sink);
}

void ScanPolyline(const POINT* points, int count, bool closed, const RECT& clip,
                  SolidPainter& sink) {
    PolylineInto(points, count, closed, clip, sink);
}

} // namespace win::gdi
