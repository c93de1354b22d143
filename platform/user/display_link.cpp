// What the display backend hears of: top-level windows appearing, changing and going.
#include "platform/user/window_system.h"

namespace win {
namespace detail {

void AnnounceWindow(HWND topLevel) {
    DisplayBackend* display = System().display;
    Window* window = LookUp(topLevel);
    if (!display || !window) {
        return;
    }
    WindowState state;
    // Backends show the part of the window on the screen, which is what its surface holds.
    state.screenRect = OnScreenPart(*window);
    state.visible = (window->style & WS_VISIBLE) != 0;
    state.title = window->text;
    display->WindowChanged(topLevel, state);
}

void AnnounceDestroyed(HWND topLevel) {
    if (DisplayBackend* display = System().display) {
        display->WindowDestroyed(topLevel);
    }
}

} // namespace detail

using namespace detail;

DisplayBackend* SetDisplayBackend(DisplayBackend* backend) {
    DisplayBackend* previous = System().display;
    System().display = backend;
    if (backend && backend != previous) {
        // Bottom of the z-order first, so that a backend that stacks its windows in the
        // order it hears of them ends with the system's order.
        std::vector<HWND> topLevels = System().topLevels;
        for (auto it = topLevels.rbegin(); it != topLevels.rend(); ++it) {
            AnnounceWindow(*it);
            if (Window* window = LookUp(*it)) {
                MarkUnpresented(*window);
            }
        }
        backend->ShowCursor(CurrentCursorImage());
    }
    return previous;
}

DisplayBackend* CurrentDisplayBackend() {
    return System().display;
}

} // namespace win
