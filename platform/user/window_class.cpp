// Window classes. Classes are shared by every module: CreateWindow finds the class that
// the given module registered, and otherwise any class of that name, the system's last.
#include "platform/user/window_system.h"

#include <strings.h>

namespace win {
namespace detail {
namespace {

// Keeps the table of window classes, looks them up by name or atom, and adds and removes entries.
// Registration goes through the lookup first, which also puts the system's button class into an
// empty table, so that class draws the first atom, 0xC000, and the first registered one gets
// 0xC001. Atoms only count up, and a removed class does not give its number back.
ATOM nextAtom = 0xC000;

bool NameMatches(const WindowClass& windowClass, const char* name) {
    // Must come before the string comparison: a value below 0x10000 is an atom, not an address
    // that can be read.
    if (IS_INTRESOURCE(name)) {
        return windowClass.atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    }
    return strcasecmp(windowClass.name.c_str(), name) == 0;
}

// The push-button class the system provides. Its windows are used by the plug-in only as
// hidden targets of notifications, so the button draws nothing of its own.
LRESULT ButtonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

void RegisterSystemClasses(std::list<WindowClass>& classes) {
    WindowClass button;
    button.name = "BUTTON";
    button.atom = nextAtom++;
    button.procedure = ButtonProcedure;
    button.system = true;
    classes.push_back(std::move(button));
}

} // namespace

WindowClass* FindClass(const char* name, HINSTANCE module) {
    if (!name) {
        return nullptr;
    }
    std::list<WindowClass>& classes = System().classes;
    if (classes.empty()) {
        RegisterSystemClasses(classes);
    }
    WindowClass* anyModule = nullptr;
    for (WindowClass& windowClass : classes) {
        if (!NameMatches(windowClass, name)) {
            continue;
        }
        if (!windowClass.system && windowClass.module == module) {
            return &windowClass;
        }
        // The first match of another module is kept, and only a system class gives way to a later
        // match.
        if (!anyModule || anyModule->system) {
            anyModule = &windowClass;
        }
    }
    return anyModule;
}

// Compares addresses, which works because a std::list leaves its elements in place when others are
// added or erased.
bool ClassInUse(const WindowClass& windowClass) {
    bool used = false;
    System().windows.ForEach(
        [&](uint32_t, const Window& window) { used = used || window.windowClass == &windowClass; });
    return used;
}

} // namespace detail

using namespace detail;

ATOM RegisterClass(const WNDCLASS* windowClass) {
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName ||
        IS_INTRESOURCE(windowClass->lpszClassName) || !*windowClass->lpszClassName) {
        return 0;
    }
    WindowClass* existing = FindClass(windowClass->lpszClassName, windowClass->hInstance);
    // A class of the same name from another module does not block registration, but a system class
    // does for every module.
    if (existing && (existing->system || existing->module == windowClass->hInstance)) {
        return 0;
    }
    // After 0xFFFF the 16-bit counter wraps to 0, which is also the failure result, so
    // registration stops there.
    if (nextAtom == 0) {
        return 0;
    }
    WindowClass added;
    added.name = windowClass->lpszClassName;
    added.atom = nextAtom++;
    added.style = windowClass->style;
    added.procedure = windowClass->lpfnWndProc;
    added.module = windowClass->hInstance;
    added.cursor = windowClass->hCursor;
    added.background = windowClass->hbrBackground;
    System().classes.push_back(std::move(added));
    return System().classes.back().atom;
}

BOOL UnregisterClass(const char* className, HINSTANCE module) {
    std::list<WindowClass>& classes = System().classes;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        // A null name would otherwise pass for atom 0.
        if (it->system || it->module != module || !NameMatches(*it, className ? className : "")) {
            continue;
        }
        // Windows point at their class, so erasing it now would leave them dangling.
        if (ClassInUse(*it)) {
            return 0;
        }
        classes.erase(it);
        return 1;
    }
    return 0;
}

} // namespace win
