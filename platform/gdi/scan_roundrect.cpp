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

namespace {

// How the tip rows of corners at least MinBluntCornerWidth wide, whose two outermost rows
// come out equally wide, are taken.
enum class Tips {
    Blunt,   // left out: the outline ends at the inner row
    Trimmed, // kept less their end pixels: what the brush covers
};

// The narrowest corner whose tips are blunt. Narrower corners keep them: the reference
// draws those differently from one run to the next (see docs/gdi-fidelity.md).
constexpr int64_t MinBluntCornerWidth = 4;

CurvedShape RoundRectRows(const RECT& box, int64_t cornerWidth, int64_t cornerHeight, Tips tips) {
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
    CurvedShape ellipse =
        EllipseShape(RECT{0, 0, static_cast<LONG>(corner.width), static_cast<LONG>(corner.height)},
                     EllipseTips::Pointed);
    const RowRun& tip = ellipse.rows.front();
    const RowRun& inner = ellipse.rows[1];
    const bool blunt =
        corner.width >= MinBluntCornerWidth && tip.right - tip.left == inner.right - inner.left;
    for (int64_t row = 0; row < corner.height; ++row) {
        const RowRun& run = ellipse.rows[static_cast<size_t>(row)];
        int64_t target = 2 * row < corner.height ? row : height - corner.height + row;
        RowRun& out = shape.rows[static_cast<size_t>(target)];
        out = RowRun{run.left, static_cast<int32_t>(width - corner.width + run.right)};
        if (blunt && (row == 0 || row == corner.height - 1)) {
            out = tips == Tips::Blunt ? RowRun{} : RowRun{out.left + 1, out.right - 1};
        }
    }
    return shape;
}

} // namespace

CurvedShape RoundRectShape(const RECT& box, int64_t cornerWidth, int64_t cornerHeight) {
    return RoundRectRows(box, cornerWidth, cornerHeight, Tips::Blunt);
}

CurvedShape RoundRectFillShape(const RECT& box, int64_t cornerWidth, int64_t cornerHeight) {
    return RoundRectRows(box, cornerWidth, cornerHeight, Tips::Trimmed);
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
    return RoundRectFillShape(box, cornerWidth, cornerHeight);
}

} // namespace win::gdi
