#include "platform/gdi/wide_pen.h"

#include "platform/gdi/scan_curve.h"
#include "platform/gdi/scan_ellipse.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

namespace win::gdi {
namespace {

// The pixels of a clip rectangle that a stroke covers, sent as runs so that each pixel
// is sent once. A stroke's box of moderate area is kept as one bit a pixel; a larger one
// as sorted, disjoint runs per row.
class RowCoverage {
public:
    RowCoverage(const RECT& clip, int64_t left, int64_t top, int64_t right, int64_t bottom)
        : left(std::max<int64_t>(left, clip.left)), right(std::min<int64_t>(right, clip.right)),
          first(std::max<int64_t>(top, clip.top)), last(std::min<int64_t>(bottom, clip.bottom)) {
        if (first >= last || this->left >= this->right) {
            last = first;
            return;
        }
        size_t rowCount = static_cast<size_t>(last - first);
        wordsPerRow = static_cast<size_t>((this->right - this->left + 63) / 64);
        if (wordsPerRow * rowCount <= MaxBitWords) {
            bits.assign(wordsPerRow * rowCount, 0);
        } else {
            runs.resize(rowCount);
        }
    }

    int64_t First() const { return first; }
    int64_t Last() const { return last; }

    void Add(int64_t y, int64_t from, int64_t to) {
        from = std::max(from, left);
        to = std::min(to, right);
        if (y < first || y >= last || from >= to) {
            return;
        }
        if (!bits.empty()) {
            SetBits(static_cast<size_t>(y - first), static_cast<size_t>(from - left),
                    static_cast<size_t>(to - left));
        } else {
            AddRun(runs[static_cast<size_t>(y - first)],
                   RowRun{static_cast<int32_t>(from), static_cast<int32_t>(to)});
        }
    }

    void Send(SpanSink& sink) const {
        if (!bits.empty()) {
            SendBits(sink);
            return;
        }
        for (size_t i = 0; i < runs.size(); ++i) {
            for (const RowRun& run : runs[i]) {
                sink.FillSpan(static_cast<int>(first + static_cast<int64_t>(i)), run.left,
                              run.right);
            }
        }
    }

private:
    static constexpr size_t MaxBitWords = size_t{1} << 18;

    void SetBits(size_t row, size_t from, size_t to) {
        uint64_t* words = bits.data() + row * wordsPerRow;
        size_t firstWord = from / 64;
        size_t lastWord = (to - 1) / 64;
        uint64_t head = ~uint64_t{0} << (from % 64);
        uint64_t tail = ~uint64_t{0} >> (63 - (to - 1) % 64);
        if (firstWord == lastWord) {
            words[firstWord] |= head & tail;
            return;
        }
        words[firstWord] |= head;
        for (size_t i = firstWord + 1; i < lastWord; ++i) {
            words[i] = ~uint64_t{0};
        }
        words[lastWord] |= tail;
    }

    void SendBits(SpanSink& sink) const {
        const size_t width = static_cast<size_t>(right - left);
        for (size_t row = 0; row < static_cast<size_t>(last - first); ++row) {
            const uint64_t* words = bits.data() + row * wordsPerRow;
            size_t x = 0;
            while (x < width) {
                // The next set bit, then the next clear one.
                size_t start = NextBit(words, x, width, true);
                if (start >= width) {
                    break;
                }
                size_t end = NextBit(words, start, width, false);
                sink.FillSpan(static_cast<int>(first + static_cast<int64_t>(row)),
                              static_cast<int>(left + static_cast<int64_t>(start)),
                              static_cast<int>(left + static_cast<int64_t>(end)));
                x = end;
            }
        }
    }

    // The first position from x on whose bit is set (set) or clear (!set), or width.
    static size_t NextBit(const uint64_t* words, size_t x, size_t width, bool set) {
        while (x < width) {
            uint64_t word = set ? words[x / 64] : ~words[x / 64];
            word &= ~uint64_t{0} << (x % 64);
            if (word != 0) {
                return std::min(width, (x / 64) * 64 + static_cast<size_t>(std::countr_zero(word)));
            }
            x = (x / 64 + 1) * 64;
        }
        return width;
    }

    static void AddRun(std::vector<RowRun>& row, RowRun added) {
        // Runs are sorted and apart; the new one swallows those it touches.
        auto begin = std::lower_bound(row.begin(), row.end(), added.left,
                                      [](const RowRun& run, int32_t x) { return run.right < x; });
        auto end = begin;
        while (end != row.end() && end->left <= added.right) {
            added.left = std::min(added.left, end->left);
            added.right = std::max(added.right, end->right);
            ++end;
        }
        if (begin == end) {
            row.insert(begin, added);
        } else {
            *begin = added;
            row.erase(begin + 1, end);
        }
    }

    int64_t left;
    int64_t right;
    int64_t first;
    int64_t last;
    size_t wordsPerRow = 0;
    std::vector<uint64_t> bits;
    std::vector<std::vector<RowRun>> runs;
};

// Exact roundings of t = magnitude / (2 * sqrt(lengthSquared)), magnitude >= 0. For a
// slanted segment, a t that is exactly a whole number or a half (a segment whose length is
// a whole number, as 3-4-5) counts as just past it, as the reference rounds such offsets:
// its halves round away from zero and its ceiling of a whole number is the next one.
class HalfWidthOffset {
public:
    HalfWidthOffset(int64_t magnitude, int64_t lengthSquared, bool slanted)
        : squared(Int128{magnitude} * magnitude), lengthSquared(lengthSquared),
          estimate(static_cast<double>(magnitude) /
                   (2.0 * std::sqrt(static_cast<double>(lengthSquared)))),
          exactIsPast(slanted && magnitude != 0) {}

    // ceil(t): the least k >= 0 with (2k)^2 L^2 >= a^2 (> for an exact t taken as past).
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
    // c * L >= a (> when an exact t counts as past it), and c * L <= a, for c >= 0 (c = 2k
    // or an odd number).
    bool AtLeast(int64_t c) const {
        const Int128 product = Int128{c} * c * lengthSquared;
        return exactIsPast ? product > squared : product >= squared;
    }
    bool AtMost(int64_t c) const { return c <= 0 || Int128{c} * c * lengthSquared <= squared; }

    Int128 squared;
    int64_t lengthSquared;
    double estimate;
    bool exactIsPast;
};

// One component (numerator * width / (2 * length)) of a segment's offset, rounded.
int64_t RoundComponent(int64_t numerator, int width, int64_t lengthSquared, bool slanted,
                       bool away) {
    int64_t magnitude = (numerator < 0 ? -numerator : numerator) * width;
    HalfWidthOffset offset(magnitude, lengthSquared, slanted);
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

// One run of a segment's parallelogram: row y, columns left to right - 1.
struct SegmentRun {
    int64_t y;
    int64_t left;
    int64_t right;
};

// The runs of the parallelogram of the segment from (0, 0) to (dx, dy) in the rows
// [firstRow, endRow), each passed to emit. Every rounding in it is exact, so the
// parallelogram of a segment from a point p is this one moved by p.
template <class Emit>
void ScanSegment(int64_t dx, int64_t dy, int width, int64_t firstRow, int64_t endRow, Emit&& emit) {
    if (dx == 0 && dy == 0) {
        return;
    }
    int64_t lengthSquared = dx * dx + dy * dy;
    // n = (-dy, dx) scaled; the side whose offset points right, or down, rounds away.
    bool nIsAway = -dy > 0 || (dy == 0 && dx > 0);
    bool slanted = dx != 0 && dy != 0;
    Corner n{RoundComponent(-dy, width, lengthSquared, slanted, nIsAway),
             RoundComponent(dx, width, lengthSquared, slanted, nIsAway)};
    Corner m{RoundComponent(dy, width, lengthSquared, slanted, !nIsAway),
             RoundComponent(-dx, width, lengthSquared, slanted, !nIsAway)};
    Corner corners[4] = {{n.x, n.y}, {dx + n.x, dy + n.y}, {dx + m.x, dy + m.y}, {m.x, m.y}};
    int64_t top = corners[0].y;
    int64_t bottom = corners[0].y;
    for (const Corner& corner : corners) {
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    top = std::max(top, firstRow);
    bottom = std::min(bottom, endRow);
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
            emit(SegmentRun{y, crossings[i], crossings[i + 1]});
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

void AddSegment(POINT from, POINT to, int width, RowCoverage& coverage) {
    ScanSegment(int64_t{to.x} - from.x, int64_t{to.y} - from.y, width, coverage.First() - from.y,
                coverage.Last() - from.y, [&](const SegmentRun& run) {
                    coverage.Add(from.y + run.y, from.x + run.left, from.x + run.right);
                });
}

// What a stroke covers, added point by point: the disc at a point and the parallelogram
// of the segment from it to the next point. A path through neighbouring pixels, as the
// outline of a curved figure is, steps in eight directions only; for a pen no wider than
// a cast member, the disc and the parallelogram of each direction are worked out once, as
// merged runs relative to the point, and moved to every point that steps that way.
class StrokeCoverage {
public:
    StrokeCoverage(int width, RowCoverage& coverage) : width(width), coverage(coverage) {
        if (width == 1) {
            disc.rows.assign(1, RowRun{0, 1});
        } else {
            disc = EllipseShape(RECT{0, 0, width, width});
        }
    }

    // The disc at point.
    void AddPoint(POINT point) { AddDisc(point, width, disc, coverage); }

    // The disc at from and the parallelogram from it to to.
    void AddStep(POINT from, POINT to) {
        int64_t dx = int64_t{to.x} - from.x;
        int64_t dy = int64_t{to.y} - from.y;
        if (std::abs(dx) > 1 || std::abs(dy) > 1 || width > MaxStampWidth) {
            AddDisc(from, width, disc, coverage);
            AddSegment(from, to, width, coverage);
            return;
        }
        for (const SegmentRun& run : Stamp(dx, dy)) {
            coverage.Add(from.y + run.y, from.x + run.left, from.x + run.right);
        }
    }

private:
    static constexpr int MaxStampWidth = 256;

    const std::vector<SegmentRun>& Stamp(int64_t dx, int64_t dy) {
        Step& step = steps[static_cast<size_t>((dy + 1) * 3 + dx + 1)];
        if (step.known) {
            return step.runs;
        }
        std::vector<SegmentRun> runs;
        for (size_t i = 0; i < disc.rows.size(); ++i) {
            const RowRun& run = disc.rows[i];
            if (run.left < run.right) {
                int64_t y = static_cast<int64_t>(i) - width / 2;
                runs.push_back(
                    SegmentRun{y, int64_t{run.left} - width / 2, int64_t{run.right} - width / 2});
            }
        }
        ScanSegment(dx, dy, width, INT64_MIN, INT64_MAX,
                    [&](const SegmentRun& run) { runs.push_back(run); });
        std::sort(runs.begin(), runs.end(), [](const SegmentRun& a, const SegmentRun& b) {
            return a.y != b.y ? a.y < b.y : a.left < b.left;
        });
        // Runs of one row that overlap or touch become one.
        for (const SegmentRun& run : runs) {
            if (run.left >= run.right) {
                continue;
            }
            if (!step.runs.empty() && step.runs.back().y == run.y &&
                step.runs.back().right >= run.left) {
                step.runs.back().right = std::max(step.runs.back().right, run.right);
            } else {
                step.runs.push_back(run);
            }
        }
        step.known = true;
        return step.runs;
    }

    struct Step {
        bool known = false;
        std::vector<SegmentRun> runs;
    };
    int width;
    RowCoverage& coverage;
    CurvedShape disc;
    std::array<Step, 9> steps;
};

} // namespace

void StrokeWidePath(const POINT* points, int count, bool closed, int width, const RECT& clip,
                    SpanSink& sink) {
    if (!points || count <= 0 || clip.left >= clip.right || clip.top >= clip.bottom) {
        return;
    }
    width = std::clamp(width, 1, MaxPenWidth);
    int64_t left = points[0].x;
    int64_t right = points[0].x;
    int64_t top = points[0].y;
    int64_t bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
        left = std::min<int64_t>(left, points[i].x);
        right = std::max<int64_t>(right, points[i].x);
        top = std::min<int64_t>(top, points[i].y);
        bottom = std::max<int64_t>(bottom, points[i].y);
    }
    // Nothing reaches further than the width from the path.
    RowCoverage coverage(clip, left - width, top - width, right + width + 1, bottom + width + 1);
    if (coverage.First() >= coverage.Last()) {
        return;
    }
    StrokeCoverage stroke(width, coverage);
    for (int i = 0; i < count; ++i) {
        // The closing segment goes back from the last point to the first.
        if (i + 1 < count) {
            stroke.AddStep(points[i], points[i + 1]);
        } else if (closed && count > 2) {
            stroke.AddStep(points[i], points[0]);
        } else {
            stroke.AddPoint(points[i]);
        }
    }
    coverage.Send(sink);
}

} // namespace win::gdi
