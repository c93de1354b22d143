/*
 * Tests the order and timing in which the message queue hands out messages. Posted messages come
 * first, then a pending quit, input, paint and timers. The fixture's virtual clock starts at 1000
 * ms and moves when a test advances it or when GetMessage has only a timer to wait for, so timer
 * tests have exact times and need no real waiting. Timers stay set after firing and count their
 * next period from the moment the message is taken.
 */
#include "platform/user/input.h"
#include "user_fixture.h"

namespace {

using namespace win;
using usertest::Log;

class MessageQueueTest : public usertest::UserTest {
protected:
    // Removes and dispatches messages until none is left, returning their ids in order. Dispatch
    // matters, as a paint that is not handled comes back on each retrieval; the limit of 100 ends
    // the loop in such a case.
    std::vector<UINT> TakeAll(HWND filter = nullptr) {
        std::vector<UINT> taken;
        MSG message;
        while (taken.size() < 100 && PeekMessage(&message, filter, 0, 0, PM_REMOVE)) {
            taken.push_back(message.message);
            DispatchMessage(&message);
        }
        return taken;
    }
};

TEST_F(MessageQueueTest, PostedThenInputThenPaintThenTimer) {
    HWND top = TopLevel(RECT{0, 0, 100, 100});
    Drain();
    // Everything is made pending in roughly the reverse of the expected order, so the result shows
    // priority and not arrival.
    SetTimer(top, 1, 50, nullptr);
    clock.Advance(50);
    InvalidateRect(top, nullptr, 0);
    input::MouseMove(POINT{10, 10});
    PostMessage(top, WM_USER, 0, 0);
    PostMessage(top, WM_USER + 1, 0, 0);
    EXPECT_EQ(TakeAll(),
              (std::vector<UINT>{WM_USER, WM_USER + 1, WM_MOUSEMOVE, WM_PAINT, WM_TIMER}));
}

TEST_F(MessageQueueTest, PaintAndTimerWaitWhileAnythingElseIsPending) {
    HWND top = TopLevel(RECT{0, 0, 100, 100});
    Drain();
    SetTimer(top, 1, 10, nullptr);
    clock.Advance(10);
    InvalidateRect(top, nullptr, 0);
    MSG message;
    PostMessage(top, WM_USER, 0, 0);
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER);
    // Posted while a paint is pending, and still taken first.
    PostMessage(top, WM_USER + 1, 0, 0);
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_PAINT);
    // Not dispatched, so not validated: the paint comes again before the timer.
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_PAINT);
    ValidateRect(top, nullptr);
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_TIMER);
    // The timer was taken at the present time and the window is validated, so nothing remains.
    EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, ATimerHasAtMostOneMessageAndCountsItsPeriodFromTaking) {
    HWND top = TopLevel();
    Drain();
    ASSERT_EQ(SetTimer(top, 7, 100, nullptr), 7u);
    MSG message;
    clock.Advance(99);
    EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    // The clock is now 1550, well past the due time of 1100. The missed periods give a single
    // message.
    clock.Advance(451); // five periods late
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.hwnd, top);
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_EQ(message.time, 1550u);
    EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    // The next due time is 1550 + 100 = 1650, not the 1600 of a fixed grid. At 1649 nothing is
    // due; one more millisecond brings the timer.
    clock.Advance(99);
    EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    clock.Advance(1);
    EXPECT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE));
    // Looking without removing leaves the timer due.
    EXPECT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, TimersSetAgainRestartAndKilledTimersStop) {
    HWND top = TopLevel();
    Drain();
    SetTimer(top, 1, 100, nullptr);
    clock.Advance(80);
    // Setting the same id again moves the due time from 1100 to 1180, so 1160 finds nothing and
    // 1180 does.
    EXPECT_EQ(SetTimer(top, 1, 100, nullptr), 1u);
    clock.Advance(80);
    MSG message;
    EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    clock.Advance(20);
    EXPECT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(KillTimer(top, 1));
    EXPECT_FALSE(KillTimer(top, 1));
    EXPECT_FALSE(KillTimer(top, 2));
    clock.Advance(1000);
    EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(SetTimer(top, 0, 10, nullptr), 0u);
}

TEST_F(MessageQueueTest, EarliestDueTimerComesFirst) {
    HWND top = TopLevel();
    Drain();
    SetTimer(top, 1, 300, nullptr);
    SetTimer(top, 2, 100, nullptr);
    SetTimer(top, 3, 200, nullptr);
    // At 1300 all three are due, with due times 1300, 1100 and 1200, hence the order 2, 3, 1.
    // Taking one restarts its period from 1300, which is why the loop ends.
    clock.Advance(300);
    std::vector<WPARAM> ids;
    MSG message;
    while (PeekMessage(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
        ids.push_back(message.wParam);
    }
    EXPECT_EQ(ids, (std::vector<WPARAM>{2, 3, 1}));
}

// Shared with RecordTimer, which is a plain function and has no access to the fixture. It must be
// cleared before each use.
std::vector<std::pair<UINT, DWORD>> timerCalls;
void RecordTimer(HWND, UINT message, UINT id, DWORD time) {
    EXPECT_EQ(message, WM_TIMER);
    timerCalls.emplace_back(id, time);
}

TEST_F(MessageQueueTest, TimerProceduresAreCalledByDispatch) {
    timerCalls.clear();
    HWND top = TopLevel();
    Drain();
    Log().clear();
    UINT threadTimer = SetTimer(nullptr, 99, 40, RecordTimer);
    ASSERT_NE(threadTimer, 0u);
    // Without a window the requested id 99 is not what identifies the timer: asking twice gives
    // two timers with different ids. The returned id must be used to kill it.
    UINT another = SetTimer(nullptr, 99, 40, RecordTimer);
    EXPECT_NE(another, threadTimer);
    KillTimer(nullptr, another);
    SetTimer(top, 3, 40, RecordTimer);
    clock.Advance(40);
    EXPECT_EQ(Drain(), 2);
    EXPECT_EQ(timerCalls, (std::vector<std::pair<UINT, DWORD>>{{threadTimer, 1040}, {3, 1040}}));
    // With a procedure set, dispatch calls it in place of the window procedure, so the window sees
    // no WM_TIMER.
    EXPECT_TRUE(MessagesOf(top).empty());

    // A WM_TIMER naming a procedure that no live timer has calls nothing.
    timerCalls.clear();
    KillTimer(top, 3);
    MSG forged;
    forged.hwnd = top;
    forged.message = WM_TIMER;
    forged.wParam = 3;
    // threadTimer still uses RecordTimer, so a matching address is not enough: the message names
    // window top and id 3, whose timer was just killed. The second value, 0x1234, is not a
    // function at all and must never be called.
    forged.lParam = reinterpret_cast<LPARAM>(&RecordTimer);
    DispatchMessage(&forged);
    forged.lParam = 0x1234;
    DispatchMessage(&forged);
    EXPECT_TRUE(timerCalls.empty());
    EXPECT_TRUE(KillTimer(nullptr, threadTimer));
}

TEST_F(MessageQueueTest, WindowAndRangeFiltersSelectMessages) {
    HWND first = TopLevel();
    HWND child = Child(first, RECT{0, 0, 5, 5});
    HWND second = TopLevel();
    Drain();
    PostMessage(second, WM_USER, 0, 0);
    PostMessage(child, WM_USER + 1, 0, 0);
    PostMessage(first, WM_USER + 2, 0, 0);
    PostMessage(nullptr, WM_USER + 3, 0, 0);
    MSG message;
    // A window filter also lets through messages of its children; the child's was posted before
    // the one for first.
    ASSERT_TRUE(PeekMessage(&message, first, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessage(&message, nullptr, WM_USER + 2, WM_USER + 3, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_USER + 2);
    ASSERT_TRUE(PeekMessage(&message, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER + 3);
    // A message posted to no window is found without a window filter and has a null hwnd.
    EXPECT_FALSE(message.hwnd);
    // Peeking with PM_NOREMOVE left WM_USER + 2 in place, and the filtered retrievals did not
    // disturb the order of the rest.
    EXPECT_EQ(TakeAll(), (std::vector<UINT>{WM_USER, WM_USER + 2}));
}

TEST_F(MessageQueueTest, GetMessageMovesTheVirtualClockToTheNextTimer) {
    HWND top = TopLevel();
    Drain();
    SetTimer(top, 1, 250, nullptr);
    SetTimer(top, 2, 400, nullptr);
    MSG message;
    std::vector<std::pair<WPARAM, DWORD>> seen;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(GetMessage(&message, nullptr, 0, 0));
        ASSERT_EQ(message.message, WM_TIMER);
        seen.emplace_back(message.wParam, GetTickCount());
    }
    // Timer 1 fires at 1250 and is due again at 1500 and 1750; timer 2 fires at 1400 and would be
    // next at 1800.
    EXPECT_EQ(seen,
              (std::vector<std::pair<WPARAM, DWORD>>{{1, 1250}, {2, 1400}, {1, 1500}, {1, 1750}}));
    EXPECT_EQ(GetMessageTime(), 1750u);
}

TEST_F(MessageQueueTest, TimersRunAcrossTheWrapOfTheTickCount) {
    // 0xFFFFFF00 + 0x180 wraps to 0x80, and the second period ends at 0x200. The peek guards
    // against a plain comparison, in which the small due time would look long past.
    clock.Set(0xFFFFFF00u);
    HWND top = TopLevel();
    Drain();
    SetTimer(top, 1, 0x180, nullptr);
    MSG message;
    EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    ASSERT_TRUE(GetMessage(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(GetTickCount(), 0x80u);
    ASSERT_TRUE(GetMessage(&message, nullptr, 0, 0));
    EXPECT_EQ(GetTickCount(), 0x200u);
}

TEST_F(MessageQueueTest, OnTheRealClockGetMessageWaitsForTheTimer) {
    RealClock real;
    SetClock(&real);
    HWND top = TopLevel();
    Drain();
    const DWORD start = GetTickCount();
    SetTimer(top, 1, 15, nullptr);
    MSG message;
    ASSERT_TRUE(GetMessage(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_TIMER);
    // The unsigned difference stays right if the tick count wraps between the two readings.
    EXPECT_GE(static_cast<int32_t>(GetTickCount() - start), 15);
    KillTimer(top, 1);
    // With the timer killed nothing can arrive, so the call must return and not wait for ever.
    EXPECT_FALSE(GetMessage(&message, nullptr, 0, 0));
    // The fixture's clock has to be back before the local clock goes out of scope.
    SetClock(&clock);
}

TEST_F(MessageQueueTest, GetMessageEndsWhenNothingCouldEverArrive) {
    HWND top = TopLevel();
    Drain();
    MSG message;
    // Nothing is queued and no timer is set, so GetMessage returns false with WM_QUIT and leaves
    // the clock where it was.
    EXPECT_FALSE(GetMessage(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(GetTickCount(), 1000u);
    // A timer that the filter excludes cannot wake the loop either.
    SetTimer(top, 1, 10, nullptr);
    EXPECT_FALSE(GetMessage(&message, nullptr, WM_KEYFIRST, WM_KEYLAST));
    EXPECT_EQ(GetTickCount(), 1000u);
}

TEST_F(MessageQueueTest, QuitComesAfterPostedMessagesAndBeforeInput) {
    HWND top = TopLevel(RECT{0, 0, 100, 100});
    Drain();
    input::MouseMove(POINT{5, 5});
    PostQuitMessage(3);
    PostMessage(top, WM_USER, 0, 0);
    MSG message;
    ASSERT_TRUE(GetMessage(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_USER);
    EXPECT_FALSE(GetMessage(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
    // The quit is reported once; after that, retrieval goes on with the input that was waiting.
    ASSERT_TRUE(GetMessage(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_MOUSEMOVE);
}

TEST_F(MessageQueueTest, PostedMessagesKeepTheirTimeAndCursorPosition) {
    HWND top = TopLevel(RECT{0, 0, 100, 100});
    Drain();
    input::MouseMove(POINT{7, 8});
    TakeAll();
    PostMessage(top, WM_USER, 11, 22);
    clock.Advance(30);
    MSG message;
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    // The time and position are those of posting, although the message is taken at 1030.
    EXPECT_EQ(message.time, 1000u);
    EXPECT_EQ(message.pt, (POINT{7, 8}));
    EXPECT_EQ(message.wParam, 11u);
    EXPECT_EQ(message.lParam, 22);
    EXPECT_EQ(GetMessagePos(), static_cast<DWORD>(MAKELPARAM(7, 8)));
}

struct KeyCase {
    int virtualKey;
    bool shift;
    int expected; // -1: no character
};

// Runs once for each KeyCase, on the same fixture as the other queue tests.
class TranslateTest : public MessageQueueTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TranslateTest, KeyDownPostsTheCharacterOfTheKey) {
    const KeyCase& c = GetParam();
    HWND top = TopLevel();
    Drain();
    if (c.shift) {
        input::Key(VK_SHIFT, input::Transition::Down);
    }
    input::Key(c.virtualKey, input::Transition::Down);
    input::Key(c.virtualKey, input::Transition::Up);
    std::vector<std::pair<UINT, WPARAM>> seen;
    MSG message;
    // Messages are translated but not dispatched. The WM_CHAR that translation adds is a posted
    // message and so overtakes the key-up already waiting as input.
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        seen.emplace_back(message.message, message.wParam);
        EXPECT_EQ(message.hwnd, top);
        // The result tells whether it was a key message, not whether a character came of it; F1
        // also gives true.
        EXPECT_TRUE(TranslateMessage(&message) ==
                    (message.message == WM_KEYDOWN || message.message == WM_KEYUP));
    }
    std::vector<std::pair<UINT, WPARAM>> expected;
    if (c.shift) {
        // Shift is never released, so it adds one key-down and no character.
        expected.emplace_back(WM_KEYDOWN, VK_SHIFT);
    }
    expected.emplace_back(WM_KEYDOWN, c.virtualKey);
    if (c.expected >= 0) {
        expected.emplace_back(WM_CHAR, c.expected);
    }
    expected.emplace_back(WM_KEYUP, c.virtualKey);
    EXPECT_EQ(seen, expected);
}

// Covers keys that Shift changes, Escape, which it does not, a numeric keypad digit, and keys that
// give no character.
INSTANTIATE_TEST_SUITE_P(
    Keys, TranslateTest,
    ::testing::Values(KeyCase{VK_ESCAPE, false, 27}, KeyCase{VK_ESCAPE, true, 27},
                      KeyCase{'A', false, 'a'}, KeyCase{'A', true, 'A'}, KeyCase{'1', false, '1'},
                      KeyCase{'1', true, '!'}, KeyCase{VK_SPACE, false, ' '},
                      KeyCase{VK_RETURN, false, '\r'}, KeyCase{VK_OEM_MINUS, true, '_'},
                      KeyCase{VK_NUMPAD0 + 7, false, '7'}, KeyCase{VK_F1, false, -1},
                      KeyCase{VK_SHIFT, false, -1}, KeyCase{VK_LEFT, false, -1}));

TEST_F(MessageQueueTest, AFullQueueRefusesPosts) {
    HWND top = TopLevel();
    int accepted = 0;
    // The limit of 20000 ends the loop even if no post is ever refused; the checks below then
    // fail. The exact capacity is left open, as long as it lies between the two bounds.
    while (accepted < 20000 && PostMessage(top, WM_USER, 0, 0)) {
        ++accepted;
    }
    EXPECT_GT(accepted, 1000);
    EXPECT_LT(accepted, 20000);
}

} // namespace
