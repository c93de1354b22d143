/*
 * Checks the 256-entry colour table both at compile time and at run time. Single entries are
 * compared with literal values, then sweeps over the whole table check the rules that tie entries
 * together: which indices are reserved, what the flag byte holds and which colours may repeat.
 * ColourFromIndex and ReservedColourMask are checked against each other, so a change to one
 * without the other fails here.
 */
#include "src/imaging/colour_table.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace {

// The table is complete when the program is compiled.
static_assert(ColourFromIndex(1) == 0x02CCFFFF);
// A COLORREF holds red in its lowest byte, then green, then blue, so this entry is a pure red of
// 0xEE under the flag byte 0x02.
static_assert(ColourFromIndex(215) == 0x020000EE);
static_assert(ReservedColourMask[37] && !ReservedColourMask[38]);

// An index as a caller would pass it, with all 16 bits, and the complete expected value including
// the flag byte.
struct LookupCase {
    uint16_t index;
    win::COLORREF colour;
};

class Lookup : public testing::TestWithParam<LookupCase> {};

TEST_P(Lookup, GivesTheTableEntryWithItsFlagByte) {
    EXPECT_EQ(ColourFromIndex(GetParam().index), GetParam().colour)
        << std::hex << "index 0x" << GetParam().index;
}

// In the cube blue changes fastest, green every 6 entries and red every 36, each going down from
// 0xFF in steps of 0x33. Index 100 is 2 * 36 + 4 * 6 + 4, so red is 0x99 and green and blue are
// 0x33, giving 0x02333399. Index 0x1101 keeps its low byte 0x01 and so gives entry 1.
INSTANTIATE_TEST_SUITE_P(
    Indices, Lookup,
    testing::Values(
        // Only the low 8 bits choose the entry.
        LookupCase{256, 0x00FFFFFF}, LookupCase{0xFFFF, 0x00000000}, LookupCase{0x1101, 0x02CCFFFF},
        // The cube, palette-relative.
        LookupCase{1, 0x02CCFFFF}, LookupCase{2, 0x0299FFFF}, LookupCase{6, 0x02FFCCFF},
        LookupCase{36, 0x02FFFFCC}, LookupCase{100, 0x02333399}, LookupCase{214, 0x02330000},
        // The ramps.
        LookupCase{215, 0x020000EE}, LookupCase{224, 0x02000011}, LookupCase{225, 0x0200EE00},
        LookupCase{234, 0x02001100}, LookupCase{235, 0x02EE0000}, LookupCase{244, 0x02110000},
        LookupCase{246, 0x02DDDDDD}, LookupCase{254, 0x02111111},
        // Reserved entries, plain RGB.
        LookupCase{0, 0x00FFFFFF}, LookupCase{5, 0x0000FFFF}, LookupCase{37, 0x00C0DCC0},
        LookupCase{43, 0x00C0C0C0}, LookupCase{78, 0x00F0CAA6}, LookupCase{104, 0x00800080},
        LookupCase{194, 0x00808000}, LookupCase{213, 0x00800000}, LookupCase{219, 0x00000080},
        LookupCase{229, 0x00008000}, LookupCase{239, 0x00800000}, LookupCase{245, 0x00F0FBFF},
        LookupCase{248, 0x00A4A0A0}, LookupCase{249, 0x00808080}, LookupCase{255, 0x00000000}));

TEST(ColourTable, ExactlyTheReservedIndicesArePlainRgb) {
    // Written out by hand rather than taken from the mask, so that the mask itself is tested.
    const std::set<int> reserved{0,   5,   30,  35,  37,  43,  78,  104, 180, 185,
                                 194, 210, 213, 219, 229, 239, 245, 248, 249, 255};
    int paletteRelative = 0;
    for (int index = 0; index < 256; ++index) {
        win::COLORREF colour = ColourFromIndex(static_cast<uint16_t>(index));
        bool isReserved = reserved.count(index) == 1;
        EXPECT_EQ(ReservedColourMask[static_cast<std::size_t>(index)], isReserved) << index;
        EXPECT_EQ(colour >> 24, isReserved ? 0x00u : 0x02u) << index;
        // Adds one for each entry flagged 0x02; the 20 reserved entries leave 256 - 20 = 236.
        paletteRelative += (colour >> 24) == 0x02;
    }
    EXPECT_EQ(paletteRelative, 236);
    EXPECT_EQ(std::count(ReservedColourMask.begin(), ReservedColourMask.end(), true), 20);
    EXPECT_EQ(TotalColours, 256);
    EXPECT_EQ(ReservedColours, 20);
}

TEST(ColourTable, ReservedIndices213And239ShareTheirColour) {
    EXPECT_EQ(ColourFromIndex(213), ColourFromIndex(239));
    std::set<win::COLORREF> distinct;
    for (int index = 0; index < 256; ++index) {
        if (ReservedColourMask[static_cast<std::size_t>(index)]) {
            distinct.insert(ColourFromIndex(static_cast<uint16_t>(index)));
        }
    }
    // Twenty reserved entries with one shared colour leave 19 different ones.
    EXPECT_EQ(distinct.size(), 19u);
    // This value is 0x00008080, red and green; entry 194 is 0x00808000, green and blue, and must
    // not be confused with it.
    EXPECT_EQ(distinct.count(win::RGB(128, 128, 0)), 0u);
}

TEST(ColourTable, CubeComponentsAreTheSixLevelsAndEveryRuleColourIsDistinct) {
    const std::set<int> levels{0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};
    std::set<win::COLORREF> seen;
    for (int index = 0; index < 256; ++index) {
        win::COLORREF colour = ColourFromIndex(static_cast<uint16_t>(index));
        // The cube ends at 214. The ramps after it use components such as 0xEE and 0x11 that are
        // not among the six levels, so they are left out of this check.
        if (index <= 214 && !ReservedColourMask[static_cast<std::size_t>(index)]) {
            EXPECT_EQ(levels.count(win::GetRValue(colour)), 1u) << index;
            EXPECT_EQ(levels.count(win::GetGValue(colour)), 1u) << index;
            EXPECT_EQ(levels.count(win::GetBValue(colour)), 1u) << index;
        }
        // Covers cube and ramps together: insert() reports false in second when the colour was
        // already met. Reserved entries are skipped because two of them are equal.
        if (!ReservedColourMask[static_cast<std::size_t>(index)]) {
            EXPECT_TRUE(seen.insert(colour).second) << "index " << index << " repeats a colour";
        }
    }
}

} // namespace
