// Device contexts of windows. A window's device context draws into its top-level window's
// surface with the window's client origin as device (0, 0), clipped to the part of its
// client area inside all its ancestors and on the screen; BeginPaint's is clipped further to the
// update rectangle, as Windows clips painting to the update region. Releasing one shows what it may
// have drawn through the display backend; one that has not drawn shows nothing new.
#include "platform/gdi/dc.h"
#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"
#include "platform/user/rect.h"
#include "platform/user/window_system.h"

#include <algorithm>

namespace win {
namespace detail {
namespace {

HDC MakeWindowDC(HWND handle, const RECT* clipInClient) {
    Window* window = LookUp(handle);
    if (!window) {
        return nullptr;
    }
    const HWND topLevel = TopLevelOf(handle);
    Window* top = LookUp(topLevel);
    if (!top) {
        return nullptr;
    }
    // A window off the screen has no surface: its device contexts draw nothing.
    POINT origin;
    RECT clip;
    PlaceOnSurface(handle, &origin, &clip);
    if (clipInClient) {
        RECT limit = *clipInClient;
        OffsetRect(&limit, origin.x, origin.y);
        if (!IntersectRect(&clip, &clip, &limit)) {
            clip = RECT{};
        }
    }
    HDC dc = gdi::CreateSurfaceDC(top->surface, origin, clip);
    if (dc) {
        System().windowDCs.push_back(WindowDC{dc, handle, topLevel, clip});
    }
    return dc;
}

std::vector<WindowDC>::iterator FindWindowDC(HDC dc) {
    std::vector<WindowDC>& dcs = System().windowDCs;
    return std::find_if(dcs.begin(), dcs.end(),
                        [&](const WindowDC& windowDC) { return windowDC.dc == dc; });
}

// Shows the part of the surface that a device context changed, with whatever of the
// surface the backend has not been shown yet.
void Present(const WindowDC& windowDC, const RECT& changed) {
    DisplayBackend* display = System().display;
    Window* top = LookUp(windowDC.topLevel);
    gdi::PixelView pixels;
    if (!display || !top || !gdi::GetBitmapPixels(top->surface, &pixels)) {
        return;
    }
    RECT dirty;
    IntersectRect(&dirty, &windowDC.clip, &changed);
    UnionRect(&dirty, &dirty, &top->unpresented);
    RECT bounds{0, 0, pixels.width, pixels.height};
    if (IntersectRect(&dirty, &dirty, &bounds)) {
        top->unpresented = RECT{};
        display->Present(windowDC.topLevel, pixels, dirty);
    }
}

bool Release(HDC dc, bool present) {
    auto it = FindWindowDC(dc);
    if (it == System().windowDCs.end()) {
        return false;
    }
    const WindowDC released = *it;
    System().windowDCs.erase(it);
    // Only a device context that has drawn may have changed what the window shows, and
    // only where it noted a change.
    const gdi::DeviceContext* context = gdi::FindDeviceContext(dc);
    const bool drawn = context && context->resolved;
    const RECT changed = context ? context->surfaceChanged : RECT{};
    DeleteDC(dc);
    if (present && drawn) {
        Present(released, changed);
    }
    return true;
}

} // namespace

void DropWindowDCsOf(HWND topLevel) {
    std::vector<HDC> dropped;
    for (const WindowDC& windowDC : System().windowDCs) {
        if (windowDC.topLevel == topLevel) {
            dropped.push_back(windowDC.dc);
        }
    }
    for (HDC dc : dropped) {
        Release(dc, false);
    }
}

bool EraseIfPending(HWND handle) {
    Window* window = LookUp(handle);
    if (!window || !window->erasePending) {
        return false;
    }
    window->erasePending = false;
    HDC dc = MakeWindowDC(handle, window->hasUpdate ? &window->update : nullptr);
    const LRESULT erased = SendMessage(handle, WM_ERASEBKGND, dc.value, 0);
    Release(dc, true);
    return erased == 0;
}

LRESULT EraseWithBrush(HWND handle, HDC dc, HBRUSH brush) {
    RECT client;
    if (!brush || !GetClientRect(handle, &client)) {
        return 0;
    }
    FillRect(dc, &client, brush);
    return 1;
}

} // namespace detail

using namespace detail;

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint) {
    Window* window = LookUp(handle);
    if (!window || !paint) {
        return nullptr;
    }
    *paint = PAINTSTRUCT{};
    const RECT update = window->hasUpdate ? window->update : RECT{};
    paint->rcPaint = update;
    paint->fErase = EraseIfPending(handle);
    ValidateRect(handle, nullptr);
    paint->hdc = MakeWindowDC(handle, &update);
    return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (paint && paint->hdc) {
        Release(paint->hdc, true);
    }
    return 1;
}

HDC GetDC(HWND handle) {
    if (!handle) {
        return gdi::CreateScreenDC();
    }
    return MakeWindowDC(handle, nullptr);
}

int ReleaseDC(HWND handle, HDC dc) {
    if (!handle) {
        // Only the screen's device contexts are released without a window.
        gdi::DeviceContext* context = gdi::FindDeviceContext(dc);
        if (!context || context->type != gdi::DeviceContextKind::Screen) {
            return 0;
        }
        DeleteDC(dc);
        return 1;
    }
    auto it = FindWindowDC(dc);
    if (it == System().windowDCs.end() || it->window != handle) {
        return 0;
    }
    return Release(dc, true) ? 1 : 0;
}

} // namespace win
