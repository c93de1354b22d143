// How windows reach the display. Each top-level window owns a 32-bit colour bitmap, its
// surface; a device context of a window (platform/user's GetDC, BeginPaint) draws into the
// surface of its top-level window with the window's client origin as device (0, 0),
// clipped to the window's client rectangle. The display backend shows surfaces as they
// are. GetDC(NULL), the screen, is a device context of the same format.
#pragma once

#include "platform/windef.h"

#include <cstddef>
#include <cstdint>

namespace win::gdi {

// A device context that draws into a colour surface bitmap: device (0, 0) lands on
// surface pixel origin, and nothing outside clip (surface pixels) is touched. Deleted with
// DeleteDC; the surface stays the caller's. A null surface (a window off the screen) gives
// a device context that draws nothing.
HDC CreateSurfaceDC(HBITMAP surface, POINT origin, RECT clip);

// The pixels of a colour bitmap, rows top-down, each pixel 0x00RRGGBB (the memory layout
// of a 32-bit top-down DIB). Valid until the bitmap is deleted or resized. False for a
// monochrome bitmap or a bad handle.
struct PixelView {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // in pixels
};
bool GetBitmapPixels(HBITMAP bitmap, PixelView* view);

// Live objects in the GDI handle table, stock objects excluded: tests use it to show that
// drawing leaks nothing.
size_t LiveGdiObjectCount();

} // namespace win::gdi
