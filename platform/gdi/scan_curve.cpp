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

namespace {

// Where a pixel lies around a centre: the half turn (0 from the positive x axis up to the
// negative one, 1 after), then the direction within it, then the distance. The vectors of
// pixels are small enough for 64 bits.
struct AroundKey {
    int half;
    CentredVector v;
};

AroundKey KeyAround(DoubledCentre centre, POINT pixel) {
    CentredVector v = FromCentre(centre, pixel.x, pixel.y);
    return AroundKey{v.y > 0 || (v.y == 0 && v.x >= 0) ? 0 : 1, v};
}

bool BeforeAround(const AroundKey& a, const AroundKey& b) {
    if (a.half != b.half) {
        return a.half < b.half;
    }
    int64_t cross = a.v.x * b.v.y - a.v.y * b.v.x;
    if (cross != 0) {
        return cross > 0;
    }
    return a.v.x * a.v.x + a.v.y * a.v.y < b.v.x * b.v.x + b.v.y * b.v.y;
}

// The outline of one row: its left and right parts, or one part for a row whose outline
// is the whole row. Columns are device columns.
struct RowOutline {
    LONG y = 0;
    int count = 0;
    RowRun parts[2];
};

} // namespace

void SortAroundCentre(std::vector<POINT>& pixels, DoubledCentre centre) {
    struct Keyed {
        AroundKey key;
        POINT pixel;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(pixels.size());
    for (const POINT& pixel : pixels) {
        keyed.push_back(Keyed{KeyAround(centre, pixel), pixel});
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const Keyed& a, const Keyed& b) { return BeforeAround(a.key, b.key); });
    for (size_t i = 0; i < keyed.size(); ++i) {
        pixels[i] = keyed[i].pixel;
    }
}

std::vector<POINT> OutlineAroundCentre(const CurvedShape& shape) {
    // The outline is walked around the figure: up the right side above the centre, along
    // the top, down the left side, along the bottom and up the right side again. For the
    // convex figures of one run a row that is already the order around the centre; the
    // walk is checked, and sorted should it not be.
    const DoubledCentre centre = CentreOf(shape.box);
    std::vector<RowOutline> upper;
    std::vector<RowOutline> lower;
    RowOutline middle;
    size_t count = 0;
    for (size_t i = 0; i < shape.rows.size(); ++i) {
        RowOutline row;
        row.y = static_cast<LONG>(shape.box.top + static_cast<int64_t>(i));
        OutlineOfRow(shape, i, [&](int32_t left, int32_t right) {
            row.parts[row.count++] = RowRun{shape.box.left + left, shape.box.left + right};
            count += static_cast<size_t>(right - left);
        });
        if (row.count == 0) {
            continue;
        }
        int64_t height = centre.y - 2 * int64_t{row.y};
        if (height > 0) {
            upper.push_back(row);
        } else if (height < 0) {
            lower.push_back(row);
        } else {
            middle = row;
        }
    }
    std::vector<POINT> path;
    path.reserve(count);
    auto rightward = [&](LONG y, RowRun run) {
        for (LONG x = run.left; x < run.right; ++x) {
            path.push_back(POINT{x, y});
        }
    };
    auto leftward = [&](LONG y, RowRun run) {
        for (LONG x = run.right - 1; x >= run.left; --x) {
            path.push_back(POINT{x, y});
        }
    };
    auto onRightHalf = [&](LONG x) { return 2 * int64_t{x} >= centre.x; };
    for (int part = 0; part < middle.count; ++part) {
        for (LONG x = middle.parts[part].left; x < middle.parts[part].right; ++x) {
            if (onRightHalf(x)) {
                path.push_back(POINT{x, middle.y});
            }
        }
    }
    for (auto row = upper.rbegin(); row != upper.rend(); ++row) {
        leftward(row->y, row->parts[row->count - 1]);
    }
    for (const RowOutline& row : upper) {
        if (row.count == 2) {
            leftward(row.y, row.parts[0]);
        }
    }
    for (int part = middle.count - 1; part >= 0; --part) {
        for (LONG x = middle.parts[part].right - 1; x >= middle.parts[part].left; --x) {
            if (!onRightHalf(x)) {
                path.push_back(POINT{x, middle.y});
            }
        }
    }
    for (const RowOutline& row : lower) {
        rightward(row.y, row.parts[0]);
    }
    for (auto row = lower.rbegin(); row != lower.rend(); ++row) {
        if (row->count == 2) {
            rightward(row->y, row->parts[1]);
        }
    }
    for (size_t i = 1; i < path.size(); ++i) {
        if (!BeforeAround(KeyAround(centre, path[i - 1]), KeyAround(centre, path[i]))) {
            SortAroundCentre(path, centre);
            break;
        }
    }
    return path;
}

} // namespace win::gdi
