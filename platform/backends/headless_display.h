// The display backend for tests and tools: nothing is shown. It keeps a copy of the last
// presented pixels of every top-level window and the cursor last shown, and delivers
// input from a script of events at given tick counts.
#pragma once

#include "platform/backends/display.h"
#include "platform/user/input.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>

namespace win {

class HeadlessDisplay final : public DisplayBackend {
public:
    struct Surface {
        WindowState state;
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels; // width x height, rows top-down, 0x00RRGGBB
        int presentCount = 0;
        RECT lastDirty;

        uint32_t PixelAt(int x, int y) const;
    };

    enum class EventKind { MouseMove, MouseButton, Key, Close };
    struct Event {
        DWORD time = 0;
        EventKind kind = EventKind::MouseMove;
        POINT point;
        input::Button button = input::Button::Left;
        input::Transition transition = input::Transition::Down;
        int virtualKey = 0;
        HWND window;
    };

    // Scripted input, delivered by Poll once the tick count reaches its time; events of
    // the same time keep the order in which they were scheduled.
    void Schedule(const Event& event);
    void ScheduleMouseMove(DWORD time, POINT screenPoint);
    // Press and release at the same tick.
    void ScheduleClick(DWORD time, POINT screenPoint);
    void ScheduleKeyPress(DWORD time, int virtualKey);
    void ScheduleClose(DWORD time, HWND topLevel);
    size_t PendingEvents() const { return script.size(); }

    // Top-level windows the backend knows, with their last presented pixels.
    const Surface* Find(HWND window) const;
    size_t WindowCount() const { return surfaces.size(); }
    int PresentCount() const { return presents; }
    // The cursor last shown; nothing when none is shown.
    const std::optional<CursorImage>& ShownCursor() const { return cursor; }
    int CursorChanges() const { return cursorChanges; }
    std::optional<POINT> LastWarp() const { return warp; }

    // Called after each present, for tools that save every frame.
    std::function<void(HWND, const gdi::PixelView&, const RECT&)> onPresent;
    // Whether presents are copied into the surfaces' pixels (they are unless told not
    // to): a tool that takes what it needs in onPresent saves the copy of every window.
    bool keepPixels = true;

    void WindowChanged(HWND window, const WindowState& state) override;
    void WindowDestroyed(HWND window) override;
    void Present(HWND window, const gdi::PixelView& pixels, const RECT& dirty) override;
    void ShowCursor(const CursorImage* image) override;
    void WarpCursor(POINT screenPoint) override { warp = screenPoint; }
    void Poll() override;
    std::optional<DWORD> NextDueTime() override;
    bool WaitForInput(DWORD timeoutMilliseconds) override;

private:
    std::map<uint32_t, Surface> surfaces;
    std::deque<Event> script;
    std::optional<CursorImage> cursor;
    std::optional<POINT> warp;
    int cursorChanges = 0;
    int presents = 0;
};

} // namespace win
