// Realized fonts over the installed faces: the metrics GDI reports for them (the expected
// values are those the reference platform reports for the same requests), simulated
// styles, glyph mapping and the glyph cache.
#include "platform/gdi/font_realized.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

using win::LOGFONT;
using win::TEXTMETRIC;
using win::gdi::Glyph;
using win::gdi::RealizedFont;

// The sign of the height chooses its meaning: negative for the character height, positive for the
// cell height. Character set and family are the same for each request, so differences between
// results come from the name, height, weight and italic flag alone.
LOGFONT Request(const char* face, int height, int weight = 400, bool italic = false) {
    LOGFONT font;
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfItalic = italic;
    font.lfCharSet = win::DEFAULT_CHARSET;
    font.lfOutPrecision = win::OUT_TT_PRECIS;
    font.lfPitchAndFamily = win::FF_ROMAN;
    std::strncpy(font.lfFaceName, face, win::LF_FACESIZE - 1);
    return font;
}

// One request and all that is checked of its TEXTMETRIC. The request's weight is kept apart from
// the reported one because they can differ: System is asked for at 400 and reports 700.
struct MetricsCase {
    const char* face;
    int height;
    int weight;
    bool italic;
    // height, ascent, descent, internal and external leading, average and maximum width,
    // weight, overhang
    int values[9];
    // These are character codes, and they depend on the kind of face. The outline text faces
    // report 30, 255, 31 and 32, and the raster faces start at 32 with a default of 128 or 129.
    // Symbol's default of 28 and break of 29 lie below its first character of 30, so code must not
    // assume that they fall inside the reported range.
    int firstChar, lastChar, defaultChar, breakChar;
    // An italic font reports 255 here and an upright one 0, so this is a byte to compare by value
    // and not a flag of 1.
    int italicByte;
    // The low bit is set for variable pitch, the reverse of what its GDI name suggests. Arial's
    // 0x27 has it, while Courier New's 0x36 and Courier's 0x30 do not. The high four bits hold the
    // family.
    int pitchAndFamily;
    // This is the character set of the chosen face, not of the request: each case asks for
    // DEFAULT_CHARSET, yet Symbol reports 2 and the others 0.
    int charSet;
};

class ReportedMetrics : public testing::TestWithParam<MetricsCase> {};

TEST_P(ReportedMetrics, AreThoseOfTheReferencePlatform) {
    const MetricsCase& c = GetParam();
    // The font is held in a local for the whole test because the metrics below are taken by
    // reference from it.
    auto font = RealizedFont::For(Request(c.face, c.height, c.weight, c.italic));
    const TEXTMETRIC& m = font->Metrics();
    // The order must be that of the values in MetricsCase, since the loop pairs them by index and
    // a failure prints only the index. "Value 3", for example, is the internal leading.
    const int actual[9] = {m.tmHeight,          m.tmAscent,          m.tmDescent,
                           m.tmInternalLeading, m.tmExternalLeading, m.tmAveCharWidth,
                           m.tmMaxCharWidth,    m.tmWeight,          m.tmOverhang};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(actual[i], c.values[i]) << c.face << " " << c.height << ", value " << i;
    }
    EXPECT_EQ(m.tmFirstChar, c.firstChar);
    EXPECT_EQ(m.tmLastChar, c.lastChar);
    EXPECT_EQ(m.tmDefaultChar, c.defaultChar);
    EXPECT_EQ(m.tmBreakChar, c.breakChar);
    EXPECT_EQ(m.tmItalic, c.italicByte);
    EXPECT_EQ(m.tmPitchAndFamily, c.pitchAndFamily);
    EXPECT_EQ(m.tmCharSet, c.charSet);
}

// Some rows are best read in pairs. MS Sans Serif at -32 is the 20 pixel size doubled, so each of
// its sizes is twice that of the -18 row: 40 for 20, 32 for 16, 8 for 4. Simulated bold adds one
// pixel to the average and maximum widths of both MS Sans Serif and Symbol, but only the raster
// face reports an overhang of 1. In every row the height is the ascent plus the descent, as in 13
// + 3 = 16.
INSTANTIATE_TEST_SUITE_P(Faces, ReportedMetrics,
                         testing::Values(MetricsCase{"Arial",
                                                     -14,
                                                     400,
                                                     false,
                                                     {16, 13, 3, 2, 0, 8, 26, 400, 0},
                                                     30,
                                                     255,
                                                     31,
                                                     32,
                                                     0,
                                                     0x27,
                                                     0},
                                         MetricsCase{"Arial",
                                                     -30,
                                                     400,
                                                     false,
                                                     {33, 27, 6, 4, 1, 17, 55, 400, 0},
                                                     30,
                                                     255,
                                                     31,
                                                     32,
                                                     0,
                                                     0x27,
                                                     0},
                                         MetricsCase{"Times New Roman",
                                                     -16,
                                                     700,
                                                     false,
                                                     {17, 14, 3, 2, 1, 9, 30, 700, 0},
                                                     30,
                                                     255,
                                                     31,
                                                     32,
                                                     0,
                                                     0x17,
                                                     0},
                                         MetricsCase{"Times New Roman",
                                                     -16,
                                                     400,
                                                     false,
                                                     {17, 14, 3, 2, 1, 9, 29, 400, 0},
                                                     30,
                                                     255,
                                                     31,
                                                     32,
                                                     0,
                                                     0x17,
                                                     0},
                                         MetricsCase{"Courier New",
                                                     -12,
                                                     400,
                                                     true,
                                                     {14, 10, 4, 2, 0, 7, 16, 400, 0},
                                                     30,
                                                     255,
                                                     31,
                                                     32,
                                                     255,
                                                     0x36,
                                                     0},
                                         MetricsCase{"MS Serif",
                                                     -12,
                                                     400,
                                                     false,
                                                     {14, 11, 3, 1, 1, 7, 22, 400, 0},
                                                     30,
                                                     255,
                                                     31,
                                                     32,
                                                     0,
                                                     0x17,
                                                     0},
                                         // Positive heights ask for the cell.
                                         MetricsCase{"MS Serif",
                                                     13,
                                                     400,
                                                     false,
                                                     {14, 11, 3, 1, 1, 7, 22, 400, 0},
                                                     30,
                                                     255,
                                                     31,
                                                     32,
                                                     0,
                                                     0x17,
                                                     0},
                                         MetricsCase{"MS Serif",
                                                     16,
                                                     400,
                                                     false,
                                                     {15, 12, 3, 2, 1, 8, 26, 400, 0},
                                                     30,
                                                     255,
                                                     31,
                                                     32,
                                                     0,
                                                     0x17,
                                                     0},
                                         MetricsCase{"Symbol",
                                                     -12,
                                                     400,
                                                     false,
                                                     {15, 12, 3, 3, 0, 7, 14, 400, 0},
                                                     30,
                                                     255,
                                                     28,
                                                     29,
                                                     0,
                                                     0x17,
                                                     2},
                                         MetricsCase{"Symbol",
                                                     -12,
                                                     700,
                                                     false,
                                                     {15, 12, 3, 3, 0, 8, 15, 700, 0},
                                                     30,
                                                     255,
                                                     28,
                                                     29,
                                                     0,
                                                     0x17,
                                                     2},
                                         MetricsCase{"MS Sans Serif",
                                                     -12,
                                                     400,
                                                     false,
                                                     {13, 11, 2, 2, 0, 5, 11, 400, 0},
                                                     32,
                                                     255,
                                                     129,
                                                     32,
                                                     0,
                                                     0x21,
                                                     0},
                                         MetricsCase{"MS Sans Serif",
                                                     -12,
                                                     700,
                                                     false,
                                                     {13, 11, 2, 2, 0, 6, 12, 700, 1},
                                                     32,
                                                     255,
                                                     129,
                                                     32,
                                                     0,
                                                     0x21,
                                                     0},
                                         MetricsCase{"MS Sans Serif",
                                                     -14,
                                                     400,
                                                     false,
                                                     {16, 13, 3, 3, 0, 7, 14, 400, 0},
                                                     32,
                                                     255,
                                                     129,
                                                     32,
                                                     0,
                                                     0x21,
                                                     0},
                                         MetricsCase{"MS Sans Serif",
                                                     -18,
                                                     400,
                                                     false,
                                                     {20, 16, 4, 4, 0, 8, 16, 400, 0},
                                                     32,
                                                     255,
                                                     129,
                                                     32,
                                                     0,
                                                     0x21,
                                                     0},
                                         MetricsCase{"MS Sans Serif",
                                                     -32,
                                                     400,
                                                     false,
                                                     {40, 32, 8, 8, 0, 16, 32, 400, 0},
                                                     32,
                                                     255,
                                                     129,
                                                     32,
                                                     0,
                                                     0x21,
                                                     0},
                                         MetricsCase{"System",
                                                     -14,
                                                     400,
                                                     false,
                                                     {16, 13, 3, 3, 0, 7, 15, 700, 0},
                                                     32,
                                                     255,
                                                     128,
                                                     32,
                                                     0,
                                                     0x21,
                                                     0},
                                         MetricsCase{"Courier",
                                                     -12,
                                                     400,
                                                     false,
                                                     {13, 11, 2, 0, 0, 8, 8, 400, 0},
                                                     32,
                                                     255,
                                                     128,
                                                     32,
                                                     0,
                                                     0x30,
                                                     0},
                                         MetricsCase{"Small Fonts",
                                                     -12,
                                                     400,
                                                     false,
                                                     {11, 9, 2, 2, 0, 5, 9, 400, 0},
                                                     32,
                                                     255,
                                                     128,
                                                     32,
                                                     0,
                                                     0x21,
                                                     0}),
                         [](const testing::TestParamInfo<MetricsCase>& info) {
                             // The name needs each part that tells two rows apart: Times New Roman
                             // at -16 occurs with two weights, and MS Serif with heights of both
                             // signs. The sign is dropped and a positive height is marked "cell"
                             // instead, which gives "MS_Serif_13cell_400" and
                             // "Courier_New_12_400_italic".
                             std::string name =
                                 std::string(info.param.face) + "_" +
                                 std::to_string(info.param.height < 0 ? -info.param.height
                                                                      : info.param.height) +
                                 (info.param.height > 0 ? "cell" : "") + "_" +
                                 std::to_string(info.param.weight) +
                                 (info.param.italic ? "_italic" : "");
                             // Spaces in the face names are not allowed in test names, so each
                             // character that is not a letter or digit becomes an underscore.
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

TEST(MeasuredWidths, AreTheReferencePlatformsCharacterWidths) {
    // This is the same request as the first Arial row of the metrics, whose average width of 8 and
    // maximum of 26 belong to the widths below.
    auto font = RealizedFont::For(Request("Arial", -14));
    // The widths the reference platform reports for ' ' to '~' of Arial at 14 pixels.
    const int expected[] = {4, 4,  5,  8, 8, 12, 9, 3,  5,  5,  5, 8,  4,  5,  4, 4,  8,  8,  8,
                            8, 8,  8,  8, 8, 8,  8, 4,  4,  8,  8, 8,  8,  14, 9, 9,  10, 10, 9,
                            9, 11, 10, 4, 7, 9,  8, 12, 10, 11, 9, 11, 10, 9,  9, 10, 9,  13, 9,
                            9, 9,  4,  4, 4, 7,  8, 5,  8,  8,  7, 8,  8,  4,  8, 8,  3,  3,  7,
                            3, 12, 8,  8, 8, 8,  5, 7,  4,  8,  7, 10, 7,  7,  7, 5,  4,  5,  8};
    // The codes 32 to 126 are 95 characters. A width lost or added while editing the table would
    // shift those after it, and a short table would be read past its end, so the count is checked
    // when compiling.
    static_assert(std::size(expected) == 95);
    for (int c = 32; c <= 126; ++c) {
        EXPECT_EQ(font->Advance(static_cast<unsigned char>(c)), expected[c - 32])
            << "character '" << static_cast<char>(c) << "'";
    }
    // The width of a text is the plain sum of its advances, with no kerning: "Hello" is 10 + 8 + 3
    // + 3 + 8 = 32, the space is 4, and "World" is 13 + 8 + 5 + 3 + 8 = 37, which makes 73.
    EXPECT_EQ(font->TextWidth("Hello World", 11), 73);
}

TEST(MeasuredWidths, SimulatedBoldWidensEachCharacterByOnePixel) {
    auto regular = RealizedFont::For(Request("MS Sans Serif", -12));
    // The face has no bold of its own, so weight 700 is simulated. The text has 11 characters and
    // grows from 55 to 66 pixels, so the space and the last character are widened as well.
    auto bold = RealizedFont::For(Request("MS Sans Serif", -12, 700));
    EXPECT_EQ(regular->TextWidth("Hello World", 11), 55);
    EXPECT_EQ(bold->TextWidth("Hello World", 11), 66);
    // Symbol is an outline face and goes through the same rule. Only the difference is checked:
    // three characters, three pixels. Its bold reports no overhang in the metrics, so the extra
    // width has to be in the advances themselves.
    auto symbol = RealizedFont::For(Request("Symbol", -12));
    auto symbolBold = RealizedFont::For(Request("Symbol", -12, 700));
    EXPECT_EQ(symbolBold->TextWidth("abc", 3), symbol->TextWidth("abc", 3) + 3);
}

// Offsets grow downward, so the strike-out values are negative and the underline values are zero
// or more. Offsets and thicknesses are in pixels.
struct MarkCase {
    const char* face;
    int height;
    int weight;
    int underlineOffset, underlineThickness, strikeOffset, strikeThickness;
};

class TextLineMarks : public testing::TestWithParam<MarkCase> {};

TEST_P(TextLineMarks, LieWhereTheReferencePlatformDrawsThem) {
    const MarkCase& c = GetParam();
    // Offset and thickness are checked separately because they are rounded to whole pixels and do
    // not grow in step. From -14 to -30, Arial's underline goes from 1 to 2 pixels thick while its
    // strike-out stays at 1, and its strike-out offset goes from -4 to -8.
    auto font = RealizedFont::For(Request(c.face, c.height, c.weight));
    EXPECT_EQ(font->Underline().offset, c.underlineOffset);
    EXPECT_EQ(font->Underline().thickness, c.underlineThickness);
    EXPECT_EQ(font->StrikeOut().offset, c.strikeOffset);
    EXPECT_EQ(font->StrikeOut().thickness, c.strikeThickness);
}

// The table mixes outline and raster faces, so both kinds have to supply usable marks. The
// thickness is at least one pixel in each row, even at the smallest size.
INSTANTIATE_TEST_SUITE_P(Faces, TextLineMarks,
                         testing::Values(MarkCase{"Arial", -14, 400, 0, 1, -4, 1},
                                         MarkCase{"Arial", -30, 400, 0, 2, -8, 1},
                                         MarkCase{"Times New Roman", -16, 400, 1, 1, -3, 1},
                                         MarkCase{"Courier New", -12, 400, 2, 1, -3, 1},
                                         MarkCase{"MS Sans Serif", -12, 400, 0, 1, -5, 1},
                                         MarkCase{"System", -14, 400, 0, 1, -6, 1}));

TEST(GlyphCache, RasterisesEachGlyphOnceAndSharesFontsOfOneDescription) {
    auto font = RealizedFont::For(Request("Arial", -14));
    auto same = RealizedFont::For(Request("Arial", -14));
    // Comparing addresses shows that the second request got the same object and not an equal copy.
    // The first font is still held at this point, so the test does not say whether a font outlives
    // its last holder.
    EXPECT_EQ(font.get(), same.get());
    // One pixel of height is enough to make another description, so this must not be answered with
    // the font already made.
    auto other = RealizedFont::For(Request("Arial", -15));
    EXPECT_NE(font.get(), other.get());
    // The address is kept so that the next line can show that the second call returns the stored
    // glyph instead of drawing a new one.
    const Glyph* first = &font->GlyphFor('A');
    EXPECT_EQ(&font->GlyphFor('A'), first);
    // An empty glyph could be cached just as well, so the size is checked to show that something
    // was drawn.
    EXPECT_GT(first->width, 0);
    EXPECT_GT(first->height, 0);
}

// Counts the inked pixels of a glyph by adding up Ink over its box. A glyph without width or
// height gives 0, because the loops do not run. The count ignores position, so it can compare
// shapes whose rows have been moved sideways.
int InkCount(const Glyph& glyph) {
    int count = 0;
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            count += glyph.Ink(x, y);
        }
    }
    return count;
}

// The bold glyph must be the regular one combined with a copy of itself moved one pixel to the
// right. A row of ink, blank, blank becomes ink, ink, blank, blank.
TEST(SimulatedStyles, RasterBoldOverstrikesOnePixelToTheRight) {
    auto regular = RealizedFont::For(Request("MS Sans Serif", -12));
    auto bold = RealizedFont::For(Request("MS Sans Serif", -12, 700));
    // Both glyphs are references into their fonts, which stay in scope until the comparison is
    // done.
    const Glyph& thin = regular->GlyphFor('H');
    const Glyph& thick = bold->GlyphFor('H');
    // The moved copy needs one more column. Both sizes are asserted and not just expected, because
    // the loops below use them as bounds for reading the two bitmaps.
    ASSERT_EQ(thick.width, thin.width + 1);
    ASSERT_EQ(thick.height, thin.height);
    for (int y = 0; y < thin.height; ++y) {
        for (int x = 0; x < thick.width; ++x) {
            // The loop runs over the wider glyph, so its last column lies outside the thin one.
            // The bound is tested first to keep Ink from being asked for a column that does not
            // exist.
            const bool left = x < thin.width && thin.Ink(x, y);
            // In column 0 there is nothing to the left to copy, so the test on x must come before
            // x - 1 is used.
            const bool shifted = x > 0 && thin.Ink(x - 1, y);
            EXPECT_EQ(thick.Ink(x, y), left || shifted) << x << ", " << y;
        }
    }
}

TEST(SimulatedStyles, RasterItalicLeansEachRowByAQuarterOfItsHeight) {
    auto upright = RealizedFont::For(Request("MS Sans Serif", -12));
    auto italic = RealizedFont::For(Request("MS Sans Serif", -12, 400, true));
    const Glyph& straight = upright->GlyphFor('l');
    const Glyph& slanted = italic->GlyphFor('l');
    // Slanting moves whole rows sideways, so no pixel may be lost at the edge of the box or drawn
    // twice.
    EXPECT_EQ(InkCount(slanted), InkCount(straight));
    // The rows of both glyphs are compared by index below, which is only meaningful if they start
    // at the same height and are equally many.
    ASSERT_EQ(slanted.top, straight.top);
    ASSERT_EQ(slanted.height, straight.height);
    // Finds the leftmost ink of a row, measured from the glyph's origin and not from the edge of
    // its bitmap. Adding left is necessary because slanting may change where the box begins, and a
    // bare column number would hide the shift or exaggerate it.
    auto firstInk = [](const Glyph& glyph, int row) {
        for (int x = 0; x < glyph.width; ++x) {
            if (glyph.Ink(x, row)) {
                return glyph.left + x;
            }
        }
        // A blank row needs a value that no real position takes. Zero and small negative numbers
        // will not do, since left can make them valid positions.
        return INT_MIN;
    };
    int rowsWithInk = 0;
    for (int row = 0; row < straight.height; ++row) {
        const int before = firstInk(straight, row);
        // A row without ink has no position to compare, and adding a shift to the marker would
        // give a meaningless expectation.
        if (before == INT_MIN) {
            continue;
        }
        // Counted so that the check after the loop can tell a real comparison from one in which
        // each row was skipped.
        ++rowsWithInk;
        // The row's centre stands (rows above the baseline + 1/2) high; a quarter of that,
        // rounded, is its shift.
        const int above = straight.top - 1 - row;
        // The row just above the baseline gives 0.5 / 4 + 0.5 = 0.625 and stays in place. With 2
        // rows below it the sum is 1.125, a shift of 1, and with 6 it is 2.125, a shift of 2. The
        // floor matters below the baseline: for -3 the sum is -0.125, which must become -1,
        // whereas the cast alone would cut it to 0.
        const int shift = static_cast<int>(std::floor((above + 0.5) / 4 + 0.5));
        EXPECT_EQ(firstInk(slanted, row), before + shift) << "row " << row;
    }
    // If the letter came out blank, the loop would pass without comparing anything. More than five
    // rows also ensures that the shift is seen at several heights.
    EXPECT_GT(rowsWithInk, 5);
    // The face has no italic of its own, but the metrics still report the style that was asked for
    // and simulated, with the same 255 as a real italic.
    EXPECT_EQ(italic->Metrics().tmItalic, 255);
}

TEST(CharacterMapping, SymbolBytesDrawTheSymbolFacesGlyphs) {
    // The large size leaves enough pixels for the shapes of two letters to differ clearly.
    auto symbol = RealizedFont::For(Request("Symbol", -24));
    // Distinct Greek letters, not one missing-glyph box for all.
    const Glyph& alpha = symbol->GlyphFor('a');
    // The first glyph is still used after this call, so fetching another glyph from the same font
    // must not invalidate references already handed out.
    const Glyph& beta = symbol->GlyphFor('b');
    EXPECT_GT(InkCount(alpha), 0);
    EXPECT_NE(alpha.bits, beta.bits);
}

TEST(CharacterMapping, WesternBytesFollowCodePage1252) {
    // The bytes stand for the different parts of the code page. 0x80 and 0x93 map to characters
    // far from their own values, the euro sign and the left double quotation mark. 0x81 has no
    // character assigned and keeps its value as a control code. 0xE9 has the same value in
    // Unicode.
    EXPECT_EQ(win::gdi::UnicodeOfWindows1252(0x80), U'\u20AC');
    EXPECT_EQ(win::gdi::UnicodeOfWindows1252(0x93), U'\u201C');
    EXPECT_EQ(win::gdi::UnicodeOfWindows1252(0x81), U'\u0081');
    EXPECT_EQ(win::gdi::UnicodeOfWindows1252(0xE9), U'\u00E9');
    auto arial = RealizedFont::For(Request("Arial", -20));
    // The euro sign and the e acute have glyphs of their own in Arial.
    EXPECT_NE(arial->GlyphFor(0x80).bits, arial->GlyphFor(0x81).bits);
    // If the accent were dropped or the byte cut to seven bits, the letter would come out as some
    // other glyph; comparing it with the plain e covers the first of these.
    EXPECT_NE(arial->GlyphFor(0xE9).bits, arial->GlyphFor('e').bits);
}

TEST(Sizes, AreHeldWithinTheLargestPixelSize) {
    // Both signs are tried because they are read differently, as character height and as cell
    // height. INT_MIN is a case of its own: its magnitude does not fit in an int, so negating it
    // before limiting it would overflow.
    for (int height : {-100000, INT_MIN, 100000, INT_MAX}) {
        auto font = RealizedFont::For(Request("Arial", height));
        // Only the upper bound is checked, since a cell height also holds the ascent and descent
        // and need not give the same pixel size as a character height.
        EXPECT_LE(font->PixelSize(), win::gdi::MaxPixelSize) << height;
        EXPECT_GT(font->Metrics().tmHeight, 0) << height;
    }
    // The other end of the range: a character height of one pixel must stay 1 and not be rounded
    // to zero, and the cell must keep at least one row.
    auto tiny = RealizedFont::For(Request("Arial", -1));
    EXPECT_EQ(tiny->PixelSize(), 1);
    EXPECT_GE(tiny->Metrics().tmHeight, 1);
    // The result is not checked. The call is there to have a wide letter drawn at one pixel, where
    // its outline has almost no room.
    tiny->GlyphFor('W');
}

TEST(NothingInstalled, StillGivesMetricsAndDrawsNothing) {
    win::gdi::FontCatalogue empty;
    // The font is constructed directly because For takes no catalogue. The empty one is declared
    // first, so it outlives the font.
    RealizedFont font(Request("Arial", -12), empty);
    EXPECT_EQ(font.Choice().face, nullptr);
    // A caller that advances line by line by this height still moves on, even though there is no
    // face to take it from.
    EXPECT_GT(font.Metrics().tmHeight, 0);
    // Without a face there are no widths to read, so the average width stands in for the
    // character's advance, and text can still be measured.
    EXPECT_EQ(font.Advance('x'), font.Metrics().tmAveCharWidth);
    // The glyph is an ordinary one with no width, so code that loops over its pixels draws nothing
    // and needs no special case.
    EXPECT_EQ(font.GlyphFor('x').width, 0);
}

} // namespace
