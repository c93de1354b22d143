#include "src/cast/pattern_brush_choice.h"

#include <gtest/gtest.h>

namespace {

using Source = PatternBrushChoice::Source;

constexpr win::COLORREF PlainWhite = 0x00FFFFFF;
constexpr win::COLORREF PlainBlack = 0x00000000;
constexpr win::COLORREF PaletteRed = 0x020000FF;
constexpr win::COLORREF PaletteBlue = 0x02FF0000;
constexpr win::COLORREF PaletteWhite = 0x02FFFFFF;

struct ChoiceCase {
    uint16_t pattern;
    win::COLORREF fore;
    win::COLORREF back;
    PatternBrushChoice expected;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) {
    *out << "pattern " << c.pattern << " fore " << std::hex << c.fore << " back " << c.back;
}

class PatternBrushChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(PatternBrushChoiceTest, Chooses) {
    const ChoiceCase& c = GetParam();
    PatternBrushChoice choice = ChoosePatternBrush(c.pattern, c.fore, c.back);
    EXPECT_EQ(static_cast<int>(choice.source), static_cast<int>(c.expected.source));
    EXPECT_EQ(choice.colour, c.expected.colour);
    EXPECT_EQ(choice.column, c.expected.column);
    EXPECT_EQ(choice.row, c.expected.row);
}

INSTANTIATE_TEST_SUITE_P(NoPattern, PatternBrushChoiceTest,
                         testing::Values(ChoiceCase{255, PaletteRed, PaletteBlue, {Source::None}},
                                         ChoiceCase{255, PaletteRed, PaletteRed, {Source::None}}));

// Pattern 0 takes the back colour, pattern 12 the fore colour; plain white and plain black
// are the stock brushes, a palette-relative white is not plain white.
INSTANTIATE_TEST_SUITE_P(
    Solid, PatternBrushChoiceTest,
    testing::Values(ChoiceCase{0, PaletteRed, PlainWhite, {Source::StockWhite}},
                    ChoiceCase{0, PaletteRed, PlainBlack, {Source::StockBlack}},
                    ChoiceCase{0, PlainWhite, PaletteBlue, {Source::Solid, PaletteBlue}},
                    ChoiceCase{0, PlainBlack, PaletteWhite, {Source::Solid, PaletteWhite}},
                    ChoiceCase{12, PlainWhite, PaletteRed, {Source::StockWhite}},
                    ChoiceCase{12, PlainBlack, PaletteRed, {Source::StockBlack}},
                    ChoiceCase{12, PaletteRed, PlainWhite, {Source::Solid, PaletteRed}}));

// A sheet pattern whose two colours are the same 32-bit value is a new solid brush of it,
// even plain white or black; colours that merely look alike are not the same value.
INSTANTIATE_TEST_SUITE_P(
    EqualColours, PatternBrushChoiceTest,
    testing::Values(ChoiceCase{22, PaletteRed, PaletteRed, {Source::Solid, PaletteRed}},
                    ChoiceCase{1, PlainWhite, PlainWhite, {Source::Solid, PlainWhite}},
                    ChoiceCase{254, PlainBlack, PlainBlack, {Source::Solid, PlainBlack}},
                    ChoiceCase{22, PlainWhite, PaletteWhite, {Source::SheetCell, 0, 5, 2}}));

// Cell (pattern - 1) mod 64, in column cell mod 8 and row cell div 8.
INSTANTIATE_TEST_SUITE_P(
    SheetCells, PatternBrushChoiceTest,
    testing::Values(ChoiceCase{1, PaletteRed, PaletteBlue, {Source::SheetCell, 0, 0, 0}},
                    ChoiceCase{8, PaletteRed, PaletteBlue, {Source::SheetCell, 0, 7, 0}},
                    ChoiceCase{9, PaletteRed, PaletteBlue, {Source::SheetCell, 0, 0, 1}},
                    ChoiceCase{22, PaletteRed, PaletteBlue, {Source::SheetCell, 0, 5, 2}},
                    ChoiceCase{64, PaletteRed, PaletteBlue, {Source::SheetCell, 0, 7, 7}},
                    ChoiceCase{65, PaletteRed, PaletteBlue, {Source::SheetCell, 0, 0, 0}},
                    ChoiceCase{76, PaletteRed, PaletteBlue, {Source::SheetCell, 0, 3, 1}},
                    ChoiceCase{128, PaletteRed, PaletteBlue, {Source::SheetCell, 0, 7, 7}},
                    ChoiceCase{254, PaletteRed, PaletteBlue, {Source::SheetCell, 0, 5, 7}}));

} // namespace
