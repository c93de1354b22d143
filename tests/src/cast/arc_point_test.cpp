/*
 * Checks the point that ArcPointForAngle gives for a bounding rectangle and an angle in degrees,
 * where 0 is the middle of the top edge and angles grow clockwise. Every row runs through one
 * parameterised test, and the suites group the rows by the rule they pin down: quarter angles,
 * tangents, halving of odd or reversed sizes, and reduction of angles.
 */
#include "src/cast/arc_point.h"

#include <gtest/gtest.h>

namespace {

// One row of the tables. The angle has 16 bits with a sign, so rows can go to both ends, -32768
// and 32767. The expected y may lie far outside the bounds, as it is not clamped: 1 degree gives
// -2814.
struct ArcPointCase {
    win::RECT bounds;
    int16_t angle;
    win::POINT expected;
};

// Found by the test library through the argument's type, to describe a failing row by its input.
void PrintTo(const ArcPointCase& c, std::ostream* out) {
    *out << "bounds (" << c.bounds.left << ", " << c.bounds.top << ", " << c.bounds.right << ", "
         << c.bounds.bottom << ") angle " << c.angle;
}

class ArcPointTest : public testing::TestWithParam<ArcPointCase> {};

TEST_P(ArcPointTest, GivesThePointOfTheAngle) {
    const ArcPointCase& c = GetParam();
    win::POINT point = ArcPointForAngle(c.bounds, c.angle);
    EXPECT_EQ(point.x, c.expected.x);
    EXPECT_EQ(point.y, c.expected.y);
}

// Bounds (10, 20, 110, 80): half width 50, half height 30, centre (60, 50).
constexpr win::RECT Wide{10, 20, 110, 80};

// At 0 and 180 the tangent has no finite value, so these angles give the middle of the top and
// bottom edges, x = 10 + 50 = 60. At 90 and 270 the point is the middle of a side edge, y = 20 +
// 30 = 50.
INSTANTIATE_TEST_SUITE_P(ExactRows, ArcPointTest,
                         testing::Values(ArcPointCase{Wide, 0, {60, 20}},
                                         ArcPointCase{Wide, 90, {110, 50}},
                                         ArcPointCase{Wide, 180, {60, 80}},
                                         ArcPointCase{Wide, 270, {10, 50}}));

// y = 50 - 50 tan(90 - a) on the right edge, 50 + 50 tan(270 - a) on the left, each
// truncated toward zero: tan 30 = 0.57735, tan 60 = 1.73205, tan 70 = 2.74748, tan 80 = 5.67128.
INSTANTIATE_TEST_SUITE_P(
    Tangent, ArcPointTest,
    testing::Values(ArcPointCase{Wide, 60, {110, 21}},   // 50 - 28.87
                    ArcPointCase{Wide, 30, {110, -36}},  // 50 - 86.60, not -37
                    ArcPointCase{Wide, 120, {110, 78}},  // 50 + 28.87
                    ArcPointCase{Wide, 150, {110, 136}}, // 50 + 86.60
                    ArcPointCase{Wide, 200, {10, 187}},  // 50 + 137.37
                    ArcPointCase{Wide, 240, {10, 78}},   // 50 + 28.87
                    ArcPointCase{Wide, 300, {10, 21}},   // 50 - 28.87
                    ArcPointCase{Wide, 350, {10, -233}}, // 50 - 283.56, not -234
                    ArcPointCase{Wide, 1, {110, -2814}}, // 50 - 50 tan 89 = 50 - 2864.49
                    ArcPointCase{Wide, 179, {110, 2914}}));

// Odd and reversed sizes halve with truncation toward zero.
INSTANTIATE_TEST_SUITE_P(Halves, ArcPointTest,
                         testing::Values(ArcPointCase{{0, 0, 7, 5}, 0, {3, 0}},
                                         ArcPointCase{{0, 0, 7, 5}, 90, {7, 2}},
                                         ArcPointCase{{10, 10, 3, 3}, 0, {7, 10}},
                                         ArcPointCase{{10, 10, 3, 3}, 270, {10, 7}},
                                         ArcPointCase{{5, 5, 5, 5}, 180, {5, 5}}));

// Angles outside 0 to 359 are reduced modulo 360.
INSTANTIATE_TEST_SUITE_P(
    Reduced, ArcPointTest,
    testing::Values(ArcPointCase{Wide, 360, {60, 20}}, ArcPointCase{Wide, -360, {60, 20}},
                    ArcPointCase{Wide, 450, {110, 50}}, ArcPointCase{Wide, -90, {10, 50}},
                    ArcPointCase{Wide, -300, {110, 21}}, ArcPointCase{Wide, 420, {110, 21}},
                    // -32768 is 352: 50 + 50 tan(-82) = 50 - 355.77.
                    ArcPointCase{Wide, -32768, {10, -305}},
                    // 32767 is 7: 50 - 50 tan 83 = 50 - 407.22.
                    ArcPointCase{Wide, 32767, {110, -357}}));

} // namespace
