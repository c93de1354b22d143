// Invalidation. Each window keeps the bounding rectangle of what needs painting; the
// queue turns it into WM_PAINT when nothing else is pending, and BeginPaint or
// ValidateRect clear it. Invalidating a window also invalidates what its shown children
// cover of that area, unless it clips its children, since its painting may cover theirs.
#include "platform/user/rect.h"
#include "platform/user/window_system.h"

namespace win {
namespace detail {
namespace {

void AddUpdate(HWND handle, RECT area, bool erase) {
    Window* window = LookUp(handle);
    if (!window || !IsShown(handle)) {
        return;
    }
    RECT client{0, 0, window->rect.right - window->rect.left,
                window->rect.bottom - window->rect.top};
    if (!IntersectRect(&area, &area, &client)) {
        return;
    }
    if (window->hasUpdate) {
        UnionRect(&window->update, &window->update, &area);
    } else {
        window->update = area;
        window->hasUpdate = true;
    }
    window->erasePending = window->erasePending || erase;
    if (window->style & WS_CLIPCHILDREN) {
        return;
    }
    for (HWND child : window->children) {
        Window* childWindow = LookUp(child);
        if (!childWindow) {
            continue;
        }
        RECT covered;
        if (IntersectRect(&covered, &area, &childWindow->rect)) {
            OffsetRect(&covered, -childWindow->rect.left, -childWindow->rect.top);
            AddUpdate(child, covered, erase);
        }
    }
}

// The bounding rectangle of update minus area, where that is a rectangle: area covers
// update entirely, or all of its width or height from one side.
void Subtract(Window& window, const RECT& area) {
    RECT& update = window.update;
    RECT overlap;
    if (!IntersectRect(&overlap, &update, &area)) {
        return;
    }
    if (EqualRect(&overlap, &update)) {
        window.hasUpdate = false;
        window.erasePending = false;
        update = RECT{};
        return;
    }
    const bool fullWidth = overlap.left == update.left && overlap.right == update.right;
    const bool fullHeight = overlap.top == update.top && overlap.bottom == update.bottom;
    if (fullWidth && overlap.top == update.top) {
        update.top = overlap.bottom;
    } else if (fullWidth && overlap.bottom == update.bottom) {
        update.bottom = overlap.top;
    } else if (fullHeight && overlap.left == update.left) {
        update.left = overlap.right;
    } else if (fullHeight && overlap.right == update.right) {
        update.right = overlap.left;
    }
}

} // namespace

void InvalidateWhole(HWND handle, bool erase) {
    Window* window = LookUp(handle);
    if (!window) {
        return;
    }
    RECT client{0, 0, window->rect.right - window->rect.left,
                window->rect.bottom - window->rect.top};
    AddUpdate(handle, client, erase);
    // Children that clip-children parents did not reach are shown anew as well.
    std::vector<HWND> children = window->children;
    for (HWND child : children) {
        InvalidateWhole(child, erase);
    }
}

} // namespace detail

using namespace detail;

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase) {
    if (!handle) {
        std::vector<HWND> topLevels = System().topLevels;
        for (HWND topLevel : topLevels) {
            InvalidateWhole(topLevel, erase != 0);
        }
        return 1;
    }
    Window* window = LookUp(handle);
    if (!window) {
        return 0;
    }
    RECT area = rect ? *rect
                     : RECT{0, 0, window->rect.right - window->rect.left,
                            window->rect.bottom - window->rect.top};
    AddUpdate(handle, area, erase != 0);
    return 1;
}

BOOL ValidateRect(HWND handle, const RECT* rect) {
    Window* window = LookUp(handle);
    if (!window) {
        return 0;
    }
    if (!rect) {
        window->hasUpdate = false;
        window->erasePending = false;
        window->update = RECT{};
    } else if (window->hasUpdate) {
        Subtract(*window, *rect);
    }
    return 1;
}

BOOL GetUpdateRect(HWND handle, RECT* rect, BOOL erase) {
    Window* window = LookUp(handle);
    if (!window) {
        return 0;
    }
    if (erase && window->hasUpdate) {
        EraseIfPending(handle);
        window = LookUp(handle);
        if (!window) {
            return 0;
        }
    }
    const bool has = window->hasUpdate && !IsRectEmpty(&window->update);
    if (rect) {
        *rect = has ? window->update : RECT{};
    }
    return has;
}

BOOL UpdateWindow(HWND handle) {
    Window* window = LookUp(handle);
    if (!window) {
        return 0;
    }
    if (window->hasUpdate && IsShown(handle)) {
        SendMessage(handle, WM_PAINT, 0, 0);
    }
    if ((window = LookUp(handle))) {
        std::vector<HWND> children = window->children;
        for (HWND child : children) {
            UpdateWindow(child);
        }
    }
    return 1;
}

} // namespace win
