#include "platform/gdi/scan_roundrect.h"

#include "platform/gdi/scan_ellipse.h"

#include <algorithm>

namespace win::gdi {
namespace {

struct CornerSize {
    int64_t width = 0;
    int64_t height = 0;
    bool square = true;
};

CornerSize Corner(int64_t boxWidth, int64_t boxHeight, int64_t cornerWidth, int64_t cornerHeight) {
    CornerSize corner;
    corner.width = std::min(cornerWidth < 0 ? -cornerWidth : cornerWidth, boxWidth);
    corner.height = std::min(cornerHeight < 0 ? -cornerHeight : cornerHeight, boxHeight);
    corner.square = corner.width <= 2 || corner.height <= 2;
    return corner;
}

CurvedShape Box(const RECT& box, int64_t width, int64_t height) {
    CurvedShape shape;
    shape.box = box;
    if (width > 0 && height > 0) {
        shape.rows.assign(static_cast<size_t>(height), RowRun{0, static_cast<int32_t>(width)});
    }
    return shape;
}

} // namespace

CurvedShape RoundRectShape(const RECT& box, int64_t cornerWidth, int64_t cornerHeight) {
    int64_t width = int64_t{box.right} - box.left;
    int64_t height = int64_t{box.bottom} - box.top;
    if (width <= 0 || height <= 0 || (width == 1 && height == 1)) {
        return Box(box, 0, 0);
    }
    CornerSize corner = Corner(width, height, cornerWidth, cornerHeight);
    CurvedShape shape = Box(box, width, height);
    if (corner.square) {
        return shape;
    }
    CurvedShape ellipse = PointedEllipseShape(
        RECT{0, 0, static_cast<LONG>(corner.width), static_cast<LONG>(corner.height)});
    for (int64_t row = 0; row < corner.height; ++row) {
        const RowRun& run = ellipse.rows[static_cast<size_t>(row)];
        int64_t target = 2 * row < corner.height ? row : height - corner.height + row;
        shape.rows[static_cast<size_t>(target)] =
            RowRun{run.left, static_cast<int32_t>(width - corner.width + run.right)};
    }
    return shape;
}

CurvedShape NullPenRoundRectShape(const RECT& box, int64_t cornerWidth, int64_t cornerHeight) {
    int64_t width = int64_t{box.right} - box.left;
    int64_t height = int64_t{box.bottom} - box.top;
    if (width <= 0 || height <= 0) {
        return Box(box, 0, 0);
    }
    if (Corner(width, height, cornerWidth, cornerHeight).square) {
        return Box(box, width - 1, height - 1);
    }
    return RoundRectShape(box, cornerWidth, cornerHeight);
}

} // namespace win::gdi
