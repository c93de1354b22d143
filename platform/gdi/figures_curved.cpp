// The curved figures: ellipses, rounded rectangles and arcs. A figure is filled first and
// outlined after, so the outline lies on top. A one-pixel pen draws the outline of the
// figure's area (scan_curve.h); a wider pen strokes the outline pixels in their order
// around the figure as a closed path (an arc as an open one) with StrokeWidePath. An
// inside-frame pen strokes the figure of a box moved inward by width / 2 on the left and
// top and (width - 1) / 2 on the right and bottom, and nothing it paints leaves the
// figure's box; the brush then fills the inner figure. A box narrower or lower than the
// pen turns inside out: the pen spills out of it, and an ellipse or rounded rectangle is
// then stroked and filled as the rectangle of the moved box. A wide pen's arc of a single
// pixel draws nothing.
//
// A figure is scanned in a box at (0, 0) into runs, which are painted moved to the
// figure's box; the runs of a figure of moderate size are kept for the next figure of the
// same shape (curve_cache.h).
#include "platform/gdi/curve_cache.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/recording_calls.h"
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

// What the brush covers under a visible pen.
CurvedShape FillShapeOf(const Figure& figure, const RECT& box) {
    return figure.kind == FigureKind::Ellipse
               ? EllipseShape(box)
               : RoundRectFillShape(box, figure.cornerWidth, figure.cornerHeight);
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

// The box whose figure a wide pen strokes: for an inside-frame pen, the box moved inward by
// width / 2 on the left and top and (width - 1) / 2 on the right and bottom. A box
// narrower or lower than the pen turns inside out; its sides are then taken in order, so
// that the pen spills out of the box on those sides.
RECT WidePathBox(const RECT& box, const PenInfo& pen) {
    if (!pen.insideFrame) {
        return box;
    }
    LONG left = box.left + pen.width / 2;
    LONG top = box.top + pen.width / 2;
    LONG right = box.right - 1 - (pen.width - 1) / 2;
    LONG bottom = box.bottom - 1 - (pen.width - 1) / 2;
    return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right) + 1,
                std::max(top, bottom) + 1};
}

// An inside-frame pen stays inside the figure's box unless the box is narrower or lower
// than the pen.
bool StaysInside(const RECT& box, const PenInfo& pen) {
    return pen.insideFrame && box.right - box.left >= pen.width &&
           box.bottom - box.top >= pen.width;
}

// Every pixel of a rectangle, as a shape.
CurvedShape RectangleShape(const RECT& box) {
    CurvedShape shape;
    shape.box = box;
    if (box.left < box.right && box.top < box.bottom) {
        shape.rows.assign(static_cast<size_t>(box.bottom - box.top),
                          RowRun{0, static_cast<int32_t>(box.right - box.left)});
    }
    return shape;
}

// The outline of a shape in its order around the figure, as a wide pen's path. A shape
// too small to have an outline is its middle pixel. In a box of odd height the path
// reaches each end of the middle row from the half below and leaves it for the half
// above along the same pixels, as the reference's path, made of the lower half and its
// mirror image, does: the pixels of a run along the middle row are followed out and back,
// and the pen strokes no step from the tip to the row above.
std::vector<POINT> PathAround(const CurvedShape& shape) {
    std::vector<POINT> outline = OutlineAroundCentre(shape);
    if (outline.empty()) {
        outline.push_back(POINT{shape.box.left + (shape.box.right - 1 - shape.box.left) / 2,
                                shape.box.top + (shape.box.bottom - 1 - shape.box.top) / 2});
        return outline;
    }
    const int64_t height = int64_t{shape.box.bottom} - shape.box.top;
    if (height % 2 == 0) {
        return outline;
    }
    const LONG middle = static_cast<LONG>(shape.box.top + height / 2);
    std::vector<POINT> path;
    path.reserve(outline.size() + 8);
    size_t i = 0;
    while (i < outline.size()) {
        // A run of the middle row: neighbouring pixels in one direction.
        size_t end = i + 1;
        if (outline[i].y == middle && end < outline.size() && outline[end].y == middle) {
            const LONG step = outline[end].x - outline[i].x;
            while ((step == 1 || step == -1) && end < outline.size() && outline[end].y == middle &&
                   outline[end].x - outline[end - 1].x == step) {
                ++end;
            }
        }
        path.insert(path.end(), outline.begin() + static_cast<ptrdiff_t>(i),
                    outline.begin() + static_cast<ptrdiff_t>(end));
        for (size_t back = end - 1; back > i; --back) {
            path.push_back(outline[back - 1]);
        }
        i = end;
    }
    return path;
}

// Whether a wide pen's arc of one outline pixel of the ellipse in box, ending at end, draws
// that pixel's dot: where the pixel is one of the ellipse's ends on the axes through the
// box's middle (the middle column's top or bottom pixel, or the middle row's left or right
// one), the reference follows it twice, as the end of one quadrant and the start of the
// next, and strokes the step between the two; an arc whose end point lies on the axis
// right of the middle stops before the second there. A box of even extent has no middle
// pixel on that axis, a box one pixel wide or high no ends.
bool DrawsAxisDot(POINT pixel, const RECT& box, POINT end) {
    const int64_t width = int64_t{box.right} - box.left;
    const int64_t height = int64_t{box.bottom} - box.top;
    const int64_t x = pixel.x - box.left;
    const int64_t y = pixel.y - box.top;
    if (width < 2 || height < 2) {
        return false;
    }
    const bool middleColumn = width % 2 == 1 && x == width / 2;
    const bool middleRow = height % 2 == 1 && y == height / 2;
    // The end point on the middle row, right of the middle.
    const bool endsOnRightAxis = end.y == pixel.y && end.x > pixel.x - width / 2;
    return (middleColumn && (y == 0 || y == height - 1)) ||
           (middleRow && (x == 0 || (x == width - 1 && !endsOnRightAxis)));
}

// The runs of a wide pen along a path, as far as they lie in clip (and, for an inside-frame
// pen, in the figure's box).
void StrokePath(const PenInfo& pen, const RECT& box, const std::vector<POINT>& path, bool closed,
                const RECT& clip, std::vector<FigureRun>& runs) {
    RunCollector outline(runs);
    RECT inside = StaysInside(box, pen) ? Intersection(clip, box) : clip;
    StrokeWidePath(path.data(), static_cast<int>(path.size()), closed, pen.width, inside, outline);
}

// A one-pixel pen's arc as runs: its pixels inside clip, row by row, neighbours joined.
void ArcRuns(std::vector<POINT> pixels, const RECT& clip, std::vector<FigureRun>& runs) {
    std::sort(pixels.begin(), pixels.end(),
              [](const POINT& a, const POINT& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    for (const POINT& pixel : pixels) {
        if (pixel.x < clip.left || pixel.x >= clip.right || pixel.y < clip.top ||
            pixel.y >= clip.bottom) {
            continue;
        }
        if (!runs.empty() && runs.back().y == pixel.y && runs.back().right == pixel.x) {
            ++runs.back().right;
        } else {
            runs.push_back(FigureRun{pixel.y, pixel.x, pixel.x + 1});
        }
    }
}

// The pixels of the figure of key in a box at (0, 0), as far as they lie in clip.
FigurePixels ScanFigure(const CurveKey& key, const RECT& clip) {
    const RECT box{0, 0, static_cast<LONG>(key.width), static_cast<LONG>(key.height)};
    const PenInfo pen{key.pen, key.penWidth, key.insideFrame, 0};
    FigurePixels pixels;
    if (key.kind == CurveKind::Arc) {
        const POINT start{static_cast<LONG>(key.startX), static_cast<LONG>(key.startY)};
        const POINT end{static_cast<LONG>(key.endX), static_cast<LONG>(key.endY)};
        if (pen.kind == PenKind::Cosmetic) {
            CurvedShape shape = EllipseShape(box, EllipseTips::Arc);
            ArcRuns(ArcWithoutLastPixel(OutlinePixels(shape), box, start, end), clip,
                    pixels.outline);
        } else if (pen.kind == PenKind::Wide) {
            // An inside-frame pen wider than the box leaves no ellipse across to follow,
            // and draws nothing (one wider than the box is high still does).
            if (pen.insideFrame && box.right - box.left < pen.width) {
                return pixels;
            }
            // A wide pen strokes the arc of the ellipse it follows, measured from that
            // ellipse's own centre.
            RECT path = WidePathBox(box, pen);
            CurvedShape shape = EllipseShape(path, EllipseTips::Arc);
            std::vector<POINT> outline = OutlinePixels(shape);
            if (outline.empty()) {
                outline = PathAround(shape);
            }
            bool whole = false;
            std::vector<POINT> arc = SelectArc(outline, path, start, end, &whole);
            // An arc of a single pixel of its ellipse draws nothing, unless it draws the
            // dot of an axis end.
            if (arc.empty() ||
                (arc.size() == 1 && !whole && !DrawsAxisDot(arc.front(), path, end))) {
                return pixels;
            }
            // The whole ellipse too is stroked as an open path, from the start round to
            // the pixel before it.
            StrokePath(pen, box, arc, false, clip, pixels.outline);
        }
        return pixels;
    }
    const Figure figure{key.kind == CurveKind::Ellipse ? FigureKind::Ellipse
                                                       : FigureKind::RoundRect,
                        key.cornerWidth, key.cornerHeight};
    RunCollector fill(pixels.fill);
    switch (pen.kind) {
    case PenKind::Null:
        FillShape(NullPenShapeOf(figure, box), clip, fill);
        break;
    case PenKind::Cosmetic: {
        FillShape(FillShapeOf(figure, box), clip, fill);
        RunCollector outline(pixels.outline);
        OutlineShape(ShapeOf(figure, box), clip, outline);
        break;
    }
    case PenKind::Wide: {
        const RECT path = WidePathBox(box, pen);
        if (pen.insideFrame && !StaysInside(box, pen)) {
            // A figure turned inside out by its pen is stroked as a rectangle of that box.
            FillShape(
                RectangleShape(RECT{path.left + 1, path.top + 1, path.right - 1, path.bottom - 1}),
                clip, fill);
            const std::vector<POINT> corners = {{path.left, path.top},
                                                {path.right - 1, path.top},
                                                {path.right - 1, path.bottom - 1},
                                                {path.left, path.bottom - 1}};
            StrokePath(pen, box, corners, true, clip, pixels.outline);
            break;
        }
        FillShape(FillShapeOf(figure, path), clip, fill);
        StrokePath(pen, box, PathAround(ShapeOf(figure, path)), true, clip, pixels.outline);
        break;
    }
    }
    return pixels;
}

LONG ClampToLong(int64_t value) {
    return static_cast<LONG>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The pixels of a figure whose box is box: those kept for a figure of its shape, or
// scanned and kept; a figure too large to keep is scanned for this draw only, as far as
// it lies in clip.
const FigurePixels& PixelsOf(const CurveKey& key, const RECT& box, const RECT& clip,
                             FigurePixels& scanned) {
    if (CurveCache::Keeps(key)) {
        CurveCache& cache = TheCurveCache();
        if (const FigurePixels* kept = cache.Find(key)) {
            return *kept;
        }
        // Nothing a pen paints lies further than its width outside the box.
        const LONG reach = key.penWidth + 1;
        const RECT all{-reach, -reach, static_cast<LONG>(key.width) + reach,
                       static_cast<LONG>(key.height) + reach};
        return cache.Keep(key, ScanFigure(key, all));
    }
    const RECT relative{
        ClampToLong(int64_t{clip.left} - box.left), ClampToLong(int64_t{clip.top} - box.top),
        ClampToLong(int64_t{clip.right} - box.left), ClampToLong(int64_t{clip.bottom} - box.top)};
    scanned = ScanFigure(key, relative);
    return scanned;
}

// Paints a figure's pixels at its box: the brush's first, then the pen's.
void PaintFigure(const RasterTarget& target, const PenInfo& pen, const RECT& box,
                 const FigurePixels& pixels) {
    BrushPainter fill(target, target.Context().Brush());
    if (!fill.PaintsNothing()) {
        PaintRuns(pixels.fill, box.left, box.top, target.Clip(), fill);
    }
    SolidPainter outline(target, pen.colour);
    PaintRuns(pixels.outline, box.left, box.top, target.Clip(), outline);
}

CurveKey KeyOf(CurveKind kind, const RECT& box, const PenInfo& pen) {
    CurveKey key;
    key.kind = kind;
    key.width = int64_t{box.right} - box.left;
    key.height = int64_t{box.bottom} - box.top;
    key.pen = pen.kind;
    key.penWidth = pen.kind == PenKind::Wide ? pen.width : 0;
    key.insideFrame = pen.kind == PenKind::Wide && pen.insideFrame;
    return key;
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
        CurveKey key =
            KeyOf(figure.kind == FigureKind::Ellipse ? CurveKind::Ellipse : CurveKind::RoundRect,
                  box, pen);
        if (figure.kind == FigureKind::RoundRect) {
            key.cornerWidth = figure.cornerWidth;
            key.cornerHeight = figure.cornerHeight;
        }
        FigurePixels scanned;
        PaintFigure(target, pen, box, PixelsOf(key, box, target.Clip(), scanned));
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace
} // namespace win::gdi

namespace win {

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    if (gdi::Recording()) {
        if (const gdi::DeviceContext* context = gdi::FindDeviceContext(dc)) {
            gdi::recording::Figure(*context, "ellipse", {left, top, right, bottom});
        }
    }
    return gdi::DrawFigure(dc, left, top, right, bottom, gdi::Figure{});
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int cornerWidth,
               int cornerHeight) {
    gdi::DeviceContext* context = gdi::FindDeviceContext(dc);
    if (context && gdi::Recording()) {
        gdi::recording::Figure(*context, "roundrect",
                               {left, top, right, bottom, cornerWidth, cornerHeight});
    }
    // Square corners make the figure a rectangle, drawn as Rectangle draws it.
    int64_t boxWidth = int64_t{right} - left;
    int64_t boxHeight = int64_t{bottom} - top;
    auto magnitude = [](int64_t value) { return value < 0 ? -value : value; };
    if (std::min(magnitude(cornerWidth), magnitude(boxWidth)) <= 2 ||
        std::min(magnitude(cornerHeight), magnitude(boxHeight)) <= 2) {
        return gdi::DrawRectangle(context, left, top, right, bottom);
    }
    return gdi::DrawFigure(dc, left, top, right, bottom,
                           gdi::Figure{gdi::FigureKind::RoundRect, cornerWidth, cornerHeight});
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int startX, int startY, int endX,
         int endY) {
    gdi::DeviceContext* context = gdi::FindDeviceContext(dc);
    if (context && gdi::Recording()) {
        gdi::recording::Figure(*context, "arc",
                               {left, top, right, bottom, startX, startY, endX, endY});
    }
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
        gdi::CurveKey key = gdi::KeyOf(gdi::CurveKind::Arc, box, pen);
        key.startX = int64_t{start.x} - box.left;
        key.startY = int64_t{start.y} - box.top;
        key.endX = int64_t{end.x} - box.left;
        key.endY = int64_t{end.y} - box.top;
        gdi::FigurePixels scanned;
        const gdi::FigurePixels& pixels = gdi::PixelsOf(key, box, target.Clip(), scanned);
        gdi::SolidPainter outline(target, pen.colour);
        gdi::PaintRuns(pixels.outline, box.left, box.top, target.Clip(), outline);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace win
