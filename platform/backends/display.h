// The display backend: the one boundary between the window system and whatever shows it
// (an SDL2 window, an HTML canvas, or memory for tests and tools).
//
// Windows. Only top-level windows reach the backend. Each has a position on the virtual
// screen, a size, a title and a visibility, announced by WindowChanged whenever one of
// them changes (first when the window is created) and ended by WindowDestroyed. A backend
// shows each top-level window as a window or canvas of its own, of the window's size; the
// position on the virtual screen is what screen coordinates of input refer to, and a
// backend that shows one window per top-level translates its own event coordinates by
// that position. Windows have no frames or captions: the whole window is client area.
//
// Pixels. Each top-level window owns a 32-bit surface of its size; it and all its child
// windows draw into it through device contexts. When drawing through a window's device
// context ends (ReleaseDC, EndPaint) the window system calls Present with the surface and
// the rectangle that may have changed. The pixels are only valid during the call: a
// backend copies what it needs, and may show it at once or gather presents and show them
// when it is next polled. Pixels are 0x00RRGGBB, rows top-down (gdi::PixelView).
//
// Cursor. SetCursor hands the cursor's image to ShowCursor; nullptr means no cursor is
// shown over the windows (SetCursor(NULL), or the current cursor was destroyed). A cursor
// is a pair of 1-bit masks with the Windows meaning (AND 1 XOR 0 transparent, AND 0 XOR 0
// black, AND 0 XOR 1 white, AND 1 XOR 1 inverts what is below); ToArgb turns them into an
// image for hosts that cannot invert. SetCursorPos moves the pointer through WarpCursor.
//
// Input. A backend is a MessageSource: Poll hands whatever input has arrived to
// win::input (MouseMove, MouseButton, Key, Close) and never blocks; NextDueTime tells
// when scripted input is next due. On the real clock, when the thread has nothing to do,
// GetMessage calls WaitForInput with the time until the next timer; a backend that can
// block (SDL2) waits for an event or the timeout, delivers what came and returns true.
// A backend that can never deliver input again returns false at once, and the loop then
// sleeps by itself; when nothing else could ever wake it, GetMessage returns FALSE as for
// WM_QUIT. On the virtual clock WaitForInput is never called: the loop polls, then moves
// the clock to the next timer or the next NextDueTime. A backend that cannot block (an
// HTML canvas) returns at once; its host drives the queue with PeekMessage from its own
// event loop instead of calling GetMessage.
//
// Everything runs on the one thread of the window system; no method sends messages or
// calls window procedures.
#pragma once

#include "platform/gdi/display.h"
#include "platform/user/message_source.h"
#include "platform/windef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace win {

constexpr DWORD INFINITE = 0xFFFFFFFF;

// A cursor's image: hot spot and two masks of width x height bits, rows top-down, each
// row (width + 7) / 8 bytes, the leftmost pixel in the highest bit.
struct CursorImage {
    int width = 0;
    int height = 0;
    POINT hotSpot;
    std::vector<uint8_t> andMask;
    std::vector<uint8_t> xorMask;

    int RowBytes() const { return (width + 7) / 8; }
    bool AndBit(int x, int y) const;
    bool XorBit(int x, int y) const;
    // width x height pixels 0xAARRGGBB, rows top-down: transparent, opaque black or
    // opaque white; inverting pixels become opaque black.
    std::vector<uint32_t> ToArgb() const;
};

struct WindowState {
    RECT screenRect;
    bool visible = false;
    std::string title;
};

class DisplayBackend : public MessageSource {
public:
    virtual void WindowChanged(HWND window, const WindowState& state) = 0;
    virtual void WindowDestroyed(HWND window) = 0;
    // dirty is in surface pixels and lies inside the surface.
    virtual void Present(HWND window, const gdi::PixelView& pixels, const RECT& dirty) = 0;
    virtual void ShowCursor(const CursorImage* cursor) = 0;
    virtual void WarpCursor(POINT) {}
    // Real clock only; see the contract above.
    virtual bool WaitForInput(DWORD timeoutMilliseconds) = 0;
};

// Installs the backend (the caller keeps ownership; it must be removed with
// SetDisplayBackend(nullptr) before it is destroyed) and returns the previous one. The new
// backend is told at once of every existing top-level window and the current cursor.
DisplayBackend* SetDisplayBackend(DisplayBackend* backend);
DisplayBackend* CurrentDisplayBackend();

// A present shows what may have changed since the window's last present. For whoever takes
// up the presents late (a new backend is told by SetDisplayBackend anyway), this makes the
// next present of every top-level window show all of it.
void PresentWindowsWhole();

} // namespace win
