// A logical font made real: the face the mapper chose, opened at the pixel size the
// LOGFONT asks for, with the metrics Windows reports for it and its glyphs rasterised
// bi-level, as Windows 3.1 drew text (TrueType hinted for monochrome, no smoothing;
// raster fonts as stored). Each glyph is rasterised once, on first use, and kept.
//
// Sizes. A negative lfHeight asks for that character height (the em, in pixels), a
// positive one for that cell height (ascent plus descent), 0 for a cell of 16 pixels (a
// raster face: its smallest size). The pixel size is held to 1..MaxPixelSize.
//
// Simulations. Bold on a lighter outline face emboldens each glyph by a 24th of the em
// in both directions and widens its advance by one pixel; on a raster face it overstrikes
// each glyph one pixel to the right and widens its advance by one pixel. Italic on an
// upright face shears glyphs by a quarter of their height above the baseline.
//
// Characters are single bytes in the face's character set: code page 1252 for Western
// faces, the font's own codes for symbol faces and raster fonts. A byte the face has no
// glyph for draws the face's default glyph.
#pragma once

#include "platform/gdi/font_library.h"
#include "platform/gdi/font_mapper.h"
#include "platform/gdi/gdi.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win::gdi {

constexpr int MaxPixelSize = 1024;

// A horizontal run of ink in a glyph image: row, first column, one past the last.
struct GlyphRun {
    int16_t row = 0;
    int16_t left = 0;
    int16_t right = 0;
};

// A bi-level glyph image placed relative to the pen position on the baseline, with its ink
// also as runs, which is how it is painted.
struct Glyph {
    int left = 0; // columns from the pen position to the first column of the image
    int top = 0;  // rows from the first row of the image down to the baseline
    int width = 0;
    int height = 0;
    int stride = 0; // bytes per row; bits most significant first
    std::vector<uint8_t> bits;
    std::vector<GlyphRun> runs; // row by row, left to right

    bool Ink(int x, int y) const { return (bits[y * stride + x / 8] >> (7 - x % 8)) & 1; }
};

// A line drawn along the text: its first row relative to the baseline row (the row just
// below the glyphs' bodies; negative is above), and its thickness in rows.
struct TextLineMark {
    int offset = 0;
    int thickness = 1;
};

class RealizedFont {
public:
    // The realized font for a LOGFONT, shared by every font object with the same
    // description while any of them lives, so glyphs are rasterised once per font.
    static std::shared_ptr<const RealizedFont> For(const LOGFONT& font);

    RealizedFont(const LOGFONT& font, const FontCatalogue& catalogue);
    ~RealizedFont();
    RealizedFont(const RealizedFont&) = delete;
    RealizedFont& operator=(const RealizedFont&) = delete;

    const LOGFONT& Description() const { return description; }
    const TEXTMETRIC& Metrics() const { return metrics; }
    const std::string& FaceName() const { return choice.faceName; }
    const FontChoice& Choice() const { return choice; }
    // The pixel size of the em that glyphs are rasterised at (raster faces: their size).
    int PixelSize() const { return pixelSize; }

    // The width of a character as text is measured (GetTextExtentPoint, GetCharWidth,
    // DrawText's line breaks and alignment), in pixels: for outline faces the advance
    // hinted as for grey text, which keeps the face's design widths.
    int Advance(unsigned char character) const {
        const int known = advances[character];
        return known >= 0 ? known : LoadAdvance(character, false);
    }
    // How far the pen moves past a drawn character: for outline faces the advance of the
    // glyph hinted for monochrome, which can differ from Advance by a pixel. Text is
    // measured and drawn this way on the platform whose pixels are the reference; the
    // underline and strike-out still run along the measured width.
    int PenAdvance(unsigned char character) const {
        const int known = penAdvances[character];
        return known >= 0 ? known : LoadAdvance(character, true);
    }
    // The sum of the advances: what GetTextExtentPoint reports as the width.
    int TextWidth(const char* text, int length) const;
    const Glyph& GlyphFor(unsigned char character) const;

    TextLineMark Underline() const { return underline; }
    TextLineMark StrikeOut() const { return strikeOut; }

private:
    struct Face;
    void RealizeOutline();
    void RealizeRaster();
    void RealizeNothing();
    unsigned GlyphIndex(unsigned char character) const;
    int LoadAdvance(unsigned char character, bool forDrawing) const;
    int MeasureAdvance(unsigned char character, bool forDrawing) const;
    Glyph Rasterise(unsigned char character) const;

    LOGFONT description;
    FontChoice choice;
    std::shared_ptr<FreeTypeLibrary> library;
    std::unique_ptr<Face> face;
    TEXTMETRIC metrics;
    int pixelSize = 0;
    TextLineMark underline;
    TextLineMark strikeOut;
    mutable std::array<int, 256> advances;
    mutable std::array<int, 256> penAdvances;
    mutable std::array<std::optional<Glyph>, 256> glyphs;
};

// The Unicode character of a code page 1252 byte (bytes the code page leaves undefined
// keep their value).
char32_t UnicodeOfWindows1252(unsigned char character);

} // namespace win::gdi
