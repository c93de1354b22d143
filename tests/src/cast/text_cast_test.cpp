/*
 * Tests the text cast from its stored text to its pixels. The first tests look at line end
 * expansion, text bounds, alignment flags and the font. The pixel tests draw the cast on one
 * canvas and a rectangle cast with the same fields on another; where the two images differ is
 * taken as text, and its extent, colour and rows are then measured. The last tests apply the same
 * measurements to stored reference images, because glyph shapes may differ there while the box,
 * the colour and the line positions must agree.
 */
#include "platform/gdi/display.h"
#include "src/cast/text_cast.h"
#include "src/imaging/colour_table.h"
#include "tests/src/cast/cast_canvas.h"
#include "tests/src/cast/cast_fields_builder.h"
#include "tests/src/cast/colour_indices.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace colour;

constexpr uint32_t WhitePixel = 0xFFFFFF;

// A COLORREF keeps red in its lowest byte while an Image pixel keeps blue there, so the channels
// are taken apart and put together in the other order. A flag in the COLORREF's top byte is lost
// on the way. Blue, index 210, gives 0x0000FF.
uint32_t PixelOf(uint32_t colourIndex) {
    win::COLORREF colour = ColourFromIndex(static_cast<uint16_t>(colourIndex));
    return (win::GetRValue(colour) << 16) | (win::GetGValue(colour) << 8) | win::GetBValue(colour);
}

// A text in Blue over a box with a 2-pixel black outline and a pale yellow fill, unless
// told otherwise.
std::unique_ptr<TextCast> MakeText(const char* text, int16_t alignment = 0,
                                   win::RECT bounds = {4, 4, 124, 68}, uint16_t penSize = 2,
                                   uint16_t penPattern = 12, uint16_t fillPattern = 12,
                                   uint8_t style = 0, const char* font = "Heltvetica",
                                   uint16_t pointSize = 14) {
    // Pattern 12 takes the fore colour, so with the defaults the outline is Black and the fill
    // PaleYellow. Red and Cream are the back colours and would show up if a pattern used the wrong
    // one.
    return std::make_unique<TextCast>(
        CastKind::Text,
        Fields(bounds, penPattern, penSize, Black, Red, fillPattern, PaleYellow, Cream), Blue,
        style, pointSize, alignment, font, text);
}

// What the text casts' boxes alone draw: rectangle casts on the same fields.
Image BoxOnly(const std::vector<const TextCast*>& texts, int width, int height) {
    CastCanvas canvas(width, height);
    for (const TextCast* text : texts) {
        // The fields are read back from the cast, so the rectangle follows whatever bounds, pen
        // and fill a test gave it.
        CastFields fields =
            Fields(text->Bounds(), text->PenPattern(), text->PenSize(), text->PenFore(),
                   text->PenBack(), text->FillPattern(), text->FillFore(), text->FillBack());
        RectCast(CastKind::Rect, fields).Draw(canvas.Map());
    }
    return canvas.Pixels();
}

Image BoxOnly(const TextCast& text, int width, int height) {
    return BoxOnly({&text}, width, height);
}

// The casts share one canvas and are drawn in list order, as in BoxOnly, so that subtracting the
// two images leaves the text.
Image Drawn(const std::vector<const TextCast*>& texts, int width, int height) {
    CastCanvas canvas(width, height);
    for (const TextCast* text : texts) {
        text->Draw(canvas.Map());
    }
    return canvas.Pixels();
}

Image Drawn(const TextCast& text, int width, int height) {
    return Drawn({&text}, width, height);
}

// The pixels the text added to the box: where the two images differ.
struct TextPixels {
    int count = 0;
    // These start values let the first text pixel set the four sides. With a count of 0 they
    // remain as they are and describe no area, so check the count before relying on them.
    int left = 1 << 30;
    int right = -1; // exclusive
    int top = 1 << 30;
    int bottom = -1; // exclusive
    int notInTextColour = 0;
    std::vector<int> rows; // text pixels per row
};

// Only the pixels within region count, the whole image when it is empty.
TextPixels TextOver(const Image& drawn, const Image& box, uint32_t textPixel,
                    win::RECT region = {}) {
    if (win::IsRectEmpty(&region)) {
        region = {0, 0, drawn.width, drawn.height};
    }
    TextPixels text;
    text.rows.assign(static_cast<size_t>(drawn.height), 0);
    // The region is cut to the image, because text bounds may reach past the canvas: a box at 0
    // with a pen size of 2 starts at -2.
    for (int y = std::max(0, region.top); y < std::min(drawn.height, region.bottom); ++y) {
        for (int x = std::max(0, region.left); x < std::min(drawn.width, region.right); ++x) {
            // A text pixel that has the colour of the box beneath it cannot be told apart and is
            // not counted, so the text needs a colour that differs from its outline and fill.
            if (drawn.At(x, y) == box.At(x, y)) {
                continue;
            }
            ++text.count;
            ++text.rows[static_cast<size_t>(y)];
            text.notInTextColour += drawn.At(x, y) != textPixel;
            text.left = std::min(text.left, x);
            text.right = std::max(text.right, x + 1);
            text.top = std::min(text.top, y);
            text.bottom = std::max(text.bottom, y + 1);
        }
    }
    return text;
}

// Runs of rows with text pixels, separated by at least one row without: the lines.
std::vector<std::pair<int, int>> Bands(const TextPixels& text) {
    // Each pair is the first row and the row after the last: text in rows 3, 4, 5 and 9 gives (3,
    // 6) and (9, 10). A blank row inside a line splits it too, so a line of nothing but "i" could
    // count as two; test texts need letters tall enough to bridge such gaps.
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < static_cast<int>(text.rows.size()); ++y) {
        if (text.rows[static_cast<size_t>(y)] == 0) {
            continue;
        }
        if (!bands.empty() && bands.back().second == y) {
            bands.back().second = y + 1;
        } else {
            bands.push_back({y, y + 1});
        }
    }
    return bands;
}

// Pixels where drawn differs from box outside every text cast's text bounds.
int PaintedOutsideText(const Image& drawn, const Image& box,
                       const std::vector<const TextCast*>& texts) {
    int painted = 0;
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) {
            bool inText = false;
            for (const TextCast* text : texts) {
                // PtInRect leaves out the right and bottom edges, which matches the exclusive
                // right and bottom of TextPixels. Being inside one cast's text bounds is enough.
                inText = inText || win::PtInRect(&text->TextBounds(), win::POINT{x, y});
            }
            painted += !inText && drawn.At(x, y) != box.At(x, y);
        }
    }
    return painted;
}

struct ExpansionCase {
    const char* text;
    const char* expected;
};

class TextExpansionTest : public testing::TestWithParam<ExpansionCase> {};

// The length is that of the expanded text without its terminating zero: "abc\rdef" has 7
// characters and must report 8. A null text reads as an empty one, and a line feed already present
// is kept in addition to the inserted one.
TEST_P(TextExpansionTest, FollowsEachCarriageReturnWithALineFeed) {
    auto text = MakeText(GetParam().text);
    ASSERT_NE(text->Text(), nullptr);
    EXPECT_EQ(std::string(text->Text()), GetParam().expected);
    EXPECT_EQ(text->TextLength(), std::strlen(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(LineEnds, TextExpansionTest,
                         testing::Values(ExpansionCase{"abc\rdef", "abc\r\ndef"},
                                         ExpansionCase{"\r\r\r", "\r\n\r\n\r\n"},
                                         ExpansionCase{"", ""}, ExpansionCase{nullptr, ""},
                                         ExpansionCase{"a&b", "a&b"},
                                         ExpansionCase{"x\r\ny", "x\r\n\ny"}));

// The limit applies to the text before expansion. 100 characters too many are cut off, yet a text
// of the greatest length made up of carriage returns doubles in full, so the stored text can be
// twice the limit.
TEST(TextCast, KeepsAtMostTheLongestTextOfARecord) {
    std::string longText(TextCast::MaximumTextLength + 100, 'a');
    auto text = MakeText(longText.c_str());
    EXPECT_EQ(text->TextLength(), TextCast::MaximumTextLength);
    std::string lineEnds(TextCast::MaximumTextLength, '\r');
    auto doubled = MakeText(lineEnds.c_str());
    EXPECT_EQ(doubled->TextLength(), 2 * TextCast::MaximumTextLength);
}

struct TextBoundsCase {
    win::RECT bounds;
    uint16_t penSize;
    win::RECT expected;
};

class TextBoundsTest : public testing::TestWithParam<TextBoundsCase> {};

// Pen size 2 moves each side of {4, 4, 124, 68} outwards by 2, to {2, 2, 126, 70}, while Bounds()
// keeps the original box. The case with 255 needs signed sides wider than a byte, as it runs from
// -255 to 510.
TEST_P(TextBoundsTest, GrowsTheBoundsByThePenSize) {
    const TextBoundsCase& c = GetParam();
    auto text = MakeText("x", 0, c.bounds, c.penSize);
    EXPECT_EQ(text->TextBounds(), c.expected);
    EXPECT_EQ(text->Bounds(), c.bounds);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TextBoundsTest,
                         testing::Values(TextBoundsCase{{4, 4, 124, 68}, 0, {4, 4, 124, 68}},
                                         TextBoundsCase{{4, 4, 124, 68}, 2, {2, 2, 126, 70}},
                                         TextBoundsCase{
                                             {0, 0, 255, 255}, 255, {-255, -255, 510, 510}}));

struct AlignmentCase {
    int16_t alignment;
    win::UINT expected;
};

class AlignmentTest : public testing::TestWithParam<AlignmentCase> {};

// Only 1 and -1 select centre and right. Other codes fall back to left, which needs no flag of its
// own because DT_LEFT is 0.
TEST_P(AlignmentTest, GivesTheTextFormat) {
    EXPECT_EQ(TextCast::FormatForAlignment(GetParam().alignment), GetParam().expected);
}

// Without DT_NOPREFIX, DrawText would take "&" as a mark to underline the next character instead
// of drawing it.
constexpr win::UINT Wrapped = win::DT_WORDBREAK | win::DT_NOPREFIX;
INSTANTIATE_TEST_SUITE_P(Codes, AlignmentTest,
                         testing::Values(AlignmentCase{0, Wrapped}, AlignmentCase{-2, Wrapped},
                                         AlignmentCase{2, Wrapped}, AlignmentCase{127, Wrapped},
                                         AlignmentCase{-128, Wrapped},
                                         AlignmentCase{1, Wrapped | win::DT_CENTER},
                                         AlignmentCase{-1, Wrapped | win::DT_RIGHT}));

struct StyleCase {
    uint8_t style;
    win::LONG weight;
    win::BYTE italic;
    win::BYTE underline;
};

class TextStyleTest : public testing::TestWithParam<StyleCase> {};

// Bit 1 makes the weight 700 instead of 400, and the bits add up: style 5 is bold and underlined.
// Bit 8 changes nothing checked here, and 0xFF gives the same font as 7 would.
TEST_P(TextStyleTest, MakesTheFontOfTheStyleBits) {
    const StyleCase& c = GetParam();
    auto text = MakeText("x", 0, {4, 4, 124, 68}, 2, 12, 12, c.style, "Times", 12);
    ASSERT_TRUE(text->Font());
    win::LOGFONT font;
    ASSERT_NE(win::GetObject(text->Font()->Handle(), sizeof font, &font), 0);
    EXPECT_EQ(font.lfWeight, c.weight);
    // The style bits reach the font as they are: 2 for italic, 4 for underline.
    EXPECT_EQ(font.lfItalic, c.italic);
    EXPECT_EQ(font.lfUnderline, c.underline);
    EXPECT_STREQ(font.lfFaceName, "Times New Roman");
    EXPECT_EQ(font.lfHeight, -16); // Times 12 is mapped to 14 points
}

INSTANTIATE_TEST_SUITE_P(Bits, TextStyleTest,
                         testing::Values(StyleCase{0, 400, 0, 0}, StyleCase{1, 700, 0, 0},
                                         StyleCase{2, 400, 2, 0}, StyleCase{4, 400, 0, 4},
                                         StyleCase{5, 700, 0, 4}, StyleCase{8, 400, 0, 0},
                                         StyleCase{0xFF, 700, 2, 4}));

// Two casts with equal settings must still hold two different handles, as each deletes its own
// font. The inner scope ends before the last count so that both destructors have run by then.
TEST(TextCast, OwnsOneFontOfItsOwn) {
    size_t before = win::gdi::LiveGdiObjectCount();
    {
        auto first = MakeText("x");
        auto second = MakeText("x");
        EXPECT_EQ(win::gdi::LiveGdiObjectCount(), before + 2);
        EXPECT_NE(first->Font()->Handle(), second->Font()->Handle());
    }
    EXPECT_EQ(win::gdi::LiveGdiObjectCount(), before);
}

TEST(TextCast, DrawsTheBoxThenTheTextInItsColourOverIt) {
    auto text = MakeText("Two lines\rcentred in the box", 1);
    Image drawn = Drawn(*text, 128, 72);
    TextPixels pixels = TextOver(drawn, BoxOnly(*text, 128, 72), PixelOf(Blue));
    // A minimum count keeps the checks below from passing on a drawing that has no text.
    EXPECT_GT(pixels.count, 100);
    EXPECT_EQ(pixels.notInTextColour, 0) << "the background stays transparent";
    // The bounds {4, 4, 124, 68} and pen size 2 give text bounds of {2, 2, 126, 70}. The last
    // check wants the first text pixel above row 9, which leaves a few rows for the blank space
    // over the letters.
    const win::RECT& layout = text->TextBounds();
    EXPECT_GE(pixels.left, layout.left);
    EXPECT_LE(pixels.right, layout.right);
    EXPECT_GE(pixels.top, layout.top);
    EXPECT_LE(pixels.bottom, layout.bottom);
    // The first line starts at the top of the text bounds, over the box's outline.
    EXPECT_LT(pixels.top, text->Bounds().top + text->PenSize() + 3);
}

TEST(TextCast, BreaksLinesAtCarriageReturns) {
    auto oneLine = MakeText("abc def");
    auto twoLines = MakeText("abc\rdef");
    TextPixels one = TextOver(Drawn(*oneLine, 128, 72), BoxOnly(*oneLine, 128, 72), PixelOf(Blue));
    TextPixels two =
        TextOver(Drawn(*twoLines, 128, 72), BoxOnly(*twoLines, 128, 72), PixelOf(Blue));
    EXPECT_EQ(Bands(one).size(), 1u);
    ASSERT_EQ(Bands(two).size(), 2u);
    // Both texts start at the same height, but the second line returns to the left edge, so the
    // broken text reaches less far to the right than the single line.
    EXPECT_EQ(two.top, one.top);
    EXPECT_LT(two.right, one.right);
}

TEST(TextCast, WithoutVisibleCharactersDrawsOnlyTheBox) {
    for (const char* content : {"", "\r\r\r", " "}) {
        auto text = MakeText(content);
        // The whole images are compared, so a stray pixel outside the text bounds would fail here
        // too.
        ImageDifference difference = CompareImages(Drawn(*text, 128, 72), BoxOnly(*text, 128, 72));
        EXPECT_EQ(difference.differingPixels, 0) << testing::PrintToString(content);
    }
}

struct PlacementCase {
    int16_t alignment;
    enum class Side { Left, Centre, Right } side;
};

class TextAlignmentPixelsTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(TextAlignmentPixelsTest, PlacesTheLineInTheTextBounds) {
    const PlacementCase& c = GetParam();
    auto text = MakeText("Short", c.alignment);
    TextPixels pixels = TextOver(Drawn(*text, 128, 72), BoxOnly(*text, 128, 72), PixelOf(Blue));
    ASSERT_GT(pixels.count, 0);
    const win::RECT& layout = text->TextBounds();
    // Both gaps count blank columns, since the right side is exclusive in the text bounds and in
    // the measured pixels. The text bounds are 124 wide here, so a short word leaves a wide gap on
    // the side it is not aligned to. The small tolerances allow for the blank columns that belong
    // to the letters themselves.
    int leftGap = pixels.left - layout.left;
    int rightGap = layout.right - pixels.right;
    switch (c.side) {
    case PlacementCase::Side::Left:
        EXPECT_LE(leftGap, 2);
        EXPECT_GT(rightGap, 40);
        break;
    case PlacementCase::Side::Right:
        EXPECT_LE(rightGap, 2);
        EXPECT_GT(leftGap, 40);
        break;
    case PlacementCase::Side::Centre:
        EXPECT_LE(std::abs(leftGap - rightGap), 3);
        break;
    }
}

using Side = PlacementCase::Side;
// The record's signed byte: 0xFF is -1 and 0xFE is -2.
INSTANTIATE_TEST_SUITE_P(Codes, TextAlignmentPixelsTest,
                         testing::Values(PlacementCase{-1, Side::Right},
                                         PlacementCase{-2, Side::Left},
                                         PlacementCase{0, Side::Left}, PlacementCase{2, Side::Left},
                                         PlacementCase{1, Side::Centre}));

// The text is laid out and clipped in the text bounds: with pen size 3 it reaches up to 3
// pixels past the box, with pen size 0 it stops at the box's bounds.
TEST(TextCast, IsClippedToTheTextBounds) {
    for (uint16_t penSize : {0, 3}) {
        SCOPED_TRACE("pen size " + std::to_string(penSize));
        win::RECT bounds{20, 20, 60, 44};
        // Fill pattern 255 leaves the box unfilled. With pen size 3 the text bounds are {17, 17,
        // 63, 47}, which leaves 17 blank pixels on each side of the 80 x 64 canvas, so text that
        // escapes the clipping is seen. The long words have no place to break and are wider than
        // the box, which forces clipping at the right, and their three lines press against the
        // bottom.
        auto text = MakeText("WWWWWWWWWWWW WWWWWWWWWWWW WWWWWWWWWWWW", 0, bounds, penSize, 12, 255);
        TextPixels pixels = TextOver(Drawn(*text, 80, 64), BoxOnly(*text, 80, 64), PixelOf(Blue));
        ASSERT_GT(pixels.count, 0);
        EXPECT_GE(pixels.left, bounds.left - penSize);
        EXPECT_GE(pixels.top, bounds.top - penSize);
        EXPECT_LE(pixels.right, bounds.right + penSize);
        EXPECT_LE(pixels.bottom, bounds.bottom + penSize);
        // Left-aligned, the first letter starts at the left of the text bounds, and the
        // lines fill them down to the bottom.
        EXPECT_LE(pixels.left, bounds.left - penSize + 1);
        EXPECT_GE(pixels.bottom, bounds.bottom + penSize - 2);
    }
}

// Taken as a prefix mark, a lone "&" would leave no pixels at all.
TEST(TextCast, DrawsAnAmpersandAsACharacter) {
    auto ampersand = MakeText("&");
    TextPixels pixels =
        TextOver(Drawn(*ampersand, 128, 72), BoxOnly(*ampersand, 128, 72), PixelOf(Blue));
    EXPECT_GT(pixels.count, 10);
}

TEST(TextCast, LeavesTheBackgroundModeTransparentAndPutsColourAndFontBack) {
    CastCanvas canvas(128, 72);
    // The canvas is set up with values the cast does not use itself, so a state that was left
    // changed differs visibly from one that was put back.
    win::SetBkMode(canvas.Dc(), win::OPAQUE);
    win::SetTextColor(canvas.Dc(), win::RGB(1, 2, 3));
    win::HGDIOBJ font = win::GetCurrentObject(canvas.Dc(), win::OBJ_FONT);
    auto text = MakeText("Some text");
    text->Draw(canvas.Map());
    // The mode is not restored: whatever draws on this device context next finds it transparent.
    // The font has to be put back, because the cast owns its font and GDI does not allow deleting
    // one that is still selected.
    EXPECT_EQ(win::GetBkMode(canvas.Dc()), win::TRANSPARENT);
    EXPECT_EQ(win::GetTextColor(canvas.Dc()), win::RGB(1, 2, 3));
    EXPECT_EQ(win::GetCurrentObject(canvas.Dc(), win::OBJ_FONT), font);
}

// The reference's glyphs come from another renderer of the same faces: what must match is
// the box, the colour of the text, where its lines lie (each within a pixel) and how far
// they reach (within two pixels). Each text cast is looked at in its own text bounds.
void ExpectLinesOfReference(const std::vector<const TextCast*>& texts, const std::string& reference,
                            int width, int height) {
    std::optional<Image> expected = LoadPng(ReferencePath(reference));
    // An ASSERT leaves only this helper, not the test that called it, so code added after a call
    // would still run when the reference cannot be loaded.
    ASSERT_TRUE(expected) << reference;
    Image box = BoxOnly(texts, width, height);
    Image drawn = Drawn(texts, width, height);
    for (size_t t = 0; t < texts.size(); ++t) {
        const TextCast& text = *texts[t];
        uint32_t textPixel = PixelOf(text.TextColour());
        TextPixels ours = TextOver(drawn, box, textPixel, text.TextBounds());
        // The reference is measured against our own rectangle, not a box of its own. If its
        // outline or fill differed within the text bounds, those pixels would be counted as text
        // of the wrong colour and fail the check below.
        TextPixels theirs = TextOver(*expected, box, textPixel, text.TextBounds());
        SCOPED_TRACE(reference + ", text " + std::to_string(t));
        EXPECT_GT(ours.count, 0);
        EXPECT_EQ(ours.notInTextColour, 0);
        EXPECT_EQ(theirs.notInTextColour, 0) << "the reference's box differs from the rectangle's";
        auto ourBands = Bands(ours);
        auto theirBands = Bands(theirs);
        // The counts must agree before the loop uses one index for both lists. The streamed call
        // runs only when they do not.
        ASSERT_EQ(ourBands.size(), theirBands.size()) << KeepMismatchedImage(drawn, reference);
        for (size_t i = 0; i < ourBands.size(); ++i) {
            EXPECT_LE(std::abs(ourBands[i].first - theirBands[i].first), 1) << "line " << i;
            EXPECT_LE(std::abs(ourBands[i].second - theirBands[i].second), 1) << "line " << i;
        }
        EXPECT_LE(std::abs(ours.left - theirs.left), 2);
        EXPECT_LE(std::abs(ours.right - theirs.right), 2);
    }
    // The measurements above stop at the text bounds, so this checks the rest of our drawing for
    // stray pixels.
    EXPECT_EQ(PaintedOutsideText(drawn, box, texts), 0);
}

TEST(TextCast, MatchesTheReferenceOfACentredBox) {
    TextCast text(CastKind::Text, Fields({4, 4, 124, 68}, 12, 2, Black, Red, 12, PaleYellow, Red),
                  NavyBlue, 0, 14, 1, "Heltvetica", "Two lines\rcentred in the box");
    ExpectLinesOfReference({&text}, "cast-text-box", 128, 72);
}

TEST(TextCast, MatchesTheReferenceOfTwoStyledBoxes) {
    // Pen pattern 0 draws the outline in the back colour, DarkRed, and fill pattern 255 leaves the
    // inside empty. Alignment -1 sets the wrapped lines to the right. The text bounds are {5, 5,
    // 123, 47}.
    TextCast wrapped(CastKind::Text, Fields({8, 8, 120, 44}, 0, 3, Black, DarkRed, 255, Red, Red),
                     Black, 0, 12, -1, "Times", "Incomprehensibilities wrap here & there");
    // Pen pattern 255 with size 0 draws no outline, so the text bounds equal the box. They start
    // at row 56, below the first cast's, so each measured region holds the text of one cast.
    TextCast styled(CastKind::Text, Fields({8, 56, 120, 88}, 255, 0, Black, Black, 12, Cream, Red),
                    DarkGreen, TextCast::StyleBold | TextCast::StyleUnderline, 10, 0, "Courier",
                    "Bold & underlined");
    ExpectLinesOfReference({&wrapped, &styled}, "cast-text-styles", 128, 96);
}

} // namespace
