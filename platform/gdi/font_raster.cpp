/*
 * Converts a run of characters into horizontal spans for a SpanSink. PaintTextRun moves a pen
 * along the baseline and hands each glyph within reach of the clip to PaintGlyph, which emits the
 * runs stored in the glyph; underline and strike-out follow as rows of spans from PaintMark.
 * Coordinates stay 64-bit until a span is known to lie inside the clip, so a pen far outside the
 * device cannot wrap round into view.
 */
#include "platform/gdi/font_raster.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace win::gdi {

namespace {

// Half the int range keeps the difference of two clamped values within an int.
int ClampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN / 2, INT_MAX / 2));
}

// After trimming, all three coordinates lie between the edges of clip, so the narrowing casts lose
// nothing; an empty or fully clipped span sends nothing.
void ClippedSpan(SpanSink& sink, const RECT& clip, int64_t y, int64_t left, int64_t right) {
    if (y < clip.top || y >= clip.bottom) {
        return;
    }
    left = std::max<int64_t>(left, clip.left);
    right = std::min<int64_t>(right, clip.right);
    if (left < right) {
        sink.FillSpan(static_cast<int>(y), static_cast<int>(left), static_cast<int>(right));
    }
}

void PaintGlyph(const Glyph& glyph, int64_t penX, int64_t baseline, const RECT& clip,
                SpanSink& sink) {
    const int64_t left = penX + glyph.left;
    const int64_t top = baseline - glyph.top;
    if (glyph.runs.empty() || left >= clip.right || left + glyph.width <= clip.left ||
        top >= clip.bottom || top + glyph.height <= clip.top) {
        return;
    }
    // A glyph wholly inside the clip skips the trimming of each run.
    const bool inside = left >= clip.left && left + glyph.width <= clip.right && top >= clip.top &&
                        top + glyph.height <= clip.bottom;
    for (const GlyphRun& run : glyph.runs) {
        if (inside) {
            sink.FillSpan(static_cast<int>(top + run.row), static_cast<int>(left + run.left),
                          static_cast<int>(left + run.right));
        } else {
            ClippedSpan(sink, clip, top + run.row, left + run.left, left + run.right);
        }
    }
}

void PaintMark(TextLineMark mark, int64_t baseline, int64_t left, int64_t right, const RECT& clip,
               SpanSink& sink) {
    // Offsets count down from the baseline: with baseline 13, offset 1 and thickness 2 the rows
    // are 14 and 15.
    for (int row = 0; row < mark.thickness; ++row) {
        ClippedSpan(sink, clip, baseline + mark.offset + row, left, right);
    }
}

} // namespace

void PaintTextRun(const RealizedFont& font, int x, int y, std::string_view text, const RECT& clip,
                  const RECT& markClip, SpanSink& sink) {
    const int64_t baseline = static_cast<int64_t>(y) + font.Metrics().tmAscent;
    // Glyphs reach at most about an em beyond their cell; those farther outside the clip
    // are not rasterised at all.
    const int64_t reach = static_cast<int64_t>(font.Metrics().tmMaxCharWidth) + font.PixelSize();
    const bool rowsVisible = static_cast<int64_t>(y) + font.Metrics().tmHeight + reach > clip.top &&
                             static_cast<int64_t>(y) - reach < clip.bottom;
    int64_t pen = x;
    for (char character : text) {
        // char may be signed, and a byte from 0x80 up would otherwise give a negative code.
        const unsigned char code = static_cast<unsigned char>(character);
        if (rowsVisible && pen + reach > clip.left && pen - reach < clip.right) {
            PaintGlyph(font.GlyphFor(code), pen, baseline, clip, sink);
        }
        // The pen moves for skipped glyphs too, or those after them would land too far left.
        pen += font.PenAdvance(code);
    }
    if (!font.Description().lfUnderline && !font.Description().lfStrikeOut) {
        return;
    }
    const int64_t end =
        static_cast<int64_t>(x) + font.TextWidth(text.data(), static_cast<int>(text.size()));
    if (font.Description().lfUnderline) {
        PaintMark(font.Underline(), baseline, x, end, markClip, sink);
    }
    if (font.Description().lfStrikeOut) {
        PaintMark(font.StrikeOut(), baseline, x, end, markClip, sink);
    }
}

void PaintCharacterUnderline(const RealizedFont& font, int x, int y, std::string_view text,
                             int index, const RECT& clip, SpanSink& sink) {
    if (index < 0 || static_cast<size_t>(index) >= text.size()) {
        return;
    }
    // Summing the same pen advances as PaintTextRun puts the line under the glyph as drawn.
    int64_t left = x;
    for (int i = 0; i < index; ++i) {
        left += font.PenAdvance(static_cast<unsigned char>(text[i]));
    }
    const int64_t right = left + font.PenAdvance(static_cast<unsigned char>(text[index]));
    const int64_t baseline = static_cast<int64_t>(y) + font.Metrics().tmAscent;
    PaintMark(font.Underline(), baseline, left, right, clip, sink);
}

RECT TextCell(const RealizedFont& font, int x, int y, std::string_view text) {
    const int width = font.TextWidth(text.data(), static_cast<int>(text.size()));
    return RECT{x, y, ClampToInt(static_cast<int64_t>(x) + width),
                ClampToInt(static_cast<int64_t>(y) + font.Metrics().tmHeight)};
}

} // namespace win::gdi
