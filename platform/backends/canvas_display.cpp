/*
 * Mirrors one top-level window into an RGBA buffer and queues the page's input for it.
 * WindowChanged picks the window and sizes the buffer, Present converts pixels into it, and both
 * grow one dirty rectangle that TakeDirty empties. In the other direction, pointer and key calls
 * only queue events, and Poll later passes them to win::input. Present ignores a window until
 * WindowChanged has made it the shown one.
 */
#include "platform/backends/canvas_display.h"

#include <algorithm>

namespace win {

// Only records the choice: the canvas switches at that window's next WindowChanged and keeps its
// present window until then.
void CanvasDisplay::ShowWindowOnCanvas(HWND window) {
    chosen = window;
}

std::optional<RECT> CanvasDisplay::TakeDirty() {
    std::optional<RECT> taken = dirty;
    dirty.reset();
    return taken;
}

void CanvasDisplay::PointerMove(POINT canvasPoint) {
    Event event;
    event.kind = EventKind::Move;
    event.point = canvasPoint;
    events.push_back(event);
}

void CanvasDisplay::PointerButton(input::Button button, input::Transition transition,
                                  POINT canvasPoint) {
    Event event;
    event.kind = EventKind::Button;
    event.button = button;
    event.transition = transition;
    event.point = canvasPoint;
    events.push_back(event);
}

void CanvasDisplay::KeyEvent(int virtualKey, input::Transition transition) {
    Event event;
    event.kind = EventKind::Key;
    event.virtualKey = virtualKey;
    event.transition = transition;
    events.push_back(event);
}

void CanvasDisplay::WindowChanged(HWND window, const WindowState& state) {
    // With nothing shown, the first window announced is adopted unless another was chosen; a
    // chosen window also displaces one already shown.
    if (!shown && (!chosen || chosen == window)) {
        shown = window;
    } else if (chosen == window && shown != window) {
        shown = window;
        // An empty buffer makes Resize refill it even at an unchanged size, so the previous
        // window's pixels do not stay on the canvas.
        rgba.clear();
    }
    if (window != shown) {
        return;
    }
    screenRect = state.screenRect;
    // A reversed rectangle counts as size 0; a negative size would become a huge count once cast
    // to size_t.
    Resize(std::max<LONG>(0, state.screenRect.right - state.screenRect.left),
           std::max<LONG>(0, state.screenRect.bottom - state.screenRect.top));
}

void CanvasDisplay::WindowDestroyed(HWND window) {
    if (window == shown) {
        shown = HWND();
    }
}

void CanvasDisplay::Resize(int newWidth, int newHeight) {
    if (newWidth == width && newHeight == height && !rgba.empty()) {
        return;
    }
    width = newWidth;
    height = newHeight;
    // Opaque black until the window first presents, as an empty window shows.
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    for (size_t i = 3; i < rgba.size(); i += 4) {
        rgba[i] = 0xFF;
    }
    if (width > 0 && height > 0) {
        AddDirty({0, 0, width, height});
    }
}

void CanvasDisplay::AddDirty(const RECT& area) {
    if (!dirty) {
        dirty = area;
        return;
    }
    // Grows to the bounding box, which may cover unchanged pixels: (0, 0, 10, 10) and (50, 50, 60,
    // 60) become (0, 0, 60, 60).
    dirty->left = std::min(dirty->left, area.left);
    dirty->top = std::min(dirty->top, area.top);
    dirty->right = std::max(dirty->right, area.right);
    dirty->bottom = std::max(dirty->bottom, area.bottom);
}

void CanvasDisplay::Present(HWND window, const gdi::PixelView& pixels, const RECT& area) {
    if (window != shown || !pixels.pixels || rgba.empty()) {
        return;
    }
    // The surface and the buffer may differ in size, so the area is cut to both: a 100-wide
    // surface on an 80-wide canvas stops at column 80.
    const RECT clipped{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0),
                       std::min<LONG>(area.right, std::min(pixels.width, width)),
                       std::min<LONG>(area.bottom, std::min(pixels.height, height))};
    if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) {
        return;
    }
    for (LONG y = clipped.top; y < clipped.bottom; ++y) {
        const uint32_t* in = pixels.pixels + static_cast<size_t>(y) * pixels.stride + clipped.left;
        uint8_t* out = &rgba[(static_cast<size_t>(y) * width + clipped.left) * 4];
        for (LONG x = clipped.left; x < clipped.right; ++x, ++in, out += 4) {
            // Splits by shifts, independent of byte order: 0x00123456 is stored as the bytes 12 34
            // 56 FF.
            out[0] = static_cast<uint8_t>(*in >> 16);
            out[1] = static_cast<uint8_t>(*in >> 8);
            out[2] = static_cast<uint8_t>(*in);
            out[3] = 0xFF;
        }
    }
    AddDirty(clipped);
    ++presents;
}

void CanvasDisplay::ShowCursor(const CursorImage* image) {
    if (image && image->width > 0 && image->height > 0) {
        cursor = *image;
        cursorArgb = image->ToArgb();
    } else {
        cursor.reset();
        cursorArgb.clear();
    }
    ++cursorSerial;
}

void CanvasDisplay::Poll() {
    while (!events.empty()) {
        const Event event = events.front();
        events.pop_front();
        if (!shown) {
            continue;
        }
        // Uses the window's position at the time of the poll, not when the event was queued:
        // canvas (5, 7) with the window at (100, 50) becomes screen (105, 57).
        const POINT screen{screenRect.left + event.point.x, screenRect.top + event.point.y};
        switch (event.kind) {
        case EventKind::Move:
            input::MouseMove(screen);
            break;
        case EventKind::Button:
            input::MouseButton(event.button, event.transition, screen);
            break;
        case EventKind::Key:
            input::Key(event.virtualKey, event.transition);
            break;
        }
    }
}

// Returns at once: the page's event loop is the one that waits. True, since input may
// still come, so that a loop that did call this would not take the canvas for closed.
bool CanvasDisplay::WaitForInput(DWORD) {
    return true;
}

} // namespace win
