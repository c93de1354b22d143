/*
 * Runs the message loop against a display without a screen, whose scripted input becomes due at
 * given tick counts. The fixture installs a virtual clock that its tests never advance themselves:
 * waiting in GetMessage brings it to the next timer or event, so messages can be compared with
 * exact times. GetMessage also ends the loop once nothing more can come. The last test does
 * without the fixture, calls WaitForInput directly and has to clean up for itself.
 */
#include "platform/backends/headless_display.h"
#include "platform/gdi/gdi.h"
#include "platform/user/clock.h"
#include "platform/user/reset.h"
#include "platform/user/user.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace win;

class HeadlessDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousClock = SetClock(&clock);
        previousDisplay = SetDisplayBackend(&display);
        window = CreateWindow("BUTTON", "movie", WS_VISIBLE, 100, 100, 64, 48, nullptr, nullptr,
                              nullptr, nullptr);
        ASSERT_TRUE(window);
        MSG message;
        // Empties the queue of creation messages without waiting, so the lists in the tests hold
        // only what they schedule.
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessage(&message);
        }
    }
    void TearDown() override {
        // Windows are cleared away while this display and clock are still installed, because both
        // are destroyed with the fixture.
        ResetWindowSystem();
        SetDisplayBackend(previousDisplay);
        SetClock(previousClock);
    }

    struct Taken {
        UINT message;
        // Holds the tick count read after GetMessage returned, not the time stored in the message.
        DWORD time;
        friend bool operator==(const Taken&, const Taken&) = default;
    };

    // Runs the program's loop until GetMessage ends it, noting each message and when.
    std::vector<Taken> RunLoop() {
        std::vector<Taken> taken;
        MSG message;
        // The limit keeps a test from hanging if messages never stop. It is checked first, so no
        // further GetMessage call can block once it is reached.
        while (taken.size() < 100 && GetMessage(&message, nullptr, 0, 0)) {
            taken.push_back(Taken{message.message, GetTickCount()});
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
        return taken;
    }

    VirtualClock clock{0};
    HeadlessDisplay display;
    Clock* previousClock = nullptr;
    DisplayBackend* previousDisplay = nullptr;
    HWND window;
};

TEST_F(HeadlessDisplayTest, ScriptedInputArrivesAtItsTimeBetweenTimerTicks) {
    SetTimer(window, 1, 100, nullptr);
    display.ScheduleClick(250, POINT{110, 120});
    display.ScheduleKeyPress(250, VK_ESCAPE);
    display.ScheduleMouseMove(120, POINT{101, 101});
    // Three calls make five events, but seven input messages follow, one of them the WM_CHAR that
    // TranslateMessage adds for the key.
    EXPECT_EQ(display.PendingEvents(), 5u);
    std::vector<Taken> taken;
    MSG message;
    // The timer keeps repeating, so this loop would not end by itself and stops at the nine
    // messages expected.
    while (taken.size() < 9 && GetMessage(&message, nullptr, 0, 0)) {
        taken.push_back(Taken{message.message, GetTickCount()});
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    // The move was scheduled last but is due first, at 120. At 250 the click comes before the key
    // because it was scheduled first.
    const std::vector<Taken> expected = {
        {WM_TIMER, 100},     {WM_MOUSEMOVE, 120},   {WM_TIMER, 200},
        {WM_MOUSEMOVE, 250}, {WM_LBUTTONDOWN, 250}, {WM_LBUTTONUP, 250},
        {WM_KEYDOWN, 250},   {WM_CHAR, 250},        {WM_KEYUP, 250},
    };
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(display.PendingEvents(), 0u);
}

TEST_F(HeadlessDisplayTest, TheLoopEndsWhenTheScriptIsDoneAndNothingElseRuns) {
    display.ScheduleMouseMove(40, POINT{120, 120});
    // Dispatching WM_CLOSE destroys the window. With no timer and no event left, GetMessage then
    // returns false, although nothing here posts WM_QUIT.
    display.ScheduleClose(70, window);
    const std::vector<Taken> expected = {{WM_MOUSEMOVE, 40}, {WM_CLOSE, 70}};
    EXPECT_EQ(RunLoop(), expected);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(display.Find(window));
    EXPECT_EQ(display.WindowCount(), 0u);
}

TEST_F(HeadlessDisplayTest, EventsOfOneTimeKeepTheirOrder) {
    // The keys are out of alphabetical order, so sorting by key instead of by time and arrival
    // would show. 'Z' is scheduled last with an earlier time and has to move to the front.
    for (int key : {'C', 'A', 'B'}) {
        HeadlessDisplay::Event event;
        event.time = 10;
        event.kind = HeadlessDisplay::EventKind::Key;
        event.virtualKey = key;
        display.Schedule(event);
    }
    HeadlessDisplay::Event early;
    early.time = 5;
    early.kind = HeadlessDisplay::EventKind::Key;
    early.virtualKey = 'Z';
    display.Schedule(early);
    std::vector<WPARAM> keys;
    MSG message;
    // Without TranslateMessage no WM_CHAR is made, so each key appears once.
    while (GetMessage(&message, nullptr, 0, 0)) {
        keys.push_back(message.wParam);
    }
    EXPECT_EQ(keys, (std::vector<WPARAM>{'Z', 'C', 'A', 'B'}));
}

TEST_F(HeadlessDisplayTest, PresentsKeepTheLastPixelsAndCallTheObserver) {
    std::vector<RECT> observed;
    display.onPresent = [&](HWND presented, const gdi::PixelView& pixels, const RECT& dirty) {
        EXPECT_EQ(presented, window);
        EXPECT_EQ(pixels.width, 64);
        observed.push_back(dirty);
    };
    // SetUp may already have caused presents, so only the difference counts.
    const int before = display.PresentCount();
    HDC dc = GetDC(window);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    RECT area{2, 3, 5, 7};
    FillRect(dc, &area, green);
    ReleaseDC(window, dc);
    DeleteObject(green);
    EXPECT_EQ(display.PresentCount(), before + 1);
    ASSERT_EQ(observed.size(), 1u);
    // The fill covers 3 by 4 pixels, but the dirty area reported is the whole window.
    EXPECT_EQ(observed[0], (RECT{0, 0, 64, 48}));
    const HeadlessDisplay::Surface* surface = display.Find(window);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->PixelAt(2, 3), 0x0000FF00u);
    // The fill ends before x = 5, so this pixel is untouched. A position off the surface, such as
    // x = -1, also reads as 0.
    EXPECT_EQ(surface->PixelAt(5, 3), 0u);
    EXPECT_EQ(surface->PixelAt(-1, 3), 0u);
    EXPECT_EQ(surface->state.screenRect, (RECT{100, 100, 164, 148}));
}

TEST(HeadlessDisplayRealClock, WaitingDeliversTheNextEventOrSaysNoneCanCome) {
    HeadlessDisplay display;
    // With nothing scheduled no input can come, and the wait has to report that.
    EXPECT_FALSE(display.WaitForInput(1000));
    const DWORD start = GetTickCount();
    // No virtual clock is installed here, so the due time is counted from the current tick.
    display.ScheduleMouseMove(start + 5, POINT{-1000, -1000});
    EXPECT_EQ(display.NextDueTime(), start + 5);
    EXPECT_TRUE(display.WaitForInput(1000));
    EXPECT_EQ(display.PendingEvents(), 0u);
    // The signed difference stays right even if the tick count wraps during the wait.
    EXPECT_GE(static_cast<int32_t>(GetTickCount() - start), 5);
    POINT position;
    GetCursorPos(&position);
    EXPECT_EQ(position, (POINT{-1000, -1000}));
    ResetWindowSystem();
}

} // namespace
