// What a drawing call paints into, and how colours become its pixel values.
#include "platform/gdi/dc.h"
#include "platform/gdi/palette.h"

#include <algorithm>
#include <atomic>

namespace win::gdi {
namespace {

// Read once by each RasterTarget constructor. Relaxed order is enough because no other data is
// published through the flag.
std::atomic<bool> drawingHeldBack{false};

// Weighs the channels equally: their sum runs from 0 to 765, and 383 is the first whole number
// above half. Grey 0x808080 sums to 384 and counts as white, 0x7F7F7F sums to 381 and does not.
bool NearerWhite(uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) >= 383;
}

LONG ClampToLong(int64_t value) {
    return static_cast<LONG>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Grows into to hold added, which is not empty.
void Include(RECT& into, const RECT& added) {
    // An empty rectangle is replaced, not merged: a zeroed one would otherwise stretch the result
    // to (0, 0).
    if (into.left >= into.right || into.top >= into.bottom) {
        into = added;
        return;
    }
    into = RECT{std::min(into.left, added.left), std::min(into.top, added.top),
                std::max(into.right, added.right), std::max(into.bottom, added.bottom)};
}

} // namespace

RasterTarget::RasterTarget(const DeviceContext& dc, Writes writes) : context(dc) {
    // Leaves before any bitmap is looked up and before resolved is set on the device context.
    if (drawingHeldBack.load(std::memory_order_relaxed)) {
        return;
    }
    dc.resolved = true;
    switch (dc.type) {
    case DeviceContextKind::Memory:
        bitmap = Find<gdi::Bitmap>(dc.Bitmap().value);
        if (bitmap) {
            clip = RECT{0, 0, bitmap->width, bitmap->height};
        }
        break;
    case DeviceContextKind::Surface: {
        bitmap = Find<gdi::Bitmap>(dc.surface.value);
        // A window surface has to be a colour bitmap; a monochrome one is treated as none.
        if (!bitmap || bitmap->IsMono()) {
            bitmap = nullptr;
            break;
        }
        // The surface pixels that may be painted, then the same in device coordinates.
        int64_t left = std::max<int64_t>(dc.surfaceClip.left, 0);
        int64_t top = std::max<int64_t>(dc.surfaceClip.top, 0);
        int64_t right = std::min<int64_t>(dc.surfaceClip.right, bitmap->width);
        int64_t bottom = std::min<int64_t>(dc.surfaceClip.bottom, bitmap->height);
        // Nothing can be painted: the clip and offsets stay as initialised, and no change is
        // noted.
        if (left >= right || top >= bottom) {
            break;
        }
        // Device coordinate plus offset gives the surface coordinate. With origin x 100 and
        // paintable columns 120 to 300, the device clip runs from 20 to 200.
        offsetX = dc.surfaceOrigin.x;
        offsetY = dc.surfaceOrigin.y;
        clip = RECT{ClampToLong(left - offsetX), ClampToLong(top - offsetY),
                    ClampToLong(right - offsetX), ClampToLong(bottom - offsetY)};
        // The whole paintable area counts as changed at once, in surface coordinates. With another
        // Writes value, MarkChanged has to report what was written.
        if (writes == Writes::Anywhere) {
            Include(dc.surfaceChanged, RECT{static_cast<LONG>(left), static_cast<LONG>(top),
                                            static_cast<LONG>(right), static_cast<LONG>(bottom)});
        }
        break;
    }
    case DeviceContextKind::Screen:
        break;
    }
}

// Takes device coordinates and does not cut them to the clip. Empty rectangles are dropped here
// because Include needs a rectangle that is not empty.
void RasterTarget::MarkChanged(const RECT& written) const {
    if (!IsSurface() || written.left >= written.right || written.top >= written.bottom) {
        return;
    }
    Include(context.surfaceChanged, RECT{written.left + offsetX, written.top + offsetY,
                                         written.right + offsetX, written.bottom + offsetY});
}

uint32_t RasterTarget::PixelFor(COLORREF colour) const {
    uint32_t rgb; // 0x00RRGGBB
    if ((colour >> 24) == 0x01) {
        // A palette index: the entry of the selected palette; an index past its end takes
        // entry 0.
        const Palette* palette = Find<Palette>(context.Palette().value);
        if (!palette) {
            palette = Find<Palette>(DefaultPalette());
        }
        // Stays black when neither palette has an entry.
        PALETTEENTRY entry{0, 0, 0, 0};
        if (palette && !palette->entries.empty()) {
            size_t index = colour & 0xFFFF;
            entry = palette->entries[index < palette->entries.size() ? index : 0];
        }
        rgb = static_cast<uint32_t>(entry.peRed) << 16 | static_cast<uint32_t>(entry.peGreen) << 8 |
              entry.peBlue;
    } else {
        // COLORREF keeps red in the low byte, so red and blue change places: 0x00332211 becomes
        // 0x00112233.
        rgb = (colour & 0xFF) << 16 | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    }
    if (IsMono()) {
        return NearerWhite(rgb) ? 1 : 0;
    }
    return rgb;
}

// Does no clipping: the caller passes a run that already lies inside the bitmap. With no offset, 3
// to 21 sets pixels 3 to 7 singly, fills the byte of 8 to 15, then sets 16 to 20 singly.
void RasterTarget::FillMonoRun(int y, int left, int right, uint32_t pixel) const {
    uint8_t* row = MonoRow(y);
    int first = left + offsetX;
    int end = right + offsetX;
    uint8_t fill = pixel ? 0xFF : 0x00;
    while (first < end && (first & 7)) {
        bitmap->SetMono(first++, y + offsetY, pixel != 0);
    }
    // Here first is on a byte boundary or the run is used up, so whole bytes can be written
    // without touching neighbouring pixels.
    if (end - first >= 8) {
        std::fill(row + (first >> 3), row + (end >> 3), fill);
        first = end & ~7;
    }
    while (first < end) {
        bitmap->SetMono(first++, y + offsetY, pixel != 0);
    }
}

// Clips the column itself, unlike FillMonoRun, and does so before a pixel address is formed.
void RasterTarget::FillColumn(int x, int top, int bottom, uint32_t pixel) const {
    if (x < clip.left || x >= clip.right) {
        return;
    }
    top = std::max<int>(top, clip.top);
    bottom = std::min<int>(bottom, clip.bottom);
    if (top >= bottom) {
        return;
    }
    if (IsMono()) {
        for (int y = top; y < bottom; ++y) {
            bitmap->SetMono(x + offsetX, y + offsetY, pixel != 0);
        }
        return;
    }
    uint32_t* out = ColourPixel(x, top);
    for (int y = top; y < bottom; ++y, out += bitmap->width) {
        *out = pixel;
    }
}

void RasterTarget::PutPixel(int x, int y, uint32_t pixel) const {
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) {
        return;
    }
    SetPixelAt(x, y, pixel);
}

// Outside the clip it returns false and leaves *pixel as it was.
bool RasterTarget::GetPixelValue(int x, int y, uint32_t* pixel) const {
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) {
        return false;
    }
    *pixel = PixelAt(x, y);
    return true;
}

// The way back from PixelFor: 0x00112233 gives RGB(0x11, 0x22, 0x33). A monochrome pixel gives
// plain white or black, whatever the text and background colours are.
COLORREF ColourOfPixel(const RasterTarget& target, uint32_t pixel) {
    if (target.IsMono()) {
        return pixel ? RGB(255, 255, 255) : RGB(0, 0, 0);
    }
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

} // namespace win::gdi

namespace win {

// The flag is not a count: one call with false ends the hold however many calls set it. Targets
// constructed earlier keep their bitmap.
void HoldBackDrawing(bool held) {
    gdi::drawingHeldBack.store(held, std::memory_order_relaxed);
}

bool DrawingHeldBack() {
    return gdi::drawingHeldBack.load(std::memory_order_relaxed);
}

} // namespace win
