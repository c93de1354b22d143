/*
 * Checks the animation palette in both of its forms: the LOGPALETTE record from
 * BuildAnimationLogPalette and the GDI object from CreateAnimationPalette. The record tests walk
 * the 256 colour table indices, leave out those that ReservedColourMask marks and match the rest
 * against the entries in order. The GDI tests own the handles they create and hand each one to
 * DeleteObject.
 */
#include "src/imaging/colour_table.h"
#include "src/imaging/palette.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// LOGPALETTE declares palPalEntry as an array of one, with the further entries behind it in the
// same allocation, so the copy goes by pointer as far as palNumEntries.
std::vector<win::PALETTEENTRY> Entries(const win::LOGPALETTE& record) {
    const win::PALETTEENTRY* first = record.palPalEntry;
    return {first, first + record.palNumEntries};
}

TEST(LogPalette, HoldsTheUnreservedColoursInOrderOfIndex) {
    LogPaletteRecord record = BuildAnimationLogPalette();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->palVersion, 0x300);
    EXPECT_EQ(record->palNumEntries, 236);
    EXPECT_EQ(AnimationPaletteEntryCount(), 236);
}

struct EntryCase {
    int entry;
    // Printed on failure only; the test finds the entry by its position.
    int index; // the colour table index whose colour the entry holds
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// An entry number plus the reserved indices below its colour gives the colour's index: 200 + 12 =
// 212, 201 + 13 = 214, so 213 is reserved. Entry 235 holds index 254, which leaves 255 as the last
// of the twenty reserved ones.
class PaletteEntry : public testing::TestWithParam<EntryCase> {};

TEST_P(PaletteEntry, HoldsTheColourOfItsIndex) {
    LogPaletteRecord record = BuildAnimationLogPalette();
    ASSERT_TRUE(record);
    std::vector<win::PALETTEENTRY> entries = Entries(*record);
    const win::PALETTEENTRY& entry = entries.at(static_cast<std::size_t>(GetParam().entry));
    EXPECT_EQ(entry.peRed, GetParam().red) << "index " << GetParam().index;
    EXPECT_EQ(entry.peGreen, GetParam().green) << "index " << GetParam().index;
    EXPECT_EQ(entry.peBlue, GetParam().blue) << "index " << GetParam().index;
    EXPECT_EQ(entry.peFlags, 0);
}

// Indices 0 and 5 are skipped before entry 4, thirteen reserved indices before entry 201.
INSTANTIATE_TEST_SUITE_P(
    Entries, PaletteEntry,
    testing::Values(EntryCase{0, 1, 255, 255, 204}, EntryCase{3, 4, 255, 255, 51},
                    EntryCase{4, 6, 255, 204, 255}, EntryCase{200, 212, 0, 0, 153},
                    EntryCase{201, 214, 0, 0, 51}, EntryCase{202, 215, 0xEE, 0, 0},
                    EntryCase{235, 254, 0x11, 0x11, 0x11}));

TEST(LogPalette, EveryEntryIsItsTableColourAndNoneIsReserved) {
    LogPaletteRecord record = BuildAnimationLogPalette();
    ASSERT_TRUE(record);
    std::vector<win::PALETTEENTRY> entries = Entries(*record);
    std::size_t next = 0;
    for (uint16_t index = 0; index < 256; ++index) {
        if (ReservedColourMask[index]) {
            continue;
        }
        // Stops the test before entries[next] could read past a record that is too short.
        ASSERT_LT(next, entries.size());
        win::COLORREF colour = ColourFromIndex(index);
        EXPECT_EQ(entries[next].peRed, win::GetRValue(colour)) << index;
        EXPECT_EQ(entries[next].peGreen, win::GetGValue(colour)) << index;
        EXPECT_EQ(entries[next].peBlue, win::GetBValue(colour)) << index;
        EXPECT_EQ(entries[next].peFlags, 0) << index;
        ++next;
    }
    // Catches surplus entries at the end, which the loop above never looks at.
    EXPECT_EQ(next, entries.size());
    // Compares by colour rather than by index, so a reserved colour that came in through an
    // unreserved index fails as well.
    for (const ReservedColour& reserved : ReservedColourList) {
        for (const win::PALETTEENTRY& entry : entries) {
            EXPECT_FALSE(entry.peRed == reserved.red && entry.peGreen == reserved.green &&
                         entry.peBlue == reserved.blue)
                << "reserved colour of index " << +reserved.index << " in the palette";
        }
    }
}

TEST(AnimationPalette, IsAGdiPaletteOfThe236EntriesThatTheCallerDeletes) {
    win::HPALETTE palette = CreateAnimationPalette();
    ASSERT_TRUE(palette);
    uint16_t count = 0;
    // For a palette GetObject writes only a 16-bit entry count, hence the two-byte buffer and
    // result.
    EXPECT_EQ(win::GetObject(palette, sizeof count, &count), static_cast<int>(sizeof count));
    EXPECT_EQ(count, 236);
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    ASSERT_TRUE(dc);
    win::HPALETTE previous = win::SelectPalette(dc, palette, 0);
    EXPECT_TRUE(previous);
    // Selecting the old palette back returns the one it displaces, which proves that ours was
    // selected. It also frees ours for deletion, since a palette must not be deleted while a
    // device context holds it.
    EXPECT_EQ(win::SelectPalette(dc, previous, 0), palette);
    win::DeleteDC(dc);
    EXPECT_TRUE(win::DeleteObject(palette));
    // The second deletion fails because the handle was already given up by the first.
    EXPECT_FALSE(win::DeleteObject(palette));
}

TEST(AnimationPalette, EachCallMakesAPaletteOfItsOwn) {
    win::HPALETTE first = CreateAnimationPalette();
    win::HPALETTE second = CreateAnimationPalette();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(win::DeleteObject(first));
    EXPECT_TRUE(win::DeleteObject(second));
}

} // namespace
