// The polygon scan against the rule it implements, pixel by pixel: pixel (x, y) is inside
// when the crossings of row y at or left of x (an edge covering rows top..bottom - 1
// crosses row y at topX + ceil((y - top) * dx / dy)) are odd in number (ALTERNATE) or
// wind to other than zero (WINDING). Random polygons of few and of many edges, close
// together (crossings counted per column) and spread out (crossings sorted), with the rows
// asked for cut at random.
#include "platform/gdi/gdi.h"
#include "platform/gdi/scan_polygon.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using namespace win;

using Pixels = std::set<std::pair<int64_t, int64_t>>;

int64_t CeilDiv(int64_t a, int64_t b) {
    return a / b + ((a % b != 0 && (a < 0) == (b < 0)) ? 1 : 0);
}

Pixels ByTheRule(const std::vector<POINT>& points, int fillMode, int64_t firstRow, int64_t endRow) {
    Pixels inside;
    int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
    for (const POINT& p : points) {
        minX = std::min<int64_t>(minX, p.x);
        maxX = std::max<int64_t>(maxX, p.x);
        minY = std::min<int64_t>(minY, p.y);
        maxY = std::max<int64_t>(maxY, p.y);
    }
    for (int64_t y = std::max(minY, firstRow); y < std::min(maxY, endRow); ++y) {
        std::vector<std::pair<int64_t, int>> crossings;
        for (size_t i = 0; i < points.size(); ++i) {
            POINT a = points[i];
            POINT b = points[(i + 1) % points.size()];
            if (a.y == b.y) {
                continue;
            }
            const int direction = a.y < b.y ? 1 : -1;
            if (a.y > b.y) {
                std::swap(a, b);
            }
            if (y < a.y || y >= b.y) {
                continue;
            }
            crossings.emplace_back(a.x + CeilDiv((y - a.y) * (int64_t{b.x} - a.x), b.y - a.y),
                                   direction);
        }
        for (int64_t x = minX; x <= maxX; ++x) {
            int count = 0;
            int winding = 0;
            for (const auto& [at, direction] : crossings) {
                if (at <= x) {
                    ++count;
                    winding += direction;
                }
            }
            if (fillMode == WINDING ? winding != 0 : (count & 1) != 0) {
                inside.emplace(x, y);
            }
        }
    }
    return inside;
}

class Collect final : public gdi::RowSink {
public:
    bool Rows(int32_t top, int32_t bottom, std::span<const gdi::RegionSpan> spans) override {
        for (int32_t y = top; y < bottom; ++y) {
            for (const gdi::RegionSpan& span : spans) {
                EXPECT_LT(span.left, span.right);
                for (int32_t x = span.left; x < span.right; ++x) {
                    pixels.emplace(x, y);
                }
            }
        }
        return true;
    }
    Pixels pixels;
};

TEST(ScanPolygon, EveryPixelFollowsTheFillRule) {
    std::mt19937 random(20261221);
    for (int round = 0; round < 240; ++round) {
        const int count = round % 4 == 0 ? 100 + round : 3 + round % 17;
        const int spread = round % 3 == 0 ? 400 : 40;
        std::uniform_int_distribution<int> coordinate(-spread / 4, spread);
        std::vector<POINT> points;
        for (int i = 0; i < count; ++i) {
            points.push_back(
                POINT{coordinate(random), coordinate(random) / (round % 5 == 0 ? 8 : 1)});
        }
        const int fillMode = round % 2 ? WINDING : ALTERNATE;
        const int64_t firstRow = round % 7 == 0 ? coordinate(random) : INT32_MIN;
        const int64_t endRow = round % 11 == 0 ? coordinate(random) : INT32_MAX;
        Collect scanned;
        ASSERT_TRUE(gdi::ScanPolygon(points, fillMode, static_cast<int32_t>(firstRow),
                                     static_cast<int32_t>(endRow), scanned));
        ASSERT_EQ(scanned.pixels, ByTheRule(points, fillMode, firstRow, endRow))
            << "round " << round << ", " << count << " points";
    }
}

} // namespace
