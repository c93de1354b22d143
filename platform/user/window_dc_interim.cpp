// Device contexts of windows need the GDI core's surface device contexts; until it is
// part of the build, painting validates without drawing and GetDC has no context to give.
#include "platform/user/window_system.h"

namespace win {
namespace detail {

void CreateSurface(HWND) {}
void ResizeSurface(HWND) {}
void DestroySurface(HWND) {}
void DropWindowDCsOf(HWND) {}
bool EraseIfPending(HWND handle) {
    if (Window* window = LookUp(handle)) {
        window->erasePending = false;
    }
    return false;
}
LRESULT EraseWithBrush(HWND, HDC, HBRUSH) {
    return 0;
}

} // namespace detail

using namespace detail;

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint) {
    Window* window = LookUp(handle);
    if (!window || !paint) {
        return nullptr;
    }
    *paint = PAINTSTRUCT{};
    paint->rcPaint = window->hasUpdate ? window->update : RECT{};
    paint->fErase = EraseIfPending(handle);
    ValidateRect(handle, nullptr);
    return nullptr;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*) {
    return 1;
}
HDC GetDC(HWND) {
    return nullptr;
}
int ReleaseDC(HWND, HDC) {
    return 0;
}

} // namespace win
