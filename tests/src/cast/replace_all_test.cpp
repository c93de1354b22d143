/*
 * Checks the in-place string replacement: its results in a tightly sized buffer, its refusals, and
 * one long run of line ends. Table cases share a single parameterised test, while the separate
 * tests cover a result that is too long, a buffer without a terminating zero, a null buffer and a
 * capacity of 0.
 */
#include "src/cast/replace_all.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct ReplaceCase {
    std::string text;
    std::string search;
    std::string replacement;
    std::string expected;
};

// PrintToString shows a carriage return as an escape, so a failing case stays readable.
void PrintTo(const ReplaceCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.text) << " " << testing::PrintToString(c.search) << " -> "
         << testing::PrintToString(c.replacement);
}

class ReplaceAllTest : public testing::TestWithParam<ReplaceCase> {};

// Every case runs in a buffer of exactly the size of the result and its terminating zero.
TEST_P(ReplaceAllTest, ReplacesEveryOccurrenceInABufferJustLargeEnough) {
    const ReplaceCase& c = GetParam();
    // The original text must fit as well as the result. For "x\r\ny\r\n", which shrinks from 6
    // characters to 4, the capacity is 7.
    size_t capacity = std::max(c.text.size(), c.expected.size()) + 1;
    std::vector<char> buffer(capacity, 'x');
    std::memcpy(buffer.data(), c.text.c_str(), c.text.size() + 1);
    // True is expected even where there is nothing to replace: an empty text, a text without a
    // match and an empty search string all come back unchanged.
    EXPECT_TRUE(ReplaceAll(buffer.data(), capacity, c.search, c.replacement));
    EXPECT_EQ(std::string(buffer.data()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, ReplaceAllTest,
                         testing::Values(ReplaceCase{"abc\rdef", "\r", "\r\n", "abc\r\ndef"},
                                         ReplaceCase{"\r\r\r", "\r", "\r\n", "\r\n\r\n\r\n"},
                                         ReplaceCase{"\rab\r", "\r", "\r\n", "\r\nab\r\n"},
                                         ReplaceCase{"", "\r", "\r\n", ""},
                                         ReplaceCase{"no line end", "\r", "\r\n", "no line end"},
                                         ReplaceCase{"a\r\nb", "\r", "\r\n", "a\r\n\nb"}));

// The search resumes behind the inserted text, so a replacement that contains the search
// string is not searched again, and occurrences do not overlap.
INSTANTIATE_TEST_SUITE_P(Others, ReplaceAllTest,
                         testing::Values(ReplaceCase{"aaa", "a", "aa", "aaaaaa"},
                                         ReplaceCase{"aaaa", "aa", "b", "bb"},
                                         ReplaceCase{"aaa", "aa", "xyz", "xyza"},
                                         ReplaceCase{"x\r\ny\r\n", "\r\n", "\n", "x\ny\n"},
                                         ReplaceCase{"abcabc", "b", "", "acac"},
                                         ReplaceCase{"abc", "", "zz", "abc"}));

// The first line end alone could be doubled within the 8 bytes, as 7 characters and the zero.
// Comparing the contents therefore also catches a replacement that gives up halfway.
TEST(ReplaceAll, LeavesTheBufferAsItWasWhenTheResultWouldNotFit) {
    char buffer[8] = "ab\rc\rd"; // 6 characters; the result needs 9 bytes
    EXPECT_FALSE(ReplaceAll(buffer, sizeof buffer, "\r", "\r\n"));
    EXPECT_STREQ(buffer, "ab\rc\rd");
}

TEST(ReplaceAll, RefusesABufferWithoutItsTerminatingZero) {
    char buffer[4] = {'a', '\r', 'b', 'c'};
    // There is no zero within the 4 bytes, so the comparison below passes the length explicitly.
    EXPECT_FALSE(ReplaceAll(buffer, sizeof buffer, "\r", "\r\n"));
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string("a\rbc"));
    EXPECT_FALSE(ReplaceAll(nullptr, 10, "\r", "\r\n"));
    EXPECT_FALSE(ReplaceAll(buffer, 0, "\r", "\r\n"));
}

TEST(ReplaceAll, DoublesALongRunOfLineEndsInTheBufferTheTextCastAllocates) {
    std::string text(20000, '\r');
    // 20000 line ends become 40000 characters, which with the terminating zero fill the 40001
    // bytes exactly.
    std::vector<char> buffer(2 * text.size() + 1, 'x');
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    ASSERT_TRUE(ReplaceAll(buffer.data(), buffer.size(), "\r", "\r\n"));
    std::string expected;
    for (size_t i = 0; i < text.size(); ++i) {
        expected += "\r\n";
    }
    EXPECT_EQ(std::string(buffer.data()), expected);
}

} // namespace
