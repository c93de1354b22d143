#include "platform/backends/sdl_display.h"

#include "platform/user/input.h"
#include "platform/user/user.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>

namespace win {

struct SdlDisplay::Shown {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    WindowState state;
    // The overlay shown over the window's pixels, at overlayRect (window pixels).
    SDL_Texture* overlay = nullptr;
    SDL_Rect overlayRect{0, 0, 0, 0};
    int scale = 1;

    ~Shown() {
        DropOverlay();
        if (texture) {
            SDL_DestroyTexture(texture);
        }
        if (renderer) {
            SDL_DestroyRenderer(renderer);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
    }

    void DropOverlay() {
        if (overlay) {
            SDL_DestroyTexture(overlay);
            overlay = nullptr;
        }
    }

    void Show() {
        if (renderer && texture) {
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            if (overlay) {
                // Nearest neighbour, as the window's pixels; the window clips it.
                SDL_Rect scaled{overlayRect.x * scale, overlayRect.y * scale, overlayRect.w * scale,
                                overlayRect.h * scale};
                SDL_RenderCopy(renderer, overlay, nullptr, &scaled);
            }
            SDL_RenderPresent(renderer);
        }
    }
};

namespace {

int VirtualKeyFor(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return 'A' + (key - SDLK_a);
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return '0' + (key - SDLK_0);
    }
    switch (key) {
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    default:
        return 0;
    }
}

} // namespace

std::unique_ptr<SdlDisplay> SdlDisplay::Open(int scale, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) {
            *error = SDL_GetError();
        }
        return nullptr;
    }
    // Without a window system SDL falls back on drivers that show nothing; a player in
    // one would play unseen for ever. They are taken only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && *asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (error) {
            const char* x11 = SDL_getenv("DISPLAY");
            const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
            *error = (x11 && *x11) || (wayland && *wayland)
                         ? std::string("no window system could be reached")
                         : std::string("neither DISPLAY nor WAYLAND_DISPLAY is set");
        }
        return nullptr;
    }
    // Pixels are scaled up as blocks, never smoothed.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    return std::unique_ptr<SdlDisplay>(new SdlDisplay(std::clamp(scale, 1, 16)));
}

SdlDisplay::SdlDisplay(int scale) : scale(scale) {}

SdlDisplay::~SdlDisplay() {
    overlayInput = nullptr;
    windows.clear();
    if (cursor) {
        SDL_FreeCursor(cursor);
    }
    if (arrow) {
        SDL_FreeCursor(arrow);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlDisplay::WindowChanged(HWND window, const WindowState& state) {
    int width = std::max(1, static_cast<int>(state.screenRect.right - state.screenRect.left));
    int height = std::max(1, static_cast<int>(state.screenRect.bottom - state.screenRect.top));
    std::unique_ptr<Shown>& shown = windows[window.value];
    if (!shown) {
        shown = std::make_unique<Shown>();
        shown->scale = scale;
    }
    if (!shown->window) {
        shown->window = SDL_CreateWindow(state.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                         SDL_WINDOWPOS_CENTERED, width * scale, height * scale,
                                         state.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
        if (!shown->window) {
            return;
        }
        shown->renderer = SDL_CreateRenderer(shown->window, -1, 0);
    }
    if (shown->width != width || shown->height != height) {
        const bool resized = shown->width != 0;
        SDL_SetWindowSize(shown->window, width * scale, height * scale);
        if (resized) {
            // A page grows to hold its animation once it knows its size: centred anew, it
            // stays on the screen.
            SDL_SetWindowPosition(shown->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
        if (shown->texture) {
            SDL_DestroyTexture(shown->texture);
        }
        shown->texture = shown->renderer
                             ? SDL_CreateTexture(shown->renderer, SDL_PIXELFORMAT_ARGB8888,
                                                 SDL_TEXTUREACCESS_STREAMING, width, height)
                             : nullptr;
        shown->width = width;
        shown->height = height;
    }
    if (state.title != shown->state.title) {
        SDL_SetWindowTitle(shown->window, state.title.c_str());
    }
    if (state.visible != shown->state.visible) {
        if (state.visible) {
            SDL_ShowWindow(shown->window);
        } else {
            SDL_HideWindow(shown->window);
        }
    }
    shown->state = state;
    if (!state.visible && overlayInput && overlayWindow == window) {
        OverlayWindowGone();
    }
}

void SdlDisplay::WindowDestroyed(HWND window) {
    if (overlayInput && overlayWindow == window) {
        OverlayWindowGone();
    }
    closing.erase(window.value);
    windows.erase(window.value);
}

void SdlDisplay::Present(HWND window, const gdi::PixelView& pixels, const RECT& dirty) {
    auto it = windows.find(window.value);
    if (it == windows.end() || !it->second->texture || !pixels.pixels) {
        return;
    }
    Shown& shown = *it->second;
    RECT area{std::max<LONG>(dirty.left, 0), std::max<LONG>(dirty.top, 0),
              std::min<LONG>(dirty.right, std::min(pixels.width, shown.width)),
              std::min<LONG>(dirty.bottom, std::min(pixels.height, shown.height))};
    if (area.right <= area.left || area.bottom <= area.top) {
        return;
    }
    SDL_Rect rect{area.left, area.top, area.right - area.left, area.bottom - area.top};
    // 0x00RRGGBB rows match SDL's ARGB8888 with the alpha byte ignored.
    const uint32_t* first =
        pixels.pixels + static_cast<size_t>(area.top) * pixels.stride + area.left;
    SDL_UpdateTexture(shown.texture, &rect, first, pixels.stride * 4);
    shown.Show();
}

void SdlDisplay::ShowCursor(const CursorImage* image) {
    SDL_Cursor* next = nullptr;
    if (image && image->width > 0 && image->height > 0) {
        std::vector<uint32_t> argb = image->ToArgb();
        int w = image->width * scale;
        int h = image->height * scale;
        std::vector<uint32_t> scaled(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                scaled[static_cast<size_t>(y) * w + x] =
                    argb[static_cast<size_t>(y / scale) * image->width + x / scale];
            }
        }
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(scaled.data(), w, h, 32, w * 4,
                                                                  SDL_PIXELFORMAT_ARGB8888);
        if (surface) {
            next =
                SDL_CreateColorCursor(surface, image->hotSpot.x * scale, image->hotSpot.y * scale);
            SDL_FreeSurface(surface);
        }
    }
    SDL_Cursor* previous = cursor;
    cursor = next;
    cursorSet = true;
    // While an overlay is up the arrow stays; the new cursor shows once it is down.
    if (!overlayInput) {
        ApplyCursor();
    }
    if (previous) {
        SDL_FreeCursor(previous);
    }
}

void SdlDisplay::ApplyCursor() {
    if (cursor) {
        SDL_SetCursor(cursor);
        SDL_ShowCursor(SDL_ENABLE);
    } else if (cursorSet) {
        SDL_ShowCursor(SDL_DISABLE);
    } else {
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_ShowCursor(SDL_ENABLE);
    }
}

void SdlDisplay::WarpCursor(POINT screenPoint) {
    for (auto& [value, shown] : windows) {
        const RECT& r = shown->state.screenRect;
        if (screenPoint.x >= r.left && screenPoint.x < r.right && screenPoint.y >= r.top &&
            screenPoint.y < r.bottom && shown->window) {
            SDL_WarpMouseInWindow(shown->window, (screenPoint.x - r.left) * scale,
                                  (screenPoint.y - r.top) * scale);
            return;
        }
    }
}

SdlDisplay::Shown* SdlDisplay::FindBySdlId(uint32_t id, HWND* window) {
    for (auto& [value, shown] : windows) {
        if (shown->window && SDL_GetWindowID(shown->window) == id) {
            if (window) {
                *window = HWND(value);
            }
            return shown.get();
        }
    }
    return nullptr;
}

SdlDisplay::Shown* SdlDisplay::FindShown(HWND window) {
    auto it = windows.find(window.value);
    return it == windows.end() ? nullptr : it->second.get();
}

bool SdlDisplay::OverlayTarget(HWND topLevel, HWND* window, SIZE* size) {
    auto usable = [this](uint32_t value, const Shown& shown) {
        return shown.window && shown.texture && shown.state.visible && !closing.count(value);
    };
    const Shown* found = nullptr;
    uint32_t value = 0;
    if (const Shown* owner = FindShown(topLevel); owner && usable(topLevel.value, *owner)) {
        found = owner;
        value = topLevel.value;
    } else {
        for (const auto& [candidate, shown] : windows) {
            if (usable(candidate, *shown)) {
                found = shown.get();
                value = candidate;
                break;
            }
        }
    }
    if (!found) {
        return false;
    }
    if (window) {
        *window = HWND(value);
    }
    if (size) {
        *size = SIZE{found->width, found->height};
    }
    return true;
}

void SdlDisplay::ShowOverlay(HWND window, const Overlay& overlay, OverlayInput* input) {
    Shown* shown = FindShown(window);
    if (!shown || !input) {
        return;
    }
    if (overlayInput && overlayWindow != window) {
        if (Shown* previous = FindShown(overlayWindow)) {
            previous->DropOverlay();
            previous->Show();
        }
    }
    const bool first = !overlayInput;
    overlayWindow = window;
    overlayInput = input;
    if (first) {
        if (!arrow) {
            arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        }
        SDL_SetCursor(arrow ? arrow : SDL_GetDefaultCursor());
        SDL_ShowCursor(SDL_ENABLE);
    }
    // Input goes to the overlay even when its pixels cannot be shown.
    const bool sameSize =
        shown->overlayRect.w == overlay.width && shown->overlayRect.h == overlay.height;
    shown->overlayRect =
        SDL_Rect{overlay.origin.x, overlay.origin.y, overlay.width, overlay.height};
    const bool drawable =
        shown->renderer && overlay.width > 0 && overlay.height > 0 &&
        overlay.pixels.size() >= static_cast<size_t>(overlay.width) * overlay.height;
    if (!drawable) {
        shown->DropOverlay();
        shown->Show();
        return;
    }
    if (!shown->overlay || !sameSize) {
        shown->DropOverlay();
        shown->overlay =
            SDL_CreateTexture(shown->renderer, SDL_PIXELFORMAT_ARGB8888,
                              SDL_TEXTUREACCESS_STREAMING, overlay.width, overlay.height);
    }
    if (shown->overlay) {
        SDL_UpdateTexture(shown->overlay, nullptr, overlay.pixels.data(), overlay.width * 4);
    }
    shown->Show();
}

void SdlDisplay::RemoveOverlay() {
    if (!overlayInput) {
        return;
    }
    overlayInput = nullptr;
    if (Shown* shown = FindShown(overlayWindow)) {
        shown->DropOverlay();
        shown->Show();
    }
    overlayWindow = HWND();
    ApplyCursor();
}

void SdlDisplay::OverlayWindowGone() {
    OverlayInput* input = overlayInput;
    RemoveOverlay();
    if (input) {
        input->OverlayWindowGone();
    }
}

void SdlDisplay::CloseRequested(HWND window) {
    closing.insert(window.value);
    if (overlayInput && overlayWindow == window) {
        OverlayWindowGone();
    }
    input::Close(window);
}

bool SdlDisplay::HandleForOverlay(const SDL_Event& event) {
    HWND window;
    switch (event.type) {
    case SDL_MOUSEMOTION:
        if (FindBySdlId(event.motion.windowID, &window) && window == overlayWindow) {
            const Shown& shown = *FindShown(window);
            overlayInput->OverlayMouseMove({event.motion.x / scale - shown.overlayRect.x,
                                            event.motion.y / scale - shown.overlayRect.y});
        }
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && FindBySdlId(event.button.windowID, &window) &&
            window == overlayWindow) {
            const Shown& shown = *FindShown(window);
            overlayInput->OverlayMouseButton(event.type == SDL_MOUSEBUTTONDOWN,
                                             {event.button.x / scale - shown.overlayRect.x,
                                              event.button.y / scale - shown.overlayRect.y});
        }
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (int key = VirtualKeyFor(event.key.keysym.sym)) {
            overlayInput->OverlayKey(key, event.type == SDL_KEYDOWN);
        }
        return true;
    default:
        return false;
    }
}

void SdlDisplay::Handle(const SDL_Event& event) {
    if (overlayInput && HandleForOverlay(event)) {
        return;
    }
    HWND window;
    switch (event.type) {
    case SDL_MOUSEMOTION:
        if (Shown* shown = FindBySdlId(event.motion.windowID, &window)) {
            input::MouseMove({shown->state.screenRect.left + event.motion.x / scale,
                              shown->state.screenRect.top + event.motion.y / scale});
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (Shown* shown = FindBySdlId(event.button.windowID, &window)) {
            if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) {
                break;
            }
            input::MouseButton(
                event.button.button == SDL_BUTTON_LEFT ? input::Button::Left : input::Button::Right,
                event.type == SDL_MOUSEBUTTONDOWN ? input::Transition::Down : input::Transition::Up,
                {shown->state.screenRect.left + event.button.x / scale,
                 shown->state.screenRect.top + event.button.y / scale});
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (int key = VirtualKeyFor(event.key.keysym.sym)) {
            input::Key(key,
                       event.type == SDL_KEYDOWN ? input::Transition::Down : input::Transition::Up);
        }
        break;
    case SDL_WINDOWEVENT:
        if (Shown* shown = FindBySdlId(event.window.windowID, &window)) {
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                CloseRequested(window);
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                shown->Show();
            }
        }
        break;
    case SDL_QUIT: {
        std::vector<HWND> all;
        for (auto& [value, shown] : windows) {
            all.push_back(HWND(value));
        }
        for (HWND each : all) {
            CloseRequested(each);
        }
        break;
    }
    default:
        break;
    }
}

void SdlDisplay::Poll() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        Handle(event);
    }
}

bool SdlDisplay::WaitForInput(DWORD timeoutMilliseconds) {
    SDL_Event event;
    int timeout = timeoutMilliseconds == INFINITE
                      ? -1
                      : static_cast<int>(std::min<DWORD>(timeoutMilliseconds, 0x7FFFFFFF));
    bool got = timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout);
    if (got) {
        Handle(event);
        Poll();
    }
    return true;
}

} // namespace win
