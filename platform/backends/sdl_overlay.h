// A picture that a display shows over one of its top-level windows, and the input it takes
// while it is up: how the desktop player shows its message boxes inside its own window.
// SdlDisplay implements OverlayDisplay; the box presenter (sdl_message_box.h) uses it and
// knows nothing of SDL.
//
// While an overlay is up the display composites it over the window's pixels, scaled as
// the window is, and hands the mouse and keyboard to the overlay's OverlayInput instead of
// the window system, so that the windows behind it get no input at all. Closing the window
// still reaches the window system as it always does; the overlay's input hears of it too.
// Everything runs on the one thread of the window system, from inside the display's Poll
// and WaitForInput.
#pragma once

#include "platform/windef.h"

#include <cstdint>
#include <vector>

namespace win {

// width x height pixels 0x00RRGGBB, rows top-down, with its top left corner at origin in
// the window's own pixels (before scaling); it may reach past the window's edges, which
// clip it.
struct Overlay {
    POINT origin;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// Where the mouse and keyboard go while an overlay is up. Points are in the overlay's
// pixels (0, 0 at its top left corner) and may lie outside it.
class OverlayInput {
public:
    virtual ~OverlayInput() = default;
    virtual void OverlayMouseMove(POINT point) = 0;
    // The left button went down (down true) or up.
    virtual void OverlayMouseButton(bool down, POINT point) = 0;
    // virtualKey is a VK_ code (VK_RETURN, VK_SPACE, VK_ESCAPE, letters, digits).
    virtual void OverlayKey(int virtualKey, bool down) = 0;
    // The window under the overlay is going: the user asked to close it (the close goes
    // on to the window system as usual), or it was hidden or destroyed. The overlay has
    // been taken down.
    virtual void OverlayWindowGone() = 0;
};

class OverlayDisplay {
public:
    virtual ~OverlayDisplay() = default;
    // The window an overlay for topLevel goes over, and its size in window pixels:
    // topLevel when it is shown, else the first shown top-level window. Windows the user
    // has asked to close are passed over. False when there is none.
    virtual bool OverlayTarget(HWND topLevel, HWND* window, SIZE* size) = 0;
    // Shows the overlay over the window, replacing any overlay that is up (on this or any
    // window), and sends the input to input until RemoveOverlay or the window goes.
    virtual void ShowOverlay(HWND window, const Overlay& overlay, OverlayInput* input) = 0;
    // Takes the overlay down; input goes to the window system again.
    virtual void RemoveOverlay() = 0;
};

} // namespace win
