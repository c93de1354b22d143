// The span painters: one colour, or a brush repeated from device (0, 0).
#include "platform/gdi/dc.h"
#include "platform/gdi/pen_brush.h"

#include <algorithm>
#include <cstring>

namespace win::gdi {

SolidPainter::SolidPainter(const RasterTarget& paintTarget, COLORREF colour)
    : target(paintTarget), pixel(paintTarget.PixelFor(colour)) {}

void SolidPainter::FillColumn(int x, int top, int bottom) {
    target.FillColumn(x, top, bottom, pixel);
}

BrushPainter::BrushPainter(const RasterTarget& paintTarget, HBRUSH brush) : target(paintTarget) {
    const Brush* found = Find<Brush>(brush.value);
    if (!found || found->style == BrushStyle::Null) {
        return;
    }
    if (found->style == BrushStyle::Solid) {
        mode = Mode::Solid;
        solidPixel = target.PixelFor(found->colour);
        return;
    }
    mode = Mode::Pattern;
    uint32_t fore = target.PixelFor(target.Context().textColour);
    uint32_t back = target.PixelFor(target.Context().backgroundColour);
    for (size_t y = 0; y < 8; ++y) {
        for (size_t x = 0; x < 8; ++x) {
            uint32_t pixel;
            if (found->style == BrushStyle::MonoPattern) {
                // A monochrome pattern paints its black (0) bits in the text colour and
                // its white (1) bits in the background colour.
                pixel = (found->monoRows[y] >> (7 - x)) & 1 ? back : fore;
            } else {
                uint32_t rgb = found->pattern[y * 8 + x];
                pixel =
                    target.IsMono()
                        ? target.PixelFor(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF))
                        : rgb;
            }
            pattern[y * 8 + x] = pixel;
        }
    }
}

namespace {

// Repeats the count pixels before out over the next total - count: a pattern of whole
// rows that follow each other in memory carries on by copying what is already there.
void RepeatBefore(uint32_t* first, size_t count, size_t total) {
#if defined(__x86_64__)
    // The string copy runs forward byte by byte by definition, so a copy onto itself a
    // period later repeats the period; and it writes as fast as a memset does.
    const uint32_t* from = first;
    uint32_t* to = first + count;
    size_t bytes = (total - count) * sizeof(uint32_t);
    asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(bytes) : : "memory");
#else
    // Doubling copies that never overlap.
    for (size_t done = count; done < total;) {
        const size_t next = std::min(done, total - done);
        std::memcpy(first + done, first, next * sizeof(uint32_t));
        done += next;
    }
#endif
}

} // namespace

void BrushPainter::FillRows(int top, int bottom, int left, int right) {
    const RECT& clip = target.Clip();
    top = std::max<int>(top, clip.top);
    bottom = std::min<int>(bottom, clip.bottom);
    left = std::max<int>(left, clip.left);
    right = std::min<int>(right, clip.right);
    if (mode == Mode::Nothing || top >= bottom || left >= right) {
        return;
    }
    if (target.IsMono()) {
        for (int y = top; y < bottom; ++y) {
            FillSpan(y, left, right);
        }
        return;
    }
    const auto width = static_cast<size_t>(right - left);
    if (mode == Mode::Solid) {
        // Whole rows of the bitmap follow each other in memory: the box is then one run.
        uint32_t* first = target.ColourPixel(left, top);
        if (bottom - top > 1 && target.ColourPixel(left, top + 1) == first + width) {
            FillPixels(first, width * static_cast<size_t>(bottom - top), solidPixel);
            return;
        }
        for (int y = top; y < bottom; ++y) {
            FillPixels(target.ColourPixel(left, y), width, solidPixel);
        }
        return;
    }
    // The pattern repeats every eight rows: when whole rows of the bitmap follow each other
    // in memory, eight are painted and the rest of the box is made of copies of them.
    uint32_t* first = target.ColourPixel(left, top);
    const bool contiguous = bottom - top > 8 && target.ColourPixel(left, top + 1) == first + width;
    const int painted = contiguous ? top + 8 : bottom;
    for (int y = top; y < painted; ++y) {
        FillFromRow(target.ColourPixel(left, y), left, right, pattern.data() + (y & 7) * 8);
    }
    if (contiguous) {
        RepeatBefore(first, width * 8, width * static_cast<size_t>(bottom - top));
    }
}

void FillFromRow(uint32_t* out, int left, int right, const uint32_t* row) {
    // The row twice over, in a copy the compiler knows out cannot overlap: the eight
    // pixels from any column on are eight neighbours in it, so that every block of eight
    // goes out as wide stores, wherever the run starts.
    uint32_t twice[16];
    std::memcpy(twice, row, 8 * sizeof(uint32_t));
    std::memcpy(twice + 8, row, 8 * sizeof(uint32_t));
    const auto count = static_cast<size_t>(right - left);
    const uint32_t* from = twice + (left & 7);
    if (count < 8) {
        for (size_t i = 0; i < count; ++i) {
            out[i] = from[i];
        }
        return;
    }
    for (size_t i = 0; i + 8 <= count; i += 8) {
        std::memcpy(out + i, from, 8 * sizeof(uint32_t));
    }
    // The last block ends at the run's end and may overlap the one before it.
    std::memcpy(out + count - 8, twice + ((left + count - 8) & 7), 8 * sizeof(uint32_t));
}

void FillPixels(uint32_t* out, size_t count, uint32_t pixel) {
    if (count < 8) {
        for (size_t i = 0; i < count; ++i) {
            out[i] = pixel;
        }
        return;
    }
#if defined(__x86_64__)
    // Long runs go to the processor's string store, which writes as fast as memset does.
    if (count >= 256) {
        asm volatile("rep stosl" : "+D"(out), "+c"(count) : "a"(pixel) : "memory");
        return;
    }
#endif
    // Blocks of eight go out as wide stores; the last block ends at the run's end and may
    // overlap the one before it.
    const uint32_t block[8] = {pixel, pixel, pixel, pixel, pixel, pixel, pixel, pixel};
    for (size_t i = 0; i + 8 <= count; i += 8) {
        std::memcpy(out + i, block, sizeof block);
    }
    std::memcpy(out + count - 8, block, sizeof block);
}

void ClippedSink::FillSpan(int y, int left, int right) {
    if (ClipRunTo(clip, y, left, right)) {
        inner.FillSpan(y, left, right);
    }
}

void ClippedSink::FillColumn(int x, int top, int bottom) {
    if (x < clip.left || x >= clip.right) {
        return;
    }
    top = std::max<int>(top, clip.top);
    bottom = std::min<int>(bottom, clip.bottom);
    if (top < bottom) {
        inner.FillColumn(x, top, bottom);
    }
}

} // namespace win::gdi
