#include "platform/user/reset.h"

#include "platform/user/window_system.h"

#include <cstdint>
#include <vector>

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
    // Modules' cursors are forgotten, however often they were loaded: a module never
    // destroys the cursors it loads for as long as it runs, and what it loaded before must
    // not be found already loaded, with its old count, after the reset. The built-in arrow,
    // which classes name, stays.
    std::vector<uint32_t> loaded;
    system.cursors.ForEach([&](uint32_t handle, const Cursor& cursor) {
        if (!cursor.shared) {
            loaded.push_back(handle);
        }
    });
    for (uint32_t handle : loaded) {
        system.cursors.Remove(handle);
    }
}

} // namespace win
