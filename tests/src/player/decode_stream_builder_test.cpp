// The fixtures must produce the byte layouts the decoder is tested against.
#include "tests/src/player/stream_builder.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_stream;

TEST(StreamBuilder, ReproducesTheSmallShortFormStream) {
    Bytes stream =
        Concat({Header(Form::Short, {}),
                BlockBuilder(Form::Short).Frame(1).Place(1, 8, 4).Member(1).Rect({}).Build()});
    EXPECT_EQ(stream, SmallShortStream());
}

// The length word counts the body without itself: 0x27 is 39, and its own two bytes make 41.
TEST(StreamBuilder, LongFormHasTheLongHeaderAnd39ByteBody) {
    Bytes header = Header(Form::Long, {});
    const Bytes expected{0x27, 0x10, 0,    0,    0,    0,    0,    0,    0,    0,
                         0x00, 0x40, 0x00, 0x30, 0x01, 0x0A, 0x00, 0x01, 0x00, 0x01};
    EXPECT_EQ(header, expected);
    Bytes block = BlockBuilder(Form::Long).Frame(1).Place(1, 8, 4).Member(1).Rect({}).Build();
    ASSERT_EQ(block.size(), 41u);
    EXPECT_EQ(block[0], 0x00);
    EXPECT_EQ(block[1], 0x27);
}

// A fresh builder writes frame number 0, a count byte and a member count. That count is one byte
// in the short form and a word in the long form, giving bodies of 4 and 5 bytes. Frame number 0
// brings no sound word, even in the long form.
TEST(StreamBuilder, EmptyFrameRecordIsNumberAndCountByte) {
    EXPECT_EQ(BlockBuilder(Form::Short).Build(), (Bytes{0, 4, 0, 0, 0, 0}));
    EXPECT_EQ(BlockBuilder(Form::Long).Build(), (Bytes{0, 5, 0, 0, 0, 0, 0}));
}

} // namespace
