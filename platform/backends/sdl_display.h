// The display backend for the desktop player: each top-level window of the window system
// is an SDL2 window of its size times a whole-number scale, drawn with nearest-neighbour
// scaling; SDL2's mouse, keyboard and close events become the window system's input.
#pragma once

#include "platform/backends/display.h"

#include <map>
#include <memory>

struct SDL_Cursor;
union SDL_Event;

namespace win {

class SdlDisplay final : public DisplayBackend {
public:
    // SDL's video subsystem must be available; Open fails (returning nullptr with the
    // reason in error) when there is no display to open windows on.
    static std::unique_ptr<SdlDisplay> Open(int scale, std::string* error);
    ~SdlDisplay() override;

    void WindowChanged(HWND window, const WindowState& state) override;
    void WindowDestroyed(HWND window) override;
    void Present(HWND window, const gdi::PixelView& pixels, const RECT& dirty) override;
    void ShowCursor(const CursorImage* cursor) override;
    void WarpCursor(POINT screenPoint) override;
    void Poll() override;
    bool WaitForInput(DWORD timeoutMilliseconds) override;

    int Scale() const { return scale; }

private:
    explicit SdlDisplay(int scale);
    struct Shown;
    void Handle(const SDL_Event& event);
    Shown* FindBySdlId(uint32_t id, HWND* window);

    int scale;
    std::map<uint32_t, std::unique_ptr<Shown>> windows;
    SDL_Cursor* cursor = nullptr;
};

} // namespace win
