/*
 * Turns pattern numbers and colour indices into GDI pens and brushes and selects them into the
 * map's device context. SelectPen and SelectBrush choose the pattern and colours, and
 * MakePatternBrush creates the kind of brush that ChoosePatternBrush names. Both paths end in
 * SelectOwnedPen or SelectOwnedBrush, which pass the handle to the map and settle what happens to
 * the one it replaces.
 */
#include "src/cast/cast_object.h"

#include "src/cast/pattern_brush_choice.h"
#include "src/cast/pattern_number.h"
#include "src/imaging/colour_table.h"
#include "src/imaging/offscreen_map.h"

void CastObject::SelectPen(OffscreenMap& map) const {
    if (penPattern == PatternNone) {
        SelectOwnedPen(map, win::HPEN(win::GetStockObject(win::NULL_PEN)));
        return;
    }
    uint32_t colourIndex = penPattern == PatternSolidBack ? PenBack() : PenFore();
    // An inside-frame pen keeps a thick outline of an ellipse or rectangle within the figure's
    // bounds instead of straddling their edge.
    SelectOwnedPen(map, win::CreatePen(win::PS_INSIDEFRAME, penSize,
                                       ColourFromIndex(static_cast<uint16_t>(colourIndex))));
}

void CastObject::SelectBrush(OffscreenMap& map, BrushSource source) const {
    bool fill = source == BrushSource::Fill;
    uint16_t pattern = fill ? fillPattern : penPattern;
    if (pattern == PatternNone) {
        SelectOwnedBrush(map, win::HBRUSH(win::GetStockObject(win::NULL_BRUSH)));
        return;
    }
    win::HBRUSH brush;
    // On false brush has no value and must not be used; the map then keeps the brush it already
    // had.
    if (MakePatternBrush(map, pattern, fill ? FillFore() : PenFore(), fill ? FillBack() : PenBack(),
                         brush)) {
        SelectOwnedBrush(map, brush);
    }
}

namespace {

// Copies one cell of the pattern sheet into an 8 x 8 bitmap of the screen's format, set
// bits in fore and clear bits in back, and makes a pattern brush of it. The cell bitmap
// is deleted again at once: the brush keeps its own copy of the pattern.
win::HBRUSH BrushFromSheetCell(win::HBITMAP sheet, int column, int row, win::COLORREF fore,
                               win::COLORREF back) {
    // Two memory contexts are needed because BitBlt copies between contexts, each holding one of
    // the bitmaps. The handles they held at first are kept so that they can be put back before the
    // contexts are deleted.
    win::HDC sheetDc = win::CreateCompatibleDC(nullptr);
    win::HGDIOBJ sheetDcBitmap = win::SelectObject(sheetDc, sheet);

    win::HDC cellDc = win::CreateCompatibleDC(nullptr);
    win::HDC screenDc = win::GetDC(nullptr);
    // The screen's context sets the format here: a new memory context holds a monochrome bitmap,
    // so a cell made compatible with cellDc would have no colours.
    win::HBITMAP cell = win::CreateCompatibleBitmap(screenDc, PatternCellSize, PatternCellSize);
    win::HGDIOBJ cellDcBitmap = win::SelectObject(cellDc, cell);

    // BitBlt takes the colours for a monochrome source from the destination context, so both must
    // be set before the copy.
    win::SetTextColor(cellDc, fore);
    win::SetBkColor(cellDc, back);
    // Column 3, row 2 is copied from (24, 16) of the sheet.
    win::BitBlt(cellDc, 0, 0, PatternCellSize, PatternCellSize, sheetDc, PatternCellSize * column,
                PatternCellSize * row, win::SRCCOPY);

    // Both bitmaps leave their contexts first, since GDI does not delete a bitmap that is still
    // selected; the sheet itself belongs to the map and is not deleted.
    win::SelectObject(sheetDc, sheetDcBitmap);
    win::SelectObject(cellDc, cellDcBitmap);
    win::HBRUSH brush = win::CreatePatternBrush(cell);
    win::DeleteObject(cell);
    win::ReleaseDC(nullptr, screenDc);
    win::DeleteDC(cellDc);
    win::DeleteDC(sheetDc);
    return brush;
}

} // namespace

// True means that a kind of brush was chosen, not that GDI could create it: the handle may still
// be null, which SelectOwnedBrush ignores. The handle may also be a stock brush, which
// DeleteObject leaves unharmed.
bool CastObject::MakePatternBrush(OffscreenMap& map, uint16_t pattern, uint32_t foreIndex,
                                  uint32_t backIndex, win::HBRUSH& brush) {
    win::COLORREF fore = ColourFromIndex(static_cast<uint16_t>(foreIndex));
    win::COLORREF back = ColourFromIndex(static_cast<uint16_t>(backIndex));
    PatternBrushChoice choice = ChoosePatternBrush(pattern, fore, back);
    switch (choice.source) {
    case PatternBrushChoice::Source::None:
        return false;
    case PatternBrushChoice::Source::StockWhite:
        brush = win::HBRUSH(win::GetStockObject(win::WHITE_BRUSH));
        return true;
    case PatternBrushChoice::Source::StockBlack:
        brush = win::HBRUSH(win::GetStockObject(win::BLACK_BRUSH));
        return true;
    case PatternBrushChoice::Source::Solid:
        brush = win::CreateSolidBrush(choice.colour);
        return true;
    case PatternBrushChoice::Source::SheetCell:
        break;
    }
    // Without a sheet the copy would read the memory context's 1 x 1 default bitmap, whose
    // pixels outside that one say nothing: no brush is made instead.
    win::HBITMAP sheet = map.PatternSheetHandle();
    if (!sheet) {
        return false;
    }
    brush = BrushFromSheetCell(sheet, choice.column, choice.row, fore, back);
    return true;
}

// An empty savedPen marks that the context still holds its original pen. If pens A, B and C arrive
// in turn, the original is saved, A is deleted when B replaces it, and B when C does. A created
// pen must be handed over only once and not deleted by the caller, or the map would hold a dead
// handle.
void CastObject::SelectOwnedPen(OffscreenMap& map, win::HPEN pen) {
    if (!pen) {
        return;
    }
    win::HGDIOBJ replaced = win::SelectObject(map.GetSafeHdc(), pen);
    if (!replaced) {
        win::DeleteObject(pen);
        return;
    }
    if (!map.savedPen) {
        map.savedPen = win::HPEN(replaced);
    } else {
        // Deleting is possible only now that the new pen has taken its place, as a selected pen
        // cannot be deleted.
        win::DeleteObject(replaced);
    }
}

// Follows the same ownership rules as SelectOwnedPen, with savedBrush as the marker for the
// original brush.
void CastObject::SelectOwnedBrush(OffscreenMap& map, win::HBRUSH brush) {
    if (!brush) {
        return;
    }
    win::HGDIOBJ replaced = win::SelectObject(map.GetSafeHdc(), brush);
    if (!replaced) {
        win::DeleteObject(brush);
        return;
    }
    if (!map.savedBrush) {
        map.savedBrush = win::HBRUSH(replaced);
    } else {
        win::DeleteObject(replaced);
    }
}
