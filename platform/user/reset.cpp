#include "platform/user/reset.h"

#include "platform/user/window_system.h"

namespace win {

using namespace detail;

void ResetWindowSystem() {
    WindowSystem& system = System();
    // Destroying a window can create others; give up on a program that keeps doing so.
    for (int guard = 0; guard < 64 && !system.topLevels.empty(); ++guard) {
        std::vector<HWND> topLevels = system.topLevels;
        for (HWND topLevel : topLevels) {
            DestroyWindow(topLevel);
        }
    }
    system.timers.clear();
    system.posted.clear();
    system.input.clear();
    system.quitPending = false;
    system.quitCode = 0;
    system.lastMessageTime = 0;
    system.lastMessagePos = POINT{};
    system.cursorPos = POINT{};
    system.keysDown.reset();
    system.keyState.reset();
    system.keyToggled.reset();
    system.focus = nullptr;
    SetCursor(nullptr);
}

} // namespace win
