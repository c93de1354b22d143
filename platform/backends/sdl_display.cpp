#include "platform/backends/sdl_display.h"

#include "platform/user/input.h"
#include "platform/user/user.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>

#if defined(QVN_HAVE_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#endif

namespace win {

// A window's pixels as last presented, and the overlay over them, are kept unscaled; the
// parts that changed are scaled into the window's own surface and only those parts are
// handed to the window system (on X11 shared-memory images of them), so that a frame that
// moves a few members costs little and one that changes nothing costs nothing.
struct SdlDisplay::Shown {
    SDL_Window* window = nullptr;
    int width = 0;
    int height = 0;
    WindowState state;
    // width x height, 0x00RRGGBB, what the window shows under any overlay (black before
    // the first present of its size).
    std::vector<uint32_t> pixels;
    bool presented = false;
    // The overlay shown over the window's pixels, at overlayRect (window pixels).
    std::vector<uint32_t> overlay;
    SDL_Rect overlayRect{0, 0, 0, 0};
    bool hasOverlay = false;
    int scale = 1;
    // One scaled row, the unscaled row under the overlay, and the parts of the surface
    // drawn, while parts are drawn.
    std::vector<uint32_t> row;
    std::vector<uint32_t> overlaid;
    std::vector<SDL_Rect> drawn;

    ~Shown() {
        if (window) {
            SDL_DestroyWindow(window);
        }
    }

    void DropOverlay() { hasOverlay = false; }

    void KeepSize() {
        if (pixels.size() != static_cast<size_t>(width) * height) {
            pixels.assign(static_cast<size_t>(width) * height, 0);
        }
    }

    uint32_t PixelAt(int x, int y) const {
        if (hasOverlay && x >= overlayRect.x && y >= overlayRect.y &&
            x < overlayRect.x + overlayRect.w && y < overlayRect.y + overlayRect.h) {
            return overlay[static_cast<size_t>(y - overlayRect.y) * overlayRect.w +
                           (x - overlayRect.x)];
        }
        return pixels[static_cast<size_t>(y) * width + x];
    }

    // Draws the window pixels of area (right and bottom exclusive), scaled, into the
    // surface, and notes the part of the surface drawn; Update shows what was noted.
    void Draw(SDL_Surface* surface, RECT area) {
        area.left = std::max<LONG>(area.left, 0);
        area.top = std::max<LONG>(area.top, 0);
        area.right = std::min<LONG>(area.right, width);
        area.bottom = std::min<LONG>(area.bottom, height);
        const int left = area.left * scale;
        const int right = std::min(static_cast<int>(area.right) * scale, surface->w);
        const int top = area.top * scale;
        const int bottom = std::min(static_cast<int>(area.bottom) * scale, surface->h);
        if (left >= right || top >= bottom) {
            return;
        }
        // 0x00RRGGBB is SDL's RGB888 (and ARGB8888 with the alpha ignored): those surfaces
        // take the pixels as they are, any other format is converted row by row.
        const Uint32 format = surface->format->format;
        const bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
        const auto count = static_cast<size_t>(area.right - area.left);
        row.resize(count * scale);
        overlaid.resize(count);
        for (int y = area.top; y < area.bottom && y * scale < bottom; ++y) {
            const uint32_t* from = pixels.data() + static_cast<size_t>(y) * width + area.left;
            if (hasOverlay && y >= overlayRect.y && y < overlayRect.y + overlayRect.h) {
                for (size_t i = 0; i < count; ++i) {
                    overlaid[i] = PixelAt(area.left + static_cast<int>(i), y);
                }
                from = overlaid.data();
            }
            uint32_t* scaled = row.data();
            if (scale == 2) {
                // The common enlargement, in a loop the compiler can widen.
                for (size_t i = 0; i < count; ++i) {
                    scaled[2 * i] = from[i];
                    scaled[2 * i + 1] = from[i];
                }
            } else {
                for (size_t i = 0; i < count; ++i) {
                    for (int repeat = 0; repeat < scale; ++repeat) {
                        *scaled++ = from[i];
                    }
                }
            }
            for (int repeat = 0; repeat < scale && y * scale + repeat < bottom; ++repeat) {
                auto* out = static_cast<uint8_t*>(surface->pixels) +
                            static_cast<size_t>(y * scale + repeat) * surface->pitch;
                if (direct) {
                    std::memcpy(reinterpret_cast<uint32_t*>(out) + left, row.data(),
                                static_cast<size_t>(right - left) * sizeof(uint32_t));
                } else {
                    SDL_ConvertPixels(right - left, 1, SDL_PIXELFORMAT_RGB888, row.data(),
                                      (right - left) * static_cast<int>(sizeof(uint32_t)), format,
                                      out + left * surface->format->BytesPerPixel, surface->pitch);
                }
            }
        }
        drawn.push_back(SDL_Rect{left, top, right - left, bottom - top});
    }

    SDL_Surface* BeginDrawing() {
        drawn.clear();
        KeepSize();
        SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
        if (surface && SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
            return nullptr;
        }
        return surface;
    }

    void Update(SDL_Surface* surface) {
        if (SDL_MUSTLOCK(surface)) {
            SDL_UnlockSurface(surface);
        }
        if (!drawn.empty()) {
            SDL_UpdateWindowSurfaceRects(window, drawn.data(), static_cast<int>(drawn.size()));
        }
    }

    void Show() {
        if (SDL_Surface* surface = BeginDrawing()) {
            Draw(surface, RECT{0, 0, width, height});
            Update(surface);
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
    // On X11 the window's surface is the window system's own memory (a shared-memory
    // image), not a texture of a 3D renderer: where 3D drawing is done in software, as
    // under Xvfb or on machines without a graphics driver, presenting a texture costs
    // several threads' work for every frame. SDL_FRAMEBUFFER_ACCELERATION=1 asks for it
    // anyway. Other drivers have no surface of their own and keep SDL's texture.
    if (driver && std::strcmp(driver, "x11") == 0) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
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
    // What SDL is asked to do may queue events or requests: see ReadConnection.
    sdlCalled = true;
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
    }
    if (shown->width != width || shown->height != height) {
        const bool resized = shown->width != 0;
        SDL_SetWindowSize(shown->window, width * scale, height * scale);
        if (resized) {
            // A page grows to hold its animation once it knows its size: centred anew, it
            // stays on the screen.
            SDL_SetWindowPosition(shown->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
        // The surface shows black until the window's pixels are next presented.
        shown->width = width;
        shown->height = height;
        shown->pixels.assign(static_cast<size_t>(width) * height, 0);
        shown->presented = false;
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
    sdlCalled = true;
    if (overlayInput && overlayWindow == window) {
        OverlayWindowGone();
    }
    closing.erase(window.value);
    windows.erase(window.value);
}

void SdlDisplay::Present(HWND window, const gdi::PixelView& pixels, const RECT& dirty) {
    // Showing pixels queues nothing of SDL's; what the window system sent meanwhile is in
    // the connection's queue, which is looked at anyway.
    auto it = windows.find(window.value);
    if (it == windows.end() || !it->second->window || !pixels.pixels) {
        return;
    }
    Shown& shown = *it->second;
    RECT area{std::max<LONG>(dirty.left, 0), std::max<LONG>(dirty.top, 0),
              std::min<LONG>(dirty.right, std::min(pixels.width, shown.width)),
              std::min<LONG>(dirty.bottom, std::min(pixels.height, shown.height))};
    if (area.right <= area.left || area.bottom <= area.top) {
        return;
    }
    SDL_Surface* surface = shown.BeginDrawing();
    if (!surface) {
        return;
    }
    const bool first = !shown.presented;
    shown.presented = true;
    // Only the tiles in which something differs from what the window shows are kept and
    // drawn, each row of tiles in runs of changed tiles; a frame that changes nothing
    // shows nothing.
    constexpr int Tile = 16;
    for (int tileTop = area.top; tileTop < area.bottom; tileTop = (tileTop / Tile + 1) * Tile) {
        const int tileBottom = std::min<int>((tileTop / Tile + 1) * Tile, area.bottom);
        // Rows that are the same across the whole area are passed over at once.
        bool rowChanged[Tile];
        bool anyChanged = false;
        for (int y = tileTop; y < tileBottom; ++y) {
            rowChanged[y - tileTop] =
                first ||
                std::memcmp(pixels.pixels + static_cast<size_t>(y) * pixels.stride + area.left,
                            shown.pixels.data() + static_cast<size_t>(y) * shown.width + area.left,
                            static_cast<size_t>(area.right - area.left) * sizeof(uint32_t)) != 0;
            anyChanged = anyChanged || rowChanged[y - tileTop];
        }
        if (!anyChanged) {
            continue;
        }
        // Tiles left to right, then one step at the right edge that ends a run reaching it.
        int runLeft = -1;
        for (int tileLeft = area.left; tileLeft <= area.right;) {
            const int tileRight = std::min<int>((tileLeft / Tile + 1) * Tile, area.right);
            bool changed = false;
            for (int y = tileTop; tileLeft < area.right && y < tileBottom; ++y) {
                if (!rowChanged[y - tileTop]) {
                    continue;
                }
                const uint32_t* from =
                    pixels.pixels + static_cast<size_t>(y) * pixels.stride + tileLeft;
                uint32_t* kept =
                    shown.pixels.data() + static_cast<size_t>(y) * shown.width + tileLeft;
                const size_t bytes = static_cast<size_t>(tileRight - tileLeft) * sizeof(uint32_t);
                if (first || std::memcmp(from, kept, bytes) != 0) {
                    std::memcpy(kept, from, bytes);
                    changed = true;
                }
            }
            if (changed && runLeft < 0) {
                runLeft = tileLeft;
            } else if (!changed && runLeft >= 0) {
                shown.Draw(surface, RECT{runLeft, tileTop, tileLeft, tileBottom});
                runLeft = -1;
            }
            tileLeft = tileLeft == area.right ? area.right + 1 : tileRight;
        }
    }
    shown.Update(surface);
}

void SdlDisplay::ShowCursor(const CursorImage* image) {
    sdlCalled = true;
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
    sdlCalled = true;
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
        return shown.window && shown.state.visible && !closing.count(value);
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
    sdlCalled = true;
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
    shown->overlayRect =
        SDL_Rect{overlay.origin.x, overlay.origin.y, overlay.width, overlay.height};
    shown->hasOverlay =
        overlay.width > 0 && overlay.height > 0 &&
        overlay.pixels.size() >= static_cast<size_t>(overlay.width) * overlay.height;
    if (shown->hasOverlay) {
        shown->overlay.assign(overlay.pixels.begin(),
                              overlay.pixels.begin() +
                                  static_cast<ptrdiff_t>(overlay.width) * overlay.height);
    }
    shown->Show();
}

void SdlDisplay::RemoveOverlay() {
    sdlCalled = true;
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
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                       event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // A window of a new size has a new surface, shown black until drawn.
                shown->Show();
                sdlCalled = true;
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

void SdlDisplay::FindConnection() {
    if (connectionLooked) {
        return;
    }
    for (auto& [value, shown] : windows) {
        if (!shown->window) {
            continue;
        }
        connectionLooked = true;
#if defined(QVN_HAVE_X11)
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(shown->window, &info) && info.subsystem == SDL_SYSWM_X11 &&
            info.info.x11.display) {
            connection = info.info.x11.display;
            connectionSocket = ConnectionNumber(info.info.x11.display);
        }
#endif
        return;
    }
}

bool SdlDisplay::ConnectionHasInput() {
#if defined(QVN_HAVE_X11)
    if (XEventsQueued(static_cast<Display*>(connection), QueuedAlready) > 0) {
        return true;
    }
    pollfd socket{connectionSocket, POLLIN, 0};
    return ::poll(&socket, 1, 0) > 0;
#else
    return true;
#endif
}

void SdlDisplay::ReadConnection() {
    lastRead = SDL_GetTicks64();
    lastPump = lastRead;
    sdlCalled = false;
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        Handle(event);
    }
}

void SdlDisplay::Poll() {
    // Reading the window system's connection takes SDL many system calls, and the message
    // loop polls at every PeekMessage, several times in one timer tick: the connection is
    // looked at when PumpInterval has passed since it was last looked at, here or by a
    // wait for input (which reads it whenever the thread is idle).
    const Uint64 now = SDL_GetTicks64();
    if (now - lastPump < PumpInterval) {
        return;
    }
    FindConnection();
    if (connectionSocket < 0 || sdlCalled || now - lastRead >= KeepAliveInterval ||
        ConnectionHasInput()) {
        ReadConnection();
    } else {
        lastPump = now;
    }
}

bool SdlDisplay::WaitForInput(DWORD timeoutMilliseconds) {
    FindConnection();
    if (connectionSocket < 0) {
        SDL_Event event;
        int timeout = timeoutMilliseconds == INFINITE
                          ? -1
                          : static_cast<int>(std::min<DWORD>(timeoutMilliseconds, 0x7FFFFFFF));
        bool got = timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout);
        lastPump = SDL_GetTicks64();
        if (got) {
            Handle(event);
            ReadConnection();
        }
        return true;
    }
#if defined(QVN_HAVE_X11)
    // What SDL or the connection already holds is handed on at once; otherwise the thread
    // sleeps on the socket (which wakes it at once when something waits there), with what
    // it asked of the window system sent first.
    if (sdlCalled || XEventsQueued(static_cast<Display*>(connection), QueuedAlready) > 0) {
        ReadConnection();
        return true;
    }
    XFlush(static_cast<Display*>(connection));
    const Uint64 now = SDL_GetTicks64();
    const Uint64 keepAlive = KeepAliveInterval - std::min(now - lastRead, KeepAliveInterval);
    const Uint64 wait = std::min<Uint64>(timeoutMilliseconds, keepAlive);
    pollfd socket{connectionSocket, POLLIN, 0};
    const int ready = ::poll(&socket, 1, static_cast<int>(wait));
    if (ready > 0 || SDL_GetTicks64() - lastRead >= KeepAliveInterval) {
        ReadConnection();
    } else {
        lastPump = SDL_GetTicks64();
    }
#endif
    return true;
}

} // namespace win
