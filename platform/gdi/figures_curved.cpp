// The curved figures: ellipses, rounded rectangles and arcs. A figure is filled first and
// outlined after, so the outline lies on top. A one-pixel pen draws the outline of the
// figure's area (scan_curve.h); a wider pen strokes the outline pixels in their order
// around the figure as a closed path (an arc as an open one) with StrokeWidePath. An
// inside-frame pen strokes the figure of a box moved inward by width / 2 on the left and
// top and (width - 1) / 2 on the right and bottom, and nothing it paints leaves the
// figure's box; the brush then fills the inner figure.
#include "platform/gdi/dc.h"
#include "platform/gdi/scan_arc.h"
#include "platform/gdi/scan_ellipse.h"
#include "platform/gdi/scan_roundrect.h"
#include "platform/gdi/wide_pen.h"

#include <algorithm>
#include <new>
#include <vector>

namespace win::gdi {
namespace {

enum class FigureKind { Ellipse, RoundRect };

struct Figure {
    FigureKind kind = FigureKind::Ellipse;
    int64_t cornerWidth = 0;
    int64_t cornerHeight = 0;
};

CurvedShape ShapeOf(const Figure& figure, const RECT& box) {
    return figure.kind == FigureKind::Ellipse
               ? EllipseShape(box)
               : RoundRectShape(box, figure.cornerWidth, figure.cornerHeight);
}

CurvedShape NullPenShapeOf(const Figure& figure, const RECT& box) {
    return figure.kind == FigureKind::Ellipse
               ? NullPenEllipseShape(box)
               : NullPenRoundRectShape(box, figure.cornerWidth, figure.cornerHeight);
}

bool IsEmpty(const RECT& box) {
    return box.left >= box.right || box.top >= box.bottom;
}

bool IsTooLarge(const RECT& box) {
    return int64_t{box.right} - box.left > MaxCurveExtent ||
           int64_t{box.bottom} - box.top > MaxCurveExtent;
}

RECT Intersection(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// The box whose figure a wide pen strokes. A box narrower or lower than the pen
// collapses to its middle column or row.
RECT WidePathBox(const RECT& box, const PenInfo& pen) {
    if (!pen.insideFrame) {
        return box;
    }
    RECT path{box.left + pen.width / 2, box.top + pen.width / 2, box.right - (pen.width - 1) / 2,
              box.bottom - (pen.width - 1) / 2};
    if (path.right - path.left < 1) {
        path.left = box.left + (box.right - 1 - box.left) / 2;
        path.right = path.left + 1;
    }
    if (path.bottom - path.top < 1) {
        path.top = box.top + (box.bottom - 1 - box.top) / 2;
        path.bottom = path.top + 1;
    }
    return path;
}

// The outline of a shape in its order around the figure, as a wide pen's path. A shape
// too small to have an outline is its middle pixel.
std::vector<POINT> PathAround(const CurvedShape& shape) {
    std::vector<POINT> path = OutlineAroundCentre(shape);
    if (path.empty()) {
        path.push_back(POINT{shape.box.left + (shape.box.right - 1 - shape.box.left) / 2,
                             shape.box.top + (shape.box.bottom - 1 - shape.box.top) / 2});
    }
    return path;
}

void StrokePath(const RasterTarget& target, const PenInfo& pen, const RECT& box,
                const std::vector<POINT>& path, bool closed) {
    SolidPainter outline(target, pen.colour);
    RECT clip = pen.insideFrame ? Intersection(target.Clip(), box) : target.Clip();
    StrokeWidePath(path.data(), static_cast<int>(path.size()), closed, pen.width, clip, outline);
}

BOOL DrawFigure(HDC dc, int left, int top, int right, int bottom, const Figure& figure) {
    DeviceContext* context = FindDeviceContext(dc);
    RECT box;
    if (!context || !BoxToDevice(*context, left, top, right, bottom, &box)) {
        return 0;
    }
    if (IsTooLarge(box)) {
        return 0;
    }
    RasterTarget target(*context);
    if (!target.IsDrawable() || IsEmpty(box)) {
        return 1;
    }
    try {
        PenInfo pen = SelectedPen(*context);
        BrushPainter fill(target, context->Brush());
        switch (pen.kind) {
        case PenKind::Null:
            if (!fill.PaintsNothing()) {
                FillShape(NullPenShapeOf(figure, box), target.Clip(), fill);
            }
            break;
        case PenKind::Cosmetic: {
            CurvedShape shape = ShapeOf(figure, box);
            if (!fill.PaintsNothing()) {
                FillShape(shape, target.Clip(), fill);
            }
            SolidPainter outline(target, pen.colour);
            OutlineShape(shape, target.Clip(), outline);
            break;
        }
        case PenKind::Wide: {
            CurvedShape shape = ShapeOf(figure, WidePathBox(box, pen));
            if (!fill.PaintsNothing()) {
                FillShape(shape, target.Clip(), fill);
            }
            StrokePath(target, pen, box, PathAround(shape), true);
            break;
        }
        }
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace
} // namespace win::gdi

namespace win {

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    return gdi::DrawFigure(dc, left, top, right, bottom, gdi::Figure{});
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int cornerWidth,
               int cornerHeight) {
    // Square corners make the figure a rectangle, drawn as Rectangle draws it.
    int64_t boxWidth = int64_t{right} - left;
    int64_t boxHeight = int64_t{bottom} - top;
    auto magnitude = [](int64_t value) { return value < 0 ? -value : value; };
    if (std::min(magnitude(cornerWidth), magnitude(boxWidth)) <= 2 ||
        std::min(magnitude(cornerHeight), magnitude(boxHeight)) <= 2) {
        return Rectangle(dc, left, top, right, bottom);
    }
    return gdi::DrawFigure(dc, left, top, right, bottom,
                           gdi::Figure{gdi::FigureKind::RoundRect, cornerWidth, cornerHeight});
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int startX, int startY, int endX,
         int endY) {
    gdi::DeviceContext* context = gdi::FindDeviceContext(dc);
    RECT box;
    POINT start;
    POINT end;
    if (!context || !gdi::BoxToDevice(*context, left, top, right, bottom, &box) ||
        !gdi::ToDevice(*context, startX, startY, &start) ||
        !gdi::ToDevice(*context, endX, endY, &end) || gdi::IsTooLarge(box)) {
        return 0;
    }
    gdi::RasterTarget target(*context);
    gdi::PenInfo pen = gdi::SelectedPen(*context);
    if (!target.IsDrawable() || gdi::IsEmpty(box) || pen.kind == gdi::PenKind::Null) {
        return 1;
    }
    try {
        if (pen.kind == gdi::PenKind::Cosmetic) {
            gdi::CurvedShape shape = gdi::EllipseShape(box);
            std::vector<POINT> arc =
                gdi::ArcWithoutLastPixel(gdi::OutlinePixels(shape), box, start, end);
            gdi::SolidPainter outline(target, pen.colour);
            const RECT& clip = target.Clip();
            for (const POINT& pixel : arc) {
                if (pixel.x >= clip.left && pixel.x < clip.right && pixel.y >= clip.top &&
                    pixel.y < clip.bottom) {
                    outline.FillSpan(pixel.y, pixel.x, pixel.x + 1);
                }
            }
            return 1;
        }
        // A wide pen strokes the arc of the ellipse it follows, measured from that
        // ellipse's own centre.
        RECT path = gdi::WidePathBox(box, pen);
        gdi::CurvedShape shape = gdi::EllipseShape(path);
        std::vector<POINT> outline = gdi::OutlinePixels(shape);
        if (outline.empty()) {
            outline = gdi::PathAround(shape);
        }
        bool whole = false;
        std::vector<POINT> arc = gdi::SelectArc(outline, path, start, end, &whole);
        gdi::StrokePath(target, pen, box, arc, whole);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace win
