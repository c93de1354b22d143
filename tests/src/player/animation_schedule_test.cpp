// Frame scheduling on a virtual clock, with the real frame renderer: the frame interval,
// the release of played frames, the loop back to frame 6, the hold after frame 6 with its
// alternating cursor, pause and resume, and waiting for frames still on their way.
#include "src/player/animation.h"
#include "src/plugin/module_instance.h"
#include "tests/src/player/player_environment.h"
#include "tests/src/player/stream_builder.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace testing_stream;
using testing_player::PlayerEnvironment;

// Plays generated streams through AdvanceFrame and compares which frames were drawn, and when,
// with the expected lists. PlayStream turns a PlayOptions into a complete stream, and Player loads
// it, moves the clock, advances the animation and records each drawn frame. Tests fill PlayOptions
// by position, so the field order matters: {10, 50, 0, 1} means ten frames at rate 50, no loop,
// with hold. Two signals are read after a tick: the result, which is 0 once playback has ended or
// is paused, and lastDrawn, which is 1 for a drawn frame, 0 when a due tick drew nothing, and -1
// when AdvanceFrame did not write it.
struct PlayOptions {
    int frames = 8;
    int rate = 10;
    int loop = 0;
    int hold = 0;
};

// Frame k places the one member, a 4 x 4 square, at (4 (k - 1), 0).
Bytes PlayStream(const PlayOptions& options) {
    HeaderFields h;
    h.width = 64;
    h.height = 16;
    h.frameRate = options.rate;
    h.castCount = 1;
    h.frameCount = options.frames;
    h.loop = options.loop;
    h.hold = options.hold;
    Bytes stream = Header(Form::Long, h);
    ObjectFields square{0, 0, 4, 4, 35, 35, 35, 35, 12, 255, 0};
    for (int k = 1; k <= options.frames; ++k) {
        BlockBuilder block(Form::Long);
        // The remainder keeps the square inside the 64-pixel width, which holds 16 steps of 4:
        // frame 16 is at x = 60 and frame 17 is back at 0.
        block.Frame(k).Place(1, ((k - 1) % 16) * 4, 0);
        // The member travels only in the first block; later frames refer to it by number and so
        // depend on that block having been fed.
        if (k == 1) {
            block.Member(1, 4, 4).Rect(square);
        }
        Bytes bytes = block.Build();
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    return stream;
}

// Drives AdvanceFrame as the movie window's timer does and records what it shows.
class Player {
public:
    Player(PlayerEnvironment& environment, const Bytes& stream)
        : environment(environment), animation(environment.Load(stream)),
          bounds(animation->GetBounds()) {}

    // The clock moves before the animation is asked, so Tick(0) asks again at the same moment.
    int16_t Tick(uint32_t milliseconds = 20) {
        environment.clock.Advance(milliseconds);
        // Read before the call, because the counter may jump afterwards. When playback loops it is
        // put back to 5, and the next drawn frame is then recorded as 5 + 1 = 6.
        const int16_t before = animation->CurrentFrame();
        int16_t drawn = -1;
        int16_t result = animation->AdvanceFrame(bounds, &drawn);
        if (drawn == 1) {
            shown.push_back(before + 1);
            times.push_back(environment.clock.Now());
        }
        lastDrawn = drawn;
        return result;
    }
    // Ticks until count frames have been shown or playback has stopped.
    void PlayFrames(size_t count, uint32_t step = 20) {
        // The count is a total since the Player was made, not a number of further frames:
        // PlayFrames(4) followed by PlayFrames(6) shows two more. The guard ends the loop when
        // ticks keep returning 1 without drawing, as they do during a hold.
        for (int guard = 0; shown.size() < count && guard < 100000; ++guard) {
            if (Tick(step) == 0) {
                return;
            }
        }
    }

    // Held by reference, so the environment must outlive the Player; the tests declare it first.
    PlayerEnvironment& environment;
    std::unique_ptr<Animation> animation;
    // Must stay declared after animation: members are initialised in declaration order, and this
    // one is read from the loaded animation.
    win::RECT bounds;
    std::vector<int> shown;
    std::vector<uint32_t> times;
    int16_t lastDrawn = -1;
};

// Both ends are included, and the result is empty when from is greater than to.
std::vector<int> Range(int from, int to) {
    std::vector<int> out;
    for (int k = from; k <= to; ++k) {
        out.push_back(k);
    }
    return out;
}

TEST(AnimationSchedule, FrameIntervalIsAThousandDividedByTheRate) {
    struct Case {
        int rate;
        uint32_t interval;
    };
    // The division drops the remainder: 1000 / 3 gives 333 and 1000 / 255 gives 3. Rate 0 behaves
    // like rate 1 and gives 1000.
    for (const Case c : {Case{10, 100}, Case{3, 333}, Case{255, 3}, Case{1, 1000}, Case{0, 1000}}) {
        PlayerEnvironment environment;
        Player player(environment, PlayStream({6, c.rate}));
        // Steps of 1 ms make the recorded times exact; with the default 20 ms ticks an interval of
        // 333 would be seen as 340.
        player.PlayFrames(6, 1);
        ASSERT_EQ(player.shown, Range(1, 6)) << c.rate;
        for (size_t i = 1; i < player.times.size(); ++i) {
            EXPECT_EQ(player.times[i] - player.times[i - 1], c.interval) << c.rate;
        }
    }
}

TEST(AnimationSchedule, FirstFrameComesAtTheFirstTickAndTheNextOnlyWhenDue) {
    PlayerEnvironment environment;
    Player player(environment, PlayStream({3, 10}));
    EXPECT_EQ(player.Tick(0), 1);
    EXPECT_EQ(player.shown, std::vector<int>{1});
    // At rate 10 the interval is 100 ms. After 99 ms nothing is due and the drawn flag stays
    // untouched, and the next millisecond makes frame 2 due, so reaching the interval exactly is
    // enough.
    EXPECT_EQ(player.Tick(99), 1);
    EXPECT_EQ(player.lastDrawn, -1);
    EXPECT_EQ(player.shown.size(), 1u);
    EXPECT_EQ(player.Tick(1), 1);
    EXPECT_EQ(player.shown, (std::vector<int>{1, 2}));
}

TEST(AnimationSchedule, TickDifferencesStayRightAcrossTheCounterWrap) {
    PlayerEnvironment environment;
    // This is 64 ms before the 32-bit counter wraps. Frame 1 is drawn after one 10 ms tick, 54 ms
    // before the wrap, and frame 2 at counter value 46; unsigned subtraction still gives 100.
    environment.clock.Set(0xFFFFFFC0u);
    Player player(environment, PlayStream({3, 10}));
    player.PlayFrames(3, 10);
    ASSERT_EQ(player.shown, Range(1, 3));
    EXPECT_EQ(player.times[1] - player.times[0], 100u);
    EXPECT_EQ(player.times[2] - player.times[1], 100u);
}

TEST(AnimationSchedule, FrameCountZeroEndsAtOnce) {
    PlayerEnvironment environment;
    Player player(environment, PlayStream({0, 10}));
    EXPECT_EQ(player.Tick(), 0);
    EXPECT_EQ(player.lastDrawn, -1);
    EXPECT_TRUE(player.shown.empty());
}

TEST(AnimationSchedule, WithoutLoopEachFrameIsReleasedOnceTheNextIsShown) {
    PlayerEnvironment environment;
    Player player(environment, PlayStream({6, 10}));
    player.PlayFrames(4);
    ASSERT_EQ(player.shown, Range(1, 4));
    // Frame 4 is the current one and has to stay for repaints; only those before it are gone.
    EXPECT_EQ(player.animation->FrameAt(1), nullptr);
    EXPECT_EQ(player.animation->FrameAt(2), nullptr);
    EXPECT_EQ(player.animation->FrameAt(3), nullptr);
    for (int k = 4; k <= 6; ++k) {
        EXPECT_NE(player.animation->FrameAt(k), nullptr) << k;
    }
    player.PlayFrames(6);
    EXPECT_EQ(player.shown, Range(1, 6));
    // 500 ms is well past the 100 ms interval, so the 0 means the end and not merely a frame that
    // is not yet due.
    EXPECT_EQ(player.Tick(500), 0);
    EXPECT_NE(player.animation->FrameAt(6), nullptr);

    // A repaint after the end still shows the last frame, whose square is at (20, 0).
    win::HDC dc = win::GetDC(environment.window.GetSafeHwnd());
    win::RECT all{0, 0, 64, 16};
    win::FillRect(dc, &all, win::HBRUSH(win::GetStockObject(win::BLACK_BRUSH)));
    win::ReleaseDC(environment.window.GetSafeHwnd(), dc);
    player.animation->RepaintCurrentFrame(player.bounds);
    EXPECT_EQ(environment.WindowPixel(21, 1), win::RGB(255, 0, 0));
    EXPECT_EQ(environment.WindowPixel(1, 1), win::RGB(255, 255, 255));
}

TEST(AnimationSchedule, LoopPlaysOneToEightThenSixSevenEightForEver) {
    PlayerEnvironment environment;
    Player player(environment, PlayStream({8, 10, 1}));
    // 17 frames are the first pass of 8 and three rounds of 6, 7, 8.
    player.PlayFrames(17);
    EXPECT_EQ(player.shown, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 6, 7, 8, 6, 7, 8, 6, 7, 8}));
    // With the loop on no frame is released, not even 1 to 5, which the loop does not return to.
    for (int k = 1; k <= 8; ++k) {
        EXPECT_NE(player.animation->FrameAt(k), nullptr) << k;
    }
}

TEST(AnimationSchedule, LoopWithExactlyFiveFramesEndsAfterFrameFive) {
    PlayerEnvironment environment;
    // Looping puts the counter back to 5, and the next frame, 6, lies above the count of 5, so
    // playback ends there.
    Player player(environment, PlayStream({5, 10, 1}));
    player.PlayFrames(20);
    EXPECT_EQ(player.shown, Range(1, 5));
    EXPECT_EQ(player.Tick(500), 0);
    EXPECT_EQ(player.animation->CurrentFrame(), 5);
}

TEST(AnimationSchedule, LoopWithFewerThanFiveFramesEndsAndRepaintsNothing) {
    PlayerEnvironment environment;
    Player player(environment, PlayStream({3, 10, 1}));
    player.PlayFrames(20);
    EXPECT_EQ(player.shown, Range(1, 3));
    // The counter is set to 5 here too, although only three frames exist. A repaint then finds no
    // frame 5 and leaves the window black, even at (9, 1), where the square of frame 3 was.
    EXPECT_EQ(player.animation->CurrentFrame(), 5);
    EXPECT_EQ(player.Tick(500), 0);

    win::HDC dc = win::GetDC(environment.window.GetSafeHwnd());
    win::RECT all{0, 0, 64, 16};
    win::FillRect(dc, &all, win::HBRUSH(win::GetStockObject(win::BLACK_BRUSH)));
    win::ReleaseDC(environment.window.GetSafeHwnd(), dc);
    player.animation->RepaintCurrentFrame(player.bounds);
    EXPECT_EQ(environment.WindowPixel(1, 1), win::RGB(0, 0, 0));
    EXPECT_EQ(environment.WindowPixel(9, 1), win::RGB(0, 0, 0));
}

TEST(AnimationSchedule, HoldStopsAfterFrameSixAndAlternatesTheCursorOverTheWindow) {
    PlayerEnvironment environment;
    win::RECT windowRect;
    win::GetWindowRect(environment.window.GetSafeHwnd(), &windowRect);
    win::SetCursorPos(windowRect.left + 5, windowRect.top + 5);
    // Rate 50 gives an interval of 20 ms, the default tick, so each tick of the hold is a due one
    // and reports 0 as drawn.
    Player player(environment, PlayStream({10, 50, 0, 1}));
    player.PlayFrames(6);
    ASSERT_EQ(player.shown, Range(1, 6));

    // Each load is a cursor of its own here, so the cursors are told apart by their images.
    auto imageOf = [&](int resource) {
        win::SetCursor(win::LoadCursor(ModuleInstance(), win::MAKEINTRESOURCE(resource)));
        return environment.display.ShownCursor().value().ToArgb();
    };
    const auto first = imageOf(109);
    const auto second = imageOf(110);
    ASSERT_NE(first, second);
    // imageOf has left cursor 110 showing. Clearing it ensures that the images collected below
    // were set by the animation; otherwise the first comparison with second could pass by itself.
    win::SetCursor(win::HCURSOR());
    std::vector<int16_t> ids;
    std::vector<uint32_t> changes;
    std::vector<std::vector<uint32_t>> images;
    // 40 ticks make 800 ms, enough for four changes 180 ms apart.
    for (int tick = 0; tick < 40; ++tick) {
        const int16_t before = player.animation->ShownCursorId();
        EXPECT_EQ(player.Tick(), 1);
        EXPECT_EQ(player.lastDrawn, 0);
        if (player.animation->ShownCursorId() != before) {
            ids.push_back(player.animation->ShownCursorId());
            changes.push_back(environment.clock.Now());
            images.push_back(environment.display.ShownCursor().value().ToArgb());
        }
    }
    EXPECT_EQ(player.shown, Range(1, 6));
    ASSERT_GE(ids.size(), 4u);
    EXPECT_EQ(ids[0], 110);
    EXPECT_EQ(ids[1], 109);
    EXPECT_EQ(ids[2], 110);
    EXPECT_EQ(ids[3], 109);
    EXPECT_EQ(images[0], second);
    EXPECT_EQ(images[1], first);
    EXPECT_EQ(images[2], second);
    for (size_t i = 1; i < changes.size(); ++i) {
        // More than 160 ms apart, on the first 20 ms tick after that.
        EXPECT_EQ(changes[i] - changes[i - 1], 180u);
    }

    // Outside the window nothing changes, however long the hold lasts.
    win::SetCursorPos(windowRect.right + 50, windowRect.bottom + 50);
    const int16_t outside = player.animation->ShownCursorId();
    for (int tick = 0; tick < 40; ++tick) {
        player.Tick();
    }
    EXPECT_EQ(player.animation->ShownCursorId(), outside);

    player.animation->ReleaseHold();
    EXPECT_FALSE(player.animation->IsHolding());
    // Ten is the total, so this plays the remaining frames 7 to 10.
    player.PlayFrames(10);
    EXPECT_EQ(player.shown, Range(1, 10));
}

TEST(AnimationSchedule, HoldAppliesWhenFrameSixIsTheLast) {
    PlayerEnvironment environment;
    Player player(environment, PlayStream({6, 50, 0, 1}));
    player.PlayFrames(6);
    // Although no frame follows, the hold keeps the result at 1; only after ReleaseHold does the
    // end show as 0.
    EXPECT_EQ(player.Tick(), 1);
    EXPECT_EQ(player.lastDrawn, 0);
    player.animation->ReleaseHold();
    EXPECT_EQ(player.Tick(), 0);
}

TEST(AnimationSchedule, HoldAndLoopTogetherHoldOnceThenRepeat) {
    PlayerEnvironment environment;
    Player player(environment, PlayStream({8, 50, 1, 1}));
    player.PlayFrames(6);
    for (int tick = 0; tick < 10; ++tick) {
        EXPECT_EQ(player.Tick(), 1);
    }
    ASSERT_EQ(player.shown, Range(1, 6));
    player.animation->ReleaseHold();
    // Nine more frames follow the six already shown, passing frame 6 three times. A second hold
    // there would stop the list short of 15.
    player.PlayFrames(15);
    EXPECT_EQ(player.shown, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 6, 7, 8, 6, 7, 8, 6}));
}

TEST(AnimationSchedule, PausedPlaybackReportsItsEndUntilResumed) {
    PlayerEnvironment environment;
    Player player(environment, PlayStream({4, 10}));
    player.PlayFrames(2);
    player.animation->Pause();
    EXPECT_TRUE(player.animation->IsPaused());
    for (int tick = 0; tick < 10; ++tick) {
        EXPECT_EQ(player.Tick(100), 0);
    }
    EXPECT_EQ(player.shown, Range(1, 2));
    player.animation->Resume();
    // The clock ran on for 1000 ms during the pause, so frame 3 is already overdue and comes
    // without a further wait.
    EXPECT_EQ(player.Tick(0), 1);
    EXPECT_EQ(player.shown, Range(1, 3));
}

TEST(AnimationSchedule, PauseWinsOverHold) {
    PlayerEnvironment environment;
    Player player(environment, PlayStream({8, 50, 0, 1}));
    player.PlayFrames(6);
    // The hold alone would make the next tick return 1.
    player.animation->Pause();
    EXPECT_EQ(player.Tick(), 0);
}

TEST(AnimationSchedule, FramesStillOnTheirWayAreRetriedOnEveryTick) {
    PlayerEnvironment environment;
    const Bytes stream = PlayStream({3, 10});
    // Everything up to the block of frame 2.
    const Bytes block1 = BlockBuilder(Form::Long)
                             .Frame(1)
                             .Place(1, 0, 0)
                             .Member(1, 4, 4)
                             .Rect({0, 0, 4, 4, 35, 35, 35, 35, 12, 255, 0})
                             .Build();
    // The cut has to fall exactly at the end of the first block, so block1 must stay byte for byte
    // what PlayStream writes for frame 1; change the two together.
    const size_t cut = 20 + block1.size();
    Player player(environment, Bytes(stream.begin(), stream.begin() + static_cast<long>(cut)));
    player.PlayFrames(1);
    for (int tick = 0; tick < 20; ++tick) {
        EXPECT_EQ(player.Tick(100), 1);
        EXPECT_EQ(player.lastDrawn, 0);
    }
    EXPECT_EQ(player.animation->CurrentFrame(), 1);
    player.animation->FeedData(stream.data() + cut, static_cast<int32_t>(stream.size() - cut));
    // No time passes since the last failed try, yet the frame is drawn: a try that draws nothing
    // does not start a new interval.
    EXPECT_EQ(player.Tick(0), 1);
    EXPECT_EQ(player.shown, Range(1, 2));
}

TEST(AnimationSchedule, ResetGoesBackToBeforeTheFirstFrame) {
    PlayerEnvironment environment;
    // The loop is on so that frames 1 and 2 are not released and can be played again after the
    // reset.
    Player player(environment, PlayStream({4, 10, 1}));
    player.PlayFrames(3);
    player.animation->Pause();
    player.animation->ResetPlayback();
    EXPECT_EQ(player.animation->CurrentFrame(), 0);
    EXPECT_FALSE(player.animation->IsPaused());
    EXPECT_EQ(player.Tick(0), 1);
    EXPECT_EQ(player.shown.back(), 1);
}

TEST(AnimationSchedule, LongStreamWithoutLoopKeepsOnlyTheFramesNotYetPlayed) {
    PlayerEnvironment environment;
    constexpr int Frames = 10000;
    Player player(environment, PlayStream({Frames, 255}));
    auto live = [&] {
        int count = 0;
        for (int k = 1; k <= Frames; ++k) {
            count += player.animation->FrameAt(k) != nullptr;
        }
        return count;
    };
    EXPECT_EQ(live(), Frames);
    // These are totals again. A step of 3 ms equals the interval at rate 255, so each tick shows
    // one frame and the guard in PlayFrames is not reached.
    for (size_t played : {1u, 2u, 100u, 5000u, 9999u, 10000u}) {
        player.PlayFrames(played, 3);
        ASSERT_EQ(player.shown.size(), played);
        // What remains is the current frame and those after it: after 100 frames, 10000 - 100 + 1
        // = 9901.
        EXPECT_EQ(live(), Frames - static_cast<int>(played) + 1) << played;
    }
}

} // namespace
