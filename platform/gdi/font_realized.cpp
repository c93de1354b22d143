/*
 * Turns a logical font into text metrics, character advances and one-bit glyph images by way of
 * FreeType. RealizedFont::For shares one object between equal requests; its constructor opens the
 * chosen face and lets one of three routines fill the metrics, for an outline face, a raster face
 * or no face at all. That step also selects the size and the character map, which later glyph
 * loads depend on. Advances and glyphs are then produced per byte on demand and kept in the
 * object. Simulated bold, italic and magnification must agree between the images, the advances and
 * the metrics.
 */
#include "platform/gdi/font_realized.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace win::gdi {

namespace {

constexpr BYTE SymbolCharSet = 2;
constexpr int DefaultCellHeight = 16;
constexpr int BoldWeight = 700;
constexpr BYTE TrueTypeFlags = 0x04 | 0x02; // TMPF_TRUETYPE | TMPF_VECTOR
constexpr BYTE VariablePitchFlag = 0x01;    // TMPF_FIXED_PITCH: set for variable pitch
// Italic simulation: x grows by a quarter of the height above the baseline.
constexpr FT_Fixed ShearFactor = 0x4000;

// Scales font design units to pixels: 1854 units at 14 pixels and 2048 units per em give 12.67, so
// 13. The clamp comes before the cast because converting a double that does not fit an int is
// undefined.
int RoundScaled(double units, double pixels, double unitsPerEm) {
    double value = std::round(units * pixels / unitsPerEm);
    return static_cast<int>(std::clamp(value, -1.0e6, 1.0e6));
}

BYTE ClampByte(long value) {
    return static_cast<BYTE>(std::clamp<long>(value, 0, 255));
}

// The family bits of an outline face from its PANOSE classification, as GDI reports them.
BYTE FamilyFromPanose(const TT_OS2* os2, bool fixedPitch) {
    // FreeType sets version 0xFFFF when the face has no OS/2 table, so there is no classification
    // to read.
    if (!os2 || os2->version == 0xFFFF) {
        return fixedPitch ? FF_MODERN : FF_DONTCARE;
    }
    constexpr BYTE Script = 0x40;
    constexpr BYTE Decorative = 0x50;
    switch (os2->panose[0]) {
    case 2: { // Latin text
        const BYTE serifStyle = os2->panose[1];
        const BYTE proportion = os2->panose[3];
        if (proportion == 9 || fixedPitch) {
            return FF_MODERN;
        }
        if (serifStyle >= 11 && serifStyle <= 13) {
            return FF_SWISS;
        }
        return FF_ROMAN;
    }
    case 3:
        return Script;
    case 4:
        return Decorative;
    case 5: // pictorial, as the Symbol face
        return FF_ROMAN;
    default:
        return fixedPitch ? FF_MODERN : FF_DONTCARE;
    }
}

// Copies a rendered FreeType bitmap into a glyph; grey images count as ink from half
// coverage up.
Glyph GlyphFromBitmap(const FT_Bitmap& bitmap, int left, int top) {
    Glyph glyph;
    glyph.left = left;
    glyph.top = top;
    if (bitmap.width == 0 || bitmap.rows == 0 || !bitmap.buffer ||
        (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)) {
        // A glyph without ink, such as a space, keeps its position but has zero width; Magnify,
        // Overstrike and Shear all test for that.
        return glyph;
    }
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    // Rows are padded to whole bytes, leftmost pixel in the highest bit: a width of 9 takes 2
    // bytes.
    glyph.stride = (glyph.width + 7) / 8;
    glyph.bits.assign(static_cast<size_t>(glyph.stride) * glyph.height, 0);
    const int pitch = bitmap.pitch;
    // A negative pitch means the rows are stored bottom first, so the top row is the last one in
    // memory. Adding pitch then still moves down one row.
    const unsigned char* origin =
        pitch >= 0 ? bitmap.buffer
                   : bitmap.buffer + static_cast<ptrdiff_t>(-pitch) * (glyph.height - 1);
    for (int y = 0; y < glyph.height; ++y) {
        const unsigned char* row = origin + static_cast<ptrdiff_t>(pitch) * y;
        for (int x = 0; x < glyph.width; ++x) {
            bool ink = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] >> (7 - x % 8)) & 1)
                                                               : row[x] >= 128;
            if (ink) {
                glyph.bits[static_cast<size_t>(y) * glyph.stride + x / 8] |=
                    static_cast<uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    return glyph;
}

Glyph Blank(const Glyph& shape, int width, int height) {
    Glyph glyph;
    glyph.left = shape.left;
    glyph.top = shape.top;
    glyph.width = width;
    glyph.height = height;
    glyph.stride = (width + 7) / 8;
    glyph.bits.assign(static_cast<size_t>(glyph.stride) * height, 0);
    return glyph;
}

// There is no bounds check: callers must size the glyph for the furthest pixel they set.
void SetInk(Glyph& glyph, int x, int y) {
    glyph.bits[static_cast<size_t>(y) * glyph.stride + x / 8] |=
        static_cast<uint8_t>(0x80 >> (x % 8));
}

// Raster magnification: every pixel becomes a scale x scale block.
Glyph Magnify(const Glyph& glyph, int scale) {
    // A glyph without pixels still has its offsets scaled, and a scale below 1 counts as 1.
    if (scale <= 1 || glyph.width == 0) {
        Glyph copy = glyph;
        copy.left *= std::max(scale, 1);
        copy.top *= std::max(scale, 1);
        return copy;
    }
    Glyph large = Blank(glyph, glyph.width * scale, glyph.height * scale);
    large.left = glyph.left * scale;
    large.top = glyph.top * scale;
    for (int y = 0; y < large.height; ++y) {
        for (int x = 0; x < large.width; ++x) {
            if (glyph.Ink(x / scale, y / scale)) {
                SetInk(large, x, y);
            }
        }
    }
    return large;
}

// Raster bold: the glyph drawn again one pixel to the right.
Glyph Overstrike(const Glyph& glyph) {
    if (glyph.width == 0) {
        return glyph;
    }
    // One extra column holds the shifted copy of the last one.
    Glyph bold = Blank(glyph, glyph.width + 1, glyph.height);
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            if (glyph.Ink(x, y)) {
                SetInk(bold, x, y);
                SetInk(bold, x + 1, y);
            }
        }
    }
    return bold;
}

// The shift of the row whose bottom lies above rows below the baseline row (0 for the
// row just above the baseline): a quarter of the height of the row's centre.
int ShearShift(int rowsAboveBaseline) {
    // The row's centre is rowsAboveBaseline + 1/2, a quarter of that is (2r + 1) / 8, and adding
    // 4/8 rounds to nearest, which gives 2r + 5. The negative branch makes the division round down
    // instead of towards zero: r = 9 gives 23 / 8 = 2, and r = -3 gives -1 / 8, so -1.
    int numerator = 2 * rowsAboveBaseline + 5;
    return numerator >= 0 ? numerator / 8 : -((-numerator + 7) / 8);
}

// Bitmap italic: each row moved right by its shear shift.
Glyph Shear(const Glyph& glyph) {
    if (glyph.width == 0) {
        return glyph;
    }
    // The shift grows with height, so the top and bottom rows bound all the others. With top 10
    // and height 13 the shifts run from 2 down to -1: the image becomes 3 pixels wider and starts
    // 1 pixel further left.
    const int topShift = ShearShift(glyph.top - 1);
    const int bottomShift = ShearShift(glyph.top - glyph.height);
    Glyph slanted = Blank(glyph, glyph.width + topShift - bottomShift, glyph.height);
    slanted.left = glyph.left + bottomShift;
    for (int y = 0; y < glyph.height; ++y) {
        // Subtracting bottomShift makes each shift relative to the new left edge, so it is never
        // negative.
        const int shift = ShearShift(glyph.top - 1 - y) - bottomShift;
        for (int x = 0; x < glyph.width; ++x) {
            if (glyph.Ink(x, y)) {
                SetInk(slanted, x + shift, y);
            }
        }
    }
    return slanted;
}

// Glyph images are at most MaxPixelSize plus their simulations wide, so runs fit in 16 bits.
void FindRuns(Glyph& glyph) {
    glyph.runs.clear();
    for (int y = 0; y < glyph.height; ++y) {
        int x = 0;
        while (x < glyph.width) {
            while (x < glyph.width && !glyph.Ink(x, y)) {
                ++x;
            }
            // Runs are half-open: a row of pixels 0110111 gives 1 to 3 and 4 to 7. When only
            // blanks remain, start equals x and no run is added.
            const int start = x;
            while (x < glyph.width && glyph.Ink(x, y)) {
                ++x;
            }
            if (x > start) {
                glyph.runs.push_back(GlyphRun{static_cast<int16_t>(y), static_cast<int16_t>(start),
                                              static_cast<int16_t>(x)});
            }
        }
    }
}

using CacheKey = std::tuple<LONG, LONG, LONG, LONG, LONG, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE,
                            BYTE, std::string>;

// Each field listed here separates cache entries. The name goes through FaceNameOf so that
// leftover bytes after the terminator do not make equal requests differ.
CacheKey KeyOf(const LOGFONT& font) {
    return {font.lfHeight,         font.lfWidth,        font.lfEscapement,    font.lfOrientation,
            font.lfWeight,         font.lfItalic,       font.lfUnderline,     font.lfStrikeOut,
            font.lfCharSet,        font.lfOutPrecision, font.lfClipPrecision, font.lfQuality,
            font.lfPitchAndFamily, FaceNameOf(font)};
}

} // namespace

// Owns the FreeType face together with the way bytes are looked up in it. FT_Done_Face must run
// while the library that opened the face still exists.
struct RealizedFont::Face {
    FT_Face handle = nullptr;
    bool symbolCodes = false; // characters are looked up as U+F000 plus the byte first
    bool byteCodes = false;   // characters are looked up by their byte value
    ~Face() {
        if (handle) {
            FT_Done_Face(handle);
        }
    }
};

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F, so the table covers those 32 codes and
// any other byte is its own code point. Codes with no assigned character map to themselves.
char32_t UnicodeOfWindows1252(unsigned char character) {
    static constexpr char16_t High[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    if (character >= 0x80 && character < 0xA0) {
        return High[character - 0x80];
    }
    return character;
}

// Returns the live font for an equal request or realizes a new one. The cache holds weak
// references, so it never keeps a font alive by itself. The map is used without a lock, so calls
// must not overlap between threads.
std::shared_ptr<const RealizedFont> RealizedFont::For(const LOGFONT& font) {
    static std::map<CacheKey, std::weak_ptr<const RealizedFont>> cache;
    CacheKey key = KeyOf(font);
    auto found = cache.find(key);
    if (found != cache.end()) {
        if (std::shared_ptr<const RealizedFont> live = found->second.lock()) {
            return live;
        }
    }
    // Entries whose font has gone are dropped on each miss, which keeps the map from growing with
    // every font ever requested.
    for (auto it = cache.begin(); it != cache.end();) {
        it = it->second.expired() ? cache.erase(it) : std::next(it);
    }
    // Not make_shared: the font's memory must go with its last user, not with the last of
    // the weak references that remember it.
    std::shared_ptr<const RealizedFont> realized(
        new RealizedFont(font, FontCatalogue::Installed()));
    cache[key] = realized;
    return realized;
}

RealizedFont::RealizedFont(const LOGFONT& font, const FontCatalogue& catalogue)
    : description(font), choice(ChooseFont(catalogue, font)), library(FreeTypeLibrary::Shared()) {
    // -1 marks an advance not yet measured; MeasureAdvance returns no negative value, so the two
    // cannot be confused.
    advances.fill(-1);
    penAdvances.fill(-1);
    if (choice.face && library->Handle()) {
        face = std::make_unique<Face>();
        if (FT_New_Face(library->Handle(), choice.face->path.c_str(), choice.face->index,
                        &face->handle) != 0) {
            // A face that fails to open leaves face null, and the font then takes the same path as
            // when nothing is installed. The handle is cleared first so that ~Face does not
            // release it.
            face->handle = nullptr;
            face.reset();
        }
    }
    if (face && choice.face->format == FaceFormat::Raster) {
        RealizeRaster();
    } else if (face) {
        RealizeOutline();
    } else {
        RealizeNothing();
    }
    metrics.tmUnderlined = font.lfUnderline ? 255 : 0;
    metrics.tmStruckOut = font.lfStrikeOut ? 255 : 0;
}

RealizedFont::~RealizedFont() = default;

// Fixes the pixel size first, then scales the design units of the font tables to that size.
// Vertical metrics use pixelSize and horizontal ones widthSize, which differ when the request
// names a width.
void RealizedFont::RealizeOutline() {
    FT_Face handle = face->handle;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(handle, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(handle, FT_SFNT_HHEA));
    auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(handle, FT_SFNT_POST));
    // Clearing the pointer lets the rest of the method test os2 alone.
    if (os2 && os2->version == 0xFFFF) {
        os2 = nullptr;
    }
    const double unitsPerEm = std::max<int>(handle->units_per_EM, 16);
    double winAscent = os2 ? os2->usWinAscent : handle->ascender;
    double winDescent = os2 ? os2->usWinDescent : -handle->descender;
    // Without usable heights the face's own ascender and descender serve, or 80 and 20 per cent of
    // the em. Both end up positive, so the division below is defined.
    if (winAscent + winDescent <= 0) {
        winAscent = handle->ascender > 0 ? handle->ascender : unitsPerEm * 0.8;
        winDescent = handle->descender < 0 ? -handle->descender : unitsPerEm * 0.2;
    }
    // Widened to 64 bits because negating the lowest LONG would overflow.
    const int64_t height = description.lfHeight;
    double ppem;
    // A negative height names the em size directly, while a positive one names the whole cell and
    // 0 asks for the default cell. For a cell of 16 with 2048 units per em, ascent 1854 and
    // descent 434, 16 * 2048 / 2288 is 14.3, so 14 pixels.
    if (height < 0) {
        ppem = static_cast<double>(-height);
    } else {
        const double cell = height > 0 ? static_cast<double>(height) : DefaultCellHeight;
        ppem = std::round(cell * unitsPerEm / (winAscent + winDescent));
    }
    pixelSize = static_cast<int>(std::clamp(ppem, 1.0, static_cast<double>(MaxPixelSize)));
    int widthSize = pixelSize;
    // lfWidth asks for an average character width, so the horizontal size is chosen to make
    // xAvgCharWidth come out near it: width 8 with an average of 904 of 2048 units gives 18.
    // Without that average the request for a width is ignored.
    if (description.lfWidth > 0 && os2 && os2->xAvgCharWidth > 0) {
        widthSize = static_cast<int>(
            std::clamp(std::round(description.lfWidth * unitsPerEm / os2->xAvgCharWidth), 1.0,
                       static_cast<double>(MaxPixelSize)));
    }
    FT_Set_Pixel_Sizes(handle, static_cast<FT_UInt>(widthSize), static_cast<FT_UInt>(pixelSize));

    // Bit 31 of the code page range is the symbol character set, so a face can be one even when
    // the catalogue does not say so.
    const BYTE charSet = choice.face->charSet == SymbolCharSet
                             ? SymbolCharSet
                             : (os2 && (os2->ulCodePageRange1 & 0x80000000u) ? SymbolCharSet : 0);
    // The order matters, since a successful select changes the active map. A symbol map comes
    // first, then Unicode; failing both, the first map of the face is used with raw byte values. A
    // symbol face that has only a Unicode map is looked up by byte too, bypassing the Windows-1252
    // conversion.
    if (FT_Select_Charmap(handle, FT_ENCODING_MS_SYMBOL) == 0) {
        face->symbolCodes = true;
    } else if (FT_Select_Charmap(handle, FT_ENCODING_UNICODE) != 0) {
        if (handle->num_charmaps > 0) {
            FT_Set_Charmap(handle, handle->charmaps[0]);
        }
        face->byteCodes = true;
    } else if (charSet == SymbolCharSet) {
        face->byteCodes = true;
    }

    const double size = pixelSize;
    // Simulated bold adds one pixel to the widths here, as MeasureAdvance adds one to each
    // advance.
    const int bold = choice.emboldened ? 1 : 0;
    metrics.tmAscent = RoundScaled(winAscent, size, unitsPerEm);
    metrics.tmDescent = RoundScaled(winDescent, size, unitsPerEm);
    // Summing the rounded parts keeps ascent plus descent exactly equal to the height; rounding
    // the total separately could differ by a pixel.
    metrics.tmHeight = metrics.tmAscent + metrics.tmDescent;
    metrics.tmInternalLeading =
        std::max(0, RoundScaled(winAscent + winDescent - unitsPerEm, size, unitsPerEm));
    if (hhea) {
        // The line gap counts only as far as the Windows cell has not already absorbed it by being
        // taller than the hhea ascent and descent. Descender is negative, so subtracting it adds
        // its depth.
        const double gap =
            hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
        metrics.tmExternalLeading = std::max(0, RoundScaled(gap, size, unitsPerEm));
    }
    const double widthScale = widthSize;
    if (os2 && os2->xAvgCharWidth > 0) {
        metrics.tmAveCharWidth = RoundScaled(os2->xAvgCharWidth, widthScale, unitsPerEm) + bold;
    } else {
        metrics.tmAveCharWidth = std::max(1, pixelSize / 2) + bold;
    }
    metrics.tmMaxCharWidth = RoundScaled(static_cast<double>(handle->bbox.xMax) - handle->bbox.xMin,
                                         widthScale, unitsPerEm) +
                             bold;
    metrics.tmWeight = choice.emboldened ? BoldWeight : choice.face->weight;
    metrics.tmOverhang = 0;
    metrics.tmItalic = (choice.slanted || choice.face->italic) ? 255 : 0;
    long first = os2 ? os2->usFirstCharIndex : 32;
    long last = os2 ? os2->usLastCharIndex : 255;
    // Symbol faces number their characters from U+F000, while the metrics hold bytes, so 0xF020
    // becomes 0x20. A last character beyond that page stays large and is capped at 255 below.
    if (first >= 0xF000) {
        first -= 0xF000;
    }
    if (last >= 0xF000 && last <= 0xF0FF) {
        last -= 0xF000;
    }
    // A first index of 32 reports first character 30, default character 31 and break character 32.
    metrics.tmFirstChar = ClampByte(std::max<long>(first - 2, 30));
    metrics.tmLastChar = ClampByte(std::min<long>(last, 255));
    metrics.tmDefaultChar = ClampByte(first - 1);
    metrics.tmBreakChar = ClampByte(first);
    const bool fixedPitch = FT_IS_FIXED_WIDTH(handle);
    metrics.tmPitchAndFamily = static_cast<BYTE>(FamilyFromPanose(os2, fixedPitch) | TrueTypeFlags |
                                                 (fixedPitch ? 0 : VariablePitchFlag));
    metrics.tmCharSet = charSet;

    if (post) {
        // Design units count up from the baseline and mark offsets count down, hence the negation.
        // A position of -217 and thickness of 150 at 14 pixels of 2048 units round to -1 and 1, so
        // the line is drawn at offset 1. The thickness is at least one pixel, or small sizes would
        // lose the line.
        const int position = RoundScaled(post->underlinePosition, size, unitsPerEm);
        const int thickness = RoundScaled(post->underlineThickness, size, unitsPerEm);
        underline = {-position - thickness / 2, std::max(1, thickness)};
    } else {
        underline = {std::max(1, pixelSize / 10), std::max(1, pixelSize / 14)};
    }
    if (os2) {
        const int position = RoundScaled(os2->yStrikeoutPosition, size, unitsPerEm);
        const int thickness = RoundScaled(os2->yStrikeoutSize, size, unitsPerEm);
        strikeOut = {-position - thickness / 2, std::max(1, thickness)};
    } else {
        strikeOut = {-(metrics.tmAscent / 3), std::max(1, pixelSize / 14)};
    }
}

// Takes the metrics from the raster font's header, multiplied by the whole-number scale that
// Magnify applies to the images.
void RealizedFont::RealizeRaster() {
    FT_Face handle = face->handle;
    // A bitmap face has no scalable outline, so one of its fixed sizes must be selected before
    // glyphs can be loaded.
    if (handle->num_fixed_sizes > 0) {
        FT_Select_Size(handle, 0);
    }
    if (!handle->charmap && handle->num_charmaps > 0) {
        FT_Set_Charmap(handle, handle->charmaps[0]);
    }
    face->byteCodes = true;
    const RasterHeader& raster = choice.face->raster;
    const int scale = std::max(1, choice.rasterScale);
    const int bold = choice.emboldened ? 1 : 0;
    pixelSize = (raster.pixelHeight - raster.internalLeading) * scale;
    metrics.tmHeight = raster.pixelHeight * scale;
    metrics.tmAscent = raster.ascent * scale;
    metrics.tmDescent = (raster.pixelHeight - raster.ascent) * scale;
    metrics.tmInternalLeading = raster.internalLeading * scale;
    metrics.tmExternalLeading = raster.externalLeading * scale;
    // The bold pixel is added after scaling because Overstrike runs on the magnified image and
    // widens it by one device pixel, not by scale.
    metrics.tmAveCharWidth = raster.averageWidth * scale + bold;
    metrics.tmMaxCharWidth = raster.maxWidth * scale + bold;
    metrics.tmWeight = choice.emboldened ? BoldWeight : raster.weight;
    metrics.tmOverhang = bold;
    if (choice.slanted) {
        // The extra width of a slanted cell is the shift of its top row less that of its bottom
        // row, by the same function Shear uses: ascent 10 and descent 3 give 2 - (-1) = 3.
        metrics.tmOverhang += ShearShift(metrics.tmAscent - 1) - ShearShift(-metrics.tmDescent);
    }
    metrics.tmItalic = (choice.slanted || choice.face->italic) ? 255 : 0;
    metrics.tmFirstChar = raster.firstChar;
    metrics.tmLastChar = raster.lastChar;
    // The header stores the default and break characters relative to the first one: first 32 with
    // break 0 means character 32.
    metrics.tmDefaultChar = ClampByte(raster.firstChar + raster.defaultChar);
    metrics.tmBreakChar = ClampByte(raster.firstChar + raster.breakChar);
    metrics.tmPitchAndFamily = raster.pitchAndFamily;
    metrics.tmCharSet = choice.face->charSet;
    // Offset 0 is the first row below the ascent. The marks are scale rows thick, to match the
    // magnified strokes.
    underline = {0, scale};
    strikeOut = {-(metrics.tmAscent / 2), scale};
}

// Invents plausible metrics so that layout still works with no face: height -12 gives a cell of
// 15, pixel size and ascent 12, descent 3 and an advance of 7. Glyphs stay blank.
void RealizedFont::RealizeNothing() {
    const int64_t height = description.lfHeight;
    int64_t cell = height < 0 ? (-height * 5) / 4 : (height > 0 ? height : DefaultCellHeight);
    cell = std::clamp<int64_t>(cell, 1, MaxPixelSize);
    pixelSize = static_cast<int>(std::max<int64_t>(1, cell * 4 / 5));
    metrics.tmHeight = static_cast<LONG>(cell);
    metrics.tmAscent = static_cast<LONG>(cell * 4 / 5);
    metrics.tmDescent = metrics.tmHeight - metrics.tmAscent;
    metrics.tmInternalLeading = metrics.tmHeight - pixelSize;
    metrics.tmAveCharWidth = std::max<LONG>(1, metrics.tmHeight / 2);
    metrics.tmMaxCharWidth = metrics.tmHeight;
    metrics.tmWeight = description.lfWeight > 0 ? description.lfWeight : 400;
    metrics.tmItalic = description.lfItalic ? 255 : 0;
    metrics.tmFirstChar = 32;
    metrics.tmLastChar = 255;
    metrics.tmDefaultChar = 32;
    metrics.tmBreakChar = 32;
    metrics.tmCharSet = description.lfCharSet;
    strikeOut = {-(metrics.tmAscent / 2), 1};
}

// Maps a byte to a glyph index in the active character map. The face must be open and the metrics
// filled, since the raster and symbol branches read them.
unsigned RealizedFont::GlyphIndex(unsigned char character) const {
    FT_Face handle = face->handle;
    if (choice.face->format == FaceFormat::Raster) {
        const RasterHeader& raster = choice.face->raster;
        const unsigned fallback = metrics.tmDefaultChar;
        unsigned code = character;
        // A byte outside the font's range draws the default character, as does one inside it that
        // has no glyph.
        if (code < raster.firstChar || code > raster.lastChar) {
            code = fallback;
        }
        FT_UInt index = FT_Get_Char_Index(handle, code);
        return index ? index : FT_Get_Char_Index(handle, fallback);
    }
    if (face->symbolCodes) {
        // Byte 0x41 is tried as 0xF041 first, then as plain 0x41 for maps that do not use the
        // U+F000 page.
        FT_UInt index = FT_Get_Char_Index(handle, 0xF000u + character);
        return index ? index : FT_Get_Char_Index(handle, character);
    }
    if (face->byteCodes || metrics.tmCharSet == SymbolCharSet) {
        return FT_Get_Char_Index(handle, character);
    }
    return FT_Get_Char_Index(handle, UnicodeOfWindows1252(character));
}

// Layout and drawing advances have separate tables because the two are loaded with different
// hinting.
int RealizedFont::LoadAdvance(unsigned char character, bool forDrawing) const {
    int& known = forDrawing ? penAdvances[character] : advances[character];
    known = MeasureAdvance(character, forDrawing);
    return known;
}

int RealizedFont::MeasureAdvance(unsigned char character, bool forDrawing) const {
    if (!face) {
        return metrics.tmAveCharWidth;
    }
    FT_Face handle = face->handle;
    const bool raster = choice.face->format == FaceFormat::Raster;
    // The drawing advance uses the same load flags as Rasterise, so that the pen moves by the
    // width of the glyph as hinted for one-bit output.
    const FT_Int32 flags = (raster || !forDrawing) ? FT_LOAD_DEFAULT : FT_LOAD_TARGET_MONO;
    int width = 0;
    if (FT_Load_Glyph(handle, GlyphIndex(character), flags) == 0) {
        // Advances are in 1/64 pixel, and adding 32 rounds to nearest: 480, or 7.5 pixels, becomes
        // 8. A glyph that fails to load counts as zero wide.
        width = static_cast<int>((handle->glyph->advance.x + 32) >> 6);
    }
    if (raster) {
        width *= std::max(1, choice.rasterScale);
    }
    // The bold pixel comes after the magnification, as in the images: a raster width of 8 at scale
    // 2 gives 17.
    return std::max(0, width) + (choice.emboldened ? 1 : 0);
}

// A null text or a length of zero or less measures 0, and a sum too large for an int stops at
// INT_MAX.
int RealizedFont::TextWidth(const char* text, int length) const {
    int64_t width = 0;
    for (int i = 0; text && i < length; ++i) {
        width += Advance(static_cast<unsigned char>(text[i]));
    }
    return static_cast<int>(std::min<int64_t>(width, INT_MAX));
}

// Rasterises a character at its first use and keeps the result, including the blank glyph left by
// a failed load, so a failure is not retried. FindRuns must follow, because PaintGlyph draws from
// the runs alone.
const Glyph& RealizedFont::GlyphFor(unsigned char character) const {
    std::optional<Glyph>& glyph = glyphs[character];
    if (!glyph) {
        glyph = Rasterise(character);
        FindRuns(*glyph);
    }
    return *glyph;
}

Glyph RealizedFont::Rasterise(unsigned char character) const {
    if (!face) {
        return Glyph{};
    }
    FT_Face handle = face->handle;
    const bool raster = choice.face->format == FaceFormat::Raster;
    const FT_Int32 flags = raster ? FT_LOAD_DEFAULT : FT_LOAD_TARGET_MONO;
    // The face has a single glyph slot that the next load overwrites, even one that only measures,
    // so the image is copied out before returning.
    if (FT_Load_Glyph(handle, GlyphIndex(character), flags) != 0) {
        return Glyph{};
    }
    FT_GlyphSlot slot = handle->glyph;
    bool outlineDone = false;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (choice.emboldened) {
            // units_per_EM times y_scale is the em in 1/64 pixel, so the strokes thicken by a 24th
            // of it: at 24 pixels that is 1536 / 24 = 64, one whole pixel.
            const FT_Pos strength =
                FT_MulFix(handle->units_per_EM, handle->size->metrics.y_scale) / 24;
            FT_Outline_EmboldenXY(&slot->outline, strength, strength);
        }
        // Both simulations change the outline and so must come before FT_Render_Glyph turns it
        // into pixels.
        if (choice.slanted) {
            FT_Matrix shear = {0x10000, ShearFactor, 0, 0x10000};
            FT_Outline_Transform(&slot->outline, &shear);
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
            return Glyph{};
        }
        outlineDone = true;
    }
    Glyph glyph = GlyphFromBitmap(slot->bitmap, slot->bitmap_left, slot->bitmap_top);
    // The outline already carries its bold and slant; going on would apply them a second time.
    if (outlineDone) {
        return glyph;
    }
    // Magnification comes first, so that the bold stroke is one device pixel and the slant moves
    // by device rows. In the other order both would be enlarged and no longer match tmOverhang and
    // the advances.
    if (raster) {
        glyph = Magnify(glyph, choice.rasterScale);
    }
    if (choice.emboldened) {
        glyph = Overstrike(glyph);
    }
    if (choice.slanted) {
        glyph = Shear(glyph);
    }
    return glyph;
}

} // namespace win::gdi
