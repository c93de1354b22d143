// The display backend for the desktop player: each top-level window of the window system
// is an SDL2 window of its size times a whole-number scale, drawn with nearest-neighbour
// scaling; SDL2's mouse, keyboard and close events become the window system's input.
// It also shows overlays (sdl_overlay.h): while one is up it is drawn over its window and
// takes the mouse and keyboard, the pointer is the arrow, and cursor changes wait until it
// is taken down.
#pragma once

#include "platform/backends/display.h"
#include "platform/backends/sdl_overlay.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>

struct SDL_Cursor;
union SDL_Event;

namespace win {

class SdlDisplay final : public DisplayBackend, public OverlayDisplay {
public:
    // SDL's video subsystem must be available; Open fails (returning nullptr with the
    // reason in error) when there is no display to open windows on, and also when SDL
    // could find only its offscreen or dummy driver, unless SDL_VIDEODRIVER asks for it.
    static std::unique_ptr<SdlDisplay> Open(int scale, std::string* error);
    ~SdlDisplay() override;

    void WindowChanged(HWND window, const WindowState& state) override;
    void WindowDestroyed(HWND window) override;
    void Present(HWND window, const gdi::PixelView& pixels, const RECT& dirty) override;
    void ShowCursor(const CursorImage* cursor) override;
    void WarpCursor(POINT screenPoint) override;
    void Poll() override;
    bool WaitForInput(DWORD timeoutMilliseconds) override;

    bool OverlayTarget(HWND topLevel, HWND* window, SIZE* size) override;
    void ShowOverlay(HWND window, const Overlay& overlay, OverlayInput* input) override;
    void RemoveOverlay() override;

    int Scale() const { return scale; }

private:
    explicit SdlDisplay(int scale);
    struct Shown;
    void Handle(const SDL_Event& event);
    // Input while an overlay is up: true when the event was the overlay's.
    bool HandleForOverlay(const SDL_Event& event);
    void CloseRequested(HWND window);
    // Takes the overlay down because its window is going, and tells its input.
    void OverlayWindowGone();
    // Shows the window system's cursor: cursor, none, or SDL's default before any.
    void ApplyCursor();
    Shown* FindBySdlId(uint32_t id, HWND* window);
    Shown* FindShown(HWND window);

    int scale;
    std::map<uint32_t, std::unique_ptr<Shown>> windows;
    // Windows whose close the user asked for; no overlay goes over them.
    std::set<uint32_t> closing;
    // The window system's cursor (null: none, or SDL's default while cursorSet is false),
    // shown whenever no overlay is up; and the arrow shown while one is.
    SDL_Cursor* cursor = nullptr;
    bool cursorSet = false;
    SDL_Cursor* arrow = nullptr;
    HWND overlayWindow;
    OverlayInput* overlayInput = nullptr;
    // When the window system's connection was last read (SDL's milliseconds), and how
    // long a poll goes without reading it: input is handed on that much later at most
    // while the thread is busy.
    uint64_t lastPump = 0;
    static constexpr uint64_t PumpInterval = 10;

    // On X11, the connection itself (an X11 Display, and its socket): the thread sleeps
    // on the socket, and SDL reads the connection only when something has arrived, when
    // a call of this display may have queued something, and every KeepAliveInterval (SDL
    // keeps the screen saver off as it reads). Elsewhere SDL waits by itself.
    void FindConnection();
    bool ConnectionHasInput();
    void ReadConnection();
    void* connection = nullptr;
    int connectionSocket = -1;
    uint64_t lastRead = 0;
    bool connectionLooked = false;
    bool sdlCalled = true;
    static constexpr uint64_t KeepAliveInterval = 1000;
};

} // namespace win
