/*
 * Joins the font-independent layout to a realized font and turns the result into painted spans.
 * Callers lay out first and hand that result to painting with the same font, rectangle and format,
 * since painting measures tabs and widths again and must agree with the layout. Layout positions
 * are logical; painting subtracts the window origin once per line, skips lines that cannot show,
 * then puts down background, glyphs and prefix underline in that order.
 */
#include "platform/gdi/draw_text.h"

#include "platform/gdi/font_raster.h"
#include "platform/gdi/gdi.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace win::gdi {

namespace {

// Limits to half the int range, so that adding or subtracting two clamped values still fits an
// int.
int ClampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN / 2, INT_MAX / 2));
}

// Rectangles that do not meet give one with left >= right or top >= bottom, which callers must
// treat as empty.
RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// Paints spans of a rectangle.
void FillBox(const RECT& box, const RECT& clip, SpanSink& sink) {
    const RECT visible = Intersect(box, clip);
    for (LONG y = visible.top; y < visible.bottom; ++y) {
        if (visible.left < visible.right) {
            sink.FillSpan(y, visible.left, visible.right);
        }
    }
}

} // namespace

LaidOutText LayoutWithFont(const RealizedFont& font, std::string_view text, const RECT& rect,
                           UINT format) {
    LayoutRules rules;
    rules.lineHeight = font.Metrics().tmHeight;
    // Must equal the tab width in PaintLaidOutText, or painted pieces would miss the positions
    // measured here.
    rules.tabWidth = 8 * font.Metrics().tmAveCharWidth;
    return LayoutText(text, rect, format, rules,
                      [&font](unsigned char character) { return font.Advance(character); });
}

void PaintLaidOutText(const RealizedFont& font, const LaidOutText& laid, const RECT& rect,
                      UINT format, const DrawTextTarget& target) {
    // Without ink the background is not painted either.
    if (!target.ink) {
        return;
    }
    const int64_t originX = target.windowOrigin.x;
    const int64_t originY = target.windowOrigin.y;
    RECT clip = target.deviceClip;
    if (!(format & DT_NOCLIP)) {
        // The rectangle clips with its corners in order, whichever way round it was given.
        const RECT deviceRect{ClampToInt(std::min(rect.left, rect.right) - originX),
                              ClampToInt(std::min(rect.top, rect.bottom) - originY),
                              ClampToInt(std::max(rect.left, rect.right) - originX),
                              ClampToInt(std::max(rect.top, rect.bottom) - originY)};
        clip = Intersect(clip, deviceRect);
    }
    // The rectangle does not clip the underline and strike-out: a line cut by the
    // rectangle's bottom, or starting on it, still shows them below.
    const bool marked = font.Description().lfUnderline || font.Description().lfStrikeOut;
    // Decides only which lines are visited; cells and glyphs are still cut to clip.
    const RECT& reach = marked ? target.deviceClip : clip;
    if (reach.left >= reach.right || reach.top >= reach.bottom) {
        return;
    }
    const int tabWidth = 8 * font.Metrics().tmAveCharWidth;
    const std::string_view text = laid.text;
    for (const LaidOutLine& line : laid.lines) {
        const std::string_view characters = text.substr(line.start, line.drawnLength);
        const int x = ClampToInt(line.x - originX);
        const int y = ClampToInt(line.y - originY);
        // Bottoms are exclusive: with a cell height of 16 and reach.top 0, a line at y = -16 is
        // skipped, while one at -15 still shows a row.
        if (y >= reach.bottom || static_cast<int64_t>(y) + font.Metrics().tmHeight <= reach.top) {
            continue;
        }
        if (target.background) {
            const int width = LineWidth(characters, format, tabWidth,
                                        [&font](unsigned char c) { return font.Advance(c); });
            RECT cell{x, y, ClampToInt(static_cast<int64_t>(x) + width),
                      ClampToInt(static_cast<int64_t>(y) + font.Metrics().tmHeight)};
            FillBox(cell, clip, *target.background);
        }
        if (format & DT_EXPANDTABS) {
            // Each tab-free piece starts at the tab stop its tab reached.
            size_t pieceStart = 0;
            // The <= lets a line ending in a tab finish with one empty piece; pieceStart then
            // passes the size and the loop ends.
            while (pieceStart <= characters.size()) {
                size_t tab = characters.find('\t', pieceStart);
                if (tab == std::string_view::npos) {
                    tab = characters.size();
                }
                // Measured from the line's start because tab stops count from there. With tabs
                // every 48 pixels and "a" 6 wide, the "b" of "a\tb" starts at offset 48.
                const int offset = LineWidth(characters.substr(0, pieceStart), format, tabWidth,
                                             [&font](unsigned char c) { return font.Advance(c); });
                PaintTextRun(font, ClampToInt(static_cast<int64_t>(x) + offset), y,
                             characters.substr(pieceStart, tab - pieceStart), clip,
                             target.deviceClip, *target.ink);
                pieceStart = tab + 1;
            }
        } else {
            PaintTextRun(font, x, y, characters, clip, target.deviceClip, *target.ink);
        }
        // The index counts from the line's start, and this underline, unlike the font's own, stays
        // within clip.
        if (line.prefixIndex >= 0) {
            PaintCharacterUnderline(font, x, y, characters, line.prefixIndex, clip, *target.ink);
        }
    }
}

} // namespace win::gdi
