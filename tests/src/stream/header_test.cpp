/*
 * Checks the decoding of a stream header from big-endian bytes, in its ten-byte and its
 * twenty-byte form. Most tests copy one of the two example arrays, patch single bytes and pass the
 * result through Decode, which calls DecodeStreamHeader. The result holds a header that may be
 * absent and the length the decoder needs, so most tests assert that the header is there before
 * they look inside. The parameterised suites each vary one kind of field through a table of cases.
 * No state passes between the tests, so their order does not matter.
 */
#include "src/stream/header.h"

#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The header of the smallest complete example stream: one frame placing one 16 x 16 member
// at (8, 4) on a 64 x 48 animation, and the same header in the long form.
constexpr std::array<uint8_t, 10> ExampleShortHeader = {0x00, 0x40, 0x00, 0x30, 0x01,
                                                        0x0A, 0x00, 0x01, 0x00, 0x01};
// Bytes 0 and 1 are 0x2710, which is 10000, the least first word that selects the long form. Bytes
// 2 and 3 are the loop and hold flags, bytes 4 to 9 are ignored, and the ten bytes from offset 10
// repeat the short header.
constexpr std::array<uint8_t, 20> ExampleLongHeader = {0x27, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                       0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x30,
                                                       0x01, 0x0A, 0x00, 0x01, 0x00, 0x01};

// Decodes from a buffer of exactly the given bytes, so that any read past them is caught.
HeaderDecodeResult Decode(const std::vector<uint8_t>& bytes) {
    // A vector that has grown, as in the test with bytes behind the header, may own spare capacity
    // that would hide an overrun. A fresh copy normally has none.
    std::vector<uint8_t> exact(bytes);
    // data() of an empty vector may or may not be null, so the empty case passes null explicitly.
    return DecodeStreamHeader(exact.empty() ? nullptr : exact.data(),
                              static_cast<int32_t>(exact.size()));
}

// Gives the tests a copy they can patch, cut or lengthen while the constant stays as it is.
template <std::size_t N> std::vector<uint8_t> Vector(const std::array<uint8_t, N>& bytes) {
    return {bytes.begin(), bytes.end()};
}

struct WordCase {
    uint8_t high;
    uint8_t low;
    uint16_t value;
};

class ReadWord : public testing::TestWithParam<WordCase> {};

TEST_P(ReadWord, IsHighByteFirst) {
    const uint8_t bytes[2] = {GetParam().high, GetParam().low};
    EXPECT_EQ(ReadWordBE(bytes), GetParam().value);
}

// 0x12, 0x34 tells the two byte orders apart. The rows from 0x80 up show that the high byte is not
// sign-extended: 0x80 * 256 is 32768, not a negative number.
INSTANTIATE_TEST_SUITE_P(Words, ReadWord,
                         testing::Values(WordCase{0x00, 0x00, 0}, WordCase{0x00, 0x01, 1},
                                         WordCase{0x01, 0x00, 256}, WordCase{0x12, 0x34, 0x1234},
                                         WordCase{0x27, 0x10, 10000}, WordCase{0x80, 0x00, 32768},
                                         WordCase{0xFF, 0xFE, 0xFFFE}));

// The parameterised suite is registered as Words/ReadWord, so this plain test can use the same
// suite name.
TEST(ReadWord, ReadsOnlyTheTwoBytesItIsGiven) {
    const uint8_t bytes[4] = {0xAB, 0xCD, 0xEF, 0x01};
    EXPECT_EQ(ReadWordBE(bytes + 1), 0xCDEF);
    EXPECT_EQ(ReadWordBE(bytes + 2), 0xEF01);
}

struct FirstWordCase {
    uint16_t firstWord;
    HeaderForm form;
    int16_t version;
    int16_t width;
};

class FirstWord : public testing::TestWithParam<FirstWordCase> {};

TEST_P(FirstWord, SelectsTheFormBySignedComparisonWith10000) {
    // Twenty bytes are enough for either form. When the first word selects the short form, the
    // last ten, with the 300 in them, are only trailing bytes.
    std::vector<uint8_t> bytes(20, 0);
    bytes[0] = static_cast<uint8_t>(GetParam().firstWord >> 8);
    bytes[1] = static_cast<uint8_t>(GetParam().firstWord);
    bytes[10] = 0x01; // the long form's width: 300
    bytes[11] = 0x2C;
    HeaderDecodeResult result = Decode(bytes);
    ASSERT_TRUE(result.header);
    EXPECT_EQ(result.header->form, GetParam().form);
    EXPECT_EQ(result.header->version, GetParam().version);
    EXPECT_EQ(result.header->width, GetParam().width);
    EXPECT_EQ(result.header->Length(), GetParam().form == HeaderForm::Long ? 20 : 10);
    EXPECT_EQ(FormOfFirstWord(GetParam().firstWord), GetParam().form);
}

// The forms change between 9999 and 10000. From 32768 on the sign bit is set: 40000 is read as
// 40000 - 65536 = -25536, which is below 10000, so it selects the short form and is kept as a
// negative width.
INSTANTIATE_TEST_SUITE_P(Words, FirstWord,
                         testing::Values(FirstWordCase{0, HeaderForm::Short, 0, 0},
                                         FirstWordCase{640, HeaderForm::Short, 0, 640},
                                         FirstWordCase{9999, HeaderForm::Short, 0, 9999},
                                         FirstWordCase{10000, HeaderForm::Long, 10000, 300},
                                         FirstWordCase{10001, HeaderForm::Long, 10001, 300},
                                         FirstWordCase{32767, HeaderForm::Long, 32767, 300},
                                         FirstWordCase{32768, HeaderForm::Short, 0, -32768},
                                         FirstWordCase{40000, HeaderForm::Short, 0, -25536},
                                         FirstWordCase{65535, HeaderForm::Short, 0, -1}));

TEST(Header, ExampleShortFormDecodes) {
    HeaderDecodeResult result = Decode(Vector(ExampleShortHeader));
    ASSERT_TRUE(result.header);
    const StreamHeader& header = *result.header;
    EXPECT_EQ(header.form, HeaderForm::Short);
    EXPECT_EQ(header.version, 0);
    EXPECT_FALSE(header.Loops());
    EXPECT_FALSE(header.Holds());
    EXPECT_EQ(header.width, 64);
    EXPECT_EQ(header.height, 48);
    // Stored byte 1 means index 0, and a rate of 10 gives 1000 / 10 = 100 ms for each frame.
    EXPECT_EQ(header.backgroundByte, 1);
    EXPECT_EQ(header.BackgroundIndex(), 0);
    EXPECT_EQ(header.frameRate, 10);
    EXPECT_EQ(header.FrameInterval(), 100u);
    EXPECT_EQ(header.castCount, 1);
    EXPECT_EQ(header.frameCount, 1);
    EXPECT_EQ(header.Length(), 10);
    EXPECT_EQ(result.neededLength, 10);
}

TEST(Header, ExampleLongFormDecodesToTheSameValues) {
    HeaderDecodeResult longResult = Decode(Vector(ExampleLongHeader));
    HeaderDecodeResult shortResult = Decode(Vector(ExampleShortHeader));
    ASSERT_TRUE(longResult.header && shortResult.header);
    EXPECT_EQ(longResult.header->form, HeaderForm::Long);
    EXPECT_EQ(longResult.header->version, 10000);
    EXPECT_EQ(longResult.header->Length(), 20);
    EXPECT_EQ(longResult.neededLength, 20);
    // With both flags clear it differs from the short form only in its form and version.
    StreamHeader asShort = *longResult.header;
    asShort.form = HeaderForm::Short;
    asShort.version = 0;
    EXPECT_EQ(asShort, *shortResult.header);
}

TEST(Header, LongFormFlagsAreKeptAndTestedForNonZero) {
    std::vector<uint8_t> bytes = Vector(ExampleLongHeader);
    // Neither value is 1, so a comparison with 1 would miss both. 0x80 also shows that the flag is
    // kept unsigned, since a signed byte would read as -128.
    bytes[2] = 0x80;
    bytes[3] = 0x02;
    HeaderDecodeResult result = Decode(bytes);
    ASSERT_TRUE(result.header);
    EXPECT_EQ(result.header->loopFlag, 0x80);
    EXPECT_EQ(result.header->holdFlag, 0x02);
    EXPECT_TRUE(result.header->Loops());
    EXPECT_TRUE(result.header->Holds());
    // Clearing one flag must leave the other set, so a mix-up of the two offsets would show.
    bytes[2] = 0;
    result = Decode(bytes);
    ASSERT_TRUE(result.header);
    EXPECT_FALSE(result.header->Loops());
    EXPECT_TRUE(result.header->Holds());
}

TEST(Header, ReservedBytesOfTheLongFormAreIgnored) {
    StreamHeader reference = *Decode(Vector(ExampleLongHeader)).header;
    // Offsets 4 to 9 lie between the flags and the width. Whole headers are compared, so a
    // reserved byte leaking into any compared field fails the test.
    for (std::size_t offset = 4; offset <= 9; ++offset) {
        for (uint8_t value : {uint8_t{0x01}, uint8_t{0x5A}, uint8_t{0x80}, uint8_t{0xFF}}) {
            std::vector<uint8_t> bytes = Vector(ExampleLongHeader);
            bytes[offset] = value;
            HeaderDecodeResult result = Decode(bytes);
            ASSERT_TRUE(result.header);
            // The unary plus promotes the byte to int, so the message prints a number and not a
            // character.
            EXPECT_EQ(*result.header, reference) << "offset " << offset << " value " << +value;
        }
    }
}

TEST(Header, BytesBehindTheHeaderAreNotPartOfIt) {
    std::vector<uint8_t> bytes = Vector(ExampleShortHeader);
    StreamHeader alone = *Decode(bytes).header;
    // Fourteen bytes are more than the short form needs and fewer than the long form needs. The
    // first word, 0x0040, decides the form, not the buffer's length.
    bytes.insert(bytes.end(), {0xFF, 0xFF, 0x12, 0x34});
    EXPECT_EQ(*Decode(bytes).header, alone);
}

struct BackgroundCase {
    uint8_t stored;
    uint8_t index;
};

class Background : public testing::TestWithParam<BackgroundCase> {};

TEST_P(Background, StoredByteIsIndexPlusOne) {
    std::vector<uint8_t> bytes = Vector(ExampleShortHeader);
    bytes[4] = GetParam().stored;
    HeaderDecodeResult result = Decode(bytes);
    ASSERT_TRUE(result.header);
    EXPECT_EQ(result.header->backgroundByte, GetParam().stored);
    EXPECT_EQ(result.header->BackgroundIndex(), GetParam().index);
    EXPECT_EQ(ColourIndexFromByte(GetParam().stored), GetParam().index);
}

// The index is the stored byte minus one in eight bits, so 216 gives 215 and 0 wraps round to 255.
INSTANTIATE_TEST_SUITE_P(Bytes, Background,
                         testing::Values(BackgroundCase{0, 255}, BackgroundCase{1, 0},
                                         BackgroundCase{2, 1}, BackgroundCase{216, 215},
                                         BackgroundCase{255, 254}));

TEST(Header, ShortChunksAreNeverReadPastAndSayWhatTheyNeed) {
    for (const std::vector<uint8_t>& full :
         {Vector(ExampleShortHeader), Vector(ExampleLongHeader)}) {
        int32_t headerLength = full.size() == 20 ? 20 : 10;
        // Tries each cut from empty to one byte short. With one byte both examples report 10; with
        // two, the long one already reports 20, because 0x2710 can be read.
        for (std::size_t length = 0; length < full.size(); ++length) {
            HeaderDecodeResult result = Decode(
                std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(length)));
            EXPECT_FALSE(result.header) << length;
            // Before the first word is complete, only the least header length is known.
            EXPECT_EQ(result.neededLength, length < 2 ? 10 : headerLength) << length;
        }
        EXPECT_TRUE(Decode(full).header);
    }
}

TEST(Header, NullOrNegativeLengthGivesNoHeader) {
    EXPECT_FALSE(DecodeStreamHeader(nullptr, 20).header);
    EXPECT_FALSE(DecodeStreamHeader(ExampleShortHeader.data(), -1).header);
    // INT32_MIN has no positive counterpart in 32 bits, so a decoder that negated the length would
    // fail here.
    EXPECT_FALSE(DecodeStreamHeader(ExampleShortHeader.data(), INT32_MIN).header);
    EXPECT_EQ(DecodeStreamHeader(ExampleShortHeader.data(), -5).neededLength, 10);
}

struct RateCase {
    uint8_t rate;
    uint32_t interval;
};

class FrameRate : public testing::TestWithParam<RateCase> {};

TEST_P(FrameRate, IntervalIsWholeMilliseconds) {
    EXPECT_EQ(FrameIntervalForRate(GetParam().rate), GetParam().interval);
    std::vector<uint8_t> bytes = Vector(ExampleShortHeader);
    bytes[5] = GetParam().rate;
    EXPECT_EQ(Decode(bytes).header->FrameInterval(), GetParam().interval);
}

// The interval is 1000 / rate rounded down: 1000 / 7 is 142.86 and gives 142, 1000 / 24 gives 41.
// Rate 0 must not divide by zero; it gives 1000, the same as rate 1.
INSTANTIATE_TEST_SUITE_P(Rates, FrameRate,
                         testing::Values(RateCase{1, 1000}, RateCase{3, 333}, RateCase{7, 142},
                                         RateCase{10, 100}, RateCase{24, 41}, RateCase{255, 3},
                                         RateCase{0, 1000}));

struct CountCase {
    uint8_t high;
    uint8_t low;
    int16_t raw;
    int32_t tableSize;
};

class Counts : public testing::TestWithParam<CountCase> {};

TEST_P(Counts, KeepTheirRawValueAndNeverGiveANegativeTable) {
    std::vector<uint8_t> bytes = Vector(ExampleShortHeader);
    bytes[6] = GetParam().high;
    bytes[7] = GetParam().low;
    bytes[8] = GetParam().high;
    bytes[9] = GetParam().low;
    HeaderDecodeResult result = Decode(bytes);
    ASSERT_TRUE(result.header);
    EXPECT_EQ(result.header->castCount, GetParam().raw);
    EXPECT_EQ(result.header->frameCount, GetParam().raw);
    EXPECT_EQ(result.header->CastTableSize(), GetParam().tableSize);
    EXPECT_EQ(result.header->FrameTableSize(), GetParam().tableSize);
}

// Counts are signed words: 0x8000 is kept as -32768 and 0xFFFF as -1, while the table size stops
// at 0, so nothing sized by it can become negative.
INSTANTIATE_TEST_SUITE_P(Words, Counts,
                         testing::Values(CountCase{0x00, 0x00, 0, 0}, CountCase{0x00, 0x01, 1, 1},
                                         CountCase{0x01, 0x00, 256, 256},
                                         CountCase{0x7F, 0xFF, 32767, 32767},
                                         CountCase{0x80, 0x00, -32768, 0},
                                         CountCase{0xFF, 0xFF, -1, 0}));

} // namespace
