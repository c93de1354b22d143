// The inside of the software GDI, for the code that draws: figures, curves, wide pens and
// text build on this header.
//
// The model
// - A device context (DeviceContext) is a GdiObject of the one handle table
//   (gdi_object.h). FindDeviceContext turns an HDC into it; a stale or foreign handle
//   gives nullptr, and the GDI function then fails without drawing.
// - Coordinates. Functions of gdi.h take logical coordinates; device = logical - window
//   origin (ToDevice). Device coordinates of a figure are limited to
//   +-MaxDeviceCoordinate, so that the product of two coordinate differences fits in 64
//   bits; a figure with a point beyond that draws nothing and its call fails. Device
//   (0, 0) is the top left pixel of a memory device context's bitmap, or the origin of a
//   surface device context (display.h); it is also the brush origin, which the window
//   origin does not move.
// - A drawing call resolves its target once: RasterTarget says where the pixels are and
//   which device rectangle the call may paint (the bitmap's extent, narrowed by a surface
//   device context's clip). Nothing outside that rectangle is ever written.
// - Geometry becomes spans (SpanSink, spans.h) in device coordinates, and a painter
//   writes them: SolidPainter in one colour (the pen's, the text colour), BrushPainter
//   with a brush (solid, or an 8 x 8 pattern repeated from device (0, 0)). Painters clip
//   every span to the target; ClippedSink narrows that further (an inside-frame pen is
//   kept inside its figure's rectangle with it).
// - Colours: a COLORREF is turned into a pixel value of the target by
//   RasterTarget::PixelFor (a palette index through the selected palette, the flag byte
//   of a palette-relative colour dropped; a monochrome target gets 1 for colours nearer
//   white and 0 for those nearer black).
//
// A figure, for example, draws like this:
//   DeviceContext* dc = FindDeviceContext(hdc);
//   if (!dc) return FALSE;
//   RECT box;
//   if (!BoxToDevice(*dc, left, top, right, bottom, &box)) return FALSE;
//   RasterTarget target(*dc);
//   BrushPainter fill(target, dc->Brush());
//   ... scan the interior into fill (nothing is painted when the brush is the null brush)
//   PenInfo pen = SelectedPen(*dc);
//   SolidPainter outline(target, pen.colour);
//   ... cosmetic pens: scan the one-pixel outline into outline; wide pens: give the
//   outline path to StrokeWidePath (wide_pen.h) with outline as its sink.
//
// Fonts: the font code derives its font object from GdiObject (kind ObjectKind::Font)
// and inserts it with InsertObject; SelectObject swaps DeviceContext::Font(), DeleteObject
// destroys it through its virtual destructor, GetObject calls its Describe. The stock
// SYSTEM_FONT is made on the first GetStockObject(SYSTEM_FONT) (also when the first
// device context is made, as its default font) by CreateFontIndirect of
// SystemFontDescription() and then marked stock, so CreateFontIndirect must not itself ask
// for the stock font. It is asked once; if it fails, the stock font handle stays 0 and a
// new device context holds no font, so the text code must accept Font() == 0.
#pragma once

#include "platform/gdi/bitmap.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/spans.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace win::gdi {

constexpr int64_t MaxDeviceCoordinate = int64_t{1} << 27;

enum class DeviceContextKind {
    Memory,  // draws into the bitmap selected into it
    Surface, // draws into a window surface, from an origin, inside a clip (display.h)
    Screen,  // the screen: colour format, no pixels of its own
};

class DeviceContext final : public GdiObject {
public:
    static constexpr ObjectKind Kind = ObjectKind::DeviceContext;
    explicit DeviceContext(DeviceContextKind contextKind) : GdiObject(Kind), type(contextKind) {}

    // The selected objects, as handles; SelectObject and SelectPalette change them.
    HPEN Pen() const { return pen; }
    HBRUSH Brush() const { return brush; }
    HFONT Font() const { return font; }
    HPALETTE Palette() const { return palette; }
    HBITMAP Bitmap() const { return bitmap; }

    // Replace a selected object, keeping the selection counts, and return the previous one.
    // SwapBitmap frees the previous bitmap for other device contexts; SelectObject marks
    // the new one as held.
    HPEN SwapPen(HPEN next);
    HBRUSH SwapBrush(HBRUSH next);
    HFONT SwapFont(HFONT next);
    HPALETTE SwapPalette(HPALETTE next);
    HBITMAP SwapBitmap(HBITMAP next);
    // Gives up every selected object (DeleteDC).
    void ReleaseSelections();

    // The format that this device context draws in: its bitmap's for a memory device
    // context, colour for the others.
    BitmapFormat Format() const;

    const DeviceContextKind type;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF backgroundColour = RGB(255, 255, 255);
    int backgroundMode = OPAQUE;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    POINT windowOrigin;
    POINT currentPosition; // logical
    // Surface device contexts: the surface, where device (0, 0) lands on it, and the
    // surface pixels that may be painted.
    HBITMAP surface;
    POINT surfaceOrigin;
    RECT surfaceClip;
    // Set once a drawing call has resolved its pixels (RasterTarget).
    mutable bool resolved = false;
    // Surface device contexts: the surface pixels that drawing through this device context
    // may have changed (empty while it has changed none); a window's device context that
    // has drawn shows that part of its surface when released.
    mutable RECT surfaceChanged;

private:
    HPEN pen;
    HBRUSH brush;
    HFONT font;
    HPALETTE palette;
    HBITMAP bitmap;
};

DeviceContext* FindDeviceContext(HDC dc);

// A colour-format device context without pixels, for GetDC(NULL); deleted with DeleteDC.
HDC CreateScreenDC();

// Logical to device coordinates; false when the result lies beyond MaxDeviceCoordinate.
bool ToDevice(const DeviceContext& dc, int64_t x, int64_t y, POINT* device);
// A figure's bounding box in device coordinates with left <= right and top <= bottom
// (the corners are swapped as Windows does); false as ToDevice.
bool BoxToDevice(const DeviceContext& dc, int left, int top, int right, int bottom, RECT* box);

enum class PenKind {
    Null,     // draws nothing
    Cosmetic, // one pixel wide (widths 0 and 1)
    Wide,     // a geometric pen of width above 1, drawn by StrokeWidePath
};

struct PenInfo {
    PenKind kind = PenKind::Null;
    int width = 0;
    bool insideFrame = false; // PS_INSIDEFRAME: figures with a bounding box keep it inside
    COLORREF colour = 0;
};

// The selected pen; a missing pen counts as the null pen.
PenInfo SelectedPen(const DeviceContext& dc);

// The LOGFONT of the stock SYSTEM_FONT.
LOGFONT SystemFontDescription();

// Writes count copies of pixel.
void FillPixels(uint32_t* out, size_t count, uint32_t pixel);

// Cuts the run of row y from left to right to clip; false when nothing of it is left.
inline bool ClipRunTo(const RECT& clip, int y, int& left, int& right) {
    if (y < clip.top || y >= clip.bottom) {
        return false;
    }
    left = std::max<int>(left, clip.left);
    right = std::min<int>(right, clip.right);
    return left < right;
}

// Where one drawing call paints. Resolved at the start of the call and valid during it.
class RasterTarget {
public:
    // What a call does with the pixels: it may write any of them (a surface device
    // context's surfaceChanged then takes in the whole clip), or it reads them only or
    // reports what it writes through MarkChanged.
    enum class Writes { Anywhere, Reported };
    explicit RasterTarget(const DeviceContext& dc, Writes writes = Writes::Anywhere);

    const DeviceContext& Context() const { return context; }
    bool IsDrawable() const { return clip.left < clip.right && clip.top < clip.bottom; }
    bool IsMono() const { return bitmap && bitmap->IsMono(); }
    // The device rectangle that may be painted (right and bottom exclusive).
    const RECT& Clip() const { return clip; }

    // A COLORREF as a pixel value of this target: 0x00RRGGBB, or 0 / 1 when monochrome.
    uint32_t PixelFor(COLORREF colour) const;

    // Cuts the run of row y from left to right to Clip(); false when nothing is left.
    bool ClipRun(int y, int& left, int& right) const { return ClipRunTo(clip, y, left, right); }

    // Paint one run of a pixel value, of a row or of a column; the run is clipped.
    void FillRun(int y, int left, int right, uint32_t pixel) const {
        if (!ClipRun(y, left, right)) {
            return;
        }
        if (IsMono()) {
            FillMonoRun(y, left, right, pixel);
        } else if (right - left <= 4) {
            // The runs of lines and outlines are mostly a pixel or two.
            uint32_t* out = ColourPixel(left, y);
            for (int x = left; x < right; ++x) {
                *out++ = pixel;
            }
        } else {
            FillPixels(ColourPixel(left, y), static_cast<size_t>(right - left), pixel);
        }
    }
    void FillColumn(int x, int top, int bottom, uint32_t pixel) const;
    // The pixel value at a device point inside Clip(); out of it, nothing.
    void PutPixel(int x, int y, uint32_t pixel) const;
    bool GetPixelValue(int x, int y, uint32_t* pixel) const;

    // The pixel value at a device point inside Clip(), and writing one there.
    uint32_t PixelAt(int x, int y) const {
        return IsMono() ? (bitmap->MonoAt(x + offsetX, y + offsetY) ? 1u : 0u) : *ColourPixel(x, y);
    }
    void SetPixelAt(int x, int y, uint32_t pixel) const {
        if (IsMono()) {
            bitmap->SetMono(x + offsetX, y + offsetY, pixel != 0);
        } else {
            *ColourPixel(x, y) = pixel;
        }
    }

    // Direct access for a device point inside Clip(): the colour pixel there (colour
    // targets), or the monochrome row holding it and the bitmap column of x (monochrome
    // targets).
    uint32_t* ColourPixel(int x, int y) const {
        return bitmap->ColourRow(y + offsetY) + (x + offsetX);
    }
    uint8_t* MonoRow(int y) const { return bitmap->MonoRow(y + offsetY); }
    int BitmapColumn(int x) const { return x + offsetX; }

    // A surface's pixels are what a window shows: a call that reports its writes notes the
    // device rectangle it wrote (inside Clip()).
    bool IsSurface() const { return context.type == DeviceContextKind::Surface; }
    void MarkChanged(const RECT& written) const;

private:
    // FillRun on a monochrome target, the run inside Clip().
    void FillMonoRun(int y, int left, int right, uint32_t pixel) const;

    const DeviceContext& context;
    gdi::Bitmap* bitmap = nullptr;
    int offsetX = 0; // bitmap pixel = device + offset
    int offsetY = 0;
    RECT clip;
};

// Writes the pixels of the columns left to right - 1 of a row of an 8 x 8 pattern, from
// out on: column x takes row[x mod 8].
void FillFromRow(uint32_t* out, int left, int right, const uint32_t* row);

// Paints spans in one colour.
class SolidPainter final : public SpanSink {
public:
    SolidPainter(const RasterTarget& target, COLORREF colour);
    void FillSpan(int y, int left, int right) override { target.FillRun(y, left, right, pixel); }
    void FillColumn(int x, int top, int bottom) override;

private:
    const RasterTarget& target;
    uint32_t pixel;
};

// Paints spans with a brush: solid, a pattern repeated from device (0, 0), or nothing for
// the null brush (and for a missing brush).
class BrushPainter final : public SpanSink {
public:
    BrushPainter(const RasterTarget& target, HBRUSH brush);
    bool PaintsNothing() const { return mode == Mode::Nothing; }
    // Inline: figures send their runs here by the thousand.
    void FillSpan(int y, int left, int right) override {
        if (mode == Mode::Nothing) {
            return;
        }
        if (mode == Mode::Solid) {
            target.FillRun(y, left, right, solidPixel);
            return;
        }
        if (!target.ClipRun(y, left, right)) {
            return;
        }
        const uint32_t* row = pattern.data() + (y & 7) * 8;
        if (target.IsMono()) {
            for (int x = left; x < right; ++x) {
                target.PutPixel(x, y, row[x & 7]);
            }
            return;
        }
        FillFromRow(target.ColourPixel(left, y), left, right, row);
    }
    void FillRows(int top, int bottom, int left, int right) override;

private:
    enum class Mode { Nothing, Solid, Pattern };
    const RasterTarget& target;
    Mode mode = Mode::Nothing;
    uint32_t solidPixel = 0;
    // The pattern's pixel values, row-major, pixel (x, y) at [y * 8 + x].
    std::array<uint32_t, 64> pattern{};
};

// Passes on only the parts of spans inside a rectangle.
class ClippedSink final : public SpanSink {
public:
    ClippedSink(SpanSink& inner, RECT clip) : inner(inner), clip(clip) {}
    void FillSpan(int y, int left, int right) override;
    void FillColumn(int x, int top, int bottom) override;

private:
    SpanSink& inner;
    RECT clip;
};

// The colour value of a pixel as GetPixel returns it.
COLORREF ColourOfPixel(const RasterTarget& target, uint32_t pixel);

// Rectangle on a device context found already (nullptr fails), without telling the
// recorder: RoundRect with square corners draws it for its own call.
BOOL DrawRectangle(DeviceContext* context, int left, int top, int right, int bottom);

} // namespace win::gdi
