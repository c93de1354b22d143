// Small helpers of the GDI tests: a memory device context with a colour bitmap, and pixel
// checks.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>

namespace gdi_test {

using namespace win;

constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Black = RGB(0, 0, 0);

// A width x height colour bitmap selected into a memory device context, filled white.
class Canvas {
public:
    Canvas(int width, int height) : width(width), height(height) {
        HDC screen = gdi::CreateScreenDC();
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, width, height);
        DeleteDC(screen);
        previous = SelectObject(dc, bitmap);
        Clear(White);
    }
    ~Canvas() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void Clear(COLORREF colour) {
        POINT origin;
        SetWindowOrgEx(dc, 0, 0, &origin);
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, width, height};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        SetWindowOrgEx(dc, origin.x, origin.y, nullptr);
    }
    // Device pixel, whatever the window origin.
    COLORREF At(int x, int y) const {
        gdi::PixelView view;
        gdi::GetBitmapPixels(bitmap, &view);
        uint32_t p = view.pixels[y * view.stride + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int Count(COLORREF colour) const {
        int count = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                count += At(x, y) == colour;
            }
        }
        return count;
    }

    const int width;
    const int height;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
};

} // namespace gdi_test
