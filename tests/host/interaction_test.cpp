// The user at the movie window: clicks pause, resume and release a hold, Escape stops the
// timer, the cursor belongs to the movie once it exists, and nothing is drawn before the
// first frame.
#include "host/input_script.h"
#include "platform/user/user_observers.h"
#include "tests/host/host_fixture.h"

namespace hosttest {
namespace {

class Interaction : public HostTest {
protected:
    void Script(const char* text) {
        qvn::host::InputScript script = qvn::host::ParseInputScript(text);
        ASSERT_FALSE(script.error) << script.error->message;
        browser->ScheduleInput(script.events);
    }

    // The times of the movie's frames from a given one on, on the tick grid of a timer
    // started at timerStart, the first of them due at once and the rest an interval apart.
    static std::vector<win::DWORD> TicksFrom(win::DWORD timerStart, win::DWORD firstDue,
                                             win::DWORD interval, size_t count) {
        std::vector<win::DWORD> ready(count, firstDue);
        return ExpectedFrameTimes(timerStart, interval, ready);
    }

    std::vector<std::pair<win::DWORD, int>> CursorChanges() const {
        std::vector<std::pair<win::DWORD, int>> changes;
        for (const TraceEvent& event : Events("cursor")) {
            changes.emplace_back(event["t"].get<win::DWORD>(), event["id"].get<int>());
        }
        return changes;
    }
};

TEST_F(Interaction, AClickPausesAndTheNextOneResumesWhereItStopped) {
    MovieRecipe recipe;
    recipe.frames = 12;
    Start();
    browser->Play(MakeMovie(recipe));
    // Frames show at 20, 120, ..., 520; the clicks fall between ticks.
    Script("530 click\n1030 click\n");
    EXPECT_EQ(browser->RunUntilIdle(20000), RunEnd::Idle);

    EXPECT_EQ(FrameNumbers(), Range(1, 12));
    const std::vector<win::DWORD> before = TicksFrom(0, 0, 100, 6);
    // Resumed at 1030: frame 7 at the first tick, the rest an interval apart.
    const std::vector<win::DWORD> after = TicksFrom(1030, 1030, 100, 6);
    std::vector<win::DWORD> expected = before;
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(FrameTimes(), expected);
    using Change = std::pair<win::DWORD, bool>;
    // The pause stops the timer at its next tick.
    EXPECT_EQ(TimerChanges(),
              (std::vector<Change>{{0, true}, {540, false}, {1030, true}, {after.back(), false}}));
}

TEST_F(Interaction, EscapeStopsTheTimerAndTheNextTwoClicksPauseThenResume) {
    MovieRecipe recipe;
    recipe.frames = 10;
    Start();
    browser->Play(MakeMovie(recipe));
    Script("330 key Escape\n630 click\n930 click\n");
    EXPECT_EQ(browser->RunUntilIdle(20000), RunEnd::Idle);

    using Change = std::pair<win::DWORD, bool>;
    const std::vector<Change> timer = TimerChanges();
    ASSERT_EQ(timer.size(), 4u);
    // The key is seen in the pump of the first tick after it, which stops the timer.
    EXPECT_EQ(timer[0], Change(0, true));
    EXPECT_EQ(timer[1], Change(340, false));
    // The first click only pauses (nothing runs that could show it); the second resumes.
    EXPECT_EQ(timer[2], Change(930, true));
    EXPECT_EQ(FrameNumbers(), Range(1, 10));
    std::vector<win::DWORD> expected = TicksFrom(0, 0, 100, 4);
    const std::vector<win::DWORD> after = TicksFrom(930, 930, 100, 6);
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(FrameTimes(), expected);
    EXPECT_EQ(timer[3], Change(after.back(), false));
}

TEST_F(Interaction, EscapeTypedWhileNoMovieRunsIsHandedOnAtOnce) {
    MovieRecipe recipe;
    recipe.frames = 3;
    Start();
    browser->Play(MakeMovie(recipe));
    Script("1000 key Escape\n1100 click\n");
    EXPECT_EQ(browser->RunUntilIdle(20000), RunEnd::Idle);
    // The movie ended at 220: the key changes nothing, and the click pauses an animation
    // that has nothing left to play.
    EXPECT_EQ(TimerChanges().size(), 2u);
    EXPECT_EQ(FrameNumbers(), Range(1, 3));
}

TEST_F(Interaction, AClickReleasesAHoldAndTheCursorAlternatesOnlyOverTheWindow) {
    MovieRecipe recipe;
    recipe.frames = 9;
    recipe.hold = true;
    Start();
    qvn::host::PageOptions pageOptions;
    pageOptions.position = win::POINT{200, 100};
    qvn::host::Page& page = browser->OpenPage(pageOptions);
    Instance& instance = browser->Embed(page);
    instance.Stream(MakeMovie(recipe));
    // The mouse starts at (0, 0) of the screen, away from the window.
    Script("750 move 10 10\n1300 click 10 10\n");
    EXPECT_EQ(browser->RunUntilIdle(20000), RunEnd::Idle);

    EXPECT_EQ(FrameNumbers(), Range(1, 9));
    std::vector<win::DWORD> expected = TicksFrom(0, 0, 100, 6);
    // Released at 1300: the timer has kept running, and frame 7 shows at its next tick.
    const std::vector<win::DWORD> after = TicksFrom(0, 1300, 100, 3);
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(FrameTimes(), expected);

    // While holding, every tick more than 160 ms after the last cursor step is a step; a
    // step with the mouse over the window shows 110, then 109, and so on.
    std::vector<std::pair<win::DWORD, int>> steps;
    win::DWORD lastStep = 0;
    int shown = 104;
    for (win::DWORD tick = expected[5] + 20; tick < 1300; tick += 20) {
        if (tick - lastStep > 160) {
            lastStep = tick;
            if (tick >= 750) {
                shown = shown != 110 ? 110 : 109;
                steps.emplace_back(tick, shown);
            }
        }
    }
    ASSERT_GE(steps.size(), 2u);
    std::vector<std::pair<win::DWORD, int>> whileHolding;
    for (const auto& change : CursorChanges()) {
        if (change.first < 1300) {
            whileHolding.push_back(change);
        }
    }
    EXPECT_EQ(whileHolding, steps);
}

TEST_F(Interaction, NothingIsDrawnBeforeTheFirstFrame) {
    MovieRecipe recipe;
    recipe.frames = 3;
    const std::vector<uint8_t> movie = MakeMovie(recipe);
    Start();
    InstanceOptions options;
    options.size = win::SIZE{40, 30};
    Instance& instance = browser->Embed(browser->OpenPage(), options);
    const win::HeadlessDisplay* display = browser->Platform().OwnDisplay();
    auto pixel = [&](int x, int y) {
        return display->Find(instance.OwnerPage().Window())->PixelAt(x, y);
    };
    browser->RunFor(10);
    // The browser's own background of the window it lent.
    const uint32_t lent = 0xC0C0C0;
    EXPECT_EQ(pixel(20, 15), lent);

    ASSERT_EQ(instance.NewStream(), NPERR_NO_ERROR);
    ASSERT_EQ(instance.Write(movie.data(), static_cast<int32_t>(movie.size())),
              static_cast<int32_t>(movie.size()));
    // A repaint asked for by the browser, and one the window system sends.
    EXPECT_EQ(instance.LendWindow(), NPERR_NO_ERROR);
    win::InvalidateRect(instance.Window(), nullptr, 1);
    browser->RunFor(100);
    EXPECT_EQ(pixel(20, 15), lent);
    EXPECT_EQ(pixel(0, 0), lent);
    EXPECT_TRUE(FrameNumbers().empty());

    instance.DestroyStream(NPRES_DONE);
    browser->RunFor(30);
    ASSERT_EQ(FrameNumbers(), std::vector<int>{1});
    const uint32_t background = pixel(39, 29);
    EXPECT_NE(background, lent);
    // Frame 1 puts the square at (1, 2).
    EXPECT_NE(pixel(4, 5), background);
    EXPECT_EQ(pixel(0, 0), background);
}

TEST_F(Interaction, TheCursorIsLeftAloneUntilTheAnimationExists) {
    MovieRecipe recipe;
    recipe.frames = 30;
    const std::vector<uint8_t> movie = MakeMovie(recipe);
    Start();
    qvn::host::PageOptions pageOptions;
    pageOptions.size = win::SIZE{200, 100};
    InstanceOptions options;
    options.size = win::SIZE{40, 30};
    Instance& instance = browser->Embed(browser->OpenPage(pageOptions), options);
    // Over the page (the page's class cursor), then over the movie window, twice.
    Script("100 move 150 50\n200 move 10 10\n300 move 12 12\n");
    browser->RunFor(400);
    const int arrow = 32512;
    EXPECT_EQ(CursorChanges(), (std::vector<std::pair<win::DWORD, int>>{{100, arrow}}));
    EXPECT_EQ(win::CursorResourceId(win::GetCursor()), arrow);

    instance.Stream(movie);
    Script("700 move 14 14\n");
    browser->RunFor(400);
    EXPECT_EQ(CursorChanges(), (std::vector<std::pair<win::DWORD, int>>{{100, arrow}, {700, 104}}));
}

} // namespace
} // namespace hosttest
