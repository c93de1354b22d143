// The plug-in's side of the stream, driven by the browser: which chunk makes the
// animation, which ones start the timer, and what refused and broken streams leave.
#include "src/player/animation.h"
#include "src/plugin/plugin_instance.h"
#include "tests/host/host_fixture.h"

namespace hosttest {
namespace {

// What writeready is expected to answer in every state of the stream; it equals 2^28 - 1.
constexpr int32_t Quantum = 268435455;

// Gives each test a running browser and a small movie packed from the default recipe. Tests either
// let the browser deliver the movie with Play and a DeliveryPlan, or embed an instance and make
// the stream calls themselves; both ways they can look into the plug-in's own record.
class Intake : public HostTest {
protected:
    void SetUp() override {
        // The base class fills in the sound folder of the configuration, which Start then reads,
        // so it has to run first.
        HostTest::SetUp();
        Start();
        movie = MakeMovie(recipe);
        ASSERT_FALSE(movie.empty());
    }

    PluginInstance* Record(Instance& instance) { return InstanceOf(instance.Handle()); }

    // Where each kind of event falls in the trace.
    std::vector<std::string> Sequence() const {
        // Events of other kinds are dropped and instances are not told apart, so this suits tests
        // with a single instance.
        std::vector<std::string> kinds;
        for (const TraceEvent& event : browser->GetTrace().Events()) {
            const std::string kind = event["ev"];
            if (kind == "write") {
                kinds.push_back("write");
            } else if (kind == "timer") {
                kinds.push_back(event["on"].get<bool>() ? "timer on" : "timer off");
            } else if (kind == "stream") {
                kinds.push_back("stream " + event["state"].get<std::string>());
            }
        }
        return kinds;
    }

    // Offers the bytes from from up to but not including to, at their own offset in the stream,
    // and returns what the plug-in says it took.
    int32_t WriteBytes(Instance& instance, size_t from, size_t to) {
        return instance.Write(movie.data() + from, static_cast<int32_t>(to - from),
                              static_cast<int32_t>(from));
    }

    MovieRecipe recipe;
    std::vector<uint8_t> movie;
};

TEST_F(Intake, OneChunkMakesTheAnimationAndOnlyTheCompletedEndStartsTheTimer) {
    Instance& instance = browser->Play(movie, DeliveryPlan::AllAtOnce());
    // Handles what is due now without moving the virtual clock on, so the state can be checked
    // before the timer's first tick.
    browser->RunFor(0);
    EXPECT_EQ(Sequence(),
              (std::vector<std::string>{"stream open", "write", "stream end", "timer on"}));
    PluginInstance* record = Record(instance);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->animation, nullptr);
    EXPECT_EQ(record->movieBounds, (BoundsRect{0, 0, 40, 30}));
    // The animation exists but has shown nothing yet; its first frame waits for a tick.
    EXPECT_EQ(record->animation->CurrentFrame(), 0);
    EXPECT_EQ(record->streamOpen, 0);
    EXPECT_EQ(record->chunkData, nullptr);
    EXPECT_EQ(record->chunkLength, 0);
    EXPECT_EQ(browser->RunUntilIdle(10000), RunEnd::Idle);
    EXPECT_EQ(FrameNumbers(), Range(1, recipe.frames));
}

TEST_F(Intake, TheSecondChunkStartsTheTimerAndTheEndFindsItRunning) {
    // Half the size plus one always makes two chunks: 100 bytes go as 51 and 49, 101 bytes as 51
    // and 50.
    browser->Play(movie, DeliveryPlan::InChunks(movie.size() / 2 + 1));
    EXPECT_EQ(browser->RunUntilIdle(10000), RunEnd::Idle);
    // The timer goes on during the second write, before the stream ends. The end adds no second
    // "timer on", and "timer off" follows once the movie has played.
    EXPECT_EQ(Sequence(), (std::vector<std::string>{"stream open", "write", "timer on", "write",
                                                    "stream end", "timer off"}));
    EXPECT_EQ(FrameNumbers(), Range(1, recipe.frames));
}

TEST_F(Intake, AWriteBeforeTheWindowTakesNothingAndMakesNothing) {
    InstanceOptions options;
    options.lendWindow = false;
    Instance& instance = browser->Embed(browser->OpenPage(), options);
    ASSERT_EQ(instance.NewStream(), NPERR_NO_ERROR);
    // Zero bytes taken means refused, not failed: the same bytes can be offered again later.
    EXPECT_EQ(WriteBytes(instance, 0, movie.size()), 0);
    PluginInstance* record = Record(instance);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->movieWindow, nullptr);
    EXPECT_EQ(record->animation, nullptr);
    EXPECT_EQ(record->window, nullptr);
    EXPECT_EQ(record->chunkData, nullptr);
    EXPECT_EQ(record->movieBounds, DefaultMovieBounds);

    ASSERT_EQ(instance.LendWindow(), NPERR_NO_ERROR);
    EXPECT_EQ(WriteBytes(instance, 0, movie.size()), static_cast<int32_t>(movie.size()));
    EXPECT_NE(record->animation, nullptr);
    // A first accepted chunk starts no timer even when it holds the whole movie. The completed end
    // of the stream does that below.
    EXPECT_TRUE(TimerChanges().empty());
    EXPECT_EQ(instance.DestroyStream(NPRES_DONE), NPERR_NO_ERROR);
    EXPECT_EQ(browser->RunUntilIdle(10000), RunEnd::Idle);
    EXPECT_EQ(FrameNumbers(), Range(1, recipe.frames));
}

TEST_F(Intake, TheBrowserOffersRefusedDataAgainUntilTheWindowComes) {
    InstanceOptions options;
    options.lendWindow = false;
    Instance& instance = browser->Play(movie, DeliveryPlan::InChunks(50), options);
    // The run ends at its deadline, not idle, because the refused data are still waiting to be
    // offered again.
    EXPECT_EQ(browser->RunFor(175), RunEnd::Deadline);
    ASSERT_FALSE(instance.Writes().empty());
    for (const qvn::host::WriteRecord& write : instance.Writes()) {
        EXPECT_EQ(write.offset, 0);
        EXPECT_EQ(write.taken, 0);
    }
    const win::DWORD lent = browser->Elapsed();
    ASSERT_EQ(instance.LendWindow(), NPERR_NO_ERROR);
    EXPECT_EQ(browser->RunUntilIdle(10000), RunEnd::Idle);
    EXPECT_EQ(FrameNumbers(), Range(1, recipe.frames));
    // Adds up the accepted bytes. Each accepted write must begin where the one before ended, so
    // nothing is skipped or delivered twice: if chunks of 50 are taken whole, the offsets are 0,
    // 50, 100 and so on.
    size_t taken = 0;
    for (const qvn::host::WriteRecord& write : instance.Writes()) {
        if (write.taken > 0) {
            EXPECT_GE(write.time, lent);
            EXPECT_EQ(static_cast<size_t>(write.offset), taken);
            taken += static_cast<size_t>(write.taken);
        }
    }
    EXPECT_EQ(taken, movie.size());
}

// The parameter is the length passed to Write: zero or a negative number.
class EmptyChunk : public Intake, public ::testing::WithParamInterface<int32_t> {};

TEST_P(EmptyChunk, IsReportedTakenButFeedsNothingAndStartsNoTimer) {
    Instance& instance = browser->Embed(browser->OpenPage());
    ASSERT_EQ(instance.NewStream(), NPERR_NO_ERROR);
    const size_t firstBlockEnd = BlockEnds(movie)[0];
    // The first block is enough to make the animation, and the three bytes beyond it stay pending.
    // That gives the empty chunk something it could disturb.
    ASSERT_EQ(WriteBytes(instance, 0, firstBlockEnd + 3), static_cast<int32_t>(firstBlockEnd + 3));
    const Animation* animation = Record(instance)->animation;
    ASSERT_NE(animation, nullptr);
    const int32_t pending = animation->PendingLength();
    EXPECT_EQ(pending, 3);
    // The plug-in returns the very length it was given, negative ones included, as if it had taken
    // that much.
    EXPECT_EQ(instance.Write(movie.data() + firstBlockEnd + 3, GetParam(),
                             static_cast<int32_t>(firstBlockEnd + 3)),
              GetParam());
    EXPECT_EQ(animation->PendingLength(), pending);
    EXPECT_EQ(Record(instance)->animation, animation);
    // This was the second write, yet it does not count as the second chunk that starts the timer.
    EXPECT_TRUE(TimerChanges().empty());
    browser->RunFor(500);
    EXPECT_TRUE(FrameNumbers().empty());

    EXPECT_EQ(WriteBytes(instance, firstBlockEnd + 3, movie.size()),
              static_cast<int32_t>(movie.size() - firstBlockEnd - 3));
    // The first real data after the empty chunk start the timer within the write itself, before
    // the browser runs on.
    ASSERT_EQ(TimerChanges().size(), 1u);
    EXPECT_EQ(browser->RunUntilIdle(10000), RunEnd::Idle);
    EXPECT_EQ(FrameNumbers(), Range(1, recipe.frames));
}

INSTANTIATE_TEST_SUITE_P(Lengths, EmptyChunk, ::testing::Values(0, -1, -32768));

// The parameter is the reason the stream ends with, always one other than NPRES_DONE.
class BrokenStream : public Intake, public ::testing::WithParamInterface<NPReason> {};

TEST_P(BrokenStream, InOneChunkLeavesTheStreamOpenAndStartsNothing) {
    Instance& instance = browser->Play(movie, DeliveryPlan::AllAtOnce().EndingWith(GetParam()));
    EXPECT_EQ(browser->RunUntilIdle(10000), RunEnd::Idle);
    // The two sides differ here: for the browser the stream has ended, while the plug-in's record
    // still has it open and without an end time. The animation is kept, but with one chunk and no
    // completed end nothing starts the timer, so the run goes idle.
    EXPECT_TRUE(instance.StreamEnded());
    PluginInstance* record = Record(instance);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->animation, nullptr);
    EXPECT_EQ(record->streamOpen, 1);
    EXPECT_EQ(record->streamEndTicks, 0u);
    EXPECT_TRUE(TimerChanges().empty());
    EXPECT_TRUE(FrameNumbers().empty());
    EXPECT_TRUE(Events("box").empty());
}

TEST_P(BrokenStream, AfterTwoChunksPlaysWhatHadArrived) {
    const std::vector<size_t> ends = BlockEnds(movie);
    // Cut in the middle of the fifth frame's block.
    const size_t cut = ends[3] + (ends[4] - ends[3]) / 2;
    browser->Play(movie, DeliveryPlan::InChunks(cut / 2 + 1).EndingWith(GetParam(), cut));
    // The timer keeps ticking for the missing frame, so the browser never becomes idle and the run
    // lasts until its deadline.
    EXPECT_EQ(browser->RunFor(5000), RunEnd::Deadline);
    EXPECT_EQ(FrameNumbers(), Range(1, 4));
    // Playback waits for the fifth frame, which never comes.
    ASSERT_EQ(TimerChanges().size(), 1u);
    EXPECT_TRUE(TimerChanges()[0].second);
}

INSTANTIATE_TEST_SUITE_P(Reasons, BrokenStream,
                         ::testing::Values(NPRES_USER_BREAK, NPRES_NETWORK_ERR));

TEST_F(Intake, WriteReadyIsTheSameQuantumBeforeDuringAndAfterTheStream) {
    Instance& instance = browser->Embed(browser->OpenPage());
    EXPECT_EQ(instance.WriteReady(), Quantum);
    // The answer needs neither an instance nor a stream, so null for both is accepted.
    EXPECT_EQ(browser->PluginFuncs().writeready(nullptr, nullptr), Quantum);
    ASSERT_EQ(instance.NewStream(), NPERR_NO_ERROR);
    EXPECT_EQ(instance.WriteReady(), Quantum);
    WriteBytes(instance, 0, 20);
    EXPECT_EQ(instance.WriteReady(), Quantum);
    WriteBytes(instance, 20, movie.size());
    EXPECT_EQ(instance.WriteReady(), Quantum);
    instance.DestroyStream(NPRES_DONE);
    EXPECT_EQ(instance.WriteReady(), Quantum);
    instance.Destroy();
    // Asked once more through the function table with the handle of the destroyed instance; the
    // answer must still be the same.
    EXPECT_EQ(browser->PluginFuncs().writeready(instance.Handle(), nullptr), Quantum);
}

TEST_F(Intake, TheStreamIsStampedWithTheTicksOfItsOpeningAndItsEnd) {
    Instance& instance = browser->Embed(browser->OpenPage());
    // Moves the clock off its starting value, so a stamp left at the browser's start time would
    // not pass.
    browser->RunFor(300);
    ASSERT_EQ(instance.NewStream(), NPERR_NO_ERROR);
    PluginInstance* record = Record(instance);
    EXPECT_EQ(record->streamOpen, 1);
    // The virtual clock moves only while the browser runs, so the stamp can be compared for
    // equality.
    EXPECT_EQ(record->streamStartTicks, browser->Now());
    WriteBytes(instance, 0, movie.size());
    // Puts 40 ms between opening and end, so that the two stamps cannot be mistaken for each
    // other.
    browser->RunFor(40);
    instance.DestroyStream(NPRES_DONE);
    EXPECT_EQ(record->streamOpen, 0);
    EXPECT_EQ(record->streamEndTicks, browser->Now());
}

} // namespace
} // namespace hosttest
