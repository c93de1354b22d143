// Which brush a pattern number and its colour pair give, decided before any brush is made.
#pragma once

#include "platform/windows.h"

#include <cstdint>

struct PatternBrushChoice {
    enum class Source {
        None,       // no brush at all
        StockWhite, // the stock white brush
        StockBlack, // the stock black brush
        Solid,      // a new solid brush of colour
        SheetCell,  // a new brush from the pattern sheet's cell at column, row
    };
    Source source = Source::None;
    win::COLORREF colour = 0;
    int column = 0;
    int row = 0;

    friend bool operator==(const PatternBrushChoice&, const PatternBrushChoice&) = default;
};

// The solid patterns use the stock brushes for plain black (the value 0) and plain white
// (0x00FFFFFF) and a solid brush otherwise; a sheet pattern whose two colours are equal in
// all 32 bits is a solid brush too, and any other takes cell (pattern - 1) mod 64.
PatternBrushChoice ChoosePatternBrush(uint16_t pattern, win::COLORREF fore, win::COLORREF back);
