/*
 * Checks the offscreen map: what it creates, what it deletes and how its picture reaches a window.
 * The base fixture registers a module holding a pattern sheet and provides a small bitmap behind a
 * device context as the window, then compares the count of live GDI objects before and after each
 * test to find leaks. Tests build a map in a local scope, so its destructor has run before that
 * comparison. The derived fixtures add a coloured test picture for the copies, and then a real
 * window with its own device context.
 */
#include "platform/gdi/dc.h"
#include "platform/gdi/display.h"
#include "platform/user/reset.h"
#include "src/imaging/offscreen_map.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace win;

// The 64 cells of the pattern sheet, top row first, most significant bit leftmost, 1 bits
// black.
constexpr uint8_t Patterns[64][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00},
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},
    {0x88, 0x88, 0x22, 0x22, 0x88, 0x88, 0x22, 0x22},
    {0x88, 0xAA, 0x22, 0xAA, 0x88, 0xAA, 0x22, 0xAA},
    {0xCC, 0xAA, 0x33, 0xAA, 0xCC, 0xAA, 0x33, 0xAA},
    {0xEE, 0xAA, 0xBB, 0xAA, 0xEE, 0xAA, 0xBB, 0xAA},
    {0xEE, 0xBB, 0xBB, 0xEE, 0xEE, 0xBB, 0xBB, 0xEE},
    {0xFF, 0xBB, 0xFF, 0xEE, 0xFF, 0xBB, 0xFF, 0xEE},
    {0xFF, 0xBB, 0xFF, 0xFF, 0xFF, 0xBB, 0xFF, 0xFF},
    {0x80, 0x10, 0x02, 0x20, 0x01, 0x08, 0x40, 0x04},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22},
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},
    {0xC4, 0x80, 0x0C, 0x68, 0x43, 0x02, 0x30, 0x26},
    {0xB1, 0x30, 0x03, 0x1B, 0xD8, 0xC0, 0x0C, 0x8D},
    {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00},
    {0x88, 0x22, 0x55, 0x22, 0x88, 0x22, 0x55, 0x22},
    {0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22, 0x55},
    {0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD},
    {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0x03, 0x84, 0x48, 0x30, 0x0C, 0x02, 0x01, 0x01},
    {0x82, 0x44, 0x39, 0x44, 0x82, 0x01, 0x01, 0x01},
    {0x88, 0x14, 0x22, 0x41, 0x88, 0x41, 0x22, 0x14},
    {0x80, 0x80, 0x41, 0x3E, 0x08, 0x08, 0x14, 0xE3},
    {0x22, 0x04, 0x8C, 0x74, 0x22, 0x17, 0x98, 0x10},
    {0xBE, 0x80, 0x88, 0x08, 0xEB, 0x08, 0x88, 0x80},
    {0x25, 0xC8, 0x32, 0x89, 0x64, 0x24, 0x4C, 0x92},
    {0xA2, 0x9C, 0x41, 0xBE, 0x2A, 0xC9, 0x14, 0xEB},
    {0x40, 0xA0, 0x00, 0x00, 0x04, 0x0A, 0x00, 0x00},
    {0x80, 0x40, 0x20, 0x00, 0x02, 0x04, 0x08, 0x00},
    {0xAA, 0x00, 0x80, 0x00, 0x88, 0x00, 0x80, 0x00},
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
    {0x08, 0x1C, 0x22, 0xC1, 0x80, 0x01, 0x02, 0x04},
    {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08},
    {0xF8, 0x74, 0x22, 0x47, 0x8F, 0x17, 0x22, 0x71},
    {0xBF, 0x00, 0xBF, 0xBF, 0xB0, 0xB0, 0xB0, 0xB0},
    {0xFF, 0x7F, 0xBE, 0x5D, 0xA2, 0x41, 0x80, 0x00},
    {0xFA, 0xF5, 0xFA, 0xF5, 0xA0, 0x50, 0xA0, 0x50},
    {0x00, 0x00, 0x38, 0x7C, 0x7C, 0x7C, 0x38, 0x00},
    {0xE1, 0xC1, 0x81, 0x01, 0xFF, 0xFD, 0xF9, 0xF1},
    {0x44, 0x88, 0x88, 0x44, 0x22, 0x11, 0x11, 0x22},
    {0x18, 0x81, 0x42, 0x24, 0x18, 0x81, 0x42, 0x24},
    {0x11, 0xAA, 0x44, 0x00, 0x11, 0xAA, 0x44, 0x00},
    {0x82, 0xBA, 0xA2, 0xAA, 0x00, 0xFB, 0x02, 0xFA},
    {0x87, 0x87, 0x87, 0x78, 0x78, 0x78, 0x78, 0x87},
    {0x11, 0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22},
    {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00},
    {0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01, 0x80},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0xE0, 0x70, 0x38, 0x1C, 0x0E, 0x07, 0x83, 0xC1},
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},
    {0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99},
    {0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99, 0x33, 0x66},
    {0xFF, 0xFF, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF, 0xDF},
    {0xFF, 0xEF, 0xFF, 0xFE, 0xFF, 0xEF, 0xFF, 0xFE},
    {0xFF, 0xBB, 0xFF, 0xAA, 0xFF, 0xBB, 0xFF, 0xAA},
    {0x00, 0x20, 0x70, 0x3A, 0x1E, 0x0E, 0x1E, 0x00},
    {0x41, 0x22, 0x22, 0x22, 0x22, 0x14, 0x08, 0x80},
    {0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC},
    {0x10, 0x00, 0x10, 0x00, 0x10, 0x00, 0x55, 0x00},
    {0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81, 0x81},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
};

// The id under which SetUp registers the sheet. Tests pass 0 or an unregistered id when the map
// should have no pattern sheet.
constexpr int SheetResource = 107;

// The sheet as a bitmap resource: a 64 x 64 1-bit DIB, colour table white then black, rows
// bottom-up.
std::vector<uint8_t> PatternSheetDib() {
    // A 40-byte header, two 4-byte colour entries and 64 rows of 8 bytes, 560 bytes in all. A row
    // of 64 one-bit pixels is 8 bytes, already a multiple of four, so no padding is needed.
    std::vector<uint8_t> dib(40 + 8 + 64 * 8, 0);
    // Writes the value low byte first, the order a DIB header uses, whatever the byte order of the
    // machine.
    auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            dib[at + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    };
    put32(0, 40);
    put32(4, 64);
    // A positive height is what marks the rows as stored bottom-up.
    put32(8, 64);
    dib[12] = 1;                        // planes
    dib[14] = 1;                        // bits per pixel
    dib[40] = dib[41] = dib[42] = 0xFF; // entry 0 white; entry 1 stays black
    for (int y = 0; y < 64; ++y) {
        for (int column = 0; column < 8; ++column) {
            // Each sheet row takes one byte from each of eight neighbouring patterns. For y = 10
            // and column = 3 the pattern is 1 * 8 + 3 = 11 and its line is 2; stored bottom-up
            // this is row 53, so the byte goes to 48 + 53 * 8 + 3 = 475.
            int pattern = (y / 8) * 8 + column;
            dib[48 + static_cast<size_t>(63 - y) * 8 + column] = Patterns[pattern][y % 8];
        }
    }
    return dib;
}

// Shares the module, the window surface and the leak check among the map tests. The sheet bytes
// and the resource entries are members, so they stay alive until the module has been unregistered.
class OffscreenMapTest : public testing::Test {
protected:
    void SetUp() override {
        sheet = PatternSheetDib();
        resources = {ResourceEntry{ResourceType::Bitmap, SheetResource, sheet}};
        module = RegisterModule("C:\\TEST\\MAPTEST.DLL", resources);
        window = CreateCompatibleBitmap(ScreenDC(), 32, 24);
        windowDc = gdi::CreateSurfaceDC(window, POINT{0, 0}, RECT{0, 0, 32, 24});
        ASSERT_TRUE(windowDc);
        // Taken last, so the fixture's own bitmap and device contexts are part of the count and
        // only what the test adds stands out.
        baseline = gdi::LiveGdiObjectCount();
    }
    void TearDown() override {
        // Must come before the deletions below, which would lower the count. Any map in the test
        // body has been destroyed by now.
        EXPECT_EQ(gdi::LiveGdiObjectCount(), baseline) << "a map left GDI objects behind";
        DeleteDC(windowDc);
        DeleteObject(window);
        DeleteDC(screen);
        UnregisterModule(module);
    }
    HDC ScreenDC() {
        if (!screen) {
            screen = gdi::CreateScreenDC();
        }
        return screen;
    }
    COLORREF WindowPixel(int x, int y) { return GetPixel(windowDc, x, y); }

    // The cast objects' rule for handing a pen or brush to the map: the first selection
    // keeps what it replaces in the saved slot, each later one deletes what it replaces.
    static void HandPen(OffscreenMap& map, HPEN pen) {
        HGDIOBJ replaced = SelectObject(map.GetSafeHdc(), pen);
        // An empty slot means that no pen has been handed over yet, so the replaced pen is the
        // context's original one and must be kept to be selected again at the end.
        if (!map.savedPen) {
            map.savedPen = HPEN(replaced);
        } else {
            // SelectObject has just taken this pen out of the context, so it can be deleted; GDI
            // will not properly delete a pen that is still in use.
            DeleteObject(replaced);
        }
    }
    static void HandBrush(OffscreenMap& map, HBRUSH brush) {
        HGDIOBJ replaced = SelectObject(map.GetSafeHdc(), brush);
        if (!map.savedBrush) {
            map.savedBrush = HBRUSH(replaced);
        } else {
            DeleteObject(replaced);
        }
    }

    std::vector<uint8_t> sheet;
    std::array<ResourceEntry, 1> resources{};
    HINSTANCE module;
    HDC screen;
    HBITMAP window;
    HDC windowDc;
    size_t baseline = 0;
};

// GetObject returns the number of bytes it wrote, so a full-size result shows that the handle is a
// live bitmap.
BITMAP Describe(HGDIOBJ bitmap) {
    BITMAP description;
    EXPECT_EQ(GetObject(bitmap, sizeof description, &description), int{sizeof description});
    return description;
}

TEST_F(OffscreenMapTest, HoldsAColourBitmapOfItsRectangleAndKeepsTheDefaultBitmap) {
    OffscreenMap map(windowDc, RECT{0, 0, 20, 10}, SheetResource, module);
    ASSERT_TRUE(map.GetSafeHdc());
    BITMAP offscreen = Describe(GetCurrentObject(map.GetSafeHdc(), OBJ_BITMAP));
    EXPECT_EQ(offscreen.bmWidth, 20);
    EXPECT_EQ(offscreen.bmHeight, 10);
    EXPECT_EQ(offscreen.bmBitsPixel, 32);
    // A new memory device context starts with a 1 x 1 monochrome bitmap. These values show that
    // the map saved that one when it selected its own.
    BITMAP saved = Describe(map.savedBitmap);
    EXPECT_EQ(saved.bmWidth, 1);
    EXPECT_EQ(saved.bmHeight, 1);
    EXPECT_EQ(saved.bmBitsPixel, 1);
    EXPECT_FALSE(map.savedPen);
    EXPECT_FALSE(map.savedBrush);
    BITMAP patternSheet = Describe(map.PatternSheetHandle());
    EXPECT_EQ(patternSheet.bmWidth, 64);
    EXPECT_EQ(patternSheet.bmHeight, 64);
    EXPECT_EQ(patternSheet.bmBitsPixel, 1);
    // The device context, the offscreen bitmap and the pattern sheet.
    EXPECT_EQ(gdi::LiveGdiObjectCount(), baseline + 3);
}

TEST_F(OffscreenMapTest, MapRectangleIsKeptIn16Bits) {
    // 0x10008 is 0x10000 + 8, so keeping the low 16 bits leaves a width of 8, for the stored
    // rectangle and the bitmap alike.
    OffscreenMap map(windowDc, RECT{0, 0, 0x10008, 6}, 0, module);
    EXPECT_EQ(map.MapRect().right, 8);
    BITMAP offscreen = Describe(GetCurrentObject(map.GetSafeHdc(), OBJ_BITMAP));
    EXPECT_EQ(offscreen.bmWidth, 8);
}

TEST_F(OffscreenMapTest, PatternCellsCopyInTheForeAndBackColours) {
    OffscreenMap map(windowDc, RECT{0, 0, 8, 8}, SheetResource, module);
    ASSERT_TRUE(map.PatternSheetHandle());
    const COLORREF fore = RGB(200, 10, 20);
    const COLORREF back = RGB(5, 150, 250);
    HDC sheetDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSheet = SelectObject(sheetDc, map.PatternSheetHandle());
    HDC cellDc = CreateCompatibleDC(nullptr);
    HBITMAP cell = CreateCompatibleBitmap(ScreenDC(), 8, 8);
    HGDIOBJ oldCell = SelectObject(cellDc, cell);
    // When a monochrome bitmap is copied to a colour context, black pixels take the destination's
    // text colour and white ones its background colour. The two colours must therefore be set on
    // cellDc, not on sheetDc.
    SetTextColor(cellDc, fore);
    SetBkColor(cellDc, back);
    for (int pattern = 0; pattern < 64; ++pattern) {
        int column = pattern % 8;
        int row = pattern / 8;
        ASSERT_TRUE(BitBlt(cellDc, 0, 0, 8, 8, sheetDc, 8 * column, 8 * row, SRCCOPY));
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // The leftmost pixel is the highest bit: 0x80 sets only x = 0, and 0x01 only x =
                // 7.
                bool set = (Patterns[pattern][y] >> (7 - x)) & 1;
                ASSERT_EQ(GetPixel(cellDc, x, y), set ? fore : back)
                    << "pattern " << pattern + 1 << " at (" << x << ", " << y << ")";
            }
        }
    }
    SelectObject(cellDc, oldCell);
    // The sheet belongs to the map, whose destructor deletes it at the end of this scope, so it
    // must be out of sheetDc before then. The objects made here are deleted too, or the leak check
    // in TearDown would fail.
    SelectObject(sheetDc, oldSheet);
    DeleteObject(cell);
    DeleteDC(cellDc);
    DeleteDC(sheetDc);
}

TEST_F(OffscreenMapTest, ResourceZeroMakesNoPatternSheetButTheBitmap) {
    OffscreenMap map(windowDc, RECT{0, 0, 4, 4}, 0, module);
    EXPECT_FALSE(map.PatternSheetHandle());
    EXPECT_TRUE(map.savedBitmap);
    // Just the device context and the offscreen bitmap, one object fewer than with a sheet.
    EXPECT_EQ(gdi::LiveGdiObjectCount(), baseline + 2);
}

TEST_F(OffscreenMapTest, AMissingResourceMakesNoPatternSheet) {
    // No resource is registered under this id, so loading the sheet fails while the rest of the
    // map is still made.
    OffscreenMap map(windowDc, RECT{0, 0, 4, 4}, 999, module);
    EXPECT_FALSE(map.PatternSheetHandle());
    EXPECT_TRUE(map.savedBitmap);
}

TEST_F(OffscreenMapTest, KeepsAtMostOneHandedPenAndBrushAndDeletesThemAtTheEnd) {
    // Declared outside the block so that the original objects can still be examined after the map
    // is gone.
    HGDIOBJ firstPen;
    HGDIOBJ firstBrush;
    {
        OffscreenMap map(windowDc, RECT{0, 0, 16, 16}, SheetResource, module);
        firstPen = GetCurrentObject(map.GetSafeHdc(), OBJ_PEN);
        firstBrush = GetCurrentObject(map.GetSafeHdc(), OBJ_BRUSH);
        size_t withMap = gdi::LiveGdiObjectCount();
        // On the first pass the stock pen and brush move into the saved slots and nothing is
        // deleted. Each later pass deletes the pair from the pass before, so the count stays at
        // two above withMap.
        for (int i = 0; i < 10; ++i) {
            HandPen(map, CreatePen(PS_INSIDEFRAME, i, RGB(i, 0, 0)));
            HandBrush(map, CreateSolidBrush(RGB(0, i, 0)));
            EXPECT_EQ(gdi::LiveGdiObjectCount(), withMap + 2);
        }
        // Stock objects handed over count for nothing and are never deleted.
        HandPen(map, HPEN(GetStockObject(NULL_PEN)));
        HandBrush(map, HBRUSH(GetStockObject(NULL_BRUSH)));
        // The last created pair was deleted when the stock objects replaced it, and stock objects
        // do not add to the count.
        EXPECT_EQ(gdi::LiveGdiObjectCount(), withMap);
        // Leaves a created pen and brush selected when the block ends, so the destructor has to
        // delete them; the saved slots still hold the originals.
        HandPen(map, CreatePen(PS_SOLID, 1, RGB(1, 2, 3)));
        HandBrush(map, CreateSolidBrush(RGB(4, 5, 6)));
        EXPECT_EQ(map.savedPen, HPEN(firstPen));
        EXPECT_EQ(map.savedBrush, HBRUSH(firstBrush));
    }
    // The device context held the stock black pen and white brush at first; they stay.
    EXPECT_EQ(firstPen, GetStockObject(BLACK_PEN));
    EXPECT_EQ(firstBrush, GetStockObject(WHITE_BRUSH));
    LOGPEN pen;
    // Getting a full description back shows that the stock pen is still usable after the map's
    // destruction.
    EXPECT_EQ(GetObject(GetStockObject(BLACK_PEN), sizeof pen, &pen), int{sizeof pen});
}

TEST_F(OffscreenMapTest, DestroyingAMapWithoutPensDeletesOnlyItsOwnObjects) {
    { OffscreenMap map(windowDc, RECT{0, 0, 16, 16}, SheetResource, module); }
    // TearDown checks that the count is back where it started.
    EXPECT_EQ(gdi::LiveGdiObjectCount(), baseline);
}

TEST_F(OffscreenMapTest, WithoutADeviceContextTheMapDoesNothing) {
    // A deleted context is used instead of null because CreateCompatibleDC accepts null and makes
    // a context for the screen, so null would not bring about the failure.
    HDC stale = CreateCompatibleDC(nullptr);
    DeleteDC(stale);
    OffscreenMap map(stale, RECT{0, 0, 16, 16}, SheetResource, module);
    EXPECT_FALSE(map.GetSafeHdc());
    EXPECT_FALSE(map.savedBitmap);
    EXPECT_FALSE(map.PatternSheetHandle());
    EXPECT_EQ(gdi::LiveGdiObjectCount(), baseline);
    RECT all{0, 0, 32, 24};
    // The window is whitened first, so anything the copy below wrongly drew would show.
    FillRect(windowDc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    EXPECT_FALSE(Rectangle(map.GetSafeHdc(), 0, 0, 8, 8));
    CopyMapToDC(map, RECT{0, 0, 16, 16}, windowDc);
    EXPECT_EQ(WindowPixel(3, 3), RGB(255, 255, 255));
}

TEST_F(OffscreenMapTest, WithoutAnOffscreenBitmapFramesDoNotReachTheWindow) {
    // The width of -8 makes the bitmap creation fail while the device context itself exists, which
    // leaves its default 1 x 1 monochrome bitmap selected.
    OffscreenMap map(windowDc, RECT{0, 0, -8, 10}, SheetResource, module);
    ASSERT_TRUE(map.GetSafeHdc());
    EXPECT_FALSE(map.savedBitmap);
    BITMAP held = Describe(GetCurrentObject(map.GetSafeHdc(), OBJ_BITMAP));
    EXPECT_EQ(held.bmWidth, 1);
    EXPECT_EQ(held.bmBitsPixel, 1);
    RECT all{0, 0, 32, 24};
    FillRect(windowDc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT frame{0, 0, 8, 10};
    FillRect(map.GetSafeHdc(), &frame, red);
    DeleteObject(red);
    CopyMapToDC(map, RECT{0, 0, 8, 10}, windowDc);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Only the absence of red is required, not an unchanged window, since the context
            // still holds a one-pixel bitmap that a copy could read.
            ASSERT_NE(WindowPixel(x, y), RGB(255, 0, 0)) << x << ", " << y;
        }
    }
}

// The map, filled with 2 x 2 blocks of distinct colours, copied onto the window.
class MapCopyTest : public OffscreenMapTest {
protected:
    // Integer division gives both pixels of a pair the same value: (5, 3) is in block (2, 1) and
    // becomes RGB(40, 30, 200). The blue of 200 keeps each block different from the white and
    // black used as backgrounds.
    static COLORREF BlockColour(int x, int y) { return RGB(20 * (x / 2), 30 * (y / 2), 200); }
    // Expects a map of at least 8 x 6 pixels, which makes 4 x 3 blocks. It also whitens the
    // window, so pixels outside the copied area can be recognised.
    void FillMap(OffscreenMap& map) {
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x) {
                SetPixel(map.GetSafeHdc(), x, y, BlockColour(x, y));
            }
        }
        RECT all{0, 0, 32, 24};
        FillRect(windowDc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    }
};

TEST_F(MapCopyTest, SameSizeCopiesPixelForPixel) {
    OffscreenMap map(windowDc, RECT{0, 0, 8, 6}, 0, module);
    FillMap(map);
    CopyMapToDC(map, RECT{0, 0, 8, 6}, windowDc);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            ASSERT_EQ(WindowPixel(x, y), BlockColour(x, y)) << x << ", " << y;
        }
    }
    // The first pixels past the right and bottom edges must still be white.
    EXPECT_EQ(WindowPixel(8, 0), RGB(255, 255, 255));
    EXPECT_EQ(WindowPixel(0, 6), RGB(255, 255, 255));
}

TEST_F(MapCopyTest, TwiceAsWideShowsEveryColumnTwice) {
    OffscreenMap map(windowDc, RECT{0, 0, 8, 6}, 0, module);
    FillMap(map);
    CopyMapToDC(map, RECT{0, 0, 16, 6}, windowDc);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Window columns 2n and 2n + 1 both come from map column n, so column 5 shows map
            // column 2, whose red is 20.
            ASSERT_EQ(WindowPixel(x, y), BlockColour(x / 2, y)) << x << ", " << y;
        }
    }
}

TEST_F(MapCopyTest, ASmallerRectangleShrinksTheFrame) {
    OffscreenMap map(windowDc, RECT{0, 0, 8, 6}, 0, module);
    FillMap(map);
    CopyMapToDC(map, RECT{2, 3, 6, 6}, windowDc);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The 8 x 6 map shrinks to 4 x 3, one window pixel for each block. As a block has a
            // single colour, the result does not depend on which of its rows and columns the
            // stretch drops. For x = 3 and y = 2, window pixel (5, 5) is RGB(60, 60, 200).
            ASSERT_EQ(WindowPixel(2 + x, 3 + y), BlockColour(2 * x, 2 * y)) << x << ", " << y;
        }
    }
    EXPECT_EQ(WindowPixel(6, 3), RGB(255, 255, 255));
    EXPECT_EQ(WindowPixel(1, 3), RGB(255, 255, 255));
}

// The copy onto the movie window itself, through a device context of the window.
class MapToWindowTest : public MapCopyTest {
protected:
    void SetUp() override {
        // The flag outlives the single test, so the class is registered only once; a second
        // registration under the same name would fail.
        static bool registered = false;
        if (!registered) {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = DefWindowProc;
            windowClass.lpszClassName = "OffscreenMapTestWindow";
            ASSERT_NE(RegisterClass(&windowClass), 0);
            registered = true;
        }
        movieWindow = CreateWindow("OffscreenMapTestWindow", "movie", WS_VISIBLE, 10, 10, 16, 12,
                                   nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(movieWindow);
        // Called after the window exists, so anything its creation adds is already in the
        // baseline.
        MapCopyTest::SetUp();
    }
    void TearDown() override {
        // The reverse order of SetUp: the leak check runs while the window still exists, as it did
        // when the baseline was taken.
        MapCopyTest::TearDown();
        DestroyWindow(movieWindow);
        ResetWindowSystem();
    }
    // Gets and releases a context for each pixel, so no window context stays open between reads.
    COLORREF MoviePixel(int x, int y) {
        HDC dc = GetDC(movieWindow);
        COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(movieWindow, dc);
        return colour;
    }
    HWND movieWindow;
};

TEST_F(MapToWindowTest, WithoutADestinationTheMapFillsTheClientArea) {
    RECT client;
    ASSERT_TRUE(GetClientRect(movieWindow, &client));
    // The stretch factors below rest on a client area of exactly 16 x 12, so the test stops here
    // if the window has a different one.
    ASSERT_EQ(client.right, 16);
    ASSERT_EQ(client.bottom, 12);
    OffscreenMap map(windowDc, RECT{0, 0, 8, 6}, 0, module);
    FillMap(map);
    // A null destination means the whole client area, so the 8 x 6 map is doubled both ways.
    // Window pixel (15, 11) comes from map pixel (7, 5) and is RGB(60, 60, 200).
    CopyMapToWindow(map, nullptr, movieWindow);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(MoviePixel(x, y), BlockColour(x / 2, y / 2)) << x << ", " << y;
        }
    }
}

TEST_F(MapToWindowTest, ADestinationOfTheMapsSizeCopiesOneToOne) {
    OffscreenMap map(windowDc, RECT{0, 0, 8, 6}, 0, module);
    FillMap(map);
    HDC dc = GetDC(movieWindow);
    RECT client{0, 0, 16, 12};
    // Black does not occur in the test picture, so pixels the copy did not touch can be told from
    // copied ones.
    FillRect(dc, &client, HBRUSH(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(movieWindow, dc);
    RECT destination{0, 0, 8, 6};
    CopyMapToWindow(map, &destination, movieWindow);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Inside the destination the picture must appear unscaled; outside it the black fill
            // must remain, although the client area is twice as large each way.
            COLORREF expected = x < 8 && y < 6 ? BlockColour(x, y) : RGB(0, 0, 0);
            ASSERT_EQ(MoviePixel(x, y), expected) << x << ", " << y;
        }
    }
}

} // namespace
