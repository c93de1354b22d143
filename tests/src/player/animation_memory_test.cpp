// Memory shortage at every allocation of construction and decoding: the message is shown
// once, the tables keep only whole records, and the animation stays safe to feed, play,
// repaint and destroy.
#include "src/player/animation.h"
#include "src/player/frame.h"
#include "tests/src/player/failing_allocation.h"
#include "tests/src/player/player_environment.h"
#include "tests/src/player/stream_builder.h"
#include "tests/src/player/table_dump.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace testing_stream;
using testing_player::PlayerEnvironment;

// Four frames and three members, with a polygon and a text among the objects. The shortage tests
// decode this stream once for each allocation it causes, so every record added here adds runs to
// them.
Bytes Stream(Form form) {
    HeaderFields h;
    h.castCount = 3;
    h.frameCount = 4;
    ObjectFields f;
    Bytes stream = Header(form, h);
    for (const BlockBuilder& block : {
             BlockBuilder(form)
                 .Frame(1)
                 .Place(1, 0, 0)
                 .Place(2, 4, 4)
                 .Member(1)
                 .Rect(f)
                 .Oval(f)
                 .Member(2)
                 .Polygon(f, {{0, 0}, {9, 0}, {4, 9}})
                 .Text(f, 0, 0, 10, 0, "Arial", "a"),
             BlockBuilder(form).Frame(2).Repeat().Place(3, 1, 1).Member(3).Arc(f, 10, 20),
             BlockBuilder(form).Frame(3).Place(1, 2, 2),
             BlockBuilder(form).Frame(4).Repeat(),
         }) {
        Bytes bytes = block.Build();
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    return stream;
}

// Every record left in the tables is one of the complete decode, unchanged.
void ExpectWholeRecords(const Animation& partial, const Animation& full, int refused) {
    // Records are numbered from 1. A null entry is accepted, because a shortage may leave a record
    // out; an entry that is present must equal the one in the full decode. An ASSERT that fails
    // here leaves this helper only, and the calling test goes on.
    for (int n = 1; n <= partial.FrameCount(); ++n) {
        if (const Frame* frame = partial.FrameAt(n)) {
            ASSERT_NE(full.FrameAt(n), nullptr);
            EXPECT_EQ(DumpFrame(*frame), DumpFrame(*full.FrameAt(n))) << refused;
        }
    }
    for (int n = 1; n <= partial.CastCount(); ++n) {
        if (const CastMember* member = partial.CastAt(n)) {
            ASSERT_NE(full.CastAt(n), nullptr);
            EXPECT_EQ(DumpMember(*member), DumpMember(*full.CastAt(n))) << refused;
        }
    }
}

// Whatever state it is in, the animation can still be fed, played, repainted and destroyed.
void ExpectSafeToUse(PlayerEnvironment& environment, Animation& animation, const Bytes& more) {
    // Must be called after decoding has stopped: the whole stream is fed once more and the tables
    // may not change, which would fail for an animation that still reads blocks.
    const std::string before = DumpTables(animation);
    animation.FeedData(more.data(), static_cast<int32_t>(more.size()));
    EXPECT_EQ(DumpTables(animation), before);
    const win::RECT bounds = animation.GetBounds();
    // More ticks than the stream has frames, so playback also meets missing records and the end of
    // the table.
    for (int tick = 0; tick < 20; ++tick) {
        environment.clock.Advance(100);
        animation.AdvanceFrame(bounds);
    }
    animation.RepaintCurrentFrame(bounds);
}

TEST(AnimationMemory, ShortageInConstructionShowsTheMessageOnceAndLeavesASafeState) {
    for (Form form : {Form::Short, Form::Long}) {
        PlayerEnvironment environment;
        const Bytes stream = Stream(form);
        auto full = environment.Load(stream);
        int allocations = 0;
        {
            // A gate without a number refuses nothing and only counts. Its scope closes before the
            // refusing gates below are set up.
            FailingAllocation counting;
            environment.Load(stream);
            allocations = counting.Count();
        }
        // With a count of zero the loop below would not run and the test would pass without
        // checking anything.
        ASSERT_GT(allocations, 10);
        for (int refused = 1; refused <= allocations; ++refused) {
            // The environment is shared by all rounds, so the messages of the last round have to
            // go before this one is counted.
            environment.presenter.shown.clear();
            // Only this one request is refused and later ones are granted again, so the animation
            // must stop because it remembers the failure, not because memory keeps running out.
            // The gate is declared before the animation and so outlives it.
            FailingAllocation gate(refused);
            Animation animation(stream.data(), static_cast<int32_t>(stream.size()),
                                environment.window);
            animation.ResetPlayback();
            EXPECT_EQ(environment.MemoryMessages(), 1) << refused;
            // Together with the line above this means one box in all, and that box is the memory
            // message.
            EXPECT_EQ(environment.presenter.shown.size(), 1u) << refused;
            EXPECT_FALSE(animation.IsDecoding()) << refused;
            EXPECT_EQ(animation.PendingLength(), 0) << refused;
            EXPECT_EQ(animation.CurrentFrame(), 0) << refused;
            EXPECT_EQ(animation.SoundObject(), nullptr) << refused;
            // The first three requests are told apart by their order in the constructor: map, cast
            // table, frame table. Allocating them in another order there means renumbering these
            // cases.
            switch (refused) {
            case 1: // the offscreen map
                EXPECT_EQ(animation.Map(), nullptr);
                EXPECT_EQ(animation.CastCount(), 0);
                EXPECT_EQ(animation.FrameCount(), 0);
                break;
            case 2: // the cast table
                EXPECT_NE(animation.Map(), nullptr);
                EXPECT_EQ(animation.CastCount(), 0);
                EXPECT_EQ(animation.FrameCount(), 0);
                break;
            case 3: // the frame table: the cast table stays, empty
                EXPECT_EQ(animation.CastCount(), 3);
                EXPECT_EQ(animation.FrameCount(), 0);
                EXPECT_EQ(DumpRecords(animation), "");
                break;
            default:
                EXPECT_EQ(animation.FrameCount(), 4);
                ExpectWholeRecords(animation, *full, refused);
                // From the fourth request on both tables exist and the refusal hits the records,
                // so at least one of them must be missing or the dumps would be equal.
                EXPECT_NE(DumpRecords(animation), DumpRecords(*full)) << refused;
                break;
            }
            ExpectSafeToUse(environment, animation, stream);
            // Feeding and playing after the failure must not bring the message up a second time.
            EXPECT_EQ(environment.MemoryMessages(), 1) << refused;
        }
    }
}

TEST(AnimationMemory, ShortageWhileFeedingChunksStopsDecodingWithOneMessage) {
    for (Form form : {Form::Short, Form::Long}) {
        const Bytes stream = Stream(form);
        // The number of allocations depends on the chunk size, since keeping an unfinished tail
        // and joining it to the next chunk both take memory. That is why it is counted anew for
        // each size.
        for (size_t chunk : {1u, 3u, 7u, 40u}) {
            PlayerEnvironment environment;
            auto full = environment.Load(stream);
            int allocations = 0;
            {
                FailingAllocation counting;
                environment.Load(stream, chunk);
                allocations = counting.Count();
            }
            for (int refused = 1; refused <= allocations; ++refused) {
                environment.presenter.shown.clear();
                FailingAllocation gate(refused);
                // After the refusal Load goes on feeding the remaining chunks, and these must
                // neither be decoded nor show another message.
                auto animation = environment.Load(stream, chunk);
                EXPECT_EQ(environment.MemoryMessages(), 1) << chunk << ' ' << refused;
                EXPECT_FALSE(animation->IsDecoding());
                ExpectWholeRecords(*animation, *full, refused);
                ExpectSafeToUse(environment, *animation, stream);
                EXPECT_EQ(environment.MemoryMessages(), 1);
            }
        }
    }
}

TEST(AnimationMemory, JoiningBufferShortageDropsTheChunkAndKeepsThePendingTail) {
    PlayerEnvironment environment;
    const Bytes stream = SmallShortStream();
    auto animation = environment.Load(Bytes(stream.begin(), stream.begin() + 15));
    ASSERT_EQ(animation->PendingLength(), 5);
    // Set up after the first 15 bytes are in, 10 of header and 5 of the block, so that its first
    // request is the buffer that joins those 5 to the new chunk.
    FailingAllocation gate(1);
    animation->FeedData(stream.data() + 15, static_cast<int32_t>(stream.size() - 15));
    EXPECT_EQ(gate.Count(), 1);
    EXPECT_EQ(environment.MemoryMessages(), 1);
    // The old tail survives because the joining buffer is asked for before the tail is given up.
    EXPECT_EQ(animation->PendingLength(), 5);
    EXPECT_FALSE(animation->IsDecoding());
    EXPECT_EQ(animation->FrameAt(1), nullptr);
}

TEST(AnimationMemory, PendingTailShortageLosesTheBytes) {
    PlayerEnvironment environment;
    const Bytes stream = SmallShortStream();
    auto animation = environment.Load(Bytes(stream.begin(), stream.begin() + 10));
    ASSERT_EQ(animation->PendingLength(), 0);
    FailingAllocation gate(1);
    // The header was used up exactly, so there is no tail to join. The first request is therefore
    // the copy of these 7 bytes, which hold no complete block, and its refusal leaves nothing
    // pending.
    animation->FeedData(stream.data() + 10, 7);
    EXPECT_EQ(gate.Count(), 1);
    EXPECT_EQ(environment.MemoryMessages(), 1);
    EXPECT_EQ(animation->PendingLength(), 0);
    EXPECT_FALSE(animation->IsDecoding());
}

TEST(AnimationMemory, HeaderBytesThatCannotBeKeptEndTheStream) {
    PlayerEnvironment environment;
    const Bytes stream = SmallShortStream();
    FailingAllocation gate(1);
    // Four bytes are less than the ten of a short header, so they can only be stored for later,
    // and storing them is what gets refused.
    Animation animation(stream.data(), 4, environment.window);
    EXPECT_EQ(environment.MemoryMessages(), 1);
    EXPECT_FALSE(animation.IsDecoding());
    animation.FeedData(stream.data() + 4, static_cast<int32_t>(stream.size() - 4));
    // Without its first four bytes the rest could not be read as a header, so it is ignored and
    // the tables stay empty.
    EXPECT_EQ(animation.FrameCount(), 0);
    EXPECT_EQ(environment.MemoryMessages(), 1);
}

} // namespace
