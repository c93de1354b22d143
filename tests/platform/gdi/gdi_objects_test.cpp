// The object model: stock objects, selection, deletion and the handle checks.
#include "gdi_test_support.h"
#include "platform/kernel/memory_budget.h"

#include <string>
#include <vector>

namespace {

using namespace gdi_test;

// Drives the GDI object calls and checks them two ways: by what they return or GetObject and
// GetCurrentObject report, and by the pixels a Canvas ends up with. The fixture counts live
// objects before each test body and demands the same count after it, so a leaked or wrongly kept
// object fails a test whose own checks pass. Clean-up order therefore matters: an object is
// selected out of its device context, or the context is deleted, before the object itself, since
// DeleteObject refuses one that is still held. Canvas locals are destroyed when the body returns,
// which is before the final count.
class GdiObjects : public testing::Test {
protected:
    // Taken afresh for each test, so objects that were alive beforehand do not count against it.
    void SetUp() override { baseline = gdi::LiveGdiObjectCount(); }
    // An ASSERT that fails leaves the body before its deletions, so a count mismatch reported
    // beside it is usually only a consequence.
    void TearDown() override { EXPECT_EQ(gdi::LiveGdiObjectCount(), baseline); }
    size_t baseline = 0;
};

TEST_F(GdiObjects, StockObjectsAreSharedAndCannotBeDeleted) {
    for (int which : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
                      WHITE_PEN, BLACK_PEN, NULL_PEN, DEFAULT_PALETTE}) {
        HGDIOBJ stock = GetStockObject(which);
        ASSERT_TRUE(stock) << which;
        EXPECT_EQ(GetStockObject(which), stock);
        // Deleting a stock object reports success but does nothing, so the return value proves
        // little and the next check has to show that the handle still works.
        EXPECT_TRUE(DeleteObject(stock));
        // With no buffer GetObject returns the size it would need, which makes it a cheap test of
        // whether a handle is live; a dead one gives 0.
        EXPECT_GT(GetObject(stock, 0, nullptr), 0) << "stock object " << which << " was deleted";
    }
    EXPECT_FALSE(GetStockObject(-1));
    // 9 is a gap inside the stock numbering, between NULL_PEN (8) and OEM_FIXED_FONT (10), so a
    // plain range check is not enough to refuse it.
    EXPECT_FALSE(GetStockObject(9));
    EXPECT_FALSE(GetStockObject(1000));
    LOGBRUSH grey;
    GetObject(GetStockObject(GRAY_BRUSH), sizeof grey, &grey);
    EXPECT_EQ(grey.lbColor, RGB(128, 128, 128));
}

TEST_F(GdiObjects, ANewMemoryDeviceContextHoldsTheDefaults) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(dc);
    // Comparing handles works because stock objects are shared: the context holds the very handle
    // GetStockObject returns.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    BITMAP bitmap;
    ASSERT_EQ(GetObject(GetCurrentObject(dc, OBJ_BITMAP), sizeof bitmap, &bitmap),
              int{sizeof bitmap});
    EXPECT_EQ(bitmap.bmWidth, 1);
    EXPECT_EQ(bitmap.bmHeight, 1);
    EXPECT_EQ(bitmap.bmBitsPixel, 1);
    EXPECT_EQ(GetTextColor(dc), Black);
    EXPECT_EQ(GetBkColor(dc), White);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetPolyFillMode(dc), ALTERNATE);
    EXPECT_EQ(GetStretchBltMode(dc), BLACKONWHITE);
    // The origin comes back packed in one DWORD, x in the low word and y in the high word, so 0
    // means (0, 0).
    EXPECT_EQ(GetWindowOrg(dc), 0u);
    // The context adds exactly one object; the defaults it holds, its 1 x 1 bitmap included, add
    // nothing to the count.
    EXPECT_EQ(gdi::LiveGdiObjectCount(), baseline + 1);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
}

TEST_F(GdiObjects, SelectObjectReturnsWhatItReplaces) {
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(SelectObject(dc, red), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, blue), HGDIOBJ(red));
    // Selecting the pen that is already current is no error and returns that same pen.
    EXPECT_EQ(SelectObject(dc, blue), HGDIOBJ(blue));
    EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
    // The kind of object decides which slot it replaces, so selecting the brush has left the blue
    // pen in place.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), HGDIOBJ(blue));
    // The stock objects go back first, as blue and brush could not be deleted while selected. The
    // results of the deletions are not checked here; a refusal would show up in the fixture's
    // count.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
    DeleteObject(blue);
    DeleteObject(brush);
    DeleteDC(dc);
}

TEST_F(GdiObjects, ABitmapCanBeHeldByOneDeviceContextOnly) {
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(first, 8, 8);
    HGDIOBJ firstDefault = SelectObject(first, bitmap);
    ASSERT_TRUE(firstDefault);
    // The one-context rule does not count the context that already holds the bitmap, so selecting
    // it there again succeeds.
    EXPECT_EQ(SelectObject(first, bitmap), HGDIOBJ(bitmap));
    // A refused selection returns null, and the bitmap stays with the first context until it is
    // selected out below.
    EXPECT_FALSE(SelectObject(second, bitmap));
    SelectObject(first, firstDefault);
    HGDIOBJ secondDefault = SelectObject(second, bitmap);
    EXPECT_TRUE(secondDefault);
    // The default bitmap is stock: every memory device context may hold it.
    EXPECT_EQ(firstDefault, secondDefault);
    SelectObject(second, secondDefault);
    DeleteObject(bitmap);
    DeleteDC(first);
    DeleteDC(second);
}

TEST_F(GdiObjects, OnlyMemoryDeviceContextsTakeBitmaps) {
    Canvas surfaceOwner(8, 8);
    HBITMAP surface = CreateCompatibleBitmap(surfaceOwner.dc, 4, 4);
    HDC window = gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, 4, 4});
    HBITMAP other = CreateCompatibleBitmap(surfaceOwner.dc, 4, 4);
    // The bitmap is held by nobody, so the refusal comes from the kind of context and not from the
    // one-holder rule.
    EXPECT_FALSE(SelectObject(window, other));
    HDC screen = gdi::CreateScreenDC();
    EXPECT_FALSE(SelectObject(screen, other));
    DeleteDC(screen);
    DeleteDC(window);
    DeleteObject(other);
    DeleteObject(surface);
}

TEST_F(GdiObjects, ObjectsHeldByADeviceContextAreNotDeleted) {
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(1, 1, 1));
    HBRUSH brush = CreateSolidBrush(RGB(2, 2, 2));
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 1, nullptr);
    // A palette with a single entry, built in a lambda so that the description lives only as long
    // as the call that reads it.
    HPALETTE palette = [] {
        LOGPALETTE description{0x300, 1, {{1, 2, 3, 0}}};
        return CreatePalette(&description);
    }();
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    HGDIOBJ defaultBitmap = SelectObject(dc, bitmap);
    // Palettes are selected with SelectPalette, not SelectObject, but being held protects them
    // from deletion in the same way.
    HPALETTE defaultPalette = SelectPalette(dc, palette, 0);
    for (HGDIOBJ held : {HGDIOBJ(pen), HGDIOBJ(brush), HGDIOBJ(bitmap), HGDIOBJ(palette)}) {
        // A refused deletion must also leave the object usable, hence the size query after it.
        EXPECT_FALSE(DeleteObject(held));
        EXPECT_GT(GetObject(held, 0, nullptr), 0);
    }
    // The pen, bitmap and palette are each released by selecting the old object back. The brush is
    // deliberately left selected for the last check.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen));
    SelectObject(dc, defaultBitmap);
    EXPECT_TRUE(DeleteObject(bitmap));
    SelectPalette(dc, defaultPalette, 0);
    EXPECT_TRUE(DeleteObject(palette));
    // Deleting the device context lets go of what it still holds.
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(GdiObjects, TwoDeviceContextsMayHoldOnePen) {
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
    SelectObject(a, pen);
    SelectObject(b, pen);
    // Holds must be counted per context. A simple held flag would be cleared here, and the pen
    // could then be deleted while b still uses it.
    SelectObject(a, GetStockObject(BLACK_PEN));
    EXPECT_FALSE(DeleteObject(pen));
    DeleteDC(b);
    EXPECT_TRUE(DeleteObject(pen));
    DeleteDC(a);
}

TEST_F(GdiObjects, StaleAndForeignHandlesAreRefused) {
    Canvas canvas(8, 8);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    DeleteObject(pen);
    // The stale handle is tried before another pen is created, so no newer object can stand behind
    // it.
    EXPECT_FALSE(SelectObject(canvas.dc, pen));
    EXPECT_EQ(GetObject(pen, 0, nullptr), 0);
    EXPECT_FALSE(DeleteObject(pen));
    // A pen's handle where a brush is wanted, a bitmap's where a device context is.
    HPEN live = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    RECT all{0, 0, 8, 8};
    // Handles wrap a plain value, so a handle of one type can be rebuilt as another. The call must
    // check the kind of the object behind the value, not just that something is there.
    EXPECT_FALSE(FillRect(canvas.dc, &all, HBRUSH(live.value)));
    EXPECT_FALSE(Rectangle(HDC(canvas.bitmap.value), 0, 0, 4, 4));
    EXPECT_FALSE(DeleteDC(HDC(live.value)));
    // Contexts and other objects have separate deletion calls, and each refuses the other's
    // handles: DeleteDC the pen above, DeleteObject the context here.
    EXPECT_FALSE(DeleteObject(HGDIOBJ(canvas.dc.value)));
    EXPECT_FALSE(SelectObject(canvas.dc, HGDIOBJ(canvas.dc.value)));
    EXPECT_FALSE(SelectObject(canvas.dc, HGDIOBJ(0xFFFFFFFFu)));
    EXPECT_FALSE(SelectPalette(canvas.dc, HPALETTE(live.value), 0));
    // Calls that return a colour signal failure with CLR_INVALID, because 0 is a valid colour,
    // black.
    EXPECT_EQ(GetPixel(HDC(0x12345u), 0, 0), CLR_INVALID);
    EXPECT_EQ(SetTextColor(HDC(), 0), CLR_INVALID);
    EXPECT_FALSE(LineTo(HDC(), 1, 1));
    EXPECT_FALSE(BitBlt(canvas.dc, 0, 0, 4, 4, HDC(live.value), 0, 0, SRCCOPY));
    EXPECT_FALSE(CreatePatternBrush(HBITMAP(live.value)));
    // All 8 x 8 = 64 pixels are still white, so none of the refused drawing calls painted anything
    // before failing.
    EXPECT_EQ(canvas.Count(White), 64);
    DeleteObject(live);
}

TEST_F(GdiObjects, CompatibleBitmapsTakeTheFormatOfTheDeviceContextsBitmap) {
    // Deletes the bitmap it measures, so callers can pass a freshly created one straight in
    // without leaking it.
    auto bitsPerPixel = [](HBITMAP bitmap) {
        BITMAP description;
        GetObject(bitmap, sizeof description, &description);
        DeleteObject(bitmap);
        return description.bmBitsPixel;
    };
    HDC memory = CreateCompatibleDC(nullptr);
    // A new memory context holds the 1 x 1 monochrome default, so a bitmap compatible with it is
    // monochrome too. To get colour, a colour bitmap must be selected first, as below.
    EXPECT_EQ(bitsPerPixel(CreateCompatibleBitmap(memory, 4, 4)), 1);
    HBITMAP colour = CreateBitmap(2, 2, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(memory, colour);
    EXPECT_EQ(bitsPerPixel(CreateCompatibleBitmap(memory, 4, 4)), 32);
    SelectObject(memory, old);
    DeleteObject(colour);
    HDC screen = gdi::CreateScreenDC();
    EXPECT_EQ(bitsPerPixel(CreateCompatibleBitmap(screen, 4, 4)), 32);
    // An empty size gives a 1 x 1 monochrome bitmap; a negative or huge one none.
    HBITMAP empty = CreateCompatibleBitmap(screen, 0, 5);
    BITMAP description;
    GetObject(empty, sizeof description, &description);
    EXPECT_EQ(description.bmWidth, 1);
    EXPECT_EQ(description.bmBitsPixel, 1);
    DeleteObject(empty);
    EXPECT_FALSE(CreateCompatibleBitmap(screen, -1, 5));
    EXPECT_FALSE(CreateCompatibleBitmap(screen, 100000, 100000));
    // At 32 bits per pixel this needs 32767 x 32767 x 4 = 4,294,705,156 bytes, just under 2^32: it
    // does not wrap an unsigned 32-bit size, yet it must still be refused.
    EXPECT_FALSE(CreateCompatibleBitmap(screen, 32767, 32767));
    EXPECT_FALSE(CreateCompatibleBitmap(HDC(), 4, 4));
    DeleteDC(screen);
    DeleteDC(memory);
}

TEST_F(GdiObjects, PensKeepTheirStyleAndWidth) {
    struct Case {
        int style;
        int width;
        bool made;
    };
    // Width 0 is accepted and reported back as 0, not rounded up to 1. Style 7 is one past
    // PS_INSIDEFRAME (6), and a width of 1 << 20 is refused as too large.
    for (Case c : {Case{PS_SOLID, 0, true}, Case{PS_SOLID, 7, true}, Case{PS_INSIDEFRAME, 3, true},
                   Case{PS_NULL, 0, true}, Case{PS_SOLID, -1, false}, Case{7, 1, false},
                   Case{-1, 1, false}, Case{PS_SOLID, 1 << 20, false}}) {
        HPEN pen = CreatePen(c.style, c.width, RGB(1, 2, 3));
        EXPECT_EQ(bool(pen), c.made) << c.style << " " << c.width;
        if (pen) {
            LOGPEN description;
            GetObject(pen, sizeof description, &description);
            EXPECT_EQ(description.lopnStyle, UINT(c.style));
            EXPECT_EQ(description.lopnWidth.x, c.width);
            EXPECT_EQ(description.lopnColor, RGB(1, 2, 3));
            DeleteObject(pen);
        }
    }
}

TEST_F(GdiObjects, PatternBrushesCopyTheirBitmap) {
    Canvas canvas(16, 8);
    HDC cellDc = CreateCompatibleDC(canvas.dc);
    HBITMAP cell = CreateCompatibleBitmap(canvas.dc, 8, 8);
    HGDIOBJ old = SelectObject(cellDc, cell);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Gives each of the 64 pixels its own colour (7 x 30 = 210 still fits a byte), so a
            // shifted or transposed pattern cannot pass.
            SetPixel(cellDc, x, y, RGB(x * 30, y * 30, 7));
        }
    }
    HBRUSH brush = CreatePatternBrush(cell);
    // Changing or deleting the bitmap afterwards leaves the brush as it was made.
    SetPixel(cellDc, 0, 0, RGB(255, 0, 255));
    // The cell has to leave its context before it can be deleted.
    SelectObject(cellDc, old);
    DeleteObject(cell);
    DeleteDC(cellDc);
    RECT all{0, 0, 16, 8};
    FillRect(canvas.dc, &all, brush);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The canvas is two patterns wide: x = 9 must show column 1, red 30. Had the brush
            // shared the bitmap, (0, 0) would be magenta instead of RGB(0, 0, 7).
            ASSERT_EQ(canvas.At(x, y), RGB((x % 8) * 30, y * 30, 7)) << x << ", " << y;
        }
    }
    DeleteObject(brush);
}

// Boxes of whole rows are painted in one go (the rows follow each other in memory), with
// the pattern carried on from its first eight rows; every other box row by row. Each pixel
// of each box must still be the pattern's at its device position, and nothing outside the
// box may change.
TEST_F(GdiObjects, PatternAndSolidBoxesPaintExactlyTheirPixels) {
    constexpr int Width = 300; // rows longer than the long-run threshold of solid fills
    constexpr int Height = 40;
    // The pattern is tied to device coordinates, not to the box's corner or the window origin.
    auto patternAt = [](int x, int y) { return RGB((x % 8) * 30, (y % 8) * 30, 7); };
    struct Box {
        RECT rect;
        POINT origin;
    };
    // Rectangles are in logical coordinates. The last one, less its origin (5, 2), covers device
    // columns 0 to 299 and rows 7 to 27, so its first row must show pattern row 7.
    const Box boxes[] = {
        {{0, 0, Width, Height}, {0, 0}}, // the whole bitmap
        {{0, 3, Width, 29}, {0, 0}},     // whole rows, not from row 0
        {{0, 5, Width, 12}, {0, 0}},     // whole rows, fewer than eight
        {{0, 0, Width, 9}, {0, 0}},      // nine whole rows
        {{3, 2, 299, 37}, {0, 0}},       // not whole rows
        {{-10, -5, 400, 60}, {0, 0}},    // clipped to the bitmap
        {{5, 9, Width + 5, 30}, {5, 2}}, // whole rows through a window origin
    };
    HDC screen = gdi::CreateScreenDC();
    HDC cellDc = CreateCompatibleDC(screen);
    HBITMAP cell = CreateCompatibleBitmap(screen, 8, 8);
    DeleteDC(screen);
    HGDIOBJ old = SelectObject(cellDc, cell);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            SetPixel(cellDc, x, y, patternAt(x, y));
        }
    }
    SelectObject(cellDc, old);
    DeleteDC(cellDc);
    HBRUSH pattern = CreatePatternBrush(cell);
    DeleteObject(cell);
    HBRUSH solid = CreateSolidBrush(RGB(9, 8, 7));
    for (bool patterned : {true, false}) {
        for (const Box& box : boxes) {
            // A new white canvas for each box, so that any pixel painted outside the box stands
            // out.
            Canvas canvas(Width, Height);
            SetWindowOrgEx(canvas.dc, box.origin.x, box.origin.y, nullptr);
            FillRect(canvas.dc, &box.rect, patterned ? pattern : solid);
            const RECT device{box.rect.left - box.origin.x, box.rect.top - box.origin.y,
                              box.rect.right - box.origin.x, box.rect.bottom - box.origin.y};
            for (int y = 0; y < Height; ++y) {
                for (int x = 0; x < Width; ++x) {
                    // Right and bottom edges are exclusive. The box that overhangs the bitmap
                    // needs no clipping here, as x and y never leave the canvas.
                    const bool inside = x >= device.left && x < device.right && y >= device.top &&
                                        y < device.bottom;
                    const COLORREF expected = !inside     ? White
                                              : patterned ? patternAt(x, y)
                                                          : RGB(9, 8, 7);
                    // ASSERT stops at the first wrong pixel; a misplaced fill could otherwise
                    // report up to 12,000 of them.
                    ASSERT_EQ(canvas.At(x, y), expected)
                        << (patterned ? "pattern" : "solid") << " box " << box.rect.left << ","
                        << box.rect.top << " at " << x << ", " << y;
                }
            }
        }
    }
    DeleteObject(pattern);
    DeleteObject(solid);
}

TEST_F(GdiObjects, MonochromePatternBrushesPaintInTheTextAndBackgroundColours) {
    Canvas canvas(8, 2);
    // Each row takes two bytes, so row 0 starts with 0xF0 (left four pixels set) and row 1 with
    // 0x0F (right four set).
    uint8_t rows[16] = {0xF0, 0, 0x0F, 0}; // 1 bits white, rows padded to 16 bits
    HBITMAP mono = CreateBitmap(8, 2, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(mono);
    DeleteObject(mono);
    // The colours are set after the brush is made, so they must be looked up when filling, not
    // stored in the brush.
    SetTextColor(canvas.dc, RGB(200, 0, 0));
    SetBkColor(canvas.dc, RGB(0, 0, 200));
    RECT all{0, 0, 8, 2};
    FillRect(canvas.dc, &all, brush);
    // A 2-row bitmap repeats within the 8 x 8 pattern.
    for (int x = 0; x < 8; ++x) {
        // Set bits take the background colour and clear bits the text colour: 0xF0 gives blue on
        // the left and red on the right.
        EXPECT_EQ(canvas.At(x, 0), x < 4 ? RGB(0, 0, 200) : RGB(200, 0, 0)) << x;
        EXPECT_EQ(canvas.At(x, 1), x < 4 ? RGB(200, 0, 0) : RGB(0, 0, 200)) << x;
    }
    DeleteObject(brush);
}

TEST_F(GdiObjects, AttributesAndTheWindowOriginReturnWhatTheyReplace) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), Black);
    EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(1, 2, 3));
    EXPECT_EQ(SetBkColor(dc, RGB(7, 8, 9)), White);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    // An unknown mode returns 0 and leaves the current one alone, which the next line confirms.
    EXPECT_EQ(SetBkMode(dc, 99), 0);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(SetPolyFillMode(dc, WINDING), ALTERNATE);
    EXPECT_EQ(SetPolyFillMode(dc, 0), 0);
    EXPECT_EQ(SetStretchBltMode(dc, COLORONCOLOR), BLACKONWHITE);
    EXPECT_EQ(SetWindowOrg(dc, 5, -3), 0u);
    // The old origin (5, -3) comes back as 0xFFFD0005: the negative y survives as a 16-bit value
    // in the high word.
    EXPECT_EQ(SetWindowOrg(dc, 1, 2), DWORD(MAKELPARAM(5, -3)));
    POINT origin;
    EXPECT_TRUE(GetWindowOrgEx(dc, &origin));
    EXPECT_EQ(origin, (POINT{1, 2}));
    POINT previous;
    EXPECT_TRUE(MoveToEx(dc, 10, 20, &previous));
    // MoveToEx and MoveTo share one current position, so this returns the point set by the line
    // before.
    EXPECT_EQ(MoveTo(dc, 3, 4), DWORD(MAKELPARAM(10, 20)));
    DeleteDC(dc);
}

TEST_F(GdiObjects, BitmapsAndRegionsPastTheMemoryBudgetFailAndSayWhatTheyAskedFor) {
    HDC dc = CreateCompatibleDC(nullptr);
    const size_t previousBudget = MemoryBudget();
    std::vector<std::string> refused;
    // The observer writes to a local vector by reference, so the previous one must be put back
    // before the test returns.
    MemoryRefusalObserver previousObserver =
        SetMemoryRefusalObserver([&](std::size_t bytes, const char* what) {
            refused.push_back(std::string(what) + " " + std::to_string(bytes));
        });
    // Leaves room for exactly one 64 x 64 bitmap at 4 bytes per pixel, 16,384 bytes. The context
    // already exists, so whatever it uses is part of MemoryInUse.
    SetMemoryBudget(MemoryInUse() + 64 * 64 * 4);

    HBITMAP full = CreateBitmap(64, 64, 1, 32, nullptr);
    ASSERT_TRUE(full);
    // Filling the budget to the last byte is allowed; only going past it is refused.
    EXPECT_EQ(MemoryBudget() - MemoryInUse(), 0u);
    EXPECT_FALSE(CreateCompatibleBitmap(dc, 16, 16));
    EXPECT_FALSE(CreateBitmap(8, 8, 1, 1, nullptr));
    const POINT triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    EXPECT_FALSE(CreatePolygonRgn(triangle, 3, ALTERNATE));
    // Monochrome (as a fresh memory device context's bitmaps are) rows are padded to 16
    // bits.
    ASSERT_EQ(refused.size(), 3u);
    // 16 pixels are 2 bytes a row, times 16 rows gives 32. In the next message 8 pixels need 1
    // byte, padded to 2, times 8 rows gives 16.
    EXPECT_EQ(refused[0], "bitmap 16 x 16 32");
    EXPECT_EQ(refused[1], "bitmap 8 x 8 16");
    // Only the prefix is compared, leaving the size of a region's storage open.
    EXPECT_EQ(refused[2].rfind("region ", 0), 0u) << refused[2];

    // What a deleted object held is given back at once.
    EXPECT_TRUE(DeleteObject(full));
    // The same bitmap and region that were refused above now succeed, so the earlier failures came
    // from the budget and not from the arguments.
    HBITMAP small = CreateCompatibleBitmap(dc, 16, 16);
    EXPECT_TRUE(small);
    HRGN region = CreatePolygonRgn(triangle, 3, ALTERNATE);
    EXPECT_TRUE(region);
    DeleteObject(region);
    DeleteObject(small);
    // Budget and observer are set through free functions and outlast the fixture, so they are
    // restored for the tests that follow.
    SetMemoryBudget(previousBudget);
    SetMemoryRefusalObserver(std::move(previousObserver));
    DeleteDC(dc);
}

} // namespace
