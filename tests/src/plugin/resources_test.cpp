/*
 * Checks the module's four cursors and its pattern bitmap in two ways: through the window system's
 * load and draw calls, and by decoding the raw resource bytes. Resource finds an entry by type and
 * number, and Word, Dword, PixelOf and CellOf read from it without bounds checks, so tests assert
 * the exact size before they index. Both kinds of image hold one bit per pixel, with the leftmost
 * pixel in the high bit and the bottom row first, which is why the decoders turn the row number
 * round.
 */
#include "platform/afx/afxwin.h"
#include "platform/windows.h"
#include "src/plugin/module_instance.h"
#include "src/plugin/resources.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Reads little-endian, so 28 00 00 00 gives 40. The top byte is widened to unsigned before its
// shift, because as an int a value of 0x80 or more would reach the sign bit.
uint32_t Dword(std::span<const uint8_t> bytes, std::size_t offset) {
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

uint16_t Word(std::span<const uint8_t> bytes, std::size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// A missing entry becomes an empty span, so a test sees size 0 instead of following a null
// pointer. The span refers to the entry's own data and copies nothing.
std::span<const uint8_t> Resource(win::ResourceType type, int id) {
    const win::ResourceEntry* entry = win::FindModuleResource(ModuleInstance(), type, id);
    return entry ? entry->data : std::span<const uint8_t>{};
}

TEST(Module, IsRegisteredUnderItsDosFileNameWhenLoaded) {
    ASSERT_TRUE(ModuleInstance());
    char name[80] = {};
    // The returned length leaves out the terminating NUL: 3 for the drive and root, 8 + 1 and 7 +
    // 1 for the folders, and 11 for the file name make 31.
    EXPECT_EQ(win::GetModuleFileName(ModuleInstance(), name, sizeof name), 31u);
    EXPECT_STREQ(name, "C:\\NETSCAPE\\PLUGINS\\NPQVN16.DLL");
}

TEST(Module, IsTheFrameworksModuleWithItsApplicationObject) {
    EXPECT_EQ(win::AfxGetInstanceHandle(), ModuleInstance());
    EXPECT_NE(win::AfxGetApp(), nullptr);
}

TEST(Module, LoadsItsOwnCursorsAndPatternSheetByNumber) {
    for (int id : {103, 104, 109, 110}) {
        win::HCURSOR cursor = win::LoadCursor(ModuleInstance(), win::MAKEINTRESOURCE(id));
        EXPECT_TRUE(cursor) << id;
        win::DestroyCursor(cursor);
    }
    // Numbers are looked up per type: 107 exists as a bitmap, so asking for a cursor of that
    // number has to fail.
    EXPECT_FALSE(win::LoadCursor(ModuleInstance(), win::MAKEINTRESOURCE(107)));
    win::HBITMAP sheet = win::LoadBitmap(ModuleInstance(), win::MAKEINTRESOURCE(107));
    ASSERT_TRUE(sheet);
    win::BITMAP description{};
    // GetObject returns the number of bytes it wrote, so equality shows that the whole structure
    // was filled before its fields are read.
    EXPECT_EQ(win::GetObject(sheet, sizeof description, &description),
              static_cast<int>(sizeof description));
    EXPECT_EQ(description.bmWidth, 64);
    EXPECT_EQ(description.bmHeight, 64);
    EXPECT_EQ(description.bmBitsPixel, 1);

    // Set bits are black. Pattern 2 (the second cell of the top row) starts with 0x80;
    // pattern 12 (the fourth cell of the second row) is solid.
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    ASSERT_TRUE(dc);
    // GetPixel reads the bitmap selected into the context. The previous object goes back before
    // the deletions, since a bitmap that is still selected cannot be deleted.
    win::HGDIOBJ previous = win::SelectObject(dc, sheet);
    EXPECT_EQ(win::GetPixel(dc, 0, 0), win::RGB(255, 255, 255));
    // Pattern 2 covers x from 8 to 15. Its first row 0x80 sets only x = 8, and its fifth row 0x08
    // sets the pixel four further on, at (12, 4).
    EXPECT_EQ(win::GetPixel(dc, 8, 0), win::RGB(0, 0, 0));
    EXPECT_EQ(win::GetPixel(dc, 9, 0), win::RGB(255, 255, 255));
    EXPECT_EQ(win::GetPixel(dc, 12, 4), win::RGB(0, 0, 0));
    // Column 3 of cell row 1 is pattern 8 + 3 + 1 = 12; (24, 8) and (31, 15) are opposite corners
    // of that solid cell.
    EXPECT_EQ(win::GetPixel(dc, 24, 8), win::RGB(0, 0, 0));
    EXPECT_EQ(win::GetPixel(dc, 31, 15), win::RGB(0, 0, 0));
    EXPECT_EQ(win::GetPixel(dc, 63, 63), win::RGB(255, 255, 255));
    win::SelectObject(dc, previous);
    win::DeleteDC(dc);
    win::DeleteObject(sheet);
}

TEST(Module, HoldsExactlyItsFiveResources) {
    EXPECT_EQ(ModuleResources().size(), 5u);
    for (int id : {103, 104, 109, 110}) {
        // The size is 4 bytes of hot spot, 40 of header, 8 of colours and two masks of 128 bytes,
        // 308 in all.
        EXPECT_EQ(Resource(win::ResourceType::Cursor, id).size(), 308u) << id;
        EXPECT_TRUE(Resource(win::ResourceType::Bitmap, id).empty()) << id;
    }
    // The size is 40 bytes of header, 8 of colours and 64 rows of 8 bytes, 560 in all.
    EXPECT_EQ(Resource(win::ResourceType::Bitmap, 107).size(), 560u);
    EXPECT_TRUE(Resource(win::ResourceType::Cursor, 107).empty());
    EXPECT_TRUE(Resource(win::ResourceType::Cursor, 105).empty());
}

// One pixel of a cursor: the AND mask says whether the screen shows through, the XOR mask
// whether the pixel is white (or, over the screen, inverts it).
struct CursorPixel {
    bool andBit;
    bool xorBit;
};

// The XOR mask starts at byte 52 and the AND mask 128 bytes later; x and y must lie in 0 to 31,
// with y counted from the top. For (8, 16) the row offset is (31 - 16) * 4 + 1 = 61 and the bit is
// 0x80, so the XOR bit is in byte 113 and the AND bit in byte 241.
CursorPixel PixelOf(std::span<const uint8_t> cursor, int x, int y) {
    constexpr std::size_t masks = 4 + 40 + 8;
    constexpr std::size_t maskSize = 32 * 4;
    std::size_t row = static_cast<std::size_t>(31 - y) * 4 + static_cast<std::size_t>(x / 8);
    uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    return {(cursor[masks + maskSize + row] & bit) != 0, (cursor[masks + row] & bit) != 0};
}

// The hot spot is counted from the top left pixel, the same coordinates PixelOf takes.
struct CursorCase {
    int id;
    int hotSpotX;
    int hotSpotY;
};

class Cursor : public testing::TestWithParam<CursorCase> {};

TEST_P(Cursor, IsA32By32MonochromeImageWithItsHotSpot) {
    std::span<const uint8_t> cursor = Resource(win::ResourceType::Cursor, GetParam().id);
    ASSERT_EQ(cursor.size(), 308u);
    EXPECT_EQ(Word(cursor, 0), GetParam().hotSpotX);
    EXPECT_EQ(Word(cursor, 2), GetParam().hotSpotY);
    EXPECT_EQ(Dword(cursor, 4), 40u);        // header size
    EXPECT_EQ(Dword(cursor, 8), 32u);        // width
    // The header counts the XOR and AND masks as one image, so a cursor 32 pixels high states 64.
    EXPECT_EQ(Dword(cursor, 12), 64u);       // both masks' height
    EXPECT_EQ(Word(cursor, 16), 1);          // planes
    EXPECT_EQ(Word(cursor, 18), 1);          // bits per pixel
    EXPECT_EQ(Dword(cursor, 20), 0u);        // uncompressed
    EXPECT_EQ(Dword(cursor, 44), 0x000000u); // colour 0 black
    EXPECT_EQ(Dword(cursor, 48), 0xFFFFFFu); // colour 1 white
}

TEST_P(Cursor, HotSpotLiesOnAVisiblePixelOfADrawnShape) {
    std::span<const uint8_t> cursor = Resource(win::ResourceType::Cursor, GetParam().id);
    ASSERT_EQ(cursor.size(), 308u);
    CursorPixel hot = PixelOf(cursor, GetParam().hotSpotX, GetParam().hotSpotY);
    // A clear AND bit means that the cursor itself paints this pixel, so the point that clicks is
    // one the user can see.
    EXPECT_FALSE(hot.andBit);
    int black = 0;
    int white = 0;
    int clear = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            CursorPixel pixel = PixelOf(cursor, x, y);
            EXPECT_FALSE(pixel.andBit && pixel.xorBit) << "no inverting pixel at " << x << "," << y;
            // Each comparison adds 0 or 1. With inverting pixels ruled out above, a pixel falls
            // into exactly one of the three counts.
            black += !pixel.andBit && !pixel.xorBit;
            white += !pixel.andBit && pixel.xorBit;
            clear += pixel.andBit;
        }
    }
    EXPECT_GT(black, 20);
    EXPECT_GT(white, 10);
    // More than half of the 1024 pixels must let the screen through, so a filled square would not
    // pass as a shape.
    EXPECT_GT(clear, 32 * 32 / 2);
}

// Cursors 109 and 110 share the hot spot (7, 23), so changing from one frame to the other does not
// move the point that clicks.
INSTANTIATE_TEST_SUITE_P(OwnCursors, Cursor,
                         testing::Values(CursorCase{103, 8, 16}, CursorCase{104, 1, 17},
                                         CursorCase{109, 7, 23}, CursorCase{110, 7, 23}));

TEST(AttentionCursor, ItsTwoFramesDifferOnlyInsideTheSameOutline) {
    std::span<const uint8_t> first = Resource(win::ResourceType::Cursor, 109);
    std::span<const uint8_t> second = Resource(win::ResourceType::Cursor, 110);
    ASSERT_EQ(first.size(), second.size());
    int differing = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            CursorPixel a = PixelOf(first, x, y);
            CursorPixel b = PixelOf(second, x, y);
            // Equal AND masks mean that both frames cover the same pixels; only the black and
            // white inside may change, and more than 20 pixels must.
            EXPECT_EQ(a.andBit, b.andBit) << x << "," << y;
            differing += a.xorBit != b.xorBit;
        }
    }
    EXPECT_GT(differing, 20);
}

TEST(PatternSheet, IsA64By64OneBitImageWithWhiteThenBlack) {
    std::span<const uint8_t> sheet = Resource(win::ResourceType::Bitmap, 107);
    ASSERT_EQ(sheet.size(), 560u);
    EXPECT_EQ(Dword(sheet, 0), 40u);
    EXPECT_EQ(Dword(sheet, 4), 64u);
    EXPECT_EQ(Dword(sheet, 8), 64u);
    EXPECT_EQ(Word(sheet, 12), 1);
    EXPECT_EQ(Word(sheet, 14), 1);
    EXPECT_EQ(Dword(sheet, 16), 0u);
    // The colour order is the reverse of the cursors': 0 is white and 1 is black, so a set bit in
    // a pattern is a black pixel.
    EXPECT_EQ(Dword(sheet, 40), 0xFFFFFFu);
    EXPECT_EQ(Dword(sheet, 44), 0x000000u);
}

// Pattern n of the sheet: the cell in column (n - 1) mod 8, row (n - 1) div 8 from the top,
// read from rows stored bottom-up.
std::array<uint8_t, 8> CellOf(std::span<const uint8_t> sheet, int pattern) {
    std::array<uint8_t, 8> rows{};
    int column = (pattern - 1) % 8;
    int cellRow = (pattern - 1) / 8;
    for (int row = 0; row < 8; ++row) {
        int imageRow = cellRow * 8 + row;
        // The pixels start at byte 48, after the header and colours. The first row of pattern 12
        // has column 3 and imageRow 8, so it is read from 48 + 55 * 8 + 3 = 491. The pattern must
        // be from 1 to 64, or the index leaves the sheet.
        rows[static_cast<std::size_t>(row)] =
            sheet[48 + static_cast<std::size_t>(63 - imageRow) * 8 +
                  static_cast<std::size_t>(column)];
    }
    return rows;
}

// The rows run from top to bottom, and the high bit of each is the leftmost pixel.
struct PatternCase {
    int pattern;
    std::array<uint8_t, 8> rows;
};

class PatternCell : public testing::TestWithParam<PatternCase> {};

TEST_P(PatternCell, DecodesToTheTableRowsTopFirst) {
    std::span<const uint8_t> sheet = Resource(win::ResourceType::Bitmap, 107);
    ASSERT_EQ(sheet.size(), 560u);
    EXPECT_EQ(CellOf(sheet, GetParam().pattern), GetParam().rows);
}

// The rows are written out here and not taken from PatternRows, so a wrong entry in that table
// cannot hide itself. Patterns 1 and 64 are the first and last cells, which pin down both ends of
// the index arithmetic.
INSTANTIATE_TEST_SUITE_P(
    Patterns, PatternCell,
    testing::Values(PatternCase{1, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
                    PatternCase{2, {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00}},
                    PatternCase{11, {0x80, 0x10, 0x02, 0x20, 0x01, 0x08, 0x40, 0x04}},
                    PatternCase{12, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
                    PatternCase{15, {0xC4, 0x80, 0x0C, 0x68, 0x43, 0x02, 0x30, 0x26}},
                    PatternCase{24, {0x82, 0x44, 0x39, 0x44, 0x82, 0x01, 0x01, 0x01}},
                    PatternCase{37, {0xF8, 0x74, 0x22, 0x47, 0x8F, 0x17, 0x22, 0x71}},
                    PatternCase{47, {0x87, 0x87, 0x87, 0x78, 0x78, 0x78, 0x78, 0x87}},
                    PatternCase{56, {0xFF, 0xFF, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF, 0xDF}},
                    PatternCase{59, {0x00, 0x20, 0x70, 0x3A, 0x1E, 0x0E, 0x1E, 0x00}},
                    PatternCase{63, {0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81, 0x81}},
                    PatternCase{64, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}));

TEST(PatternSheet, EveryCellIsItsPatternOfTheTable) {
    std::span<const uint8_t> sheet = Resource(win::ResourceType::Bitmap, 107);
    ASSERT_EQ(sheet.size(), 560u);
    for (int pattern = 1; pattern <= 64; ++pattern) {
        // Patterns count from 1 and the table from 0, hence the - 1.
        EXPECT_EQ(CellOf(sheet, pattern), PatternRows[static_cast<std::size_t>(pattern - 1)])
            << "pattern " << pattern;
    }
}

} // namespace
