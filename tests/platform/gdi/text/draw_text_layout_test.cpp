/*
 * Checks how LayoutText breaks, aligns and measures text, without a device context or a font:
 * character widths come from a plain function and the line height from a constant, so the expected
 * numbers can be worked out by hand. Most tests go through Layout, which fills in those rules, and
 * compare the resulting lines as strings or by position and width. Tables of cases cover line
 * breaks and alignment; single tests cover clipping, measuring, prefixes, tabs and extreme sizes.
 * Line offsets refer to the text in the result, which can differ from the input once prefix
 * characters are removed.
 */
#include "platform/gdi/draw_text_layout.h"
#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using win::DT_CALCRECT;
using win::DT_CENTER;
using win::DT_EXPANDTABS;
using win::DT_NOCLIP;
using win::DT_NOPREFIX;
using win::DT_RIGHT;
using win::DT_SINGLELINE;
using win::DT_WORDBREAK;
using win::RECT;
using win::UINT;
using win::gdi::LaidOutText;
using win::gdi::LayoutRules;
using win::gdi::LayoutText;

// Base format of most tests. It names no alignment, which means left, and it leaves ampersands as
// plain characters.
constexpr UINT CastFormat = DT_WORDBREAK | DT_NOPREFIX;
constexpr int LineHeight = 14;

// Every character 7 pixels wide, like a fixed-pitch face.
int FixedWidth(unsigned char) {
    return 7;
}

// A proportional stand-in: narrow i and l, wide m and w, spaces of 4.
int ProportionalWidth(unsigned char character) {
    switch (character) {
    case 'i':
    case 'l':
        return 3;
    case 'm':
    case 'w':
        return 11;
    case ' ':
        return 4;
    default:
        return 7;
    }
}

LaidOutText Layout(const std::string& text, RECT rect, UINT format,
                   int (*width)(unsigned char) = FixedWidth) {
    // The 56 is the distance between tab stops, eight characters of the fixed width. It matters to
    // the one test that asks for tabs to be expanded.
    return LayoutText(text, rect, format, LayoutRules{LineHeight, 56}, width);
}

// Cuts the lines out of laid.text and not out of the input, because start and length count in the
// text after prefix handling.
std::vector<std::string> Lines(const LaidOutText& laid) {
    std::vector<std::string> lines;
    for (const auto& line : laid.lines) {
        lines.push_back(laid.text.substr(line.start, line.length));
    }
    return lines;
}

using Lines_ = std::vector<std::string>;

// The width is that of a rectangle starting at 0. The expected lines leave out the space or line
// end at which a break was made.
struct BreakCase {
    const char* name;
    std::string text;
    int width;
    Lines_ expected;
};

class WordBreak : public testing::TestWithParam<BreakCase> {};

// The rectangle is 1000 high, far more than these cases need, so no line is lost at the bottom.
// With left alignment each line must start at 0 and lie 14 below the one before.
TEST_P(WordBreak, BreaksLinesWhereWindowsDoes) {
    const BreakCase& c = GetParam();
    LaidOutText laid = Layout(c.text, RECT{0, 0, c.width, 1000}, CastFormat);
    EXPECT_EQ(Lines(laid), c.expected);
    EXPECT_EQ(laid.height, LineHeight * static_cast<int>(c.expected.size()));
    for (size_t i = 0; i < laid.lines.size(); ++i) {
        EXPECT_EQ(laid.lines[i].y, LineHeight * static_cast<int>(i)) << "line " << i;
        EXPECT_EQ(laid.lines[i].x, 0) << "line " << i;
    }
}

// At 7 pixels a character, "abc def" needs 49: it fits there and breaks at 48. "aa bb-" needs 42,
// so at 41 the hyphen is no break and the line ends at the space. At 35, "ab cd" would just fit,
// but with a space after it "cd" moves down, while "mn op" at the end of the text stays whole. In
// the run of twelve spaces, two vanish at breaks: 3 + 1 + 5 + 1 + 2. A word wider than the
// rectangle is kept whole on its own line.
INSTANTIATE_TEST_SUITE_P(
    FixedPitch, WordBreak,
    testing::Values(
        BreakCase{"ExactFitStaysOnOneLine", "abc def", 49, {"abc def"}},
        BreakCase{"OnePixelShortBreaksAtTheSpace", "abc def", 48, {"abc", "def"}},
        BreakCase{"WordEndingAtTheEdgeBeforeASpaceMovesDown",
                  "ab cd ef gh ij kl mn op",
                  35,
                  {"ab", "cd", "ef", "gh", "ij", "kl", "mn op"}},
        BreakCase{"RunOfSpacesFillsLinesAndDropsOneSpaceEach",
                  "ab            cd",
                  35,
                  {"ab   ", "     ", "  cd"}},
        BreakCase{"FitEndingInASpaceEndsTheLineThere", "abc    d", 35, {"abc  ", " d"}},
        BreakCase{"HyphenThatFitsIsABreak", "aa bb-cc", 42, {"aa bb-", "cc"}},
        BreakCase{"HyphenThatDoesNotFitIsNoBreak", "aa bb-cc", 41, {"aa", "bb-cc"}},
        BreakCase{"HyphenatedRunBreaksAfterTheLastFittingHyphen",
                  "a-b-c-d-e-f-g-h",
                  91,
                  {"a-b-c-d-e-f-", "g-h"}},
        BreakCase{"LongWordStandsAloneUnbroken",
                  "Incomprehensibilities ab",
                  35,
                  {"Incomprehensibilities", "ab"}},
        BreakCase{"LongWordBetweenShortOnes",
                  "ab Incomprehensibilities cd",
                  40,
                  {"ab", "Incomprehensibilities", "cd"}},
        BreakCase{"LineFeedAloneBreaks", "ab\ncd", 100, {"ab", "cd"}},
        BreakCase{"CarriageReturnAloneBreaks", "ab\rcd", 100, {"ab", "cd"}},
        BreakCase{"LineFeedCarriageReturnIsOneBreak", "ab\n\rcd", 100, {"ab", "cd"}},
        BreakCase{"TwoPairsMakeAnEmptyLine", "ab\r\n\r\ncd", 100, {"ab", "", "cd"}},
        BreakCase{"TwoCarriageReturnsMakeAnEmptyLine", "ab\r\rcd", 100, {"ab", "", "cd"}},
        BreakCase{"FinalLineEndStartsNoLine", "ab\r\n", 100, {"ab"}},
        BreakCase{"OnlyLineEnds", "\r\n\r\n\r\n", 100, {"", "", ""}},
        BreakCase{"SpacesBeforeALineEndStay", "ab  \r\ncd", 100, {"ab  ", "cd"}},
        BreakCase{"WrapThenLineEnd", "abc def\r\nxyz", 30, {"abc", "def", "xyz"}},
        BreakCase{"ZeroWidthPutsEachWordOnALine", "ab cd", 0, {"ab", "cd"}},
        BreakCase{"NegativeWidthPutsEachWordOnALine", "ab cd ef", -20, {"ab", "cd", "ef"}}),
    [](const testing::TestParamInfo<BreakCase>& info) { return info.param.name; });

TEST(WordBreakProportional, AccumulatesCharacterWidths) {
    // i and l are 3 wide, w and m 11, a space 4: "ill will " is 37 wide, and the space
    // that ends the part that fits is the break.
    LaidOutText laid = Layout("ill will mill", RECT{0, 0, 37, 100}, CastFormat, ProportionalWidth);
    EXPECT_EQ(Lines(laid), (Lines_{"ill will", "mill"}));
    // 9 for "ill", 4 for the space and 20 for "will"; the space at the break is left out.
    EXPECT_EQ(laid.lines[0].width, 33);
    // "ill will" is 33 wide and would fit in 36, but the space after it ends at 37. The break
    // therefore falls back to the space before "will".
    laid = Layout("ill will mill", RECT{0, 0, 36, 100}, CastFormat, ProportionalWidth);
    EXPECT_EQ(Lines(laid), (Lines_{"ill", "will", "mill"}));
    EXPECT_EQ(laid.lines[1].width, 20);
}

// Even when asked to measure, empty text must return the rectangle as it came, not shrunk to
// nothing.
TEST(Empty, TextHasNoLinesAndLeavesTheRectangle) {
    LaidOutText laid = Layout("", RECT{3, 4, 30, 40}, CastFormat | DT_CALCRECT);
    EXPECT_TRUE(laid.lines.empty());
    EXPECT_EQ(laid.height, 0);
    EXPECT_EQ(laid.bounds, (RECT{3, 4, 30, 40}));
}

// The x values are the left edges expected for the lines, in order, in the coordinates of the
// rectangle and not relative to it.
struct AlignCase {
    const char* name;
    std::string text;
    RECT rect;
    UINT format;
    std::vector<int> x;
};

class Alignment : public testing::TestWithParam<AlignCase> {};

TEST_P(Alignment, PlacesEachLine) {
    const AlignCase& c = GetParam();
    LaidOutText laid = Layout(c.text, c.rect, c.format);
    std::vector<int> x;
    for (const auto& line : laid.lines) {
        x.push_back(line.x);
    }
    // Comparing whole vectors also checks the number of lines.
    EXPECT_EQ(x, c.x);
}

// In the first case the rectangle is 66 wide and "ab  " takes 28, so the line starts at 74 + 19 =
// 93. Aligned right against 155, "ab" starts at 141, whereas counting its breaking space would
// give 134. An odd remainder rounds down: centring 14 in 35 leaves 21, and half of that is taken
// as 10.
INSTANTIATE_TEST_SUITE_P(
    Lines, Alignment,
    testing::Values(
        // Spaces before a line end count for the alignment; the space a line broke at does
        // not.
        AlignCase{"CentreCountsSpacesBeforeLineEnd",
                  "ab  \r\ncd",
                  RECT{74, 0, 140, 100},
                  CastFormat | DT_CENTER,
                  {93, 100}},
        AlignCase{"RightCountsLeadingAndTrailingSpaces",
                  "ab  \r\n  cd",
                  RECT{144, 0, 200, 100},
                  CastFormat | DT_RIGHT,
                  {172, 172}},
        AlignCase{"RightIgnoresTheBreakingSpace",
                  "ab cd ef",
                  RECT{120, 0, 155, 100},
                  CastFormat | DT_RIGHT,
                  {141, 120}},
        AlignCase{"CentreIgnoresTheBreakingSpace",
                  "ab cd ef",
                  RECT{160, 0, 195, 100},
                  CastFormat | DT_CENTER,
                  {170, 160}},
        AlignCase{
            "LeftStartsAtTheLeftEdge", "ab cd ef", RECT{-5, 0, 30, 100}, CastFormat, {-5, -5}}),
    [](const testing::TestParamInfo<AlignCase>& info) { return info.param.name; });

TEST(Vertical, LinesFollowFromTheTopAndStopBelowTheBottom) {
    const std::string text = "ab cd ef gh ij kl mn op";
    // The first line covers 50 to 64 and is kept although it passes the bottom at 60. The second
    // would start at 64, below the bottom, so layout stops and the height counts one line.
    LaidOutText clipped = Layout(text, RECT{0, 50, 35, 60}, CastFormat);
    ASSERT_EQ(clipped.lines.size(), 1u);
    EXPECT_EQ(clipped.lines[0].y, 50);
    EXPECT_EQ(clipped.height, LineHeight);

    // Without clipping the same text gives its seven lines, the last at 50 + 84 = 134.
    LaidOutText unclipped = Layout(text, RECT{0, 50, 35, 60}, CastFormat | DT_NOCLIP);
    EXPECT_EQ(unclipped.lines.size(), 7u);
    EXPECT_EQ(unclipped.lines.back().y, 50 + 6 * LineHeight);
    EXPECT_EQ(unclipped.height, 7 * LineHeight);
}

TEST(CalcRect, ReportsWidestLineAndHeight) {
    // Measuring is not cut off at the bottom: the rectangle is 5 high, yet both lines are laid
    // out. The width is "abc" with its space, 4 * 7 = 28, against 21 for "def".
    LaidOutText laid = Layout("abc def", RECT{0, 0, 48, 5}, CastFormat | DT_CALCRECT);
    EXPECT_EQ(laid.lines.size(), 2u);
    // The break's space counts for the reported width.
    EXPECT_EQ(laid.bounds, (RECT{0, 0, 28, 28}));
    EXPECT_EQ(laid.height, 28);

    // At width 0 the result is 14, the width of a word alone; the space at the break is not
    // counted here.
    laid = Layout("ab cd", RECT{0, 0, 0, 0}, CastFormat | DT_CALCRECT);
    EXPECT_EQ(laid.bounds, (RECT{0, 0, 14, 28}));

    // The unbroken word has 21 letters, so the right edge moves out from 35 to 147.
    laid = Layout("Incomprehensibilities ab", RECT{0, 0, 35, 100}, CastFormat | DT_CALCRECT);
    EXPECT_EQ(laid.bounds, (RECT{0, 0, 147, 28}));

    // Four words of 14 stand on four lines, giving 10 + 14 = 24 and 10 + 56 = 66. The left edge
    // stays at 10 despite the centring.
    laid = Layout("ab cd ef gh", RECT{10, 10, 20, 20}, CastFormat | DT_CALCRECT | DT_CENTER);
    EXPECT_EQ(laid.bounds, (RECT{10, 10, 24, 66}));
}

// The CR and LF count as two characters, 6 * 7 = 42, and the narrow rectangle causes no break.
TEST(SingleLine, DrawsLineEndsAsCharacters) {
    LaidOutText laid = Layout("ab\r\ncd", RECT{0, 0, 10, 10}, DT_SINGLELINE | DT_NOPREFIX);
    ASSERT_EQ(laid.lines.size(), 1u);
    EXPECT_EQ(laid.lines[0].length, 6);
    EXPECT_EQ(laid.lines[0].width, 42);
}

// Without word breaks the width of 10 has no effect on a line of 77 pixels, but line ends still
// split the text.
TEST(NoWordBreak, KeepsLongLinesButBreaksAtLineEnds) {
    LaidOutText laid = Layout("ab cd ef gh", RECT{0, 0, 10, 100}, DT_NOPREFIX);
    EXPECT_EQ(Lines(laid), (Lines_{"ab cd ef gh"}));
    laid = Layout("ab\r\ncd", RECT{0, 0, 10, 100}, DT_NOPREFIX);
    EXPECT_EQ(Lines(laid), (Lines_{"ab", "cd"}));
}

TEST(Prefix, AmpersandUnderlinesTheNextCharacterUnlessNoPrefix) {
    // The ampersand is taken out of the text, so the width is that of two characters, and index 1
    // points at the "b" that followed it.
    LaidOutText laid = Layout("a&b", RECT{0, 0, 100, 100}, DT_WORDBREAK);
    EXPECT_EQ(Lines(laid), (Lines_{"ab"}));
    EXPECT_EQ(laid.lines[0].prefixIndex, 1);
    EXPECT_EQ(laid.lines[0].width, 14);

    // A doubled ampersand stands for a single one and marks no character, which the index shows as
    // -1.
    laid = Layout("a&&b", RECT{0, 0, 100, 100}, DT_WORDBREAK);
    EXPECT_EQ(Lines(laid), (Lines_{"a&b"}));
    EXPECT_EQ(laid.lines[0].prefixIndex, -1);

    laid = Layout("a&b", RECT{0, 0, 100, 100}, CastFormat);
    EXPECT_EQ(Lines(laid), (Lines_{"a&b"}));
    EXPECT_EQ(laid.lines[0].width, 21);
    EXPECT_EQ(laid.lines[0].prefixIndex, -1);
}

// Unexpanded, the tab is one more character of 7, giving 21. Expanded, it moves from 7 to the stop
// at 56, and the "b" ends at 63.
TEST(Tabs, ExpandToTabStopsOnlyWhenAsked) {
    EXPECT_EQ(Layout("a\tb", RECT{0, 0, 100, 100}, CastFormat).lines[0].width, 21);
    EXPECT_EQ(Layout("a\tb", RECT{0, 0, 100, 100}, CastFormat | DT_EXPANDTABS).lines[0].width, 63);
}

TEST(Robustness, HugeRectanglesAndExtremeWidthsStayFinite) {
    // The rectangle is 2^32 - 1 wide, more than a 32-bit int can hold. A wrapped width would be
    // negative or tiny and would break "ab cd" into two lines.
    LaidOutText laid =
        Layout("ab cd", RECT{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, CastFormat | DT_CENTER);
    ASSERT_EQ(laid.lines.size(), 1u);
    // Eight characters of 2^28 pixels already exceed the largest 32-bit int, and there are 300.
    // The sum must not wrap to a negative width, and the word, having no space, stays on one line.
    laid = LayoutText(std::string(300, 'w'), RECT{0, 0, 10, 10}, CastFormat,
                      LayoutRules{LineHeight, 0}, [](unsigned char) { return 1 << 28; });
    ASSERT_EQ(laid.lines.size(), 1u);
    EXPECT_GT(laid.lines[0].width, 0);
}

} // namespace
