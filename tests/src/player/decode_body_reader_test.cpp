/*
 * Checks how a BodyReader walks through a block body given as a pointer and a length. Bytes,
 * big-endian words and skips share one position, and a step that does not fit sets the overrun
 * state and leaves the position where it was. Later reads then give 0, so a caller can read
 * several fields and ask Overran() once at the end.
 */
#include "src/stream/body_reader.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(BodyReader, ReadsBytesAndBigEndianWordsInOrder) {
    const std::vector<uint8_t> body{0x12, 0x34, 0x56, 0xFF};
    BodyReader reader(body.data(), static_cast<int32_t>(body.size()));
    EXPECT_EQ(reader.ReadByte(), 0x12);
    EXPECT_EQ(reader.ReadWord(), 0x3456);
    EXPECT_EQ(reader.Remaining(), 1);
    EXPECT_EQ(reader.ReadByte(), 0xFF);
    EXPECT_FALSE(reader.Overran());
    EXPECT_EQ(reader.Remaining(), 0);
}

TEST(BodyReader, OverrunIsStickyAndYieldsZeros) {
    const std::vector<uint8_t> body{0xAB, 0xCD, 0xEF};
    BodyReader reader(body.data(), 3);
    EXPECT_EQ(reader.ReadWord(), 0xABCD);
    // A word needs two bytes; only one is left, and it must not be taken either.
    EXPECT_EQ(reader.ReadWord(), 0);
    EXPECT_TRUE(reader.Overran());
    EXPECT_EQ(reader.ReadByte(), 0);
    EXPECT_EQ(reader.Remaining(), 1);
}

TEST(BodyReader, SkipsStayInsideTheBody) {
    struct Case {
        int32_t skip;
        int32_t take;
        bool overran;
    };
    // Skipping exactly to the end is no overrun, while 2 and then 3 reach byte 5 of 4. A negative
    // skip counts as an overrun and does not move back.
    for (const Case c : {Case{0, 4, false}, Case{1, 3, false}, Case{4, 0, false}, Case{2, 3, true},
                         Case{5, 0, true}, Case{-1, 0, true}}) {
        const std::vector<uint8_t> body{1, 2, 3, 4};
        BodyReader reader(body.data(), 4);
        reader.Skip(c.skip);
        const uint8_t* taken = reader.Here();
        reader.Skip(c.take);
        EXPECT_EQ(reader.Overran(), c.overran) << c.skip << " " << c.take;
        if (!c.overran) {
            EXPECT_EQ(taken, body.data() + c.skip);
            EXPECT_EQ(reader.Here(), body.data() + c.skip + c.take);
        }
    }
}

TEST(BodyReader, EmptyBodyOverrunsOnEveryRead) {
    // The length has to be checked before the pointer is used, as it is null here.
    BodyReader reader(nullptr, 0);
    EXPECT_EQ(reader.ReadWord(), 0);
    EXPECT_TRUE(reader.Overran());
    BodyReader second(nullptr, 0);
    EXPECT_EQ(second.ReadByte(), 0);
    EXPECT_TRUE(second.Overran());
}

} // namespace
