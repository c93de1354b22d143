/*
 * Builds, in memory, the cursor and bitmap resources that the module offers under numeric ids.
 * Cursors start as rows of text characters and the pattern sheet as a table of 8 x 8 bit patterns.
 * Both are turned into little-endian byte images with a bitmap header, two colour entries and
 * pixel rows stored bottom-up. The byte images and the table that pairs them with their ids live
 * in one object, which is made on the first request and shared by later ones. Drawing data can
 * thus be edited as text or bits, but the order in which bytes are appended is the resource format
 * itself.
 */
#include "src/plugin/resources.h"

#include <string_view>
#include <vector>

// Each byte is one row of eight pixels, top row first, with the leftmost pixel in the highest bit.
// The numbers beside the rows count from 1 while the index counts from 0, so pattern 12 is
// PatternRows[11]. The position in the table also decides the cell in the pattern sheet, so
// reordering entries moves them there.
const std::array<std::array<uint8_t, 8>, PatternCount> PatternRows = {{
    {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}, // 1
    {{0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00}}, // 2
    {{0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}}, // 3
    {{0x88, 0x88, 0x22, 0x22, 0x88, 0x88, 0x22, 0x22}}, // 4
    {{0x88, 0xAA, 0x22, 0xAA, 0x88, 0xAA, 0x22, 0xAA}}, // 5
    {{0xCC, 0xAA, 0x33, 0xAA, 0xCC, 0xAA, 0x33, 0xAA}}, // 6
    {{0xEE, 0xAA, 0xBB, 0xAA, 0xEE, 0xAA, 0xBB, 0xAA}}, // 7
    {{0xEE, 0xBB, 0xBB, 0xEE, 0xEE, 0xBB, 0xBB, 0xEE}}, // 8
    {{0xFF, 0xBB, 0xFF, 0xEE, 0xFF, 0xBB, 0xFF, 0xEE}}, // 9
    {{0xFF, 0xBB, 0xFF, 0xFF, 0xFF, 0xBB, 0xFF, 0xFF}}, // 10
    {{0x80, 0x10, 0x02, 0x20, 0x01, 0x08, 0x40, 0x04}}, // 11
    {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, // 12
    {{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}}, // 13
    {{0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}}, // 14
    {{0xC4, 0x80, 0x0C, 0x68, 0x43, 0x02, 0x30, 0x26}}, // 15
    {{0xB1, 0x30, 0x03, 0x1B, 0xD8, 0xC0, 0x0C, 0x8D}}, // 16
    {{0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00}}, // 17
    {{0x88, 0x22, 0x55, 0x22, 0x88, 0x22, 0x55, 0x22}}, // 18
    {{0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22, 0x55}}, // 19
    {{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}}, // 20
    {{0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}, // 21
    {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}}, // 22
    {{0x03, 0x84, 0x48, 0x30, 0x0C, 0x02, 0x01, 0x01}}, // 23
    {{0x82, 0x44, 0x39, 0x44, 0x82, 0x01, 0x01, 0x01}}, // 24
    {{0x88, 0x14, 0x22, 0x41, 0x88, 0x41, 0x22, 0x14}}, // 25
    {{0x80, 0x80, 0x41, 0x3E, 0x08, 0x08, 0x14, 0xE3}}, // 26
    {{0x22, 0x04, 0x8C, 0x74, 0x22, 0x17, 0x98, 0x10}}, // 27
    {{0xBE, 0x80, 0x88, 0x08, 0xEB, 0x08, 0x88, 0x80}}, // 28
    {{0x25, 0xC8, 0x32, 0x89, 0x64, 0x24, 0x4C, 0x92}}, // 29
    {{0xA2, 0x9C, 0x41, 0xBE, 0x2A, 0xC9, 0x14, 0xEB}}, // 30
    {{0x40, 0xA0, 0x00, 0x00, 0x04, 0x0A, 0x00, 0x00}}, // 31
    {{0x80, 0x40, 0x20, 0x00, 0x02, 0x04, 0x08, 0x00}}, // 32
    {{0xAA, 0x00, 0x80, 0x00, 0x88, 0x00, 0x80, 0x00}}, // 33
    {{0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}}, // 34
    {{0x08, 0x1C, 0x22, 0xC1, 0x80, 0x01, 0x02, 0x04}}, // 35
    {{0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08}}, // 36
    {{0xF8, 0x74, 0x22, 0x47, 0x8F, 0x17, 0x22, 0x71}}, // 37
    {{0xBF, 0x00, 0xBF, 0xBF, 0xB0, 0xB0, 0xB0, 0xB0}}, // 38
    {{0xFF, 0x7F, 0xBE, 0x5D, 0xA2, 0x41, 0x80, 0x00}}, // 39
    {{0xFA, 0xF5, 0xFA, 0xF5, 0xA0, 0x50, 0xA0, 0x50}}, // 40
    {{0x00, 0x00, 0x38, 0x7C, 0x7C, 0x7C, 0x38, 0x00}}, // 41
    {{0xE1, 0xC1, 0x81, 0x01, 0xFF, 0xFD, 0xF9, 0xF1}}, // 42
    {{0x44, 0x88, 0x88, 0x44, 0x22, 0x11, 0x11, 0x22}}, // 43
    {{0x18, 0x81, 0x42, 0x24, 0x18, 0x81, 0x42, 0x24}}, // 44
    {{0x11, 0xAA, 0x44, 0x00, 0x11, 0xAA, 0x44, 0x00}}, // 45
    {{0x82, 0xBA, 0xA2, 0xAA, 0x00, 0xFB, 0x02, 0xFA}}, // 46
    {{0x87, 0x87, 0x87, 0x78, 0x78, 0x78, 0x78, 0x87}}, // 47
    {{0x11, 0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22}}, // 48
    {{0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}}, // 49
    {{0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01, 0x80}}, // 50
    {{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}}, // 51
    {{0xE0, 0x70, 0x38, 0x1C, 0x0E, 0x07, 0x83, 0xC1}}, // 52
    {{0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70}}, // 53
    {{0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99}}, // 54
    {{0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99, 0x33, 0x66}}, // 55
    {{0xFF, 0xFF, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF, 0xDF}}, // 56
    {{0xFF, 0xEF, 0xFF, 0xFE, 0xFF, 0xEF, 0xFF, 0xFE}}, // 57
    {{0xFF, 0xBB, 0xFF, 0xAA, 0xFF, 0xBB, 0xFF, 0xAA}}, // 58
    {{0x00, 0x20, 0x70, 0x3A, 0x1E, 0x0E, 0x1E, 0x00}}, // 59
    {{0x41, 0x22, 0x22, 0x22, 0x22, 0x14, 0x08, 0x80}}, // 60
    {{0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC}}, // 61
    {{0x10, 0x00, 0x10, 0x00, 0x10, 0x00, 0x55, 0x00}}, // 62
    {{0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81, 0x81}}, // 63
    {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}, // 64
}};

namespace {

// A cursor drawn as text: '#' black, '+' white, '.' (or nothing, past a row's end or below
// the last row) shows the screen through. Rows start at firstRow of the 32 x 32 image.
struct CursorArt {
    int hotSpotX;
    // Counted from the top of the whole image, not from firstRow, so moving the art down means
    // changing both.
    int hotSpotY;
    int firstRow;
    std::array<std::string_view, 16> rows;
};

// clang-format off
constexpr std::array<std::string_view, 16> PointingHandRows = {
    ".......##.......",
    "......#++#......",
    "......#++#......",
    "......#++#......",
    "......#++###....",
    "......#++#++###.",
    "...##.#++#++#++#",
    "..#++##++#++#++#",
    "..#+++#++++++++#",
    "...#++#++++++++#",
    "...#+++++++++++#",
    "....#++++++++++#",
    "....#+++++++++#.",
    ".....#++++++++#.",
    ".....#++++++++#.",
    ".....##########.",
};
// Column 8 of row 16 is the right half of the black fingertip in the first text row.
constexpr CursorArt PointingHandArt{8, 16, 16, PointingHandRows};

// Only 15 strings are given, so the sixteenth is an empty view. With firstRow 17 the last drawn
// row is 31, the bottom of the image, and the empty one would fall at 32, which is not asked for.
constexpr std::array<std::string_view, 16> ArrowRows = {
    ".#",
    ".##",
    ".#+#",
    ".#++#",
    ".#+++#",
    ".#++++#",
    ".#+++++#",
    ".#++++++#",
    ".#++++####",
    ".#+#++#",
    ".##.#++#",
    ".#..#++#",
    ".....#++#",
    ".....#++#",
    "......##",
};
// The hot spot is the first '#' of the first text row, the tip of the arrow.
constexpr CursorArt ArrowArt{1, 17, 17, ArrowRows};

constexpr std::array<std::string_view, 16> SandAboveRows = {
    "###############",
    "#+++++++++++++#",
    ".#+#########+#.",
    "..#+#######+#..",
    "...#+#####+#...",
    "....#+###+#....",
    ".....#+#+#.....",
    "......#+#......",
    "......#+#......",
    ".....#+++#.....",
    "....#+++++#....",
    "...#+++++++#...",
    "..#++++#++++#..",
    ".#++++###++++#.",
    "#+++#######+++#",
    "###############",
};
constexpr CursorArt SandAboveArt{7, 23, 16, SandAboveRows};

constexpr std::array<std::string_view, 16> SandBelowRows = {
    "###############",
    "#+++++++++++++#",
    ".#+++++++++++#.",
    "..#+++++++++#..",
    "...#+++++++#...",
    "....#+++++#....",
    ".....#+#+#.....",
    "......###......",
    "......###......",
    ".....#+#+#.....",
    "....#++#++#....",
    "...#++###++#...",
    "..#+#######+#..",
    ".#+#########+#.",
    "#+###########+#",
    "###############",
};
// The hot spot is the middle of the neck, text row 7, as in SandAboveArt. Keeping the two equal
// keeps the pointed-at position still when one cursor replaces the other.
constexpr CursorArt SandBelowArt{7, 23, 16, SandBelowRows};
// clang-format on

void PutWord(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// The low word goes first, so 40 is stored as 28 00 00 00 in hexadecimal.
void PutDword(std::vector<uint8_t>& bytes, uint32_t value) {
    PutWord(bytes, static_cast<uint16_t>(value));
    PutWord(bytes, static_cast<uint16_t>(value >> 16));
}

// A BITMAPINFOHEADER for an uncompressed 1-bit image with two colour entries.
void PutMonochromeHeader(std::vector<uint8_t>& bytes, int width, int height, uint32_t imageSize) {
    PutDword(bytes, 40);
    PutDword(bytes, static_cast<uint32_t>(width));
    // A positive height declares the rows bottom-up, which is why both builders run y downwards.
    PutDword(bytes, static_cast<uint32_t>(height));
    PutWord(bytes, 1);
    PutWord(bytes, 1);
    PutDword(bytes, 0); // BI_RGB
    PutDword(bytes, imageSize);
    PutDword(bytes, 0);
    PutDword(bytes, 0);
    // Two colours are used; the zero after it means that all of them matter.
    PutDword(bytes, 2);
    PutDword(bytes, 0);
}

// The bytes go in the order blue, green, red and a reserved zero, unlike the order of the
// parameters.
void PutColourEntry(std::vector<uint8_t>& bytes, uint8_t red, uint8_t green, uint8_t blue) {
    bytes.push_back(blue);
    bytes.push_back(green);
    bytes.push_back(red);
    bytes.push_back(0);
}

// Takes image coordinates and answers '.' for whatever the art leaves out, so rows may be short.
// For the arrow, y = 19 is text row 2, ".#+#": x = 3 gives '#', x = 4 is past the end and gives
// '.', and y = 16 gives row -1 and also '.'. x must not be negative, since only its upper end is
// tested.
char ArtPixel(const CursorArt& art, int x, int y) {
    int row = y - art.firstRow;
    if (row < 0 || row >= static_cast<int>(art.rows.size())) {
        return '.';
    }
    std::string_view text = art.rows[static_cast<std::size_t>(row)];
    return x < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(x)] : '.';
}

// The XOR mask is set where the cursor is white, the AND mask where the screen shows
// through; a black pixel has neither.
std::vector<uint8_t> BuildCursor(const CursorArt& art) {
    // At 32 pixels this is 4 bytes, already the 4-byte multiple that bitmap rows need, so no
    // padding is written.
    constexpr int rowBytes = CursorSize / 8;
    std::vector<uint8_t> bytes;
    bytes.reserve(CursorResourceSize);
    // In a cursor resource the hot spot's two words stand before the bitmap header.
    PutWord(bytes, static_cast<uint16_t>(art.hotSpotX));
    PutWord(bytes, static_cast<uint16_t>(art.hotSpotY));
    // The header's height covers both masks stacked: for a 32 x 32 cursor it says 64 rows, 256
    // bytes.
    PutMonochromeHeader(bytes, CursorSize, 2 * CursorSize, 2 * CursorSize * rowBytes);
    PutColourEntry(bytes, 0, 0, 0);
    PutColourEntry(bytes, 255, 255, 255);
    // The XOR mask must come before the AND mask. A '#' matches neither pass and so leaves both
    // bits clear.
    for (char wanted : {'+', '.'}) {
        for (int y = CursorSize - 1; y >= 0; --y) {
            for (int byte = 0; byte < rowBytes; ++byte) {
                uint8_t bits = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    if (ArtPixel(art, byte * 8 + bit, y) == wanted) {
                        // The leftmost pixel takes the highest bit. For the arrow's row ".#+#",
                        // the first byte is 0x20 in the '+' pass and 0x8F in the '.' pass, where
                        // the columns past the text count as '.'.
                        bits |= static_cast<uint8_t>(0x80 >> bit);
                    }
                }
                bytes.push_back(bits);
            }
        }
    }
    return bytes;
}

// Colour entry 0 is white and entry 1 black, so a set bit takes the fore colour when the
// sheet is copied into a colour bitmap.
std::vector<uint8_t> BuildPatternSheet() {
    // One cell is 8 pixels wide, so a cell's row is exactly one byte. Rows are written without
    // padding, so the sheet's width has to stay a multiple of 32 pixels.
    constexpr int cellsPerRow = PatternSheetSize / 8;
    std::vector<uint8_t> bytes;
    bytes.reserve(PatternSheetResourceSize);
    PutMonochromeHeader(bytes, PatternSheetSize, PatternSheetSize,
                        PatternSheetSize * PatternSheetSize / 8);
    PutColourEntry(bytes, 255, 255, 255);
    PutColourEntry(bytes, 0, 0, 0);
    for (int y = PatternSheetSize - 1; y >= 0; --y) {
        for (int column = 0; column < cellsPerRow; ++column) {
            // Cells are numbered from the top left, row by row. With 8 cells to a row, y = 13 and
            // column = 3 give 1 * 8 + 3 = 11, the pattern marked 12, and its row 13 % 8 = 5.
            int pattern = (y / 8) * cellsPerRow + column;
            bytes.push_back(
                PatternRows[static_cast<std::size_t>(pattern)][static_cast<std::size_t>(y % 8)]);
        }
    }
    return bytes;
}

// Members are initialised in the order of declaration, so the vectors must stay above entries,
// which is built from them.
struct ResourceImages {
    std::vector<uint8_t> pointingHand = BuildCursor(PointingHandArt);
    std::vector<uint8_t> arrow = BuildCursor(ArrowArt);
    std::vector<uint8_t> sandAbove = BuildCursor(SandAboveArt);
    std::vector<uint8_t> sandBelow = BuildCursor(SandBelowArt);
    std::vector<uint8_t> patternSheet = BuildPatternSheet();
    std::array<win::ResourceEntry, 5> entries{{
        {win::ResourceType::Cursor, PointingHandCursorId, pointingHand},
        {win::ResourceType::Cursor, ArrowCursorId, arrow},
        {win::ResourceType::Bitmap, PatternSheetBitmapId, patternSheet},
        {win::ResourceType::Cursor, AttentionCursorFirstId, sandAbove},
        {win::ResourceType::Cursor, AttentionCursorSecondId, sandBelow},
    }};
};

} // namespace

// The images are built once, on the first call, and stay in place afterwards, so the returned span
// remains valid for later use while the module is running.
std::span<const win::ResourceEntry> ModuleResources() {
    static const ResourceImages images;
    return images.entries;
}
