// The display backend of the web player: one HTML canvas shows one top-level window, the
// window the host lends the plug-in. The page side owns the canvas; this backend keeps
// what the canvas needs in the form it takes, and the page pulls it after each turn of
// its event loop (see display.h: such a backend never blocks, and its host drives the
// queue with PeekMessage).
//
// Pixels. Present converts the presented rectangle into an RGBA copy of the window's
// surface (ImageData's layout: bytes R, G, B, A, rows top-down, opaque) and adds it to the
// dirty rectangle; TakeDirty hands the page the rectangle to copy to the canvas and
// starts a new one. Several presents between two looks of the page are shown together.
//
// Cursor. The cursor the window system shows is kept as an image of 0xAARRGGBB pixels
// (CursorImage::ToArgb) with its hot spot; CursorSerial changes whenever it does, so the
// page rebuilds its CSS cursor only then. No image means no cursor over the canvas.
//
// Input. The page reports pointer and key events in canvas pixels; they are queued and
// handed to win::input on the next Poll, translated to the screen by the shown window's
// position. Events that arrive before any window is shown are dropped.
#pragma once

#include "platform/backends/display.h"
#include "platform/user/input.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace win {

class CanvasDisplay final : public DisplayBackend {
public:
    // The canvas shows this window when set, else the first top-level window announced.
    void ShowWindowOnCanvas(HWND window);
    HWND ShownWindow() const { return shown; }

    int Width() const { return width; }
    int Height() const { return height; }
    // Width x height x 4 bytes, or null before a window is shown.
    const uint8_t* Rgba() const { return rgba.empty() ? nullptr : rgba.data(); }
    // The part of the canvas changed since the last call; nothing when none did.
    std::optional<RECT> TakeDirty();
    int PresentCount() const { return presents; }

    uint32_t CursorSerial() const { return cursorSerial; }
    bool HasCursor() const { return cursor.has_value(); }
    int CursorWidth() const { return cursor ? cursor->width : 0; }
    int CursorHeight() const { return cursor ? cursor->height : 0; }
    POINT CursorHotSpot() const { return cursor ? cursor->hotSpot : POINT{}; }
    // CursorWidth x CursorHeight pixels 0xAARRGGBB, rows top-down.
    const std::vector<uint32_t>& CursorArgb() const { return cursorArgb; }

    void PointerMove(POINT canvasPoint);
    void PointerButton(input::Button button, input::Transition transition, POINT canvasPoint);
    void KeyEvent(int virtualKey, input::Transition transition);

    void WindowChanged(HWND window, const WindowState& state) override;
    void WindowDestroyed(HWND window) override;
    void Present(HWND window, const gdi::PixelView& pixels, const RECT& dirty) override;
    void ShowCursor(const CursorImage* image) override;
    void Poll() override;
    bool WaitForInput(DWORD timeoutMilliseconds) override;

private:
    enum class EventKind { Move, Button, Key };
    struct Event {
        EventKind kind = EventKind::Move;
        POINT point;
        input::Button button = input::Button::Left;
        input::Transition transition = input::Transition::Down;
        int virtualKey = 0;
    };

    void Resize(int newWidth, int newHeight);
    void AddDirty(const RECT& area);

    HWND chosen;
    HWND shown;
    RECT screenRect;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    std::optional<RECT> dirty;
    int presents = 0;

    std::optional<CursorImage> cursor;
    std::vector<uint32_t> cursorArgb;
    uint32_t cursorSerial = 0;

    std::deque<Event> events;
};

} // namespace win
