// The pattern numbers of fills and pens, the same for both: 255 is no pattern at all, 0
// is solid in the pair's back colour, 12 solid in its fore colour, and any other number is
// a cell of the 64-cell pattern sheet, set bits in the fore colour and clear bits in the
// back colour.
#pragma once

#include <cstdint>

constexpr uint16_t PatternNone = 255;
constexpr uint16_t PatternSolidBack = 0;
constexpr uint16_t PatternSolidFore = 12;

constexpr int PatternSheetColumns = 8;
constexpr int PatternSheetCells = 64;
constexpr int PatternCellSize = 8;
