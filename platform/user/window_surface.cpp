// The surfaces of top-level windows: a 32-bit bitmap of the window's size that the window
// and its children draw into, kept through resizes where old and new size overlap.
#include "platform/gdi/dc.h"
#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"
#include "platform/user/rect.h"
#include "platform/user/window_system.h"

#include <algorithm>
#include <cstring>

namespace win::detail {
namespace {

HBITMAP MakeSurface(const Window& window) {
    const int width = window.rect.right - window.rect.left;
    const int height = window.rect.bottom - window.rect.top;
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    return CreateBitmap(width, height, 1, 32, nullptr);
}

} // namespace

void CreateSurface(HWND topLevel) {
    Window* window = LookUp(topLevel);
    if (window && !window->surface) {
        window->surface = MakeSurface(*window);
    }
}

void ResizeSurface(HWND topLevel) {
    Window* window = LookUp(topLevel);
    if (!window) {
        return;
    }
    HBITMAP old = window->surface;
    HBITMAP resized = MakeSurface(*window);
    gdi::PixelView from;
    gdi::PixelView to;
    if (gdi::GetBitmapPixels(old, &from) && gdi::GetBitmapPixels(resized, &to)) {
        const int width = std::min(from.width, to.width);
        for (int y = 0; y < std::min(from.height, to.height); ++y) {
            std::memcpy(to.pixels + static_cast<size_t>(y) * static_cast<size_t>(to.stride),
                        from.pixels + static_cast<size_t>(y) * static_cast<size_t>(from.stride),
                        static_cast<size_t>(width) * sizeof(uint32_t));
        }
    }
    window->surface = resized;
    // Device contexts handed out before the resize go on drawing, into the new surface.
    for (WindowDC& windowDC : System().windowDCs) {
        if (windowDC.topLevel != topLevel) {
            continue;
        }
        if (gdi::DeviceContext* dc = gdi::FindDeviceContext(windowDC.dc)) {
            dc->surface = resized;
            RECT visible = VisibleClientInTopLevel(windowDC.window);
            IntersectRect(&windowDC.clip, &windowDC.clip, &visible);
            dc->surfaceClip = windowDC.clip;
        }
    }
    if (old) {
        DeleteObject(old);
    }
}

void DestroySurface(HWND topLevel) {
    Window* window = LookUp(topLevel);
    if (window && window->surface) {
        DeleteObject(window->surface);
        window->surface = nullptr;
    }
}

} // namespace win::detail
