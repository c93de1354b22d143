// Windows: creation and destruction, the tree of parents and children, geometry on the
// virtual screen, window longs, text, focus and the enabled state.
#include "platform/user/rect.h"
#include "platform/user/window_system.h"

#include <algorithm>
#include <cstring>

namespace win {
namespace detail {
namespace {

// Where CW_USEDEFAULT puts and sizes a top-level window.
constexpr RECT kDefaultWindow{0, 0, 640, 480};
// Coordinates are 16-bit on the original system; a window can be no bigger.
constexpr int kMaxExtent = 32767;

// Brings a width or height into 0 to 32767: -5 becomes 0 and 40000 becomes 32767, so no rectangle
// built from the result has its right edge left of its left one.
int ClampExtent(int extent) {
    return std::clamp(extent, 0, kMaxExtent);
}

// The client rectangle, with its corner at (0, 0). Windows here have no border or caption of their
// own, so the client area is as large as the window rectangle.
RECT Size(const Window& window) {
    return RECT{0, 0, window.rect.right - window.rect.left, window.rect.bottom - window.rect.top};
}

// Takes the handle out of the list that holds it: its parent's children, or the top-level list. If
// the parent is already gone, its list went with it and nothing is left to do.
void Unlink(HWND window, HWND parent, bool child) {
    std::vector<HWND>* list = nullptr;
    if (!child) {
        list = &System().topLevels;
    } else if (Window* parentWindow = LookUp(parent)) {
        list = &parentWindow->children;
    }
    if (list) {
        list->erase(std::remove(list->begin(), list->end(), window), list->end());
    }
}

// The deepest shown window under a point of the screen; disabled windows are descended
// into only when enabledOnly is false.
HWND HitTest(POINT screenPoint, bool enabledOnly) {
    // New windows are inserted at the front of their list, so walking forward meets the newest
    // first, and the first match wins.
    for (HWND topLevel : System().topLevels) {
        Window* window = LookUp(topLevel);
        if (!window || !(window->style & WS_VISIBLE) || !PtInRect(&window->rect, screenPoint)) {
            continue;
        }
        if (enabledOnly && (window->style & WS_DISABLED)) {
            continue;
        }
        HWND found = topLevel;
        // The point is kept relative to the window found so far, because child rectangles are
        // stored relative to their parent. With a top-level at (100, 50), screen point (130, 90)
        // becomes (30, 40); going into a child at (10, 20) makes it (20, 20).
        POINT point{screenPoint.x - window->rect.left, screenPoint.y - window->rect.top};
        for (bool descended = true; descended;) {
            descended = false;
            for (HWND child : LookUp(found)->children) {
                Window* childWindow = LookUp(child);
                if (!childWindow || !(childWindow->style & WS_VISIBLE) ||
                    !PtInRect(&childWindow->rect, point)) {
                    continue;
                }
                // A disabled child ends the search and its parent is the answer; siblings beneath
                // it are not tried. A disabled top-level window is passed over instead, so a
                // window below it can still be found.
                if (enabledOnly && (childWindow->style & WS_DISABLED)) {
                    break;
                }
                found = child;
                point.x -= childWindow->rect.left;
                point.y -= childWindow->rect.top;
                descended = true;
                break;
            }
        }
        return found;
    }
    return nullptr;
}

// Destroys a window and everything inside it. Handlers run in the middle of this, so what is
// needed after the window's removal (child or not, parent, rectangle) is copied first, and the
// window is looked up again after messages.
void DestroyTree(HWND handle) {
    Window* window = LookUp(handle);
    if (!window || window->destroying) {
        return;
    }
    // Set before any message goes out: a handler that destroys this window again is turned away by
    // the check above, and CreateWindowEx refuses it as a parent.
    window->destroying = true;
    const bool child = IsChildStyle(*window);
    // Must be read before WS_VISIBLE is cleared below, or it would always be false and the parent
    // would not be repainted.
    const bool wasShown = IsShown(handle);
    const HWND parent = window->parent;
    const RECT rect = window->rect;
    window->style &= ~WS_VISIBLE;
    // The focus is simply cleared, whether it is on this window or on one inside it; no
    // WM_KILLFOCUS is sent from here.
    if (System().focus == handle || IsChild(handle, System().focus)) {
        System().focus = nullptr;
    }
    KillTimersOf(handle);
    DropMessagesFor(handle);
    if (!child) {
        AnnounceWindow(handle);
    }

    SendMessage(handle, WM_DESTROY, 0, 0);
    // Children are destroyed after their parent has heard WM_DESTROY and before it hears
    // WM_NCDESTROY; one created by a WM_DESTROY handler goes the same way.
    for (int guard = 0; guard < 64; ++guard) {
        window = LookUp(handle);
        std::vector<HWND> children;
        for (HWND c : window->children) {
            Window* childWindow = LookUp(c);
            if (childWindow && !childWindow->destroying) {
                children.push_back(c);
            }
        }
        if (children.empty()) {
            break;
        }
        for (HWND c : children) {
            DestroyTree(c);
        }
    }
    SendMessage(handle, WM_NCDESTROY, 0, 0);

    // Done a second time because the handlers of WM_DESTROY and WM_NCDESTROY may have set timers,
    // posted messages or taken the focus since the first pass.
    KillTimersOf(handle);
    DropMessagesFor(handle);
    if (System().focus == handle) {
        System().focus = nullptr;
    }
    Unlink(handle, parent, child);
    if (!child) {
        DropWindowDCsOf(handle);
        DestroySurface(handle);
        AnnounceDestroyed(handle);
    }
    // Children still being destroyed further up the stack lose their parent link here;
    // they look their parent up by handle and find it gone.
    System().windows.Remove(handle.value);
    // The parent has to redraw the area the child covered. The copied rectangle is already in the
    // parent's coordinates.
    if (child && wasShown) {
        InvalidateRect(parent, &rect, 1);
    }
}

// Tells a new window its size, then its position; MoveWindow sends the two in the opposite order.
// The rectangle is copied because the WM_SIZE handler may move or destroy the window. A 640 x 480
// window gets 640 in the low word and 480 in the high word.
void SendSizeAndMove(HWND handle) {
    Window* window = LookUp(handle);
    if (!window) {
        return;
    }
    const RECT rect = window->rect;
    SendMessage(handle, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(rect.right - rect.left, rect.bottom - rect.top));
    SendMessage(handle, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
}

} // namespace

// Never destroyed: objects with static storage of a program (window objects of the
// class library among them) may still call on the window system while it exits.
WindowSystem& System() {
    static WindowSystem& system = *new WindowSystem;
    return system;
}

// The pointer holds only as long as the window exists. Any message sent can lead to its
// destruction, so callers keep the handle and look it up again afterwards.
Window* LookUp(HWND window) {
    return System().windows.Find(window.value);
}

// This bit, not the parent link, tells a child from a top-level window: a popup may have a parent
// and still stands in the top-level list with its own surface.
bool IsChildStyle(const Window& window) {
    return (window.style & WS_CHILD) != 0;
}

// Climbs parent links to the first window without WS_CHILD, which may be the given one. Null if
// the handle or a parent on the way no longer exists.
HWND TopLevelOf(HWND handle) {
    for (Window* window = LookUp(handle); window; window = LookUp(handle)) {
        if (!IsChildStyle(*window)) {
            return handle;
        }
        handle = window->parent;
    }
    return nullptr;
}

// True only if the window and each ancestor up to its top-level window have WS_VISIBLE. A chain
// broken by a destroyed parent counts as not shown.
bool IsShown(HWND handle) {
    Window* window = LookUp(handle);
    if (!window) {
        return false;
    }
    for (; window; window = LookUp(window->parent)) {
        if (!(window->style & WS_VISIBLE)) {
            return false;
        }
        if (!IsChildStyle(*window)) {
            return true;
        }
    }
    return false;
}

// Unlike IsWindowEnabled, which reads the window's own bit, this also fails if an ancestor is
// disabled.
bool IsEnabledChain(HWND handle) {
    Window* window = LookUp(handle);
    if (!window) {
        return false;
    }
    for (; window; window = LookUp(window->parent)) {
        if (window->style & WS_DISABLED) {
            return false;
        }
        if (!IsChildStyle(*window)) {
            return true;
        }
    }
    return false;
}

// Adds up the positions of the window and its ancestors, leaving out the top-level window's own. A
// child at (10, 20) inside a child at (5, 5) gives (15, 25).
POINT OriginInTopLevel(HWND handle) {
    POINT origin;
    for (Window* window = LookUp(handle); window && IsChildStyle(*window);
         window = LookUp(window->parent)) {
        origin.x += window->rect.left;
        origin.y += window->rect.top;
    }
    return origin;
}

POINT OriginOnScreen(HWND handle) {
    POINT origin = OriginInTopLevel(handle);
    if (Window* topLevel = LookUp(TopLevelOf(handle))) {
        origin.x += topLevel->rect.left;
        origin.y += topLevel->rect.top;
    }
    return origin;
}

// The part of the window that its ancestors leave visible, in top-level coordinates. A 100 x 50
// child at (600, 0) in a 640 x 480 top-level gives (600, 0, 640, 50). Siblings, children and the
// screen edge are not considered.
RECT VisibleClientInTopLevel(HWND handle) {
    if (!IsShown(handle)) {
        return RECT{};
    }
    RECT visible = Size(*LookUp(handle));
    POINT origin = OriginInTopLevel(handle);
    OffsetRect(&visible, origin.x, origin.y);
    // Each ancestor clips in turn, as a grandparent may cut off more than the parent does. An
    // empty intersection ends the walk early.
    for (HWND current = handle;;) {
        Window* window = LookUp(current);
        if (!IsChildStyle(*window)) {
            return visible;
        }
        Window* parent = LookUp(window->parent);
        if (!parent) {
            return RECT{};
        }
        RECT parentClient = Size(*parent);
        POINT parentOrigin = OriginInTopLevel(window->parent);
        OffsetRect(&parentClient, parentOrigin.x, parentOrigin.y);
        if (!IntersectRect(&visible, &visible, &parentClient)) {
            return RECT{};
        }
        current = window->parent;
    }
}

// A null filter accepts everything; otherwise the filter window itself and its descendants at any
// depth match.
bool MatchesWindowFilter(HWND filter, HWND window) {
    return !filter || filter == window || IsChild(filter, window);
}

namespace {

// Depth first, a parent before its children. The child list is walked in place, so accept must not
// create or destroy windows.
HWND FindFrom(HWND handle, const std::function<bool(HWND, Window&)>& accept) {
    Window* window = LookUp(handle);
    if (!window) {
        return HWND();
    }
    if (accept(handle, *window)) {
        return handle;
    }
    for (HWND child : window->children) {
        if (HWND found = FindFrom(child, accept)) {
            return found;
        }
    }
    return HWND();
}

} // namespace

// Returns the first window accepted, finishing one top-level window's whole tree before starting
// the next, or null if none is.
HWND FindInPaintOrder(const std::function<bool(HWND, Window&)>& accept) {
    for (HWND top : System().topLevels) {
        if (HWND found = FindFrom(top, accept)) {
            return found;
        }
    }
    return HWND();
}

// Unlike WindowFromPoint, this can return a disabled window, which therefore still hides the
// windows beneath it.
HWND HitTestForInput(POINT screenPoint) {
    return HitTest(screenPoint, false);
}

} // namespace detail

using namespace detail;

HWND CreateWindow(const char* className, const char* windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menuOrId, HINSTANCE module,
                  void* param) {
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menuOrId,
                          module, param);
}

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menuOrId,
                    HINSTANCE module, void* param) {
    WindowClass* windowClass = FindClass(className, module);
    if (!windowClass) {
        return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    Window* parentWindow = LookUp(parent);
    // A child needs a living parent. Other windows may have none, but a parent handle that is
    // given must be valid. A window being destroyed accepts no new ones.
    if ((child && !parentWindow) || (parent && !parentWindow) ||
        (parentWindow && parentWindow->destroying)) {
        return nullptr;
    }
    // The default in x settles y too, and the one in width settles height, whatever was passed for
    // them. This has to come before clamping: CW_USEDEFAULT is the most negative int and would be
    // clamped to 0.
    if (x == CW_USEDEFAULT) {
        x = child ? 0 : kDefaultWindow.left;
        y = child ? 0 : kDefaultWindow.top;
    }
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : kDefaultWindow.right - kDefaultWindow.left;
        height = child ? 0 : kDefaultWindow.bottom - kDefaultWindow.top;
    }
    width = ClampExtent(width);
    height = ClampExtent(height);

    auto window = std::make_unique<Window>();
    window->windowClass = windowClass;
    // Each window has its own copy of the procedure, so setting GWL_WNDPROC affects that window
    // and not its class.
    window->procedure = windowClass->procedure;
    // The window starts hidden even if WS_VISIBLE was asked for. ShowWindow at the end turns it
    // on; were the bit already set, ShowWindow would return early without WM_SHOWWINDOW or a
    // repaint.
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    window->parent = parent;
    window->rect = RECT{x, y, x + width, y + height};
    // One argument serves two uses: a child's id, or a menu for other windows, whose id stays 0.
    window->id = child ? menuOrId.value : 0;
    window->instance = module;
    HWND handle(System().windows.Insert(std::move(window)));
    if (!handle) {
        return nullptr;
    }
    if (child) {
        // Inserting at the front puts the new window above its siblings for hit testing.
        // parentWindow is still valid here, since no message has been sent since it was looked up.
        parentWindow->children.insert(parentWindow->children.begin(), handle);
    } else {
        System().topLevels.insert(System().topLevels.begin(), handle);
        CreateSurface(handle);
        AnnounceWindow(handle);
    }

    // Handlers see the final position and clamped size, but the style as the caller gave it,
    // including WS_VISIBLE. The two strings are the caller's own pointers.
    CREATESTRUCT create;
    create.lpCreateParams = param;
    create.hInstance = module;
    create.hMenu = menuOrId;
    create.hwndParent = parent;
    create.cx = width;
    create.cy = height;
    create.x = x;
    create.y = y;
    create.style = static_cast<LONG>(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    if (!SendMessage(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        // The window never existed for its procedure beyond WM_NCCREATE.
        if (Window* created = LookUp(handle)) {
            // Marked first so that a DestroyWindow call from the WM_NCDESTROY handler does
            // nothing. WM_DESTROY is not sent on this path.
            created->destroying = true;
            SendMessage(handle, WM_NCDESTROY, 0, 0);
            Unlink(handle, parent, child);
            if (!child) {
                DestroySurface(handle);
                AnnounceDestroyed(handle);
            }
            System().windows.Remove(handle.value);
        }
        return nullptr;
    }
    // Refusing WM_CREATE with -1 takes the full route through DestroyWindow, so the procedure gets
    // both WM_DESTROY and WM_NCDESTROY.
    if (SendMessage(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    SendSizeAndMove(handle);
    // Any handler so far may have destroyed the window. The same is checked once more after
    // ShowWindow, so the caller does not receive a dead handle.
    if (!IsWindow(handle)) {
        return nullptr;
    }
    if (!child) {
        AnnounceWindow(handle);
    }
    if (style & WS_VISIBLE) {
        ShowWindow(handle, SW_SHOW);
    }
    return IsWindow(handle) ? handle : nullptr;
}

// Returns 0 for an unknown handle and also for a window whose destruction is already under way,
// for instance when called from its own WM_DESTROY handler.
BOOL DestroyWindow(HWND handle) {
    Window* window = LookUp(handle);
    if (!window || window->destroying) {
        return 0;
    }
    DestroyTree(handle);
    return 1;
}

// Still true while WM_DESTROY and WM_NCDESTROY are handled, as the entry is removed after them.
BOOL IsWindow(HWND window) {
    return LookUp(window) != nullptr;
}

BOOL IsWindowVisible(HWND window) {
    return IsShown(window);
}

HWND GetParent(HWND handle) {
    Window* window = LookUp(handle);
    return window && LookUp(window->parent) ? window->parent : nullptr;
}

// True for descendants at any depth, but not for the window itself. The climb stops at a window
// without WS_CHILD, so a popup is not a child of the parent it was given.
BOOL IsChild(HWND parent, HWND handle) {
    if (!parent) {
        return 0;
    }
    for (Window* window = LookUp(handle); window && IsChildStyle(*window);
         window = LookUp(handle)) {
        handle = window->parent;
        if (handle == parent) {
            return 1;
        }
    }
    return 0;
}

// Every command but SW_HIDE shows the window. The result is the earlier state of its own
// WS_VISIBLE bit, not success, and ignores hidden ancestors.
BOOL ShowWindow(HWND handle, int command) {
    Window* window = LookUp(handle);
    if (!window) {
        return 0;
    }
    const bool wasVisible = (window->style & WS_VISIBLE) != 0;
    const bool show = command != SW_HIDE;
    if (show == wasVisible || window->destroying) {
        return wasVisible;
    }
    SendMessage(handle, WM_SHOWWINDOW, show, 0);
    // The WM_SHOWWINDOW handler may have destroyed or moved the window, so the pointer and the
    // rectangle are fetched after it.
    window = LookUp(handle);
    if (!window) {
        return wasVisible;
    }
    const bool child = IsChildStyle(*window);
    const HWND parent = window->parent;
    const RECT rect = window->rect;
    if (show) {
        window->style |= WS_VISIBLE;
        InvalidateWhole(handle, true);
    } else {
        window->style &= ~WS_VISIBLE;
        // A hidden window drops its pending repaint; showing it again marks the whole of it for
        // painting.
        window->hasUpdate = false;
        if (child) {
            InvalidateRect(parent, &rect, 1);
        }
    }
    if (!child) {
        AnnounceWindow(handle);
    }
    return wasVisible;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint) {
    Window* window = LookUp(handle);
    if (!window) {
        return 0;
    }
    const RECT old = window->rect;
    const RECT moved{x, y, x + ClampExtent(width), y + ClampExtent(height)};
    const bool child = IsChildStyle(*window);
    const HWND parent = window->parent;
    const bool resized = (old.right - old.left != moved.right - moved.left) ||
                         (old.bottom - old.top != moved.bottom - moved.top);
    const bool relocated = old.left != moved.left || old.top != moved.top;
    // Stored before any message is sent, so handlers of WM_MOVE and WM_SIZE that ask for the
    // geometry get the new one.
    window->rect = moved;
    if (window->hasUpdate) {
        RECT client = Size(*window);
        // The pending update area is cut to the new size. An area of (600, 0, 640, 50) in a window
        // shrunk to 500 x 400 leaves nothing, and hasUpdate becomes false.
        window->hasUpdate = IntersectRect(&window->update, &window->update, &client);
    }
    if (!child) {
        // A move without a change of size matters too: the surface covers just the part on the
        // screen, and that part can change.
        if (resized || relocated) {
            ResizeSurface(handle);
        }
        AnnounceWindow(handle);
    }
    if (relocated) {
        SendMessage(handle, WM_MOVE, 0, MAKELPARAM(moved.left, moved.top));
    }
    if (resized) {
        SendMessage(handle, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(moved.right - moved.left, moved.bottom - moved.top));
    }
    if (repaint) {
        InvalidateWhole(handle, true);
        if (child) {
            // The parent redraws the place the child has left; the local copy is used because the
            // window's own rectangle has already changed.
            InvalidateRect(parent, &old, 1);
        }
    }
    return 1;
}

BOOL GetWindowRect(HWND handle, RECT* rect) {
    Window* window = LookUp(handle);
    if (!window || !rect) {
        return 0;
    }
    POINT origin = OriginOnScreen(handle);
    *rect = Size(*window);
    OffsetRect(rect, origin.x, origin.y);
    return 1;
}

BOOL GetClientRect(HWND handle, RECT* rect) {
    Window* window = LookUp(handle);
    if (!window || !rect) {
        return 0;
    }
    *rect = Size(*window);
    return 1;
}

// The client area begins at the window's top left corner, so only the origin is added. For a
// window at (100, 50), client point (5, 5) is screen point (105, 55); ScreenToClient reverses
// this.
BOOL ClientToScreen(HWND handle, POINT* point) {
    if (!LookUp(handle) || !point) {
        return 0;
    }
    POINT origin = OriginOnScreen(handle);
    point->x += origin.x;
    point->y += origin.y;
    return 1;
}

BOOL ScreenToClient(HWND handle, POINT* point) {
    if (!LookUp(handle) || !point) {
        return 0;
    }
    POINT origin = OriginOnScreen(handle);
    point->x -= origin.x;
    point->y -= origin.y;
    return 1;
}

HWND WindowFromPoint(POINT screenPoint) {
    return HitTest(screenPoint, true);
}

LONG_PTR GetWindowLong(HWND handle, int index) {
    Window* window = LookUp(handle);
    if (!window) {
        return 0;
    }
    switch (index) {
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWL_HINSTANCE:
        return static_cast<LONG_PTR>(window->instance.value);
    case GWL_ID:
        return static_cast<LONG_PTR>(window->id);
    case GWL_STYLE:
        // Going through the signed LONG makes a style with the top bit set, such as WS_POPUP, read
        // back as a negative number.
        return static_cast<LONG_PTR>(static_cast<LONG>(window->style));
    case GWL_USERDATA:
        return window->userData;
    default:
        return 0;
    }
}

// Returns the previous value; 0 can mean failure or that the value was 0. Changing style bits here
// sends no WM_SHOWWINDOW or WM_ENABLE, unlike ShowWindow and EnableWindow.
LONG_PTR SetWindowLong(HWND handle, int index, LONG_PTR value) {
    Window* window = LookUp(handle);
    if (!window) {
        return 0;
    }
    LONG_PTR previous = GetWindowLong(handle, index);
    switch (index) {
    case GWL_WNDPROC:
        // A window without a procedure could not take its next message.
        if (!value) {
            return 0;
        }
        window->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWL_HINSTANCE:
        window->instance = HINSTANCE(static_cast<uint32_t>(value));
        break;
    case GWL_ID:
        window->id = static_cast<UINT>(value);
        break;
    case GWL_STYLE:
        // Whether a window is a child is fixed when it is created: the tree depends on it.
        window->style = (static_cast<DWORD>(value) & ~WS_CHILD) | (window->style & WS_CHILD);
        if (!IsChildStyle(*window)) {
            AnnounceWindow(handle);
        }
        break;
    case GWL_USERDATA:
        window->userData = value;
        break;
    default:
        return 0;
    }
    return previous;
}

int GetWindowText(HWND handle, char* buffer, int size) {
    Window* window = LookUp(handle);
    if (!window || !buffer || size <= 0) {
        return 0;
    }
    // One byte is kept for the terminating zero: "Window" with size 5 gives "Wind" and returns 4.
    // The check for size <= 0 above keeps size - 1 from wrapping to a huge size_t.
    size_t length = std::min(window->text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, window->text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

BOOL SetWindowText(HWND handle, const char* text) {
    Window* window = LookUp(handle);
    if (!window) {
        return 0;
    }
    window->text = text ? text : "";
    if (!IsChildStyle(*window)) {
        AnnounceWindow(handle);
    }
    return 1;
}

HWND SetFocus(HWND handle) {
    if (handle && !LookUp(handle)) {
        return nullptr;
    }
    // A focus handle whose window no longer exists counts as no focus.
    HWND previous = LookUp(System().focus) ? System().focus : nullptr;
    if (previous == handle) {
        return previous;
    }
    // Changed before the messages, so GetFocus already gives the new window inside the
    // WM_KILLFOCUS handler.
    System().focus = handle;
    if (previous) {
        SendMessage(previous, WM_KILLFOCUS, handle.value, 0);
    }
    // The WM_KILLFOCUS handler may have moved the focus elsewhere or destroyed the new window;
    // then WM_SETFOCUS would be untrue and is not sent.
    if (handle && System().focus == handle) {
        SendMessage(handle, WM_SETFOCUS, previous.value, 0);
    }
    return previous;
}

HWND GetFocus() {
    return LookUp(System().focus) ? System().focus : nullptr;
}

BOOL EnableWindow(HWND handle, BOOL enable) {
    Window* window = LookUp(handle);
    if (!window) {
        return 0;
    }
    const bool wasDisabled = (window->style & WS_DISABLED) != 0;
    // Equal means nothing changes: an enabled window being enabled compares false with false. The
    // result is whether the window was disabled before, not success, and WM_ENABLE goes out only
    // on a real change.
    if (wasDisabled == !enable) {
        return wasDisabled;
    }
    if (enable) {
        window->style &= ~WS_DISABLED;
    } else {
        window->style |= WS_DISABLED;
        // Focus inside a disabled window is given up as well. The bit is set first, so the
        // WM_KILLFOCUS handler already sees the window disabled.
        if (System().focus == handle || IsChild(handle, System().focus)) {
            SetFocus(nullptr);
        }
    }
    SendMessage(handle, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

// Reads the window's own bit only, so a child of a disabled parent can still report enabled.
BOOL IsWindowEnabled(HWND handle) {
    Window* window = LookUp(handle);
    return window && !(window->style & WS_DISABLED);
}

} // namespace win
