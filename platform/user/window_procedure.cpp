// Calling window procedures, and the default processing that a procedure hands the
// messages it does not handle.
#include "platform/user/window_system.h"

namespace win {

using namespace detail;

LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT SendMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = LookUp(handle);
    if (!window) {
        return 0;
    }
    return CallWindowProc(window->procedure, handle, message, wParam, lParam);
}

LRESULT DefWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = LookUp(handle);
    if (!window) {
        return 0;
    }
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (create && create->lpszName) {
            window->text = create->lpszName;
        }
        return 1;
    }
    case WM_CLOSE:
        DestroyWindow(handle);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(handle, &paint);
        EndPaint(handle, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH background = window->windowClass ? window->windowClass->background : nullptr;
        return EraseWithBrush(handle, HDC(static_cast<uint32_t>(wParam)), background);
    }
    case WM_SETCURSOR: {
        // A child's parent is asked first and halts the processing by answering TRUE.
        // Otherwise each window on the way sets its own class cursor over client areas and
        // answers FALSE, so a child's class cursor wins over its parent's and a child
        // without one shows its parent's.
        if (IsChildStyle(*window)) {
            HWND parent = window->parent;
            if (LookUp(parent) && SendMessage(parent, WM_SETCURSOR, wParam, lParam)) {
                return 1;
            }
            window = LookUp(handle);
            if (!window) {
                return 0;
            }
        }
        HCURSOR cursor = window->windowClass ? window->windowClass->cursor : nullptr;
        if (static_cast<short>(LOWORD(static_cast<DWORD>(lParam))) == HTCLIENT && cursor) {
            SetCursor(cursor);
        }
        return 0;
    }
    default:
        return 0;
    }
}

} // namespace win
