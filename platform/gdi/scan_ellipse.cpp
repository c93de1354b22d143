#include "platform/gdi/scan_ellipse.h"

#include <algorithm>

namespace win::gdi {
namespace {

class Residual {
public:
    Residual(int64_t doubledWidth, int64_t doubledHeight)
        : widthSquared(Int128{doubledWidth} * doubledWidth),
          heightSquared(Int128{doubledHeight} * doubledHeight) {}

    // |H^2 X^2 + W^2 Y^2 - W^2 H^2|
    Int128 operator()(int64_t x, int64_t y) const {
        Int128 value = heightSquared * (Int128{x} * x) + widthSquared * (Int128{y} * y) -
                       widthSquared * heightSquared;
        return value < 0 ? -value : value;
    }

private:
    Int128 widthSquared;
    Int128 heightSquared;
};

// A box covered entirely, or its first columns and rows.
CurvedShape FullBox(const RECT& box, int64_t width, int64_t height) {
    CurvedShape shape;
    shape.box = box;
    if (width > 0 && height > 0) {
        shape.rows.assign(static_cast<size_t>(height), RowRun{0, static_cast<int32_t>(width)});
    }
    return shape;
}

} // namespace

std::vector<int32_t> EllipseQuadrant(int64_t doubledWidth, int64_t doubledHeight) {
    const int64_t w = doubledWidth;
    const int64_t h = doubledHeight;
    const Residual residual(w, h);
    const int64_t innermostX = w % 2;
    const int64_t lowestY = h % 2;
    std::vector<int32_t> halfWidths(static_cast<size_t>((h - lowestY) / 2 + 1), -1);

    // Steep part: row by row from the widest row.
    int64_t x = w;
    int64_t y = lowestY;
    halfWidths[0] = static_cast<int32_t>(x);
    while (y + 2 <= h) {
        int64_t next = x;
        while (next - 2 >= innermostX && residual(next, y + 2) >= residual(next - 2, y + 2)) {
            next -= 2;
        }
        if (x - next > 2) {
            break;
        }
        y += 2;
        x = next;
        halfWidths[static_cast<size_t>((y - lowestY) / 2)] = static_cast<int32_t>(x);
    }

    // Flat part: column by column towards the middle; each row takes the first (widest)
    // column that reaches it.
    int64_t filled = y;
    int64_t columnTop = y;
    for (int64_t column = x - 2; column >= innermostX; column -= 2) {
        while (columnTop + 2 <= h &&
               residual(column, columnTop + 2) <= residual(column, columnTop)) {
            columnTop += 2;
        }
        for (; filled + 2 <= columnTop; filled += 2) {
            halfWidths[static_cast<size_t>((filled + 2 - lowestY) / 2)] =
                static_cast<int32_t>(column);
        }
    }
    for (int32_t& value : halfWidths) {
        if (value < 0) {
            value = static_cast<int32_t>(innermostX);
        }
    }
    return halfWidths;
}

// The narrowest ellipse whose tips are left out, by the way it is drawn. Ellipse and
// Arc's outline leave out the tips of ellipses from five and four pixels wide; narrower
// ones, and the corners of rounded rectangles, keep them. The reference draws the tips of
// 3- and 4-pixel-wide ellipses differently from one run to the next (see
// docs/gdi-fidelity.md).
int64_t MinBluntWidth(EllipseTips tips) {
    switch (tips) {
    case EllipseTips::Figure:
        return 5;
    case EllipseTips::Arc:
        return 4;
    case EllipseTips::Pointed:
        break;
    }
    return INT64_MAX;
}

CurvedShape EllipseShape(const RECT& box, EllipseTips tips) {
    int64_t width = int64_t{box.right} - box.left;
    int64_t height = int64_t{box.bottom} - box.top;
    if (width <= 0 || height <= 0 || (width == 1 && height == 1)) {
        CurvedShape empty;
        empty.box = box;
        return empty;
    }
    if (width <= 2 || height <= 2) {
        CurvedShape shape = FullBox(box, width, height);
        if (tips == EllipseTips::Arc && width <= 2 && height > 2) {
            // The outline an arc follows in a box one or two pixels wide is its middle
            // row or rows alone.
            for (int64_t row = 0; row < height; ++row) {
                if (row != (height - 1) / 2 && row != height / 2) {
                    shape.rows[static_cast<size_t>(row)] = RowRun{};
                }
            }
        }
        return shape;
    }
    const int64_t w = width - 1;
    const int64_t h = height - 1;
    std::vector<int32_t> quadrant = EllipseQuadrant(w, h);
    CurvedShape shape;
    shape.box = box;
    shape.rows.resize(static_cast<size_t>(height));
    // A tall ellipse whose two outermost rows would be equally wide ends at the inner one:
    // the top and bottom rows stay empty.
    const bool bluntTips = width >= MinBluntWidth(tips) && quadrant.size() >= 2 &&
                           quadrant[quadrant.size() - 1] == quadrant[quadrant.size() - 2];
    for (int64_t row = 0; row < height; ++row) {
        if (bluntTips && (row == 0 || row == height - 1)) {
            continue;
        }
        int64_t distance = h - 2 * row;
        distance = distance < 0 ? -distance : distance;
        int64_t halfWidth = quadrant[static_cast<size_t>((distance - h % 2) / 2)];
        shape.rows[static_cast<size_t>(row)] =
            RowRun{static_cast<int32_t>((w - halfWidth) / 2),
                   static_cast<int32_t>((w + halfWidth) / 2 + 1)};
    }
    return shape;
}

CurvedShape NullPenEllipseShape(const RECT& box) {
    int64_t width = int64_t{box.right} - box.left;
    int64_t height = int64_t{box.bottom} - box.top;
    if (width <= 2 || height <= 2) {
        return FullBox(box, width - 1, height - 1);
    }
    return EllipseShape(box);
}

} // namespace win::gdi
