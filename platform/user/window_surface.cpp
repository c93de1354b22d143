// The surfaces of top-level windows: a 32-bit bitmap of the part of the window that is on
// the virtual screen, which the window and its children draw into, kept through moves and
// resizes where old and new part overlap. A window off the screen has no surface, and a
// window larger than the screen has one of the screen's size at most: nothing is kept for
// pixels nobody can see.
#include "platform/gdi/dc.h"
#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"
#include "platform/user/rect.h"
#include "platform/user/window_system.h"

#include <algorithm>
#include <cstring>

namespace win::detail {
namespace {

// The part of the window on the screen, in the window's own coordinates.
RECT SurfaceRectOf(const Window& window) {
    RECT part = OnScreenPart(window);
    if (IsRectEmpty(&part)) {
        return RECT{};
    }
    OffsetRect(&part, -window.rect.left, -window.rect.top);
    return part;
}

HBITMAP MakeSurface(const RECT& part) {
    const int width = part.right - part.left;
    const int height = part.bottom - part.top;
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    return CreateBitmap(width, height, 1, 32, nullptr);
}

// Copies what old and new surface share, both placed by their part of the window.
void CopyShared(HBITMAP from, const RECT& fromPart, HBITMAP to, const RECT& toPart) {
    gdi::PixelView source;
    gdi::PixelView target;
    RECT shared;
    if (!gdi::GetBitmapPixels(from, &source) || !gdi::GetBitmapPixels(to, &target) ||
        !IntersectRect(&shared, &fromPart, &toPart)) {
        return;
    }
    const size_t width = static_cast<size_t>(shared.right - shared.left);
    for (LONG y = shared.top; y < shared.bottom; ++y) {
        const uint32_t* in =
            source.pixels +
            static_cast<size_t>(y - fromPart.top) * static_cast<size_t>(source.stride) +
            (shared.left - fromPart.left);
        uint32_t* out = target.pixels +
                        static_cast<size_t>(y - toPart.top) * static_cast<size_t>(target.stride) +
                        (shared.left - toPart.left);
        std::memcpy(out, in, width * sizeof(uint32_t));
    }
}

} // namespace

void MarkUnpresented(Window& topLevel) {
    topLevel.unpresented = topLevel.surface
                               ? RECT{0, 0, topLevel.surfaceRect.right - topLevel.surfaceRect.left,
                                      topLevel.surfaceRect.bottom - topLevel.surfaceRect.top}
                               : RECT{};
}

RECT OnScreenPart(const Window& topLevel) {
    const SIZE screen = System().screen;
    const RECT screenRect{0, 0, screen.cx, screen.cy};
    RECT part;
    if (!IntersectRect(&part, &topLevel.rect, &screenRect)) {
        return RECT{};
    }
    return part;
}

void PlaceOnSurface(HWND handle, POINT* origin, RECT* clip) {
    *origin = OriginInTopLevel(handle);
    *clip = VisibleClientInTopLevel(handle);
    const Window* top = LookUp(TopLevelOf(handle));
    if (!top) {
        *clip = RECT{};
        return;
    }
    const RECT& part = top->surfaceRect;
    origin->x -= part.left;
    origin->y -= part.top;
    if (!IntersectRect(clip, clip, &part)) {
        *clip = RECT{};
        return;
    }
    OffsetRect(clip, -part.left, -part.top);
}

void CreateSurface(HWND topLevel) {
    Window* window = LookUp(topLevel);
    if (window && !window->surface) {
        window->surfaceRect = SurfaceRectOf(*window);
        window->surface = MakeSurface(window->surfaceRect);
        MarkUnpresented(*window);
    }
}

void ResizeSurface(HWND topLevel) {
    Window* window = LookUp(topLevel);
    if (!window) {
        return;
    }
    const RECT part = SurfaceRectOf(*window);
    if (window->surface && EqualRect(&part, &window->surfaceRect)) {
        return;
    }
    HBITMAP old = window->surface;
    const RECT oldPart = window->surfaceRect;
    HBITMAP resized = MakeSurface(part);
    CopyShared(old, oldPart, resized, part);
    window->surface = resized;
    window->surfaceRect = resized ? part : RECT{};
    MarkUnpresented(*window);
    // Device contexts handed out before go on drawing, into the new surface.
    for (WindowDC& windowDC : System().windowDCs) {
        if (windowDC.topLevel != topLevel) {
            continue;
        }
        if (gdi::DeviceContext* dc = gdi::FindDeviceContext(windowDC.dc)) {
            POINT origin;
            RECT visible;
            PlaceOnSurface(windowDC.window, &origin, &visible);
            // The clip in surface pixels of the old surface, moved onto the new one.
            OffsetRect(&windowDC.clip, oldPart.left - part.left, oldPart.top - part.top);
            if (!IntersectRect(&windowDC.clip, &windowDC.clip, &visible)) {
                windowDC.clip = RECT{};
            }
            dc->surface = resized;
            dc->surfaceOrigin = origin;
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
        window->surfaceRect = RECT{};
    }
}

} // namespace win::detail

namespace win {

using namespace detail;

void SetScreenSize(SIZE size) {
    System().screen = SIZE{std::max<LONG>(size.cx, 0), std::max<LONG>(size.cy, 0)};
    const std::vector<HWND> topLevels = System().topLevels;
    for (HWND topLevel : topLevels) {
        ResizeSurface(topLevel);
        AnnounceWindow(topLevel);
    }
}

SIZE GetScreenSize() {
    return System().screen;
}

} // namespace win
