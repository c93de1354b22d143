// The host's view of the cursor and of window timers.
#include "platform/kernel/module.h"
#include "platform/user/user_observers.h"
#include "tests/platform/user/user_fixture.h"

#include <array>
#include <vector>

namespace {

using usertest::UserTest;

// A 32 x 32 cursor resource: hot spot, header, two colour entries, then both masks.
std::vector<uint8_t> CursorResource() {
    // 4 bytes of hot spot, 40 of header, 2 colours of 4 bytes, and two masks of 32 rows with 4
    // bytes each: 308 bytes, all zero until set below.
    std::vector<uint8_t> bytes(4 + 40 + 8 + 2 * 32 * 4, 0);
    // Writes the low byte first: 64 at offset 12 becomes 40 00 00 00 in hexadecimal.
    auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
        }
    };
    // The header starts at offset 4 with its own size, then the width. The height is 64, twice 32,
    // because a cursor's two masks are stacked in one bitmap.
    put32(4, 40);
    put32(8, 32);
    put32(12, 64);
    bytes[16] = 1; // planes
    bytes[18] = 1; // bits per pixel
    // The second colour entry, at offset 48, becomes white; the first stays black.
    bytes[4 + 40 + 4] = 0xFF;
    bytes[4 + 40 + 5] = 0xFF;
    bytes[4 + 40 + 6] = 0xFF;
    return bytes;
}

class ObserversTest : public UserTest {
protected:
    // The observers capture locals of the test body, which are gone by now. They are removed
    // before the base TearDown so that nothing it does to windows and timers can call them.
    void TearDown() override {
        win::SetCursorObserver(nullptr);
        win::SetTimerObserver(nullptr);
        UserTest::TearDown();
    }
};

TEST_F(ObserversTest, CursorsRememberTheResourceTheyCameFrom) {
    // The image and the table are static, so they outlive the module's registration.
    static const std::vector<uint8_t> image = CursorResource();
    static const std::array<win::ResourceEntry, 2> resources{{
        {win::ResourceType::Cursor, 110, image},
        {win::ResourceType::Cursor, 104, image},
    }};
    win::HINSTANCE module = win::RegisterModule("C:\\TEST\\OBSERVE.DLL", resources);
    win::HCURSOR first = win::LoadCursor(module, win::MAKEINTRESOURCE(110));
    win::HCURSOR second = win::LoadCursor(module, win::MAKEINTRESOURCE(104));
    win::HCURSOR arrow = win::LoadCursor(nullptr, win::IDC_ARROW);
    ASSERT_TRUE(first && second && arrow);
    EXPECT_EQ(win::CursorResourceId(first), 110);
    EXPECT_EQ(win::CursorResourceId(second), 104);
    // 32512 is the number behind IDC_ARROW, so a system cursor reports its own identifier as well.
    EXPECT_EQ(win::CursorResourceId(arrow), 32512);
    EXPECT_EQ(win::CursorResourceId(nullptr), 0);
    win::DestroyCursor(first);
    // A destroyed handle reports 0, the same as no cursor.
    EXPECT_EQ(win::CursorResourceId(first), 0);
    win::DestroyCursor(second);
    win::UnregisterModule(module);
}

TEST_F(ObserversTest, TheCursorObserverHearsOfEveryChangeAndOnlyOfChanges) {
    win::HCURSOR arrow = win::LoadCursor(nullptr, win::IDC_ARROW);
    std::vector<win::HCURSOR> seen;
    win::SetCursorObserver([&](win::HCURSOR cursor) { seen.push_back(cursor); });
    win::SetCursor(arrow);
    win::SetCursor(arrow);
    win::SetCursor(nullptr);
    win::SetCursor(win::HCURSOR(0xDEAD)); // not a cursor: refused, nothing changes
    win::SetCursor(arrow);
    // Five calls give three reports: the repeated arrow and the refused handle are silent. The
    // last arrow counts as a change because the cursor was null before it.
    EXPECT_EQ(seen, (std::vector<win::HCURSOR>{arrow, nullptr, arrow}));
}

struct TimerEvent {
    win::HWND window;
    win::UINT id;
    win::TimerChange change;
    // Lets EXPECT_EQ compare whole vectors of events, order included.
    friend bool operator==(const TimerEvent&, const TimerEvent&) = default;
};

TEST_F(ObserversTest, TheTimerObserverHearsWindowTimersStartAndStop) {
    win::HWND first = TopLevel();
    win::HWND second = TopLevel({0, 0, 50, 50});
    std::vector<TimerEvent> seen;
    win::SetTimerObserver([&](win::HWND window, win::UINT id, win::TimerChange change) {
        seen.push_back({window, id, change});
    });
    using enum win::TimerChange;
    EXPECT_EQ(win::SetTimer(first, 1000, 20, nullptr), 1000u);
    // The restart is reported as a second Started with no Stopped between the two.
    EXPECT_EQ(win::SetTimer(first, 1000, 40, nullptr), 1000u); // set again: starts anew
    // Without a window the system picks the identifier, so the test can only ask that it is not
    // zero.
    EXPECT_NE(win::SetTimer(nullptr, 0, 20, nullptr), 0u);     // no window: not reported
    EXPECT_EQ(win::SetTimer(second, 7, 20, nullptr), 7u);
    EXPECT_EQ(win::SetTimer(second, 8, 20, nullptr), 8u);
    EXPECT_EQ(win::SetTimer(win::HWND(0xBAD), 9, 20, nullptr), 0u); // refused
    EXPECT_TRUE(win::KillTimer(first, 1000));
    EXPECT_FALSE(win::KillTimer(first, 1000)); // nothing left to stop
    // Timers 7 and 8 are never killed by hand; destroying their window stops them, and each is
    // reported.
    win::DestroyWindow(second);
    EXPECT_EQ(seen, (std::vector<TimerEvent>{{first, 1000, Started},
                                             {first, 1000, Started},
                                             {second, 7, Started},
                                             {second, 8, Started},
                                             {first, 1000, Stopped},
                                             {second, 7, Stopped},
                                             {second, 8, Stopped}}));
}

} // namespace
