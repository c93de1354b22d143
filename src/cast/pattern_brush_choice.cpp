/*
 * Maps a pattern number and two colours to a description of a brush without creating any GDI
 * object, testing the special numbers before the sheet cells.
 */
#include "src/cast/pattern_brush_choice.h"

#include "src/cast/pattern_number.h"

namespace {

constexpr win::COLORREF PlainBlack = 0x00000000;
constexpr win::COLORREF PlainWhite = 0x00FFFFFF;

PatternBrushChoice SolidChoice(win::COLORREF colour) {
    if (colour == PlainBlack) {
        return {PatternBrushChoice::Source::StockBlack};
    }
    if (colour == PlainWhite) {
        return {PatternBrushChoice::Source::StockWhite};
    }
    return {PatternBrushChoice::Source::Solid, colour};
}

} // namespace

PatternBrushChoice ChoosePatternBrush(uint16_t pattern, win::COLORREF fore, win::COLORREF back) {
    if (pattern == PatternNone) {
        return {};
    }
    if (pattern == PatternSolidBack) {
        return SolidChoice(back);
    }
    if (pattern == PatternSolidFore) {
        return SolidChoice(fore);
    }
    // Equal colours would make every cell look plain. This path yields a new solid brush even for
    // black or white.
    if (fore == back) {
        return {PatternBrushChoice::Source::Solid, fore};
    }
    // Pattern 20 gives cell 19, which is column 3, row 2; pattern 70 wraps to cell 5. Pattern 0
    // has already returned, so the cell is never negative.
    int cell = (pattern - 1) % PatternSheetCells;
    return {PatternBrushChoice::Source::SheetCell, 0, cell % PatternSheetColumns,
            cell / PatternSheetColumns};
}
