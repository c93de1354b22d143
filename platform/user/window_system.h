// The state behind USER, shared by its source files and by nothing else: the window and
// class tables, the thread's queues and timers, input state and cursors.
//
// Window procedures can do anything, including destroying the window they run for, so
// no code here keeps a Window pointer or reference across a call that may reach a window
// procedure: it keeps the handle and looks the window up again.
#pragma once

#include "platform/backends/display.h"
#include "platform/handle_table.h"
#include "platform/user/message_box.h"
#include "platform/user/message_source.h"
#include "platform/user/user.h"
#include "platform/user/user_observers.h"

#include <bitset>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace win::detail {

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HINSTANCE module;
    HCURSOR cursor;
    HBRUSH background;
    bool system = false;
};

struct Window {
    WindowClass* windowClass = nullptr;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    // The parent of a child window; the owner of any other.
    HWND parent;
    // Top of the z-order first.
    std::vector<HWND> children;
    // A child's rectangle is in its parent's client coordinates, a top-level window's in
    // screen coordinates. The whole window is client area.
    RECT rect;
    std::string text;
    LONG_PTR userData = 0;
    UINT id = 0;
    HINSTANCE instance;
    // The update region, kept as its bounding rectangle in client coordinates.
    bool hasUpdate = false;
    RECT update;
    bool erasePending = false;
    // Top-level windows only: the surface that the window and its children draw into, and
    // the part of the window it covers, in the window's own coordinates (the part on the
    // screen).
    HBITMAP surface;
    RECT surfaceRect;
    // Surface pixels the display backend may not have been shown (surface pixels): all of
    // a new surface, and all of every surface for a newly installed backend.
    RECT unpresented;
    bool destroying = false;
};

struct Timer {
    HWND window;
    UINT id = 0;
    UINT elapse = 0;
    TIMERPROC procedure = nullptr;
    DWORD due = 0;
};

struct QueuedMessage {
    MSG message;
    uint64_t sequence = 0;
};

struct Cursor {
    CursorImage image;
    // The resource number it was loaded by, for CursorResourceId.
    int resourceId = 0;
    // The built-in arrow is shared and cannot be destroyed.
    bool shared = false;
    // A module's cursor: the module and how many loads of it are not yet destroyed.
    HINSTANCE module;
    int loads = 0;
};

// A device context handed out by GetDC or BeginPaint.
struct WindowDC {
    HDC dc;
    HWND window;
    HWND topLevel;
    RECT clip; // surface pixels
};

struct WindowSystem {
    HandleTable<Window> windows;
    std::list<WindowClass> classes;
    std::vector<HWND> topLevels; // top of the z-order first
    HWND focus;

    std::deque<QueuedMessage> posted;
    std::deque<QueuedMessage> input;
    uint64_t nextSequence = 1;
    bool quitPending = false;
    int quitCode = 0;
    DWORD lastMessageTime = 0;
    POINT lastMessagePos;

    std::vector<Timer> timers; // in the order they were set
    UINT nextThreadTimerId = 1;

    POINT cursorPos;
    std::bitset<256> keysDown;   // as the hardware reports them
    std::bitset<256> keyState;   // as of the last retrieved message
    std::bitset<256> keyToggled; // as of the last retrieved message
    HandleTable<Cursor> cursors;
    HCURSOR currentCursor;
    HCURSOR arrow;

    std::vector<WindowDC> windowDCs;
    SIZE screen{4096, 4096};

    std::vector<MessageSource*> sources;
    DisplayBackend* display = nullptr;

    CursorObserver cursorObserver;
    TimerObserver timerObserver;
};

WindowSystem& System();

Window* LookUp(HWND window);
bool IsChildStyle(const Window& window);
HWND TopLevelOf(HWND window);
// True when the window and all its ancestors have WS_VISIBLE.
bool IsShown(HWND window);
// True when the window and all its ancestors are enabled.
bool IsEnabledChain(HWND window);
// The window's client origin on its top-level window's surface, and on the screen.
POINT OriginInTopLevel(HWND window);
POINT OriginOnScreen(HWND window);
// The part of the window's client area that is inside all its ancestors, in surface
// pixels of its top-level window; empty when the window is not shown.
RECT VisibleClientInTopLevel(HWND window);
// The deepest shown window under a point of the screen, enabled or not: the target of
// mouse input, which is dropped when the target or an ancestor is disabled.
HWND HitTestForInput(POINT screenPoint);
// filter itself, or one of its descendants; a null filter matches everything.
bool MatchesWindowFilter(HWND filter, HWND window);
// The first window in painting order that accept takes, or null: top-level windows top
// first, each followed by its descendants, parents before children. Nothing is made on
// the way, as the message queue looks for windows to paint whenever it is asked for a
// message.
HWND FindInPaintOrder(const std::function<bool(HWND, Window&)>& accept);

// Classes.
WindowClass* FindClass(const char* name, HINSTANCE module);
bool ClassInUse(const WindowClass& windowClass);

// Queue plumbing used across files.
//
// A round is one pass of a modal loop over what is pending: it takes no message posted
// after it began, and at most one WM_PAINT per window and one WM_TIMER per timer, so that
// a window that never validates or a timer of 1 ms cannot keep it going for ever.
struct Round {
    uint64_t sequenceLimit = UINT64_MAX;
    std::vector<HWND> painted;
    std::vector<std::pair<HWND, UINT>> timersFired;
};
struct Retrieval {
    HWND window;
    UINT filterMin = 0;
    UINT filterMax = 0;
    bool remove = true;
    bool allowQuit = true;
    Round* round = nullptr;
};
// Takes the next message as PeekMessage does (without polling the sources).
bool Retrieve(MSG* message, const Retrieval& retrieval);
bool InRange(UINT message, UINT filterMin, UINT filterMax);
void DropMessagesFor(HWND window);
void PollSources();
// The earliest time still to come at which a timer that the filter admits or a message
// source will next have something; nothing when none will.
std::optional<DWORD> NextWakeTime(HWND filter, UINT filterMin, UINT filterMax);
// Signed difference of two tick counts, right across the wrap.
inline int32_t TicksUntil(DWORD from, DWORD to) {
    return static_cast<int32_t>(to - from);
}

// Timers.
void KillTimersOf(HWND window);
bool TimerMatchesFilter(const Timer& timer, HWND filter);
// The due timer that the queue produces next for the filter, or nothing.
std::optional<size_t> DueTimer(HWND filter, DWORD now, const Round* round);
bool IsLiveTimerProcedure(HWND window, UINT id, LPARAM procedure);
// Tells the timer observer, if there is one, of a window timer's change.
void NotifyTimer(HWND window, UINT id, TimerChange change);

// Input. The character that TranslateMessage makes of a key, or -1 for none.
int CharacterForKey(int virtualKey, bool shift, bool control);

// Cursors.
std::optional<CursorImage> ParseCursorResource(std::span<const uint8_t> data);

// Painting.
void InvalidateWhole(HWND window, bool erase);
void DropWindowDCsOf(HWND topLevel);
// Sends WM_ERASEBKGND with a device context on the window if an erase is pending, and
// returns whether the background is still to be erased.
bool EraseIfPending(HWND window);
// What DefWindowProc does for WM_ERASEBKGND: fill the client area with the brush.
LRESULT EraseWithBrush(HWND window, HDC dc, HBRUSH brush);

// Top-level windows and the display backend.
void CreateSurface(HWND topLevel);
// Makes the surface again when the part of the window on the screen has changed.
void ResizeSurface(HWND topLevel);
// Where a window's client area lands on its top-level window's surface: device (0, 0) of
// its device contexts, and the surface pixels it shows (empty when it shows none).
void PlaceOnSurface(HWND window, POINT* origin, RECT* clip);
// The part of a top-level window on the screen, in screen coordinates.
RECT OnScreenPart(const Window& topLevel);
// Notes the whole of the window's surface as not yet shown by the display backend.
void MarkUnpresented(Window& topLevel);
void DestroySurface(HWND topLevel);
void AnnounceWindow(HWND topLevel);
void AnnounceDestroyed(HWND topLevel);
const CursorImage* CurrentCursorImage();

// The ModalLoop over this queue; MessageBox uses it unless another is installed.
ModalLoop& QueueModalLoop();

} // namespace win::detail
