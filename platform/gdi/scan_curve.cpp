#include "platform/gdi/scan_curve.h"

#include <algorithm>

namespace win::gdi {
namespace {

// The shape's row i clipped to the columns of clip, in device columns; false when empty.
bool ClippedRun(const CurvedShape& shape, size_t i, const RECT& clip, int32_t* left,
                int32_t* right) {
    const RowRun& run = shape.rows[i];
    int64_t from = std::max<int64_t>(int64_t{shape.box.left} + run.left, clip.left);
    int64_t to = std::min<int64_t>(int64_t{shape.box.left} + run.right, clip.right);
    if (from >= to) {
        return false;
    }
    *left = static_cast<int32_t>(from);
    *right = static_cast<int32_t>(to);
    return true;
}

// The columns of row i that belong to the outline: those missing from the row above or
// the row below, and the two ends. Calls emit(left, right) with relative columns.
template <typename Emit> void OutlineOfRow(const CurvedShape& shape, size_t i, Emit emit) {
    const RowRun& run = shape.rows[i];
    if (run.left >= run.right) {
        return;
    }
    bool hasAbove = i > 0 && shape.rows[i - 1].left < shape.rows[i - 1].right;
    bool hasBelow = i + 1 < shape.rows.size() && shape.rows[i + 1].left < shape.rows[i + 1].right;
    if (!hasAbove || !hasBelow) {
        emit(run.left, run.right);
        return;
    }
    // Columns covered above and below are inside, except the run's own ends.
    int32_t innerLeft = std::max({shape.rows[i - 1].left, shape.rows[i + 1].left, run.left + 1});
    int32_t innerRight =
        std::min({shape.rows[i - 1].right, shape.rows[i + 1].right, run.right - 1});
    if (innerLeft >= innerRight) {
        emit(run.left, run.right);
        return;
    }
    emit(run.left, innerLeft);
    emit(innerRight, run.right);
}

} // namespace

DoubledCentre CentreOf(const RECT& box) {
    return DoubledCentre{int64_t{box.left} + box.right - 1, int64_t{box.top} + box.bottom - 1};
}

CentredVector FromCentre(DoubledCentre centre, int64_t x, int64_t y) {
    return CentredVector{2 * x - centre.x, centre.y - 2 * y};
}

void FillShape(const CurvedShape& shape, const RECT& clip, SpanSink& sink) {
    int64_t first = std::max<int64_t>(clip.top, shape.box.top) - shape.box.top;
    int64_t last = std::min<int64_t>(clip.bottom, int64_t{shape.box.top} +
                                                      static_cast<int64_t>(shape.rows.size())) -
                   shape.box.top;
    for (int64_t i = first; i < last; ++i) {
        int32_t left;
        int32_t right;
        if (ClippedRun(shape, static_cast<size_t>(i), clip, &left, &right)) {
            sink.FillSpan(static_cast<int>(shape.box.top + i), left, right);
        }
    }
}

void OutlineShape(const CurvedShape& shape, const RECT& clip, SpanSink& sink) {
    int64_t first = std::max<int64_t>(clip.top, shape.box.top) - shape.box.top;
    int64_t last = std::min<int64_t>(clip.bottom, int64_t{shape.box.top} +
                                                      static_cast<int64_t>(shape.rows.size())) -
                   shape.box.top;
    for (int64_t i = first; i < last; ++i) {
        int y = static_cast<int>(shape.box.top + i);
        OutlineOfRow(shape, static_cast<size_t>(i), [&](int32_t left, int32_t right) {
            int64_t from = std::max<int64_t>(int64_t{shape.box.left} + left, clip.left);
            int64_t to = std::min<int64_t>(int64_t{shape.box.left} + right, clip.right);
            if (from < to) {
                sink.FillSpan(y, static_cast<int>(from), static_cast<int>(to));
            }
        });
    }
}

std::vector<POINT> OutlinePixels(const CurvedShape& shape) {
    std::vector<POINT> pixels;
    for (size_t i = 0; i < shape.rows.size(); ++i) {
        LONG y = static_cast<LONG>(shape.box.top + static_cast<int64_t>(i));
        OutlineOfRow(shape, i, [&](int32_t left, int32_t right) {
            for (int32_t x = left; x < right; ++x) {
                pixels.push_back(POINT{shape.box.left + x, y});
            }
        });
    }
    return pixels;
}

int CounterclockwiseOrder::Half(CentredVector v) const {
    Int128 cross = Int128{reference.x} * v.y - Int128{reference.y} * v.x;
    if (cross > 0) {
        return 0;
    }
    if (cross < 0) {
        return 1;
    }
    Int128 dot = Int128{reference.x} * v.x + Int128{reference.y} * v.y;
    return dot >= 0 ? 0 : 1;
}

bool CounterclockwiseOrder::Before(CentredVector a, CentredVector b) const {
    int halfA = Half(a);
    int halfB = Half(b);
    if (halfA != halfB) {
        return halfA < halfB;
    }
    Int128 cross = Int128{a.x} * b.y - Int128{a.y} * b.x;
    if (cross != 0) {
        return cross > 0;
    }
    // One direction (or the opposite one within a half, which only the zero vector
    // shares): the shorter first.
    Int128 lengthA = Int128{a.x} * a.x + Int128{a.y} * a.y;
    Int128 lengthB = Int128{b.x} * b.x + Int128{b.y} * b.y;
    return lengthA < lengthB;
}

void SortAroundCentre(std::vector<POINT>& pixels, DoubledCentre centre) {
    // The half turn (0 from the positive x axis up to the negative one, 1 after) first,
    // then the direction within it; the vectors of pixels are small enough for 64 bits.
    struct Keyed {
        int half;
        CentredVector v;
        POINT pixel;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(pixels.size());
    for (const POINT& pixel : pixels) {
        CentredVector v = FromCentre(centre, pixel.x, pixel.y);
        keyed.push_back(Keyed{v.y > 0 || (v.y == 0 && v.x >= 0) ? 0 : 1, v, pixel});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.half != b.half) {
            return a.half < b.half;
        }
        int64_t cross = a.v.x * b.v.y - a.v.y * b.v.x;
        if (cross != 0) {
            return cross > 0;
        }
        return a.v.x * a.v.x + a.v.y * a.v.y < b.v.x * b.v.x + b.v.y * b.v.y;
    });
    for (size_t i = 0; i < keyed.size(); ++i) {
        pixels[i] = keyed[i].pixel;
    }
}

} // namespace win::gdi
