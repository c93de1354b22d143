// An Animation built from streams in either form, whole or cut into chunks of any size.
#include "src/imaging/colour_table.h"
#include "src/player/animation.h"
#include "tests/src/player/player_environment.h"
#include "tests/src/player/stream_builder.h"
#include "tests/src/player/table_dump.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace {

using namespace testing_stream;
using testing_player::PlayerEnvironment;

// Takes the header by value and returns it with the bytes of each block appended in list order.
// Nothing checks the blocks against the counts in the header.
Bytes WithBlocks(Bytes stream, std::initializer_list<BlockBuilder> blocks) {
    for (const BlockBuilder& block : blocks) {
        Bytes bytes = block.Build();
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    return stream;
}

// A stream with every kind of record in several blocks of different sizes.
Bytes RichStream(Form form) {
    // Frames and members do not arrive in step: frame 2 places member 3 one block before that
    // member comes, and no block starts a frame 4. Member 1 comes twice, first 64 by 64 with a
    // polygon and a rectangle, then 8 by 8 with an oval, so a later record meets an earlier one of
    // the same number.
    HeaderFields h;
    h.width = 120;
    h.height = 90;
    h.backgroundIndex = 37;
    h.frameRate = 12;
    h.castCount = 4;
    h.frameCount = 6;
    h.loop = 1;
    ObjectFields f{3, 4, 50, 40, 1, 2, 3, 4, 33, 12, 3};
    return WithBlocks(Header(form, h),
                      {
                          BlockBuilder(form)
                              .Frame(1, 4)
                              .Place(1, 0, 0)
                              .Place(2, 30, -5)
                              .Member(1, 64, 64)
                              .Polygon(f, {{0, 0}, {60, 2}, {30, 50}})
                              .Rect(f)
                              .Member(2, 100, 20)
                              .Text(f, 5, 3, 14, 1, "Times New Roman", "one\rtwo"),
                          BlockBuilder(form).Frame(2).Repeat().Repeat().Place(3, 7, 7),
                          BlockBuilder(form)
                              .Member(3, 256, 256)
                              .Arc(f, 90, 0)
                              .RoundRect(f, 8, 4)
                              .Skipped(7, "comment")
                              .Skipped(9)
                              .Line(f)
                              .Oval(f),
                          BlockBuilder(form).Frame(3).Place(4, 1, 1).Member(4, 1, 1),
                          BlockBuilder(form).Frame(5, 2).Repeat(),
                          BlockBuilder(form).Frame(6).Place(1, 100, 80).Member(1, 8, 8).Oval(f),
                      });
}

TEST(AnimationDecode, SmallShortStreamDecodesToOneFrameAndOneMember) {
    PlayerEnvironment environment;
    auto animation = environment.Load(SmallShortStream());
    // The dump is compared as exact text, so a change to its format breaks this test as well.
    // "1@8,4" is member 1 placed at (8, 4), and "pending 0" says that the last block ended exactly
    // where the stream does.
    EXPECT_EQ(DumpTables(*animation),
              "version 0 bounds 64x48 rate 10 frames 1 casts 1 pending 0\n"
              "frame 1 sound 0 placements 1: 1@8,4\n"
              "member 1 16x16 objects 1\n"
              "    kind 3 bounds 0,0,15,15 fill 0/1 pen 2/3 patterns 12/255 size 1\n");
    EXPECT_EQ(animation->BackgroundColour(), ColourFromIndex(0));
    EXPECT_FALSE(animation->IsLooping());
    EXPECT_FALSE(animation->IsHolding());
    EXPECT_EQ(environment.presenter.shown.size(), 0u);
}

TEST(AnimationDecode, BundledExampleIsTheSmallShortStream) {
    // Binary mode matters on Windows, where text mode would turn CR LF pairs into LF and alter the
    // bytes.
    std::ifstream file(QVN_EXAMPLES_DIR "/hello.qvn", std::ios::binary);
    ASSERT_TRUE(file);
    // The extra parentheses round the first iterator keep this line from being parsed as the
    // declaration of a function.
    const Bytes example((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(example, SmallShortStream());
}

TEST(AnimationDecode, LongFormOfTheSmallStreamDecodesToTheSameRecords) {
    PlayerEnvironment environment;
    const Bytes longForm =
        WithBlocks(Header(Form::Long, {}),
                   {BlockBuilder(Form::Long).Frame(1).Place(1, 8, 4).Member(1).Rect({})});
    // The long header takes 20 bytes, the length word of the block 2 and its records 39.
    ASSERT_EQ(longForm.size(), 20u + 2u + 39u);
    auto longAnimation = environment.Load(longForm);
    auto shortAnimation = environment.Load(SmallShortStream());
    EXPECT_EQ(longAnimation->Version(), 10000);
    // DumpRecords is used because the full dumps must differ: the version is 10000 in the long
    // form and 0 in the short one.
    EXPECT_EQ(DumpRecords(*longAnimation), DumpRecords(*shortAnimation));
}

TEST(AnimationDecode, EveryChunkSizeGivesTheSameTablesAsOneChunk) {
    PlayerEnvironment environment;
    for (Form form : {Form::Short, Form::Long}) {
        const Bytes stream = RichStream(form);
        const std::string whole = DumpTables(*environment.Load(stream));
        // Without this check, a decoder that stored nothing would pass, as one empty dump equals
        // another.
        ASSERT_NE(whole.find("member 3"), std::string::npos);
        // A chunk size of 1 puts a boundary after every byte, so the header, the length words and
        // each record are all cut. The last size is the whole stream again, as one chunk.
        for (size_t chunk = 1; chunk <= stream.size(); ++chunk) {
            EXPECT_EQ(DumpTables(*environment.Load(stream, chunk)), whole) << chunk;
        }
    }
    EXPECT_EQ(environment.presenter.shown.size(), 0u);
}

TEST(AnimationDecode, FirstChunkShorterThanTheHeaderWaitsForTheRest) {
    PlayerEnvironment environment;
    for (Form form : {Form::Short, Form::Long}) {
        const Bytes stream = RichStream(form);
        const size_t headerLength = form == Form::Long ? 20 : 10;
        // Starts at 0, so an animation built from no bytes at all is covered too.
        for (size_t first = 0; first < headerLength; ++first) {
            // Built directly, not through Load, so that it holds just these bytes and the test can
            // look at it before the rest comes.
            Animation animation(stream.data(), static_cast<int32_t>(first), environment.window);
            animation.ResetPlayback();
            EXPECT_EQ(animation.FrameCount(), 0);
            EXPECT_EQ(animation.CastCount(), 0);
            // Every byte of an unfinished header is kept, and the tables stay empty until their
            // sizes can be read.
            EXPECT_EQ(animation.PendingLength(), static_cast<int32_t>(first));
            EXPECT_TRUE(animation.IsDecoding());
            EXPECT_EQ(animation.AdvanceFrame(animation.GetBounds()), 0);
            // The rest arrives in two chunks, the first of which may still end inside the
            // header.
            const size_t middle = first + (stream.size() - first) / 3;
            // Both calls continue at the exact offset where the last one ended, since FeedData
            // joins what it gets to the bytes already pending.
            animation.FeedData(stream.data() + first, static_cast<int32_t>(middle - first));
            animation.FeedData(stream.data() + middle,
                               static_cast<int32_t>(stream.size() - middle));
            EXPECT_EQ(DumpTables(animation), DumpTables(*environment.Load(stream))) << first;
        }
    }
}

TEST(AnimationDecode, ChunkEndingInsideALengthWordKeepsThatByte) {
    PlayerEnvironment environment;
    const Bytes stream = SmallShortStream();
    // The short header takes 10 bytes, so 11 bytes leave the first half of the length word
    // pending. The twelfth completes the word, but both bytes stay pending because the block
    // itself has not come yet.
    auto animation = environment.Load(Bytes(stream.begin(), stream.begin() + 11));
    EXPECT_EQ(animation->PendingLength(), 1);
    animation->FeedData(stream.data() + 11, 1);
    EXPECT_EQ(animation->PendingLength(), 2);
    EXPECT_EQ(animation->FrameAt(1), nullptr);
    animation->FeedData(stream.data() + 12, static_cast<int32_t>(stream.size() - 12));
    EXPECT_EQ(animation->PendingLength(), 0);
    EXPECT_NE(animation->FrameAt(1), nullptr);
    EXPECT_NE(animation->CastAt(1), nullptr);
}

TEST(AnimationDecode, ChunkWithSeveralBlocksDecodesThemAllAndHoldsTheStartOfTheNext) {
    PlayerEnvironment environment;
    HeaderFields h;
    h.frameCount = 3;
    Bytes stream = WithBlocks(Header(Form::Short, h), {
                                                          BlockBuilder(Form::Short).Frame(1),
                                                          BlockBuilder(Form::Short).Frame(2),
                                                      });
    const Bytes third = BlockBuilder(Form::Short).Frame(3).Place(1, 0, 0).Build();
    // Six bytes are the length word and the first four bytes of the records, so the length of the
    // third block is known but the block is incomplete.
    stream.insert(stream.end(), third.begin(), third.begin() + 6);
    auto animation = environment.Load(stream);
    EXPECT_NE(animation->FrameAt(1), nullptr);
    EXPECT_NE(animation->FrameAt(2), nullptr);
    EXPECT_EQ(animation->FrameAt(3), nullptr);
    EXPECT_EQ(animation->PendingLength(), 6);
    animation->FeedData(third.data() + 6, static_cast<int32_t>(third.size() - 6));
    EXPECT_NE(animation->FrameAt(3), nullptr);
    EXPECT_EQ(animation->PendingLength(), 0);
}

TEST(AnimationDecode, DamagedBlockLengthStopsDecodingForGood) {
    PlayerEnvironment environment;
    HeaderFields h;
    h.frameCount = 3;
    Bytes stream = WithBlocks(Header(Form::Short, h), {BlockBuilder(Form::Short).Frame(1)});
    // As a signed 16-bit number 0x9000 is -28672. The decoder stops at once and drops the three
    // bytes; it does not wait for 36864 more.
    PutWord(stream, 0x9000);
    stream.push_back(0);
    auto animation = environment.Load(stream);
    EXPECT_NE(animation->FrameAt(1), nullptr);
    EXPECT_FALSE(animation->IsDecoding());
    EXPECT_EQ(animation->PendingLength(), 0);
    // Later chunks are not read as blocks, however well-formed they look.
    const Bytes later = BlockBuilder(Form::Short).Frame(2).Build();
    animation->FeedData(later.data(), static_cast<int32_t>(later.size()));
    EXPECT_EQ(animation->FrameAt(2), nullptr);
    // Damage ends decoding silently, whereas a memory shortage shows a message.
    EXPECT_EQ(environment.presenter.shown.size(), 0u);
}

TEST(AnimationDecode, EmptyTablesPlayNothing) {
    PlayerEnvironment environment;
    // As signed 16-bit numbers 0x8000 and 0xFFFF are -32768 and -1, and such counts give empty
    // tables just as 0 does.
    for (int count : {0, 0x8000, 0xFFFF}) {
        HeaderFields h;
        h.castCount = count;
        h.frameCount = count;
        auto animation = environment.Load(Header(Form::Short, h));
        EXPECT_EQ(animation->FrameCount(), 0);
        EXPECT_EQ(animation->CastCount(), 0);
        // An empty table is not damage: the stream remains open.
        EXPECT_TRUE(animation->IsDecoding());
        // 7 is a marker. With no frame to play, AdvanceFrame returns 0 and must leave the caller's
        // variable as it was.
        int16_t drawn = 7;
        EXPECT_EQ(animation->AdvanceFrame(animation->GetBounds(), &drawn), 0);
        EXPECT_EQ(drawn, 7);
        // A frame number outside the table counts as done and gives 1; a result of 0 would mean a
        // frame that could not be drawn.
        EXPECT_EQ(animation->RenderFrame(1, animation->GetBounds()), 1);
    }
}

TEST(AnimationDecode, LaterChunksOfLengthZeroOrLessChangeNothing) {
    PlayerEnvironment environment;
    const Bytes stream = SmallShortStream();
    // Ten bytes past the header leave part of the block pending. The dump includes the pending
    // length, so a byte wrongly taken in or dropped would show.
    auto animation = environment.Load(Bytes(stream.begin(), stream.begin() + 20));
    const std::string before = DumpTables(*animation);
    animation->FeedData(stream.data() + 20, 0);
    animation->FeedData(stream.data() + 20, -5);
    // A null pointer is ignored even with a positive length.
    animation->FeedData(nullptr, 4);
    EXPECT_EQ(DumpTables(*animation), before);
}

} // namespace
