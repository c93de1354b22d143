#include "platform/gdi/wide_pen.h"

#include "platform/gdi/scan_curve.h"
#include "platform/gdi/scan_ellipse.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace win::gdi {
namespace {

// The runs of the rows of a clip rectangle that a stroke covers, merged so that each
// pixel is sent once.
class RowCoverage {
public:
    RowCoverage(const RECT& clip, int64_t top, int64_t bottom)
        : clip(clip), first(std::max<int64_t>(top, clip.top)),
          last(std::min<int64_t>(bottom, clip.bottom)) {
        if (first < last) {
            rows.resize(static_cast<size_t>(last - first));
        }
    }

    int64_t First() const { return first; }
    int64_t Last() const { return last; }

    void Add(int64_t y, int64_t left, int64_t right) {
        if (y < first || y >= last) {
            return;
        }
        left = std::max<int64_t>(left, clip.left);
        right = std::min<int64_t>(right, clip.right);
        if (left >= right) {
            return;
        }
        std::vector<RowRun>& runs = rows[static_cast<size_t>(y - first)];
        RowRun added{static_cast<int32_t>(left), static_cast<int32_t>(right)};
        // Runs are sorted and apart; the new one swallows those it touches.
        auto begin = std::lower_bound(runs.begin(), runs.end(), added.left,
                                      [](const RowRun& run, int32_t x) { return run.right < x; });
        auto end = begin;
        while (end != runs.end() && end->left <= added.right) {
            added.left = std::min(added.left, end->left);
            added.right = std::max(added.right, end->right);
            ++end;
        }
        if (begin == end) {
            runs.insert(begin, added);
        } else {
            *begin = added;
            runs.erase(begin + 1, end);
        }
    }

    void Send(SpanSink& sink) const {
        for (size_t i = 0; i < rows.size(); ++i) {
            for (const RowRun& run : rows[i]) {
                sink.FillSpan(static_cast<int>(first + static_cast<int64_t>(i)), run.left,
                              run.right);
            }
        }
    }

private:
    RECT clip;
    int64_t first;
    int64_t last;
    std::vector<std::vector<RowRun>> rows;
};

// Exact roundings of t = magnitude / (2 * sqrt(lengthSquared)), magnitude >= 0.
class HalfWidthOffset {
public:
    HalfWidthOffset(int64_t magnitude, int64_t lengthSquared)
        : squared(Int128{magnitude} * magnitude), lengthSquared(lengthSquared),
          estimate(static_cast<double>(magnitude) /
                   (2.0 * std::sqrt(static_cast<double>(lengthSquared)))) {}

    // ceil(t): the least k >= 0 with (2k)^2 L^2 >= a^2.
    int64_t Ceiling() const {
        int64_t k = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(estimate)) - 1);
        while (!AtLeast(2 * k)) {
            ++k;
        }
        while (k > 0 && AtLeast(2 * (k - 1))) {
            --k;
        }
        return k;
    }

    // floor(t + 1/2): the greatest k >= 0 with 2k - 1 <= 2t.
    int64_t NearestOfPositive() const {
        int64_t k = std::max<int64_t>(0, static_cast<int64_t>(std::floor(estimate + 0.5)) + 1);
        while (k > 0 && !AtMost(2 * k - 1)) {
            --k;
        }
        while (AtMost(2 * k + 1)) {
            ++k;
        }
        return k;
    }

    // ceil(t - 1/2) for the nearest pixel of -t: the least m >= 0 with 2m + 1 >= 2t.
    int64_t NearestOfNegative() const {
        int64_t m = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(estimate - 0.5)) - 1);
        while (!AtLeast(2 * m + 1)) {
            ++m;
        }
        while (m > 0 && AtLeast(2 * m - 1)) {
            --m;
        }
        return m;
    }

private:
    // c * L >= a, and c * L <= a, for c >= 0 (c = 2k or an odd number).
    bool AtLeast(int64_t c) const { return Int128{c} * c * lengthSquared >= squared; }
    bool AtMost(int64_t c) const { return c <= 0 || Int128{c} * c * lengthSquared <= squared; }

    Int128 squared;
    int64_t lengthSquared;
    double estimate;
};

// One component (numerator * width / (2 * length)) of a segment's offset, rounded.
int64_t RoundComponent(int64_t numerator, int width, int64_t lengthSquared, bool away) {
    int64_t magnitude = (numerator < 0 ? -numerator : numerator) * width;
    HalfWidthOffset offset(magnitude, lengthSquared);
    if (away) {
        int64_t k = offset.Ceiling();
        return numerator < 0 ? -k : k;
    }
    return numerator < 0 ? -offset.NearestOfNegative() : offset.NearestOfPositive();
}

struct Corner {
    int64_t x;
    int64_t y;
};

// Column where the edge from a to b crosses row y, rounded up: the first pixel whose
// centre is not left of the edge. a.y != b.y.
int64_t CrossingCeiling(Corner a, Corner b, int64_t y) {
    if (a.y > b.y) {
        std::swap(a, b);
    }
    int64_t denominator = b.y - a.y;
    int64_t numerator = a.x * denominator + (y - a.y) * (b.x - a.x);
    int64_t quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator > 0) {
        ++quotient;
    }
    return quotient;
}

// The parallelogram of one segment.
void AddSegment(POINT from, POINT to, int width, RowCoverage& coverage) {
    int64_t dx = int64_t{to.x} - from.x;
    int64_t dy = int64_t{to.y} - from.y;
    if (dx == 0 && dy == 0) {
        return;
    }
    int64_t lengthSquared = dx * dx + dy * dy;
    // n = (-dy, dx) scaled; the side whose offset points right, or down, rounds away.
    bool nIsAway = -dy > 0 || (dy == 0 && dx > 0);
    Corner n{RoundComponent(-dy, width, lengthSquared, nIsAway),
             RoundComponent(dx, width, lengthSquared, nIsAway)};
    Corner m{RoundComponent(dy, width, lengthSquared, !nIsAway),
             RoundComponent(-dx, width, lengthSquared, !nIsAway)};
    Corner corners[4] = {{from.x + n.x, from.y + n.y},
                         {to.x + n.x, to.y + n.y},
                         {to.x + m.x, to.y + m.y},
                         {from.x + m.x, from.y + m.y}};
    int64_t top = corners[0].y;
    int64_t bottom = corners[0].y;
    for (const Corner& corner : corners) {
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    top = std::max(top, coverage.First());
    bottom = std::min(bottom, coverage.Last());
    for (int64_t y = top; y < bottom; ++y) {
        int64_t crossings[4];
        int count = 0;
        for (int i = 0; i < 4; ++i) {
            Corner a = corners[i];
            Corner b = corners[(i + 1) % 4];
            if (a.y == b.y || y < std::min(a.y, b.y) || y >= std::max(a.y, b.y)) {
                continue;
            }
            // Kept in order as they come: at most four.
            int64_t crossing = CrossingCeiling(a, b, y);
            int at = count++;
            while (at > 0 && crossings[at - 1] > crossing) {
                crossings[at] = crossings[at - 1];
                --at;
            }
            crossings[at] = crossing;
        }
        for (int i = 0; i + 1 < count; i += 2) {
            coverage.Add(y, crossings[i], crossings[i + 1]);
        }
    }
}

void AddDisc(POINT centre, int width, const CurvedShape& disc, RowCoverage& coverage) {
    int64_t left = int64_t{centre.x} - width / 2;
    int64_t top = int64_t{centre.y} - width / 2;
    int64_t first = std::max<int64_t>(top, coverage.First());
    int64_t last = std::min<int64_t>(top + static_cast<int64_t>(disc.rows.size()), coverage.Last());
    for (int64_t y = first; y < last; ++y) {
        const RowRun& run = disc.rows[static_cast<size_t>(y - top)];
        coverage.Add(y, left + run.left, left + run.right);
    }
}

} // namespace

void StrokeWidePath(const POINT* points, int count, bool closed, int width, const RECT& clip,
                    SpanSink& sink) {
    if (!points || count <= 0 || clip.left >= clip.right || clip.top >= clip.bottom) {
        return;
    }
    width = std::clamp(width, 1, MaxPenWidth);
    int64_t top = points[0].y;
    int64_t bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
        top = std::min<int64_t>(top, points[i].y);
        bottom = std::max<int64_t>(bottom, points[i].y);
    }
    // Nothing reaches further than the width from the path.
    RowCoverage coverage(clip, top - width, bottom + width + 1);
    if (coverage.First() >= coverage.Last()) {
        return;
    }
    CurvedShape disc;
    if (width == 1) {
        disc.rows.assign(1, RowRun{0, 1});
    } else {
        disc = EllipseShape(RECT{0, 0, width, width});
    }
    for (int i = 0; i + 1 < count; ++i) {
        AddSegment(points[i], points[i + 1], width, coverage);
    }
    if (closed && count > 2) {
        AddSegment(points[count - 1], points[0], width, coverage);
    }
    for (int i = 0; i < count; ++i) {
        AddDisc(points[i], width, disc, coverage);
    }
    coverage.Send(sink);
}

} // namespace win::gdi
