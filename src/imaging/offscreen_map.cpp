/*
 * Builds the memory surface in steps, each of which may fail and leave the object in a reduced
 * state, and undoes them in the destructor. The copy functions stretch the map rectangle onto a
 * target; the window version only finds the rectangle and device context, then calls the other.
 */
#include "src/imaging/offscreen_map.h"

#include "src/plugin/module_instance.h"

#include <algorithm>
#include <cstdint>

namespace {

// Keeps the low 16 bits with their sign, so 40000 becomes -25536. The difference of two such sides
// stays within 65535 either way and cannot overflow.
win::LONG To16Bits(win::LONG value) {
    return static_cast<int16_t>(value);
}

// right - left without overflow, held to the range of an int.
int Extent(win::LONG low, win::LONG high) {
    // A high side below the low one gives a negative extent, which makes StretchBlt mirror the
    // picture.
    int64_t extent = int64_t{high} - low;
    return static_cast<int>(std::clamp<int64_t>(extent, INT32_MIN, INT32_MAX));
}

} // namespace

OffscreenMap::OffscreenMap(win::HDC reference, const win::RECT& rect, int patternSheetId)
    : OffscreenMap(reference, rect, patternSheetId, ModuleInstance()) {}

OffscreenMap::OffscreenMap(win::HDC reference, const win::RECT& rect, int patternSheetId,
                           win::HINSTANCE module)
    : mapRect{To16Bits(rect.left), To16Bits(rect.top), To16Bits(rect.right),
              To16Bits(rect.bottom)} {
    if (!Attach(win::CreateCompatibleDC(reference))) {
        return;
    }
    // Compatible with the reference, not with the new memory device context: the display's
    // colour format rather than the 1-bit format of a fresh memory device context.
    win::HBITMAP offscreenBitmap = win::CreateCompatibleBitmap(
        reference, mapRect.right - mapRect.left, mapRect.bottom - mapRect.top);
    if (offscreenBitmap) {
        // The handle returned is the bitmap the context held before. If the selection fails,
        // nothing else owns the new bitmap, so it is deleted here.
        savedBitmap = win::HBITMAP(win::SelectObject(m_hDC, offscreenBitmap));
        if (!savedBitmap) {
            win::DeleteObject(offscreenBitmap);
        }
    }
    if (patternSheetId != 0) {
        patternSheet.Attach(win::LoadBitmap(module, win::MAKEINTRESOURCE(patternSheetId)));
    }
}

// A saved handle of 0 means that kind of object was never replaced, so there is nothing to delete.
// Otherwise selecting the saved one back returns the map's own object, which can be deleted only
// once it is out of the device context.
OffscreenMap::~OffscreenMap() {
    if (savedPen) {
        win::DeleteObject(win::SelectObject(m_hDC, savedPen));
        savedPen = nullptr;
    }
    if (savedBrush) {
        win::DeleteObject(win::SelectObject(m_hDC, savedBrush));
        savedBrush = nullptr;
    }
    if (savedBitmap) {
        win::DeleteObject(win::SelectObject(m_hDC, savedBitmap));
        savedBitmap = nullptr;
    }
    patternSheet.DeleteObject();
    DeleteDC();
}

void CopyMapToWindow(const OffscreenMap& map, const win::RECT* destination, win::HWND window) {
    win::RECT target;
    if (destination) {
        target = *destination;
    } else {
        win::GetClientRect(window, &target);
    }
    // Taken for this one transfer and released straight after it.
    win::HDC windowDc = win::GetDC(window);
    CopyMapToDC(map, target, windowDc);
    win::ReleaseDC(window, windowDc);
}

void CopyMapToDC(const OffscreenMap& map, const win::RECT& destination, win::HDC target) {
    const win::RECT& source = map.MapRect();
    win::StretchBlt(
        target, destination.left, destination.top, Extent(destination.left, destination.right),
        Extent(destination.top, destination.bottom), map.GetSafeHdc(), source.left, source.top,
        Extent(source.left, source.right), Extent(source.top, source.bottom), win::SRCCOPY);
}
