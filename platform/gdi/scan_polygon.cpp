// Polygon interiors, row by row. An edge covers the rows from its upper end to just
// above its lower end; on row y it crosses at the exact x of the edge there, and the
// pixels from ceil(left crossing) up to, not including, ceil(right crossing) are inside.
// Where every edge crossing a stretch of rows is vertical, the rows are identical and go
// out as one band, so tall rectangles cost no more than short ones. Edges are taken in and
// let go as the scan passes their ends, rows outside those asked for are never visited,
// and a row costs its crossings (and the columns they span, when those are few), never
// the number of times the edges cross one another, so a zigzag of thousands of edges
// scans in time about proportional to its crossings. Going down a row, each crossing
// steps by the edge's slope without a division.
#include "platform/gdi/scan_polygon.h"

#include "platform/gdi/gdi.h"

#include <algorithm>
#include <vector>

namespace win::gdi {
namespace {

struct Edge {
    int64_t topX = 0;
    int64_t top = 0;    // first row
    int64_t bottom = 0; // one past the last row
    int64_t dx = 0;     // x change from top to bottom end
    int64_t dy = 0;     // bottom - top, > 0
    int direction = 0;  // +1 downward in point order, -1 upward
};

int64_t CeilDiv(int64_t a, int64_t b) {
    int64_t quotient = a / b;
    return (a % b != 0 && (a < 0) == (b < 0)) ? quotient + 1 : quotient;
}

// Where an edge crosses the rows y, y + 1, ...: topX + ceil((y - top) * dx / dy), kept as
// quotient and remainder so that going down a row needs no division.
class EdgeCrossing {
public:
    EdgeCrossing(const Edge& edge, int64_t y)
        : topX(edge.topX), dy(edge.dy), direction(edge.direction) {
        int64_t numerator = (y - edge.top) * edge.dx;
        quotient = CeilDiv(numerator, dy);
        remainder = quotient * dy - numerator;
        stepQuotient = edge.dx / dy;
        stepRemainder = edge.dx % dy;
        if (stepRemainder < 0) {
            stepRemainder += dy;
            --stepQuotient;
        }
    }

    int64_t X() const { return topX + quotient; }
    int Direction() const { return direction; }

    void NextRow() {
        remainder -= stepRemainder;
        const int64_t carry = remainder < 0 ? 1 : 0;
        remainder += carry * dy;
        quotient += stepQuotient + carry;
    }

private:
    int64_t topX;
    int64_t dy;
    int direction;
    int64_t quotient = 0;      // the crossing's offset from topX, rounded up
    int64_t remainder = 0;     // quotient * dy less the exact offset times dy: 0 to dy - 1
    int64_t stepQuotient = 0;  // floor(dx / dy)
    int64_t stepRemainder = 0; // dx - stepQuotient * dy
};

class Scanner {
public:
    Scanner(std::span<const POINT> points, int mode) : fillMode(mode) {
        size_t count = points.size();
        for (size_t i = 0; i < count; ++i) {
            POINT a = points[i];
            POINT b = points[(i + 1) % count];
            if (a.y == b.y) {
                continue;
            }
            Edge edge;
            edge.direction = a.y < b.y ? 1 : -1;
            if (a.y > b.y) {
                std::swap(a, b);
            }
            edge.topX = a.x;
            edge.top = a.y;
            edge.bottom = b.y;
            edge.dx = int64_t{b.x} - a.x;
            edge.dy = int64_t{b.y} - a.y;
            edges.push_back(edge);
            rowsOfVertices.push_back(edge.top);
            rowsOfVertices.push_back(edge.bottom);
        }
        std::sort(edges.begin(), edges.end(),
                  [](const Edge& a, const Edge& b) { return a.top < b.top; });
        std::sort(rowsOfVertices.begin(), rowsOfVertices.end());
        rowsOfVertices.erase(std::unique(rowsOfVertices.begin(), rowsOfVertices.end()),
                             rowsOfVertices.end());
    }

    bool Run(int64_t firstRow, int64_t endRow, RowSink& sink) {
        // The stretches between vertex rows that reach the rows asked for; those above are
        // passed over at once, and the scan ends at the first one below.
        size_t k = static_cast<size_t>(
            std::upper_bound(rowsOfVertices.begin(), rowsOfVertices.end(), firstRow) -
            rowsOfVertices.begin());
        k = k > 0 ? k - 1 : 0;
        if (k + 1 >= rowsOfVertices.size()) {
            return true;
        }
        // The edges crossing the current stretch, kept from stretch to stretch: edges are
        // sorted by their upper end, and each is taken in once and let go once.
        std::vector<const Edge*> crossing;
        size_t nextEdge = 0;
        for (; k + 1 < rowsOfVertices.size() && rowsOfVertices[k] < endRow; ++k) {
            const int64_t stretchTop = rowsOfVertices[k];
            for (; nextEdge < edges.size() && edges[nextEdge].top <= stretchTop; ++nextEdge) {
                crossing.push_back(&edges[nextEdge]);
            }
            std::erase_if(crossing, [&](const Edge* edge) { return edge->bottom <= stretchTop; });
            const int64_t top = std::max(stretchTop, firstRow);
            const int64_t bottom = std::min(rowsOfVertices[k + 1], endRow);
            if (top >= bottom) {
                continue;
            }
            active.clear();
            bool allVertical = true;
            for (const Edge* edge : crossing) {
                active.emplace_back(*edge, top);
                allVertical = allVertical && edge->dx == 0;
            }
            if (allVertical) {
                if (!Row(top, bottom, sink)) {
                    return false;
                }
                continue;
            }
            for (int64_t y = top; y < bottom; ++y) {
                if (!Row(y, y + 1, sink)) {
                    return false;
                }
                for (EdgeCrossing& edgeCrossing : active) {
                    edgeCrossing.NextRow();
                }
            }
        }
        return true;
    }

private:
    // The spans of a row from its crossings, in any order. Pixel x is inside when the
    // crossings at or left of x are odd in number (ALTERNATE) or wind to other than zero
    // (WINDING). Where the crossings lie close together, as the many edges of a small
    // figure do, they are counted per column; otherwise sorted.
    bool Row(int64_t y, int64_t endY, RowSink& sink) {
        spans.clear();
        if (active.size() < 2) {
            return true;
        }
        if (active.size() == 2) {
            // The row of a convex figure: its two crossings wind in opposite directions, so
            // in either mode the pixels between them are inside.
            const int64_t left = std::min(active[0].X(), active[1].X());
            const int64_t right = std::max(active[0].X(), active[1].X());
            if (left == right) {
                return true;
            }
            spans.push_back(RegionSpan{static_cast<int32_t>(left), static_cast<int32_t>(right)});
            return sink.Rows(static_cast<int32_t>(y), static_cast<int32_t>(endY), spans);
        }
        int64_t minX = INT64_MAX;
        int64_t maxX = INT64_MIN;
        for (const EdgeCrossing& crossing : active) {
            minX = std::min(minX, crossing.X());
            maxX = std::max(maxX, crossing.X());
        }
        if (maxX - minX <= 4 * static_cast<int64_t>(active.size()) + 64) {
            CountedRow(minX, maxX);
        } else {
            SortedRow();
        }
        if (spans.empty()) {
            return true;
        }
        return sink.Rows(static_cast<int32_t>(y), static_cast<int32_t>(endY), spans);
    }

    void CountedRow(int64_t minX, int64_t maxX) {
        marks.assign(static_cast<size_t>(maxX - minX + 1), 0);
        for (const EdgeCrossing& crossing : active) {
            marks[static_cast<size_t>(crossing.X() - minX)] +=
                fillMode == WINDING_MODE ? crossing.Direction() : 1;
        }
        int64_t count = 0;
        bool inside = false;
        int64_t start = 0;
        for (size_t i = 0; i < marks.size(); ++i) {
            if (marks[i] == 0) {
                continue;
            }
            count += marks[i];
            const bool now = fillMode == WINDING_MODE ? count != 0 : (count & 1) != 0;
            if (now && !inside) {
                start = minX + static_cast<int64_t>(i);
            } else if (!now && inside) {
                AddSpan(start, minX + static_cast<int64_t>(i));
            }
            inside = now;
        }
    }

    void SortedRow() {
        // Which of two equal crossings comes first makes no difference to the spans.
        std::sort(active.begin(), active.end(),
                  [](const EdgeCrossing& a, const EdgeCrossing& b) { return a.X() < b.X(); });
        int winding = 0;
        for (size_t i = 0; i + 1 < active.size(); ++i) {
            bool inside;
            if (fillMode == WINDING_MODE) {
                winding += active[i].Direction();
                inside = winding != 0;
            } else {
                inside = (i % 2) == 0;
            }
            const int64_t left = active[i].X();
            const int64_t right = active[i + 1].X();
            if (inside && left < right) {
                AddSpan(left, right);
            }
        }
    }

    void AddSpan(int64_t left, int64_t right) {
        if (!spans.empty() && spans.back().right >= left) {
            spans.back().right = static_cast<int32_t>(std::max<int64_t>(spans.back().right, right));
            return;
        }
        spans.push_back(RegionSpan{static_cast<int32_t>(left), static_cast<int32_t>(right)});
    }

    static constexpr int WINDING_MODE = WINDING;
    const int fillMode;
    std::vector<Edge> edges;
    std::vector<int64_t> rowsOfVertices;
    std::vector<EdgeCrossing> active;
    std::vector<RegionSpan> spans;
    std::vector<int32_t> marks; // per column of a counted row: crossings, or their windings
};

} // namespace

bool ScanPolygon(std::span<const POINT> points, int fillMode, int32_t firstRow, int32_t endRow,
                 RowSink& sink) {
    if (points.size() < 3) {
        return true;
    }
    Scanner scanner(points, fillMode);
    return scanner.Run(firstRow, endRow, sink);
}

} // namespace win::gdi
