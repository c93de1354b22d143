// Calls that reach the Animation from a modal message box's loop while another call of it
// is still under way: timer ticks and repaints during the sound device's error boxes, a
// chunk arriving then, and ticks during the memory message of decoding.
#include "src/player/animation.h"
#include "tests/src/player/failing_allocation.h"
#include "tests/src/player/player_environment.h"
#include "tests/src/player/stream_builder.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace testing_stream;
using testing_player::PlayerEnvironment;

// WM_TIMER carries this number in wParam, which lets the handlers tell the ticks of the movie from
// those of other timers.
constexpr win::UINT MovieTimer = 1000;
constexpr win::UINT FeedMessage = win::WM_USER + 1;

// Frames 1 to n, frame k naming sounds[k - 1] and placing the square at (8 (k - 1), 0).
Bytes Stream(const std::vector<int>& sounds) {
    HeaderFields h;
    h.castCount = 1;
    h.frameCount = static_cast<int>(sounds.size());
    // 50 frames a second make 20 ms a frame, the step by which the tests advance the clock and set
    // their timers.
    h.frameRate = 50;
    Bytes stream = Header(Form::Long, h);
    for (size_t k = 1; k <= sounds.size(); ++k) {
        BlockBuilder block(Form::Long);
        block.Frame(static_cast<int>(k), sounds[k - 1]).Place(1, 8 * static_cast<int>(k - 1), 0);
        // The member comes with the first frame only, and later frames place the same one. Frame 2
        // puts it at (8, 0), where it covers x from 8 to 15 and shows as red in the pixel checks.
        if (k == 1) {
            block.Member(1, 8, 8).Rect({0, 0, 8, 8, 35, 35, 35, 35, 12, 255, 0});
        }
        Bytes bytes = block.Build();
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    return stream;
}

TEST(AnimationReentry, TimerTicksAndRepaintsDuringASoundErrorBoxAreHeldOff) {
    PlayerEnvironment environment;
    environment.presenter.openFor = 200;
    // Sound 9 has no file: opening and playing it each show a box, open 200 ms.
    auto animation = environment.Load(Stream({0, 9, 0, 0}));
    const win::RECT bounds = animation->GetBounds();
    std::vector<int16_t> nestedResults;
    int nestedPaints = 0;
    // Runs while the outer AdvanceFrame waits in the message loop of a box, so each call made here
    // enters the animation a second time.
    PlayerEnvironment::onMessage = [&](win::UINT message, win::WPARAM wParam, win::LPARAM) {
        if (message == win::WM_TIMER && wParam == MovieTimer) {
            nestedResults.push_back(animation->AdvanceFrame(bounds));
        } else if (message == win::WM_PAINT) {
            ++nestedPaints;
            animation->RepaintCurrentFrame(bounds);
        }
    };
    // Frame 1 names no sound and is drawn without a box. The nested calls thus begin with frame 2,
    // while a frame is already current.
    ASSERT_EQ(animation->AdvanceFrame(bounds), 1);
    ASSERT_EQ(animation->CurrentFrame(), 1);

    win::SetTimer(environment.window.GetSafeHwnd(), MovieTimer, 20, nullptr);
    // Leaves a paint outstanding, which the loop of the box then delivers as WM_PAINT.
    win::InvalidateRect(environment.window.GetSafeHwnd(), nullptr, 0);
    // Makes frame 2 due, so that the next call draws it and meets sound 9.
    environment.clock.Advance(20);
    int16_t drawn = -1;
    EXPECT_EQ(animation->AdvanceFrame(bounds, &drawn), 1);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(environment.presenter.shown.size(), 2u);

    // The ticks came, and none of them moved playback on while frame 2 was being drawn.
    EXPECT_GE(nestedResults.size(), 5u);
    // A tick that is held off also returns 1, so this result alone does not tell the caller that
    // playback moved on.
    for (int16_t result : nestedResults) {
        EXPECT_EQ(result, 1);
    }
    EXPECT_GE(nestedPaints, 1);
    EXPECT_EQ(animation->CurrentFrame(), 2);
    // Frame 1 is dropped from the table once playback has passed it. A nested tick that moved on
    // would have dropped frame 2 in the same way, in the middle of its drawing.
    EXPECT_EQ(animation->FrameAt(1), nullptr);
    ASSERT_NE(animation->FrameAt(2), nullptr);
    // The square of frame 2 covers (9, 1), while (1, 1) lay in the square of frame 1 and must be
    // back to the background.
    EXPECT_EQ(environment.WindowPixel(9, 1), win::RGB(255, 0, 0));
    EXPECT_EQ(environment.WindowPixel(1, 1), win::RGB(255, 255, 255));

    // Afterwards the ticks play on as usual.
    PlayerEnvironment::onMessage = nullptr;
    win::KillTimer(environment.window.GetSafeHwnd(), MovieTimer);
    environment.clock.Advance(20);
    EXPECT_EQ(animation->AdvanceFrame(bounds), 1);
    EXPECT_EQ(animation->CurrentFrame(), 3);
}

TEST(AnimationReentry, RepaintHeldOffForAFrameThatCannotBeDrawnAsksForAnotherPaint) {
    PlayerEnvironment environment;
    environment.presenter.openFor = 50;
    HeaderFields h;
    h.castCount = 2;
    h.frameCount = 1;
    // Frame 1 names a missing sound and places member 2, which has not arrived.
    Bytes stream = Header(Form::Long, h);
    // The cast table has room for member 2 but no record fills it, so the frame opens the error
    // boxes first and then cannot be drawn.
    const Bytes block = BlockBuilder(Form::Long).Frame(1, 9).Place(2, 0, 0).Build();
    stream.insert(stream.end(), block.begin(), block.end());
    auto animation = environment.Load(stream);
    const win::RECT bounds = animation->GetBounds();
    const win::HWND window = environment.window.GetSafeHwnd();
    int paints = 0;
    PlayerEnvironment::onMessage = [&](win::UINT message, win::WPARAM, win::LPARAM) {
        if (message == win::WM_PAINT) {
            ++paints;
            animation->RepaintCurrentFrame(bounds);
            // Empties the update region after each nested paint. Otherwise WM_PAINT would keep
            // coming, and the check at the end could not tell an old request from a new one.
            win::ValidateRect(window, nullptr);
        }
    };
    win::InvalidateRect(window, nullptr, 0);
    // 0 reports that the frame could not be drawn.
    EXPECT_EQ(animation->RenderFrame(1, bounds), 0);
    EXPECT_GE(paints, 1);
    win::RECT update;
    // The nested paints have emptied the region, so a rectangle found here was invalidated after
    // the last of them.
    EXPECT_TRUE(win::GetUpdateRect(window, &update, 0));
}

TEST(AnimationReentry, ChunkFedDuringTheSoundStepReplacesTheFrameBeingDrawn) {
    PlayerEnvironment environment;
    environment.presenter.openFor = 20;
    const Bytes stream = Stream({0, 9, 0});
    auto animation = environment.Load(stream);
    const win::RECT bounds = animation->GetBounds();
    // Has the same number and sound as the frame under way, but its square is at (30, 30) instead
    // of (8, 0).
    const Bytes replacement = BlockBuilder(Form::Long).Frame(2, 9).Place(1, 30, 30).Build();
    int fed = 0;
    PlayerEnvironment::onMessage = [&](win::UINT message, win::WPARAM, win::LPARAM) {
        if (message == FeedMessage) {
            ++fed;
            animation->FeedData(replacement.data(), static_cast<int32_t>(replacement.size()));
        }
    };
    animation->AdvanceFrame(bounds);
    // Posted and not sent: the message waits in the queue until the loop of the error box takes it
    // out, so FeedData runs inside the AdvanceFrame below.
    win::PostMessage(environment.window.GetSafeHwnd(), FeedMessage, 0, 0);
    environment.clock.Advance(20);
    EXPECT_EQ(animation->AdvanceFrame(bounds), 1);
    EXPECT_EQ(fed, 1);
    EXPECT_EQ(animation->CurrentFrame(), 2);
    // The new square is drawn and the old place at (9, 1) stays white. A frame pointer taken
    // before the sound step must therefore not be used after it, as the record can be replaced in
    // between.
    EXPECT_EQ(environment.WindowPixel(31, 31), win::RGB(255, 0, 0));
    EXPECT_EQ(environment.WindowPixel(9, 1), win::RGB(255, 255, 255));
}

TEST(AnimationReentry, TicksDuringTheMemoryMessageDrawFromWholeTables) {
    const Bytes stream = Stream({0, 0, 0, 0, 0, 0});
    // 8 is an upper limit, not a count. Rounds in which feeding asks for fewer allocations than
    // that refuse nothing and are skipped below.
    for (int refused = 1; refused <= 8; ++refused) {
        PlayerEnvironment environment;
        environment.presenter.openFor = 100;
        // Most of the stream is there; the memory message comes while the rest is decoded.
        const size_t first = stream.size() - 12;
        auto animation =
            environment.Load(Bytes(stream.begin(), stream.begin() + static_cast<long>(first)));
        const win::RECT bounds = animation->GetBounds();
        int ticks = 0;
        PlayerEnvironment::onMessage = [&](win::UINT message, win::WPARAM wParam, win::LPARAM) {
            if (message == win::WM_TIMER && wParam == MovieTimer) {
                ++ticks;
                animation->AdvanceFrame(bounds);
            }
        };
        win::SetTimer(environment.window.GetSafeHwnd(), MovieTimer, 20, nullptr);
        // Set up after the first part is loaded, so only the requests made while feeding the rest
        // are counted.
        FailingAllocation gate(refused);
        animation->FeedData(stream.data() + first, static_cast<int32_t>(stream.size() - first));
        PlayerEnvironment::onMessage = nullptr;
        if (gate.Refused() == 0) {
            continue;
        }
        EXPECT_EQ(environment.MemoryMessages(), 1) << refused;
        // The box stays open for 100 ms and the timer fires every 20 ms, which leaves room for
        // five ticks; three are enough to pass.
        EXPECT_GE(ticks, 3) << refused;
        // Nothing advanced playback before the feed, so a current frame of 1 or more shows that a
        // tick during the message did draw.
        EXPECT_GE(animation->CurrentFrame(), 1) << refused;
    }
}

} // namespace
