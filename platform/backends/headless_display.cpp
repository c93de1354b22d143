/*
 * Stands in for a screen by keeping window state, pixels and counters in memory, and plays input
 * from a script sorted by time. The Schedule methods insert into that script, and Poll takes due
 * events off its front and passes them to win::input. WaitForInput moves the current clock towards
 * the next event instead of waiting for a user, then polls. Present updates a window's stored
 * surface before it calls onPresent.
 */
#include "platform/backends/headless_display.h"

#include "platform/user/clock.h"

#include <algorithm>
#include <cstring>

namespace win {
namespace {

// The signed difference keeps the order across the wrap of the tick count: time 0xFFFFFFF0 at now
// 0x10 gives 32, so it is due. It holds for times less than 2^31 milliseconds apart.
bool IsDue(DWORD time, DWORD now) {
    return static_cast<int32_t>(now - time) >= 0;
}

} // namespace

uint32_t HeadlessDisplay::Surface::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

void HeadlessDisplay::Schedule(const Event& event) {
    // After every event due no later than this one, so equal times keep their order.
    auto position = std::find_if(script.begin(), script.end(), [&](const Event& queued) {
        // Only a strictly later event ends the search: with 10, 20, 30 queued, another 20 goes in
        // just before the 30. Poll and NextDueTime look at the front alone and rely on this order.
        return static_cast<int32_t>(queued.time - event.time) > 0;
    });
    script.insert(position, event);
}

void HeadlessDisplay::ScheduleMouseMove(DWORD time, POINT screenPoint) {
    Event event;
    event.time = time;
    event.kind = EventKind::MouseMove;
    event.point = screenPoint;
    Schedule(event);
}

void HeadlessDisplay::ScheduleClick(DWORD time, POINT screenPoint) {
    Event event;
    event.time = time;
    event.kind = EventKind::MouseButton;
    event.point = screenPoint;
    event.transition = input::Transition::Down;
    Schedule(event);
    // Schedule stored a copy, so the same event can be changed and queued again; at an equal time
    // the release lands behind the press.
    event.transition = input::Transition::Up;
    Schedule(event);
}

void HeadlessDisplay::ScheduleKeyPress(DWORD time, int virtualKey) {
    Event event;
    event.time = time;
    event.kind = EventKind::Key;
    event.virtualKey = virtualKey;
    event.transition = input::Transition::Down;
    Schedule(event);
    event.transition = input::Transition::Up;
    Schedule(event);
}

void HeadlessDisplay::ScheduleClose(DWORD time, HWND topLevel) {
    Event event;
    event.time = time;
    event.kind = EventKind::Close;
    event.window = topLevel;
    Schedule(event);
}

const HeadlessDisplay::Surface* HeadlessDisplay::Find(HWND window) const {
    auto it = surfaces.find(window.value);
    return it == surfaces.end() ? nullptr : &it->second;
}

void HeadlessDisplay::WindowChanged(HWND window, const WindowState& state) {
    surfaces[window.value].state = state;
}

void HeadlessDisplay::WindowDestroyed(HWND window) {
    surfaces.erase(window.value);
}

void HeadlessDisplay::Present(HWND window, const gdi::PixelView& view, const RECT& dirty) {
    Surface& surface = surfaces[window.value];
    // Must be worked out before the new size is stored below. The pixel count is checked too,
    // since with keepPixels off the size is recorded without any pixels.
    const bool sameSize =
        surface.width == view.width && surface.height == view.height &&
        surface.pixels.size() ==
            static_cast<size_t>(view.width) * static_cast<size_t>(std::max(view.height, 0));
    if (view.pixels && view.width > 0 && view.height > 0 && view.stride >= view.width) {
        surface.width = view.width;
        surface.height = view.height;
    }
    if (keepPixels && view.pixels && view.width > 0 && view.height > 0 &&
        view.stride >= view.width) {
        // Pixels of the size kept take only the dirty part; any other size is taken whole.
        const size_t size = static_cast<size_t>(view.width) * static_cast<size_t>(view.height);
        RECT copied{0, 0, view.width, view.height};
        if (sameSize) {
            copied = RECT{std::max<LONG>(dirty.left, 0), std::max<LONG>(dirty.top, 0),
                          std::min<LONG>(dirty.right, view.width),
                          std::min<LONG>(dirty.bottom, view.height)};
        } else {
            surface.pixels.assign(size, 0);
        }
        // The test on left and right skips an empty or reversed rectangle, whose width would
        // otherwise reach memcpy as a huge unsigned count.
        for (int y = copied.top; y < copied.bottom && copied.left < copied.right; ++y) {
            std::memcpy(&surface.pixels[static_cast<size_t>(y) * static_cast<size_t>(view.width) +
                                        static_cast<size_t>(copied.left)],
                        view.pixels + static_cast<size_t>(y) * static_cast<size_t>(view.stride) +
                            copied.left,
                        static_cast<size_t>(copied.right - copied.left) * sizeof(uint32_t));
        }
    }
    surface.lastDirty = dirty;
    ++surface.presentCount;
    ++presents;
    // Comes last, so the callback finds the surface and both counters already up to date.
    if (onPresent) {
        onPresent(window, view, dirty);
    }
}

void HeadlessDisplay::ShowCursor(const CursorImage* image) {
    if (image) {
        cursor = *image;
    } else {
        cursor.reset();
    }
    ++cursorChanges;
}

void HeadlessDisplay::Poll() {
    const DWORD now = GetTickCount();
    // The front is looked at afresh each round, so an event scheduled during delivery goes out in
    // this same call if it is due by now, which is read once.
    while (!script.empty() && IsDue(script.front().time, now)) {
        // Copied because pop_front destroys the original; the event is off the script before
        // win::input receives it.
        const Event event = script.front();
        script.pop_front();
        switch (event.kind) {
        case EventKind::MouseMove:
            input::MouseMove(event.point);
            break;
        case EventKind::MouseButton:
            input::MouseButton(event.button, event.transition, event.point);
            break;
        case EventKind::Key:
            input::Key(event.virtualKey, event.transition);
            break;
        case EventKind::Close:
            input::Close(event.window);
            break;
        }
    }
}

std::optional<DWORD> HeadlessDisplay::NextDueTime() {
    if (script.empty()) {
        return std::nullopt;
    }
    return script.front().time;
}

bool HeadlessDisplay::WaitForInput(DWORD timeoutMilliseconds) {
    if (script.empty()) {
        return false;
    }
    const DWORD now = GetTickCount();
    const int32_t untilNext = static_cast<int32_t>(script.front().time - now);
    // An overdue event needs no wait. With the next event 200 ms away, a timeout of 50 advances 50
    // and delivers nothing yet, while INFINITE advances exactly 200.
    const DWORD wait =
        untilNext <= 0 ? 0 : std::min<DWORD>(static_cast<DWORD>(untilNext), timeoutMilliseconds);
    if (wait > 0) {
        CurrentClock().Advance(wait);
    }
    Poll();
    return true;
}

} // namespace win
