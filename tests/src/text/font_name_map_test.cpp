/*
 * Checks the table that turns font names from a stream into installed face names, and the size
 * rule that goes with Times. Most tests call MapFontName through Map, which supplies the output
 * buffer and returns face and size together. The last two tests call it directly, because they
 * look at the buffer itself or leave out one of the outputs.
 */
#include "src/text/font_name_map.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Mapped {
    std::string face;
    int16_t size = 0;
};

Mapped Map(const char* name, int16_t size) {
    char face[FaceNameBufferSize];
    // Filled with a visible character so that a missing terminator is not hidden by zero bytes
    // that happen to be there.
    std::memset(face, 'x', sizeof face);
    Mapped mapped;
    MapFontName(name, size, face, &mapped.size);
    mapped.face = face;
    return mapped;
}

struct NameCase {
    const char* name;
    const char* face;
};

class FontNames : public testing::TestWithParam<NameCase> {};

TEST_P(FontNames, MapToTheirFaceWithTheSizeUnchanged) {
    // 13 points is no step of the Times rule, so every row keeps it.
    Mapped mapped = Map(GetParam().name, 13);
    EXPECT_EQ(mapped.face, GetParam().face);
    EXPECT_EQ(mapped.size, 13);
}

// The lookup is exact in spelling, case and spaces, so the key Heltvetica gives Arial but
// Helvetica falls back to System. Courier New is a result and not a key, so mapping a name twice
// would lose its face.
INSTANTIATE_TEST_SUITE_P(
    Table, FontNames,
    testing::Values(NameCase{"Courier", "Courier New"}, NameCase{"Geneva", "MS Sans Serif"},
                    NameCase{"Heltvetica", "Arial"}, NameCase{"Monaco", "Terminal"},
                    NameCase{"New York", "MS Serif"}, NameCase{"Symbol", "Symbol"},
                    NameCase{"Times", "Times New Roman"},
                    // Spelled otherwise than a key: the system font.
                    NameCase{"Helvetica", "System"}, NameCase{"heltvetica", "System"},
                    NameCase{"TIMES", "System"}, NameCase{"Times ", "System"},
                    NameCase{" Times", "System"}, NameCase{"Time", "System"},
                    NameCase{"Timesx", "System"}, NameCase{"Newyork", "System"},
                    NameCase{"New  York", "System"}, NameCase{"Courier New", "System"},
                    NameCase{"Chicago", "System"}, NameCase{"", "System"}));

struct SizeCase {
    int16_t given;
    int16_t times;
};

class TimesSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(TimesSizes, FollowTheStepsAndKeepOtherSizes) {
    EXPECT_EQ(Map("Times", GetParam().given).size, GetParam().times);
    // The same size under any other name stays as it is.
    EXPECT_EQ(Map("Geneva", GetParam().given).size, GetParam().given);
    EXPECT_EQ(Map("Unknown", GetParam().given).size, GetParam().given);
}

// A call takes one step only: 12 becomes 14 and does not go on to 18. The last step is 24 to 30,
// and 30 itself stays.
INSTANTIATE_TEST_SUITE_P(Rule, TimesSizes,
                         testing::Values(SizeCase{12, 14}, SizeCase{14, 18}, SizeCase{18, 24},
                                         SizeCase{24, 30}, SizeCase{10, 10}, SizeCase{13, 13},
                                         SizeCase{30, 30}, SizeCase{0, 0}, SizeCase{-12, -12},
                                         SizeCase{INT16_MAX, INT16_MAX}));

TEST(FontNameMap, HoldsTheRowsInTheirOrder) {
    ASSERT_EQ(std::size(FontNameMap), 7u);
    const char* keys[] = {"Courier",  "Geneva", "Heltvetica", "Monaco",
                          "New York", "Symbol", "Times"};
    for (size_t i = 0; i < std::size(FontNameMap); ++i) {
        EXPECT_STREQ(FontNameMap[i].streamName, keys[i]) << "row " << i;
        // One side is made a std::string so that the text is compared and not two pointers.
        EXPECT_EQ(FontNameMap[i].sizeRule, std::string(keys[i]) == "Times"
                                               ? FontSizeRule::TimesSteps
                                               : FontSizeRule::Unchanged);
    }
}

TEST(MapFontName, NullNameMapsToTheSystemFont) {
    Mapped mapped = Map(nullptr, 9);
    EXPECT_EQ(mapped.face, "System");
    EXPECT_EQ(mapped.size, 9);
}

TEST(MapFontName, TerminatesTheFaceAndLeavesTheRestOfTheBuffer) {
    char face[FaceNameBufferSize];
    std::memset(face, 'x', sizeof face);
    int16_t size = 0;
    MapFontName("Geneva", 9, face, &size);
    EXPECT_STREQ(face, "MS Sans Serif");
    // The face has 13 characters and its terminator is at index 13, so index 14 must still hold
    // the filler: the copy does not pad the buffer.
    EXPECT_EQ(face[std::strlen("MS Sans Serif") + 1], 'x');
}

// Either output may be null without stopping the other from being written.
TEST(MapFontName, AcceptsMissingPlacesForItsResults) {
    int16_t size = 0;
    MapFontName("Times", 12, nullptr, &size);
    EXPECT_EQ(size, 14);
    char face[FaceNameBufferSize];
    MapFontName("Times", 12, face, nullptr);
    EXPECT_STREQ(face, "Times New Roman");
}

} // namespace
