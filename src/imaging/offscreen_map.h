// The memory drawing surface of one animation: a memory device context (the CDC base's
// handle) holding a bitmap of the animation's size in the display's colour format. A frame
// is composed here completely and then copied to the movie window in one transfer
// (CopyMapToWindow). The map also keeps the objects its device context held at first, to
// give them back at the end, and the pattern sheet from which cast objects cut their
// 8 x 8 patterns.
//
// Ownership: while the map lives, its device context holds the offscreen bitmap and the
// last pen and brush handed to it (SelectOwnedPen and SelectOwnedBrush of the cast
// objects fill savedPen and savedBrush); the map deletes those three when it is destroyed,
// after selecting the saved objects back, then the pattern sheet, then the device context.
//
// Failures: without a device context the map stays usable as an object (drawing into it
// and copying it do nothing); without an offscreen bitmap it keeps the device context's
// 1 x 1 monochrome bitmap, so its frames never reach the window. Nothing is reported.
#pragma once

#include "platform/afx/afxgdi.h"
#include "platform/windows.h"

#include <cstdint>

class OffscreenMap : public win::CDC {
public:
    // A map of the size of rect, compatible with reference (a device context of the movie
    // window, with the animation palette realized). patternSheetId 0 makes no pattern
    // sheet; any other number is loaded from module's bitmap resources.
    OffscreenMap(win::HDC reference, const win::RECT& rect, int patternSheetId);
    OffscreenMap(win::HDC reference, const win::RECT& rect, int patternSheetId,
                 win::HINSTANCE module);
    ~OffscreenMap() override;

    // The pattern sheet's bitmap, or 0 when none was loaded.
    win::HBITMAP PatternSheetHandle() const { return patternSheet; }
    // The map rectangle as the animation gave it, each side cut to 16 bits.
    const win::RECT& MapRect() const { return mapRect; }

    // The objects the device context held before the map's first pen, first brush and its
    // offscreen bitmap were selected; 0 until then.
    win::HPEN savedPen;
    win::HBRUSH savedBrush;
    win::HBITMAP savedBitmap;

private:
    win::RECT mapRect;
    win::CBitmap patternSheet;
};

// Copies the whole map to the window with one StretchBlt onto a device context taken for
// the copy alone: onto destination, or the window's client rectangle when it is null. A
// failed copy is ignored.
void CopyMapToWindow(const OffscreenMap& map, const win::RECT* destination, win::HWND window);

// The transfer of CopyMapToWindow onto a device context the caller gives: the map
// rectangle of the map's device context stretched onto destination, SRCCOPY, in the
// device context's own stretch mode.
void CopyMapToDC(const OffscreenMap& map, const win::RECT& destination, win::HDC target);
