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
    // A backend may take up a window it passed over until now (or start it afresh): the
    // window's next present shows all of it.
    MarkUnpresented(*window);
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
        }
        backend->ShowCursor(CurrentCursorImage());
    }
    return previous;
}

DisplayBackend* CurrentDisplayBackend() {
    return System().display;
}

void PresentWindowsWhole() {
    for (HWND topLevel : System().topLevels) {
        if (Window* window = LookUp(topLevel)) {
            MarkUnpresented(*window);
        }
    }
}

} // namespace win
