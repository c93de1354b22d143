/*
 * Checks how a MovieWindow takes over a window of the browser, turns its messages into control of
 * an animation, and gives the window back. Attaching replaces the window's procedure and detaching
 * restores the saved one; BrowserGot counts what still reaches the browser's side. Input, ticks
 * and paints go through the window system, so the routing is tested along with the handling. A
 * tick also pumps waiting messages, so code for other windows can run in the middle of it and even
 * destroy the movie window. The Pump tests call PumpMessages alone and check what it takes, where
 * it stops and what it leaves.
 */
#include "src/window/message_pump.h"
#include "tests/src/window/window_fixture.h"

#include <optional>

namespace windowtest {
namespace {

using qvn::test::MovieRecipe;

win::LONG_PTR ProcedureOf(win::HWND window) {
    return win::GetWindowLong(window, win::GWL_WNDPROC);
}

TEST_F(WindowTest, AttachingRefusesNoWindowAStaleOneAndOneAlreadyTaken) {
    MovieWindow first;
    MovieWindow second;
    EXPECT_FALSE(first.AttachToHost(nullptr));
    // A destroyed window leaves a handle that is not null but names nothing, so a check for null
    // alone would let it through.
    win::HWND gone = Child(LentClass);
    win::DestroyWindow(gone);
    EXPECT_FALSE(first.AttachToHost(gone));
    EXPECT_TRUE(first.AttachToHost(lent));
    // A second attachment to the same window would save or restore the wrong procedure, so it is
    // refused and the second object stays without a window.
    EXPECT_FALSE(second.AttachToHost(lent));
    EXPECT_EQ(second.GetSafeHwnd(), win::HWND());
    first.DetachFromHost();
}

TEST_F(WindowTest, TheProcedureOfTheFirstAttachmentServesEveryWindowAndIsPutBack) {
    const win::HWND other = Child(OtherClass, 50);
    const win::LONG_PTR lentProcedure = ProcedureOf(lent);
    MovieWindow first;
    MovieWindow second;
    ASSERT_TRUE(first.AttachToHost(lent));
    EXPECT_EQ(reinterpret_cast<win::LONG_PTR>(savedWindowProc), lentProcedure);
    ASSERT_TRUE(second.AttachToHost(other));
    // The second attachment keeps the pointer saved by the first, although the other window
    // belongs to a class with its own procedure.
    EXPECT_EQ(reinterpret_cast<win::LONG_PTR>(savedWindowProc), lentProcedure);
    EXPECT_EQ(ProcedureOf(lent), ProcedureOf(other));

    // What the window objects do not handle goes to the saved procedure, for both windows:
    // the other class's own procedure hears nothing.
    BrowserLog().clear();
    win::SendMessage(lent, win::WM_USER, 1, 0);
    win::SendMessage(other, win::WM_USER, 2, 0);
    EXPECT_EQ(BrowserGot(lent, win::WM_USER), 1);
    EXPECT_EQ(BrowserGot(other, win::WM_USER), 1);

    first.DetachFromHost();
    second.DetachFromHost();
    EXPECT_EQ(ProcedureOf(lent), lentProcedure);
    // The second window gets the one saved procedure too.
    EXPECT_EQ(ProcedureOf(other), lentProcedure);
    EXPECT_EQ(first.GetSafeHwnd(), win::HWND());
    // The pointer is not cleared by the last detachment.
    EXPECT_NE(savedWindowProc, nullptr);
}

TEST_F(WindowTest, MouseMessagesBecomeEventsAndGoOnToTheBrowser) {
    struct Recording : MovieWindow {
        void OnMouseEvent(uint32_t code, uint32_t param) override {
            events.emplace_back(code, param);
            // The base version still runs, so recording does not switch off the normal handling.
            MovieWindow::OnMouseEvent(code, param);
        }
        std::vector<std::pair<uint32_t, uint32_t>> events;
    } window;
    ASSERT_TRUE(window.AttachToHost(lent));
    win::SendMessage(lent, win::WM_MOUSEMOVE, win::MK_SHIFT, win::MAKELPARAM(3, 4));
    win::SendMessage(lent, win::WM_LBUTTONDOWN, win::MK_LBUTTON | win::MK_CONTROL,
                     win::MAKELPARAM(3, 4));
    // A move carries 0 even though Shift was held, while a button press carries its key flags. The
    // position appears in neither event.
    EXPECT_EQ(window.events,
              (std::vector<std::pair<uint32_t, uint32_t>>{
                  {MouseMoveEvent, 0}, {LeftButtonEvent, win::MK_LBUTTON | win::MK_CONTROL}}));
    EXPECT_EQ(BrowserGot(lent, win::WM_MOUSEMOVE), 1);
    EXPECT_EQ(BrowserGot(lent, win::WM_LBUTTONDOWN), 1);
    // The set-cursor request never reaches the browser, and is reported handled.
    EXPECT_EQ(win::SendMessage(lent, win::WM_SETCURSOR, lent.value,
                               win::MAKELPARAM(win::HTCLIENT, win::WM_MOUSEMOVE)),
              1);
    // Passed on, the request could end in the default procedure, which sets the class cursor over
    // the movie's choice.
    EXPECT_EQ(BrowserGot(lent, win::WM_SETCURSOR), 0);
    window.DetachFromHost();
}

TEST_F(WindowTest, TheCursorShowsOnlyWhileAnAnimationPlaysAndDoesNotHold) {
    MovieWindow window;
    ASSERT_TRUE(window.AttachToHost(lent));
    GiveCursors(window);
    const win::HCURSOR arrow = window.PrimaryCursor();
    ASSERT_TRUE(arrow);
    // Imitates what the system sends when the mouse moves over the client area: the hit-test code
    // is in the low word, the mouse message in the high word.
    auto askForCursor = [&] {
        win::SendMessage(lent, win::WM_SETCURSOR, lent.value,
                         win::MAKELPARAM(win::HTCLIENT, win::WM_MOUSEMOVE));
    };
    // The choice is made before there is an animation, so no cursor shows yet. It is still in
    // force when the arrow appears at the end of the test.
    window.SelectPrimaryCursor();
    askForCursor();
    EXPECT_EQ(win::GetCursor(), win::HCURSOR());

    MovieRecipe holding;
    holding.hold = true;
    MakeAnimation(window, holding);
    askForCursor();
    EXPECT_EQ(win::GetCursor(), win::HCURSOR());

    // Same window and same animation: only the end of the hold brings the arrow out.
    window.GetAnimation()->ReleaseHold();
    askForCursor();
    EXPECT_EQ(win::GetCursor(), arrow);
    window.DetachFromHost();
}

TEST_F(WindowTest, TheWindowReleasesItsCursorsWhenItGoes) {
    auto window = std::make_unique<MovieWindow>();
    GiveCursors(*window);
    // The handles are copied out because they are asked about after the object that held them is
    // gone. A released cursor reports resource id 0.
    const win::HCURSOR primary = window->PrimaryCursor();
    const win::HCURSOR alternate = window->AlternateCursor();
    EXPECT_EQ(win::CursorResourceId(primary), ArrowCursorId);
    EXPECT_EQ(win::CursorResourceId(alternate), PointingHandCursorId);
    // Cursors given again replace the ones held, which are released.
    const win::HCURSOR third = win::LoadCursor(ModuleInstance(), win::MAKEINTRESOURCE(110));
    // The primary handed in is the one already held, so the alternate is the cursor that this call
    // replaces.
    window->SetCursors(primary, third);
    EXPECT_EQ(win::CursorResourceId(alternate), 0);
    window.reset();
    EXPECT_EQ(win::CursorResourceId(primary), 0);
    EXPECT_EQ(win::CursorResourceId(third), 0);
}

// The state of hold, pause and timer before a click and after it.
struct ClickCase {
    const char* name;
    bool hold;
    bool pausedBefore;
    bool timerBefore;
    bool holdAfter;
    bool pausedAfter;
    bool timerAfter;
};

class Click : public WindowTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(Click, ReleasesAHoldOrElseTogglesPause) {
    const ClickCase& c = GetParam();
    MovieWindow window;
    ASSERT_TRUE(window.AttachToHost(lent));
    MovieRecipe recipe;
    recipe.hold = c.hold;
    Animation* animation = MakeAnimation(window, recipe);
    if (c.pausedBefore) {
        animation->Pause();
    }
    if (c.timerBefore) {
        window.StartTimer();
    }
    // SendMessage returns only when the click has been handled, so the state can be checked at
    // once.
    win::SendMessage(lent, win::WM_LBUTTONDOWN, win::MK_LBUTTON, 0);
    EXPECT_EQ(animation->IsHolding(), c.holdAfter);
    EXPECT_EQ(animation->IsPaused(), c.pausedAfter);
    EXPECT_EQ(window.TimerId() != 0, c.timerAfter);
    window.DetachFromHost();
}

// A click on a holding animation only releases the hold; pause and timer stay as they were, even
// if it was paused. Otherwise the pause flips: pausing leaves the timer running, and resuming
// starts it if it was stopped. The lambda puts the row's name into the test's name, so names must
// be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    States, Click,
    ::testing::Values(ClickCase{"Holding", true, false, true, false, false, true},
                      ClickCase{"HoldingAndPaused", true, true, false, false, true, false},
                      ClickCase{"Playing", false, false, true, false, true, true},
                      ClickCase{"Paused", false, true, false, false, false, true},
                      ClickCase{"PausedTimerRunning", false, true, true, false, false, true}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

TEST_F(WindowTest, AClickWithoutAnAnimationDoesNothing) {
    MovieWindow window;
    ASSERT_TRUE(window.AttachToHost(lent));
    win::SendMessage(lent, win::WM_LBUTTONDOWN, win::MK_LBUTTON, 0);
    // No timer is started when there is nothing to play, but the browser still gets its click.
    EXPECT_EQ(window.TimerId(), 0);
    EXPECT_EQ(BrowserGot(lent, win::WM_LBUTTONDOWN), 1);
    window.DetachFromHost();
}

TEST_F(WindowTest, TheTimerStartsOnceAndOnlyOnAWindow) {
    std::vector<std::pair<win::UINT, win::TimerChange>> changes;
    win::SetTimerObserver([&](win::HWND, win::UINT id, win::TimerChange change) {
        changes.emplace_back(id, change);
    });
    MovieWindow window;
    // Without a window there is nothing to hang a timer on, so the call has no effect and does not
    // get remembered for the attachment.
    window.StartTimer();
    EXPECT_EQ(window.TimerId(), 0);
    ASSERT_TRUE(window.AttachToHost(lent));
    window.StartTimer();
    window.StartTimer();
    EXPECT_EQ(window.TimerId(), MovieTimerId);
    window.DetachFromHost();
    EXPECT_EQ(window.TimerId(), 0);
    // The observer refers to a local vector, so it has to be removed before the test returns.
    win::SetTimerObserver(nullptr);
    using enum win::TimerChange;
    // Two more calls to StartTimer gave one start, and detaching gave the one stop.
    EXPECT_EQ(changes, (std::vector<std::pair<win::UINT, win::TimerChange>>{
                           {MovieTimerId, Started}, {MovieTimerId, Stopped}}));
}

TEST_F(WindowTest, TicksPlayTheAnimationAndTheEndStopsTheTimer) {
    MovieWindow window;
    ASSERT_TRUE(window.AttachToHost(lent));
    MovieRecipe recipe;
    recipe.frames = 4;
    // 25 frames a second make 1000 / 25 = 40 ms for each frame, which is two ticks of 20 ms.
    recipe.rate = 25;
    Animation* animation = MakeAnimation(window, recipe);
    window.StartTimer();
    // A timer of another id on the same window is not the movie's, and goes nowhere.
    win::SetTimer(lent, 7, 10, nullptr);
    // Ticks at 20, 40, ... ms: frames at 20, 60 and 100.
    Run(105);
    EXPECT_EQ(animation->CurrentFrame(), 3);
    EXPECT_EQ(window.TimerId(), MovieTimerId);
    // The fourth and last frame is due at 140 ms, well inside this run, which goes on to 205 ms.
    Run(100);
    EXPECT_EQ(animation->CurrentFrame(), 4);
    EXPECT_EQ(window.TimerId(), 0);
    // KillTimer fails because the system has no such timer any more, so the timer is really gone
    // and not just forgotten by the object.
    EXPECT_FALSE(win::KillTimer(lent, MovieTimerId));
    // The timer with id 7 has been firing as well, yet the browser hears none of it: timer
    // messages on an attached window are not passed on.
    EXPECT_EQ(BrowserGot(lent, win::WM_TIMER), 0);
    window.DetachFromHost();
}

TEST_F(WindowTest, ATickWithoutAnAnimationIsIgnored) {
    MovieWindow window;
    ASSERT_TRUE(window.AttachToHost(lent));
    window.StartTimer();
    Run(100);
    // An empty tick neither stops the timer nor goes to the browser.
    EXPECT_EQ(window.TimerId(), MovieTimerId);
    EXPECT_EQ(BrowserGot(lent, win::WM_TIMER), 0);
    window.DetachFromHost();
}

TEST_F(WindowTest, EscapeTypedAnywhereDuringATickStopsTheTimer) {
    MovieWindow window;
    ASSERT_TRUE(window.AttachToHost(lent));
    MovieRecipe recipe;
    recipe.frames = 30;
    Animation* animation = MakeAnimation(window, recipe);
    window.StartTimer();
    Run(30);
    ASSERT_EQ(window.TimerId(), MovieTimerId);
    // A key press queued for the page; the tick's pump takes it, not the browser's loop.
    win::PostMessage(page, win::WM_KEYDOWN, win::VK_ESCAPE, 1);
    // The tick is sent directly, because a message loop would take the queued key press before any
    // tick could pump it.
    win::SendMessage(lent, win::WM_TIMER, MovieTimerId, 0);
    EXPECT_EQ(window.TimerId(), 0);
    EXPECT_FALSE(animation->IsPaused());
    // The pump delivers the Escape character to the page before it reports the stop, so the page
    // does not lose the key.
    EXPECT_EQ(BrowserGot(page, win::WM_CHAR), 1);
    window.DetachFromHost();
}

TEST_F(WindowTest, APaintBeforeTheFirstFrameDrawsNothingAndValidates) {
    MovieWindow window;
    ASSERT_TRUE(window.AttachToHost(lent));
    MakeAnimation(window, MovieRecipe{});
    // Lets the page finish its own pending paint first, so that it cannot change the pixels
    // between the two readings.
    win::UpdateWindow(page);
    auto pixels = [&] {
        std::vector<uint32_t> seen;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                seen.push_back(display.Find(page)->PixelAt(x, y));
            }
        }
        return seen;
    };
    const std::vector<uint32_t> before = pixels();
    win::InvalidateRect(lent, nullptr, 0);
    win::UpdateWindow(lent);
    win::RECT update;
    // Nothing may remain to be updated, or the system would keep sending paint messages to a
    // window that draws nothing.
    EXPECT_FALSE(win::GetUpdateRect(lent, &update, 0));
    EXPECT_EQ(pixels(), before);
    EXPECT_EQ(BrowserGot(lent, win::WM_PAINT), 0);
    window.DetachFromHost();
}

TEST_F(WindowTest, TimerMessagesAfterDetachingReachOnlyTheBrowser) {
    auto window = std::make_unique<MovieWindow>();
    ASSERT_TRUE(window->AttachToHost(lent));
    MovieRecipe recipe;
    recipe.frames = 30;
    Animation* animation = MakeAnimation(*window, recipe);
    window->StartTimer();
    Run(50);
    const int16_t frame = animation->CurrentFrame();
    animation->Pause();
    window->DetachFromHost();
    window.reset();
    // Stands for a tick that was already queued when the window was given back. With the old
    // procedure restored it goes to the browser and not to the deleted object. A count of exactly
    // one also shows that the real timer stopped.
    win::PostMessage(lent, win::WM_TIMER, MovieTimerId, 0);
    Run(100);
    EXPECT_GT(frame, 0);
    EXPECT_EQ(BrowserGot(lent, win::WM_TIMER), 1);
}

// A browser window that ends the movie window from inside whatever message reaches it,
// as a browser closing its page from its message loop would.
win::LRESULT DestroyingProcedure(win::HWND window, win::UINT message, win::WPARAM wParam,
                                 win::LPARAM lParam) {
    if (message == win::WM_USER + 1) {
        // The sender puts the address of the movie window into lParam.
        DestroyMovieWindow(reinterpret_cast<MovieWindow*>(lParam));
        return 0;
    }
    return win::DefWindowProc(window, message, wParam, lParam);
}

TEST_F(WindowTest, DestroyedFromInsideItsOwnTickTheWindowGoesWhenTheTickEnds) {
    // A window class stays registered for the life of the process, so a repeated run of this test
    // must not register it again.
    static bool registered = false;
    if (!registered) {
        win::WNDCLASS destroyer;
        destroyer.lpfnWndProc = DestroyingProcedure;
        destroyer.lpszClassName = "WindowTestDestroyer";
        registered = win::RegisterClass(&destroyer) != 0;
    }
    const win::HWND browserWindow = win::CreateWindow("WindowTestDestroyer", "", 0, 0, 0, 1, 1,
                                                      nullptr, nullptr, nullptr, nullptr);
    const win::LONG_PTR lentProcedure = ProcedureOf(lent);
    // Made with new because DestroyMovieWindow takes over the deletion.
    auto* window = new MovieWindow;
    ASSERT_TRUE(window->AttachToHost(lent));
    GiveCursors(*window);
    const win::HCURSOR primary = window->PrimaryCursor();
    MovieRecipe recipe;
    recipe.frames = 30;
    MakeAnimation(*window, recipe);
    window->StartTimer();
    Run(30);
    // Waits in the queue until the pump inside the tick dispatches it. DestroyMovieWindow is then
    // called while the object's own tick is still on the stack, so the object has to last until
    // that tick unwinds.
    win::PostMessage(browserWindow, win::WM_USER + 1, 0, reinterpret_cast<win::LPARAM>(window));
    win::SendMessage(lent, win::WM_TIMER, MovieTimerId, 0);
    // The browser has its window back, and the object is gone with its cursors.
    EXPECT_EQ(ProcedureOf(lent), lentProcedure);
    EXPECT_EQ(win::CursorResourceId(primary), 0);
    EXPECT_FALSE(win::KillTimer(lent, MovieTimerId));
    // Gives any timer or message left behind the chance to reach the deleted object and be
    // noticed.
    Run(100);
}

TEST_F(WindowTest, DestroyedWhenIdleTheWindowGoesAtOnce) {
    auto* window = new MovieWindow;
    ASSERT_TRUE(window->AttachToHost(lent));
    GiveCursors(*window);
    const win::HCURSOR primary = window->PrimaryCursor();
    window->StartTimer();
    // No tick is running, so the deletion need not wait: cursor and timer are gone when the call
    // returns, without a detachment first.
    DestroyMovieWindow(window);
    EXPECT_EQ(win::CursorResourceId(primary), 0);
    EXPECT_FALSE(win::KillTimer(lent, MovieTimerId));
    // Null is accepted and does nothing.
    DestroyMovieWindow(nullptr);
}

TEST_F(WindowTest, TheBrowserDestroyingItsWindowLeavesTheObjectWithoutTimer) {
    MovieWindow window;
    ASSERT_TRUE(window.AttachToHost(lent));
    MakeAnimation(window, MovieRecipe{});
    window.StartTimer();
    win::DestroyWindow(lent);
    EXPECT_EQ(window.GetSafeHwnd(), win::HWND());
    EXPECT_EQ(window.TimerId(), 0);
    // Detaching must also work when the window is already gone.
    window.DetachFromHost();
}

class Pump : public WindowTest {};

TEST_F(Pump, TakesEverythingWaitingAndReturnsZero) {
    win::PostMessage(lent, win::WM_USER, 1, 0);
    win::PostMessage(page, win::WM_USER, 2, 0);
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_EQ(BrowserGot(lent, win::WM_USER), 1);
    EXPECT_EQ(BrowserGot(page, win::WM_USER), 1);
    // An empty queue gives the same 0 as a drained one; only Escape gives 1.
    EXPECT_EQ(PumpMessages(), 0);
}

TEST_F(Pump, StopsAtTheEscapeCharacterAndLeavesTheRest) {
    // A key press is translated into its character, which comes behind what was waiting.
    win::PostMessage(page, win::WM_KEYDOWN, 'A', 1);
    win::PostMessage(page, win::WM_CHAR, EscapeCharacter, 1);
    win::PostMessage(page, win::WM_USER, 3, 0);
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_EQ(BrowserGot(page, win::WM_CHAR), 1);
    EXPECT_EQ(BrowserGot(page, win::WM_USER), 0);
    // The second call takes the user message and then the character made from the A key, which
    // brings the page's characters to two.
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_EQ(BrowserGot(page, win::WM_USER), 1);
    EXPECT_EQ(BrowserGot(page, win::WM_CHAR), 2);
}

TEST_F(Pump, LeavesTheQuitMessageForTheBrowsersLoop) {
    win::PostQuitMessage(5);
    win::PostMessage(page, win::WM_USER, 4, 0);
    EXPECT_EQ(PumpMessages(), 0);
    win::MSG message;
    ASSERT_TRUE(win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE));
    // The user message may still be waiting in front of the quit message, so it is skipped if it
    // comes first.
    if (message.message == win::WM_USER) {
        ASSERT_TRUE(win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE));
    }
    EXPECT_EQ(message.message, win::WM_QUIT);
    EXPECT_EQ(message.wParam, 5u);
}

win::LRESULT SelfPostingProcedure(win::HWND window, win::UINT message, win::WPARAM wParam,
                                  win::LPARAM lParam) {
    // Each message handled posts its successor, so the queue never runs dry and wParam counts the
    // messages handled so far.
    if (message == win::WM_USER) {
        win::PostMessage(window, win::WM_USER, wParam + 1, 0);
        return 0;
    }
    return win::DefWindowProc(window, message, wParam, lParam);
}

TEST_F(Pump, AWindowThatKeepsPostingCannotHoldItForEver) {
    win::WNDCLASS selfPosting;
    selfPosting.lpfnWndProc = SelfPostingProcedure;
    selfPosting.lpszClassName = "WindowTestSelfPosting";
    win::RegisterClass(&selfPosting);
    const win::HWND busy = win::CreateWindow("WindowTestSelfPosting", "", 0, 0, 0, 1, 1, nullptr,
                                             nullptr, nullptr, nullptr);
    win::PostMessage(busy, win::WM_USER, 0, 0);
    // Reaching the limit counts as an ordinary end and returns 0, not the 1 of Escape.
    EXPECT_EQ(PumpMessages(), 0);
    win::MSG message;
    ASSERT_TRUE(win::PeekMessage(&message, busy, win::WM_USER, win::WM_USER, win::PM_REMOVE));
    // The first message carries 0, so after PumpLimit messages the one still waiting carries
    // PumpLimit itself.
    EXPECT_EQ(message.wParam, static_cast<win::WPARAM>(PumpLimit));
}

} // namespace
} // namespace windowtest
