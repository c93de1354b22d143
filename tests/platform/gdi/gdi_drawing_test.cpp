// Drawing rules that the reference scripts do not reach: colours and palettes, monochrome
// bitmaps, transfers between formats, surfaces, regions, fill modes and bitmap resources.
#include "gdi_test_support.h"
#include "platform/kernel/module.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

using namespace gdi_test;

// LOGPALETTE ends in an array declared with one entry, so the real entries are laid out in a byte
// buffer starting at that array's offset. The buffer has room for one entry more than needed, and
// palNumEntries alone tells CreatePalette how many count.
HPALETTE MakePalette(std::initializer_list<PALETTEENTRY> entries) {
    std::vector<uint8_t> record(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    auto* description = reinterpret_cast<LOGPALETTE*>(record.data());
    description->palVersion = 0x300;
    description->palNumEntries = static_cast<WORD>(entries.size());
    std::memcpy(record.data() + offsetof(LOGPALETTE, palPalEntry), entries.begin(),
                entries.size() * sizeof(PALETTEENTRY));
    return CreatePalette(description);
}

TEST(GdiColours, PaletteRelativeColoursDrawAsTheirRgbBytes) {
    Canvas canvas(2, 1);
    EXPECT_EQ(SetPixel(canvas.dc, 0, 0, PALETTERGB(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(canvas.At(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), RGB(10, 20, 30));
}

TEST(GdiColours, PaletteIndicesLookUpTheSelectedPalette) {
    Canvas canvas(4, 1);
    // Without a palette of its own the device context holds the default palette, whose
    // entry 13 is red.
    EXPECT_EQ(SetPixel(canvas.dc, 0, 0, PALETTEINDEX(13)), RGB(255, 0, 0));
    HPALETTE palette = MakePalette({{1, 2, 3, 0}, {40, 50, 60, 0}});
    ASSERT_TRUE(palette);
    HPALETTE previous = SelectPalette(canvas.dc, palette, 0);
    EXPECT_EQ(previous, HPALETTE(GetStockObject(DEFAULT_PALETTE)));
    EXPECT_EQ(RealizePalette(canvas.dc), 2u);
    EXPECT_EQ(SetPixel(canvas.dc, 1, 0, PALETTEINDEX(1)), RGB(40, 50, 60));
    // An index past the palette's end takes entry 0.
    EXPECT_EQ(SetPixel(canvas.dc, 2, 0, PALETTEINDEX(7)), RGB(1, 2, 3));
    // The brush is made without a device context, so its index can only be looked up when it
    // paints, in the palette then selected: entry 1 is (40, 50, 60).
    HBRUSH brush = CreateSolidBrush(PALETTEINDEX(1));
    RECT cell{3, 0, 4, 1};
    FillRect(canvas.dc, &cell, brush);
    EXPECT_EQ(canvas.At(3, 0), RGB(40, 50, 60));
    DeleteObject(brush);
    // The default palette is selected again before the delete, so the palette is no longer in use
    // when DeleteObject is expected to succeed.
    SelectPalette(canvas.dc, previous, 0);
    EXPECT_TRUE(DeleteObject(palette));
    // Selecting a null palette fails and leaves the current selection as it was.
    EXPECT_FALSE(SelectPalette(canvas.dc, HPALETTE(), 0));
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
}

TEST(GdiColours, PalettesNeedVersionAndEntries) {
    LOGPALETTE wrongVersion{0x200, 1, {{1, 2, 3, 0}}};
    EXPECT_FALSE(CreatePalette(&wrongVersion));
    LOGPALETTE empty{0x300, 0, {{1, 2, 3, 0}}};
    EXPECT_FALSE(CreatePalette(&empty));
    EXPECT_FALSE(CreatePalette(nullptr));
    HPALETTE palette = MakePalette({{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}});
    WORD count = 0;
    // For a palette GetObject yields just the number of entries as a WORD, hence a result of 2
    // bytes for a count of 3.
    EXPECT_EQ(GetObject(palette, sizeof count, &count), 2);
    EXPECT_EQ(count, 3);
    DeleteObject(palette);
}

// A monochrome bitmap selected into a memory device context.
class MonoCanvas {
public:
    // A new memory device context holds a monochrome bitmap, and a bitmap made compatible with it
    // is monochrome too. Creating the bitmap from a colour device context would give a colour one.
    MonoCanvas(int width, int height) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, width, height);
        previous = SelectObject(dc, bitmap);
    }
    // The old bitmap is selected back first, so that the canvas's own is free when it is deleted.
    ~MonoCanvas() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
};

TEST(GdiMonochrome, ColoursBecomeTheNearerOfBlackAndWhite) {
    MonoCanvas mono(16, 1);
    struct Case {
        COLORREF colour;
        COLORREF drawn;
    };
    // The last two cases differ by a single step of green and fall on either side of the boundary
    // between black and white.
    const Case cases[] = {{RGB(255, 255, 255), White}, {RGB(0, 0, 0), Black},
                          {RGB(200, 200, 200), White}, {RGB(100, 100, 100), Black},
                          {RGB(255, 255, 0), White},   {RGB(255, 0, 0), Black},
                          {RGB(127, 128, 128), White}, {RGB(127, 127, 128), Black}};
    int x = 0;
    for (const Case& c : cases) {
        // SetPixel returns the colour that was really drawn, not the one asked for, so it must
        // agree with what GetPixel reads back.
        EXPECT_EQ(SetPixel(mono.dc, x, 0, c.colour), c.drawn) << x;
        EXPECT_EQ(GetPixel(mono.dc, x, 0), c.drawn) << x;
        ++x;
    }
}

TEST(GdiMonochrome, FiguresAndSpansReachEveryBitOfARow) {
    MonoCanvas mono(37, 3);
    RECT all{0, 0, 37, 3};
    FillRect(mono.dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    // Eight pixels share a byte, so the span from 3 to 35 begins inside byte 0, fills bytes 1 to 3
    // and ends three bits into byte 4. This covers a partial first byte, whole bytes and a partial
    // last one, with a width of 37 that is no multiple of eight.
    RECT span{3, 1, 35, 2};
    FillRect(mono.dc, &span, HBRUSH(GetStockObject(BLACK_BRUSH)));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 37; ++x) {
            bool black = y == 1 && x >= 3 && x < 35;
            ASSERT_EQ(GetPixel(mono.dc, x, y), black ? Black : White) << x << ", " << y;
        }
    }
}

TEST(GdiColourSpans, RunsOfEveryLengthPaintExactlyTheirPixels) {
    // Short runs are written pixel by pixel and long ones in blocks: each length and start
    // column paints its own pixels and none beside them.
    constexpr int Width = 48;
    Canvas canvas(Width, 1);
    HBRUSH solid = CreateSolidBrush(RGB(200, 10, 10));
    for (int start : {0, 1, 5, 8, 13}) {
        // Length 0 is included and must paint nothing. The longest run for each start ends exactly
        // at the canvas's edge, for example 35 pixels from column 13.
        for (int length = 0; start + length <= Width; ++length) {
            // Without clearing, pixels of the shorter run before would hide a gap in this one.
            canvas.Clear(White);
            RECT run{start, 0, start + length, 1};
            FillRect(canvas.dc, &run, solid);
            for (int x = 0; x < Width; ++x) {
                bool painted = x >= start && x < start + length;
                ASSERT_EQ(canvas.At(x, 0), painted ? RGB(200, 10, 10) : White)
                    << "start " << start << ", length " << length << ", x " << x;
            }
        }
    }
    DeleteObject(solid);
}

TEST(GdiTransfers, MonochromeToColourUsesTheDestinationsTextAndBackgroundColours) {
    // Rows handed to CreateBitmap are padded to two bytes, so the four pixels need a second byte
    // although the first one holds them all.
    uint8_t bits[2] = {0xA0, 0}; // 1 0 1 0 0 0 0 0: 1 bits white
    HBITMAP source = CreateBitmap(4, 1, 1, 1, bits);
    HDC sourceDc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(sourceDc, source);
    Canvas canvas(4, 1);
    SetTextColor(canvas.dc, RGB(10, 0, 0));
    SetBkColor(canvas.dc, RGB(0, 0, 10));
    // A 1 bit takes the destination's background colour and a 0 bit its text colour. The pattern 1
    // 0 1 0 therefore gives blue, red, blue, red, and the colours set on the source would not
    // matter.
    ASSERT_TRUE(BitBlt(canvas.dc, 0, 0, 4, 1, sourceDc, 0, 0, SRCCOPY));
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 10));
    EXPECT_EQ(canvas.At(1, 0), RGB(10, 0, 0));
    EXPECT_EQ(canvas.At(2, 0), RGB(0, 0, 10));
    EXPECT_EQ(canvas.At(3, 0), RGB(10, 0, 0));
    SelectObject(sourceDc, old);
    DeleteObject(source);
    DeleteDC(sourceDc);
}

TEST(GdiTransfers, ColourToMonochromeMakesTheSourceBackgroundColourWhite) {
    Canvas canvas(3, 1);
    SetPixel(canvas.dc, 0, 0, RGB(9, 9, 9));
    SetPixel(canvas.dc, 1, 0, RGB(250, 250, 250));
    SetPixel(canvas.dc, 2, 0, RGB(0, 0, 0));
    // The background colour belongs to the source here. Only pixels exactly equal to it turn
    // white, so the nearly white (250, 250, 250) becomes black, unlike with SetPixel, which picks
    // the nearer of the two.
    SetBkColor(canvas.dc, RGB(9, 9, 9));
    MonoCanvas mono(3, 1);
    ASSERT_TRUE(BitBlt(mono.dc, 0, 0, 3, 1, canvas.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(mono.dc, 0, 0), White);
    EXPECT_EQ(GetPixel(mono.dc, 1, 0), Black);
    EXPECT_EQ(GetPixel(mono.dc, 2, 0), Black);
}

TEST(GdiTransfers, StretchModesMergeShrunkPixels) {
    Canvas canvas(4, 2);
    SetPixel(canvas.dc, 0, 0, RGB(0xF0, 0x0F, 0xFF));
    SetPixel(canvas.dc, 1, 0, RGB(0x3C, 0xFF, 0x0F));
    SetPixel(canvas.dc, 2, 0, RGB(1, 2, 3));
    SetPixel(canvas.dc, 3, 0, RGB(4, 5, 6));
    struct Case {
        int mode;
        COLORREF expected;
    };
    // Four pixels shrink to two, so the first result merges columns 0 and 1. BLACKONWHITE combines
    // them with AND: 0xF0 & 0x3C = 0x30. WHITEONBLACK uses OR: 0xF0 | 0x3C = 0xFC. COLORONCOLOR
    // keeps the first pixel and drops the second.
    for (Case c :
         {Case{BLACKONWHITE, RGB(0x30, 0x0F, 0x0F)}, Case{WHITEONBLACK, RGB(0xFC, 0xFF, 0xFF)},
          Case{COLORONCOLOR, RGB(0xF0, 0x0F, 0xFF)}}) {
        SetStretchBltMode(canvas.dc, c.mode);
        // The result goes to row 1 and the source stays in row 0, so each mode starts from the
        // same untouched pixels.
        ASSERT_TRUE(StretchBlt(canvas.dc, 0, 1, 2, 1, canvas.dc, 0, 0, 4, 1, SRCCOPY));
        EXPECT_EQ(canvas.At(0, 1), c.expected) << c.mode;
    }
}

TEST(GdiTransfers, OverlappingTransfersWithinOneBitmapReadTheOriginal) {
    Canvas canvas(6, 1);
    for (int x = 0; x < 6; ++x) {
        SetPixel(canvas.dc, x, 0, RGB(x, 0, 0));
    }
    // Each pixel moves one column to the right within the same row. Copying from left to right in
    // place would read pixels already overwritten and spread column 0 over the whole row.
    ASSERT_TRUE(BitBlt(canvas.dc, 1, 0, 5, 1, canvas.dc, 0, 0, SRCCOPY));
    for (int x = 1; x < 6; ++x) {
        EXPECT_EQ(canvas.At(x, 0), RGB(x - 1, 0, 0)) << x;
    }
}

TEST(GdiTransfers, OnlySourceCopyIsSupported) {
    Canvas canvas(2, 2);
    EXPECT_FALSE(BitBlt(canvas.dc, 0, 0, 2, 2, canvas.dc, 0, 0, 0x00EE0086));
    // A transfer of zero width has nothing to do and counts as success, while a raster operation
    // other than SRCCOPY is refused.
    EXPECT_TRUE(BitBlt(canvas.dc, 0, 0, 0, 2, canvas.dc, 0, 0, SRCCOPY));
}

// Once a tool's time is up the drawing calls paint nothing, whatever they draw, and the
// text calls fail at once; letting go draws as before.
TEST(GdiHeldBack, DrawingPaintsNothingAndTextFailsUntilLetGo) {
    Canvas canvas(24, 24);
    Canvas black(24, 24);
    black.Clear(Black);
    HBRUSH brush = CreateSolidBrush(Black);
    HPEN pen = CreatePen(PS_SOLID, 3, Black);
    HGDIOBJ previousBrush = SelectObject(canvas.dc, brush);
    HGDIOBJ previousPen = SelectObject(canvas.dc, pen);
    // The same calls run twice, held back and then let go, so the second run proves that the first
    // painted nothing because of the hold and not because the calls had no effect.
    auto drawEverything = [&] {
        RECT all{0, 0, 24, 24};
        FillRect(canvas.dc, &all, brush);
        Rectangle(canvas.dc, 1, 1, 20, 20);
        Ellipse(canvas.dc, 2, 2, 22, 22);
        Arc(canvas.dc, 0, 0, 24, 24, 0, 0, 24, 24);
        POINT triangle[] = {{0, 0}, {23, 0}, {0, 23}};
        Polygon(canvas.dc, triangle, 3);
        MoveToEx(canvas.dc, 0, 23, nullptr);
        LineTo(canvas.dc, 23, 0);
        BitBlt(canvas.dc, 0, 0, 24, 24, black.dc, 0, 0, SRCCOPY);
        StretchBlt(canvas.dc, 0, 0, 24, 24, black.dc, 0, 0, 12, 12, SRCCOPY);
    };
    RECT box{0, 0, 24, 24};
    // The hold is set without naming a device context, so it must be let go before the test ends
    // or later tests would draw nothing.
    HoldBackDrawing(true);
    EXPECT_TRUE(DrawingHeldBack());
    drawEverything();
    EXPECT_EQ(DrawText(canvas.dc, "Ag", 2, &box, 0), 0);
    EXPECT_EQ(TextOut(canvas.dc, 0, 0, "Ag", 2), 0);
    HoldBackDrawing(false);
    EXPECT_EQ(canvas.Count(White), 24 * 24);
    EXPECT_GT(DrawText(canvas.dc, "Ag", 2, &box, 0), 0);
    drawEverything();
    // The opening FillRect covers the canvas, including the text just drawn, and all the other
    // calls paint black as well, so no white pixel may remain.
    EXPECT_EQ(canvas.Count(Black), 24 * 24);
    SelectObject(canvas.dc, previousBrush);
    SelectObject(canvas.dc, previousPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

TEST(GdiSurfaces, DrawFromTheirOriginAndStayInsideTheirClip) {
    Canvas owner(1, 1);
    HBITMAP surface = CreateCompatibleBitmap(owner.dc, 20, 20);
    gdi::PixelView view;
    ASSERT_TRUE(gdi::GetBitmapPixels(surface, &view));
    std::fill(view.pixels, view.pixels + 400, 0x00FFFFFFu);
    // Both the origin and the clip are given in surface coordinates. Device (0, 0) becomes surface
    // (5, 4), and only columns 3 to 11 and rows 3 to 9 can be painted.
    HDC window = gdi::CreateSurfaceDC(surface, POINT{5, 4}, RECT{3, 3, 12, 10});
    ASSERT_TRUE(window);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HPEN redPen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    RECT everything{-100, -100, 100, 100};
    FillRect(window, &everything, red);
    SelectObject(window, red);
    SelectObject(window, redPen);
    Rectangle(window, -50, -50, 50, 50);
    POINT star[] = {{-30, 0}, {30, 5}, {0, -40}, {0, 40}};
    Polygon(window, star, 4);
    MoveToEx(window, -100, -90, nullptr);
    LineTo(window, 100, 95);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            bool inside = x >= 3 && x < 12 && y >= 3 && y < 10;
            uint32_t pixel = view.pixels[y * view.stride + x];
            // Surface pixels are stored as 0x00RRGGBB, while RGB() puts red in the lowest byte.
            // That is why red reads as 0x00FF0000 here, and blue as 0x000000FF further down.
            ASSERT_EQ(pixel, inside ? 0x00FF0000u : 0x00FFFFFFu) << x << ", " << y;
        }
    }
    // Device (0, 0) is surface pixel (5, 4).
    SetPixel(window, 0, 0, RGB(0, 0, 255));
    EXPECT_EQ(view.pixels[4 * view.stride + 5], 0x000000FFu);
    // Device (-2, -1) is surface (3, 3), the first pixel inside the clip, so negative device
    // coordinates can be readable. One column further left falls outside and gives CLR_INVALID.
    EXPECT_EQ(GetPixel(window, -2, -1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(window, -3, -1), CLR_INVALID);
    SelectObject(window, GetStockObject(WHITE_BRUSH));
    SelectObject(window, GetStockObject(BLACK_PEN));
    DeleteObject(red);
    DeleteObject(redPen);
    DeleteDC(window);
    // A deleted surface leaves its device contexts drawing nothing.
    HDC orphan = gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, 20, 20});
    DeleteObject(surface);
    // Filling still reports success although there is nothing left to paint on; reading a pixel is
    // what reveals that the surface is gone.
    EXPECT_TRUE(FillRect(orphan, &everything, HBRUSH(GetStockObject(BLACK_BRUSH))));
    EXPECT_EQ(GetPixel(orphan, 1, 1), CLR_INVALID);
    DeleteDC(orphan);
    EXPECT_FALSE(gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, 1, 1}));
}

TEST(GdiPolygons, WindingFillsWhatAlternateLeavesOpen) {
    Canvas canvas(40, 40);
    SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
    // The five points are joined in an order that makes a star crossing itself. Its edges go round
    // the middle twice, an even count that ALTERNATE leaves open and WINDING fills. The tip at
    // (20, 5) is enclosed once and filled in both modes.
    POINT star[] = {{20, 1}, {32, 38}, {1, 14}, {39, 14}, {8, 38}};
    Polygon(canvas.dc, star, 5);
    EXPECT_EQ(canvas.At(20, 20), White);
    EXPECT_EQ(canvas.At(20, 5), Black);
    SetPolyFillMode(canvas.dc, WINDING);
    Polygon(canvas.dc, star, 5);
    EXPECT_EQ(canvas.At(20, 20), Black);
    // A region keeps the fill mode it was created with. The device context is still set to WINDING
    // when the alternate region is filled, and the middle stays open all the same.
    HRGN alternate = CreatePolygonRgn(star, 5, ALTERNATE);
    HRGN winding = CreatePolygonRgn(star, 5, WINDING);
    canvas.Clear(White);
    FillRgn(canvas.dc, alternate, HBRUSH(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(canvas.At(20, 20), White);
    FillRgn(canvas.dc, winding, HBRUSH(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(canvas.At(20, 20), Black);
    DeleteObject(alternate);
    DeleteObject(winding);
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
}

TEST(GdiRegions, BoxesAndKinds) {
    RECT box;
    // The corners are given in reverse and come back in order, so callers need not sort them. A
    // region of no width is valid too, but is reported as NULLREGION.
    HRGN rect = CreateRectRgn(10, 8, 2, 3);
    EXPECT_EQ(GetRgnBox(rect, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{2, 3, 10, 8}));
    HRGN empty = CreateRectRgn(4, 4, 4, 9);
    EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
    POINT triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    HRGN polygon = CreatePolygonRgn(triangle, 3, ALTERNATE);
    EXPECT_EQ(GetRgnBox(polygon, &box), COMPLEXREGION);
    EXPECT_EQ(box, (RECT{0, 0, 10, 10}));
    // ERROR stands for a missing rectangle here and for a deleted region a few lines below.
    EXPECT_EQ(GetRgnBox(polygon, nullptr), ERROR);
    DeleteObject(rect);
    DeleteObject(empty);
    DeleteObject(polygon);
    EXPECT_EQ(GetRgnBox(polygon, &box), ERROR);
    // Rectangle regions are held to the 16-bit coordinate space.
    HRGN huge = CreateRectRgn(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_EQ(GetRgnBox(huge, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{-32768, -32768, 32767, 32767}));
    Canvas canvas(4, 4);
    EXPECT_TRUE(FillRgn(canvas.dc, huge, HBRUSH(GetStockObject(BLACK_BRUSH))));
    EXPECT_EQ(canvas.Count(Black), 16);
    DeleteObject(huge);
}

TEST(GdiRegions, AreDrawnInLogicalCoordinates) {
    Canvas canvas(10, 10);
    SetWindowOrgEx(canvas.dc, 3, -2, nullptr);
    // The window origin is subtracted to reach device coordinates: (3, 0) with origin (3, -2)
    // becomes (0, 2), and its neighbour (4, 0) becomes (1, 2).
    HRGN region = CreateRectRgn(3, 0, 5, 1);
    FillRgn(canvas.dc, region, HBRUSH(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(canvas.At(0, 2), Black);
    EXPECT_EQ(canvas.At(1, 2), Black);
    EXPECT_EQ(canvas.Count(Black), 2);
    DeleteObject(region);
}

// Bitmap resources: packed DIBs of several depths, top-down or bottom-up.
class GdiResources : public testing::Test {
protected:
    // Builds a 40-byte header, then the colour table, then the rows. Numbers are stored lowest
    // byte first, and a negative height keeps its bit pattern in the cast and means top-down.
    // Callers must pad each row to four bytes themselves and give four bytes for each table entry.
    // The compression field stays zero.
    static std::vector<uint8_t> Dib(int width, int height, int depth, std::vector<uint8_t> table,
                                    std::vector<uint8_t> rows) {
        std::vector<uint8_t> dib(40, 0);
        auto put32 = [&](size_t at, uint32_t value) {
            for (int i = 0; i < 4; ++i) {
                dib[at + i] = static_cast<uint8_t>(value >> (8 * i));
            }
        };
        put32(0, 40);
        put32(4, static_cast<uint32_t>(width));
        put32(8, static_cast<uint32_t>(height));
        dib[12] = 1;
        dib[14] = static_cast<uint8_t>(depth);
        put32(32, static_cast<uint32_t>(table.size() / 4));
        dib.insert(dib.end(), table.begin(), table.end());
        dib.insert(dib.end(), rows.begin(), rows.end());
        return dib;
    }
    // The bytes and the entry are kept in members so that they outlive the module's registration.
    // The module is removed again before returning, so the bitmap must be usable without it and
    // the next Load can register the same name.
    HBITMAP Load(const std::vector<uint8_t>& dib) {
        data = dib;
        entries = {ResourceEntry{ResourceType::Bitmap, 5, data}};
        HINSTANCE module = RegisterModule("C:\\TEST\\DIBS.DLL", entries);
        HBITMAP bitmap = LoadBitmap(module, MAKEINTRESOURCE(5));
        UnregisterModule(module);
        return bitmap;
    }
    // A bitmap can be selected into one memory device context at a time, so it is released again
    // before the function returns and the next call can select it.
    static COLORREF Pixel(HBITMAP bitmap, int x, int y) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        COLORREF colour = GetPixel(dc, x, y);
        SelectObject(dc, old);
        DeleteDC(dc);
        return colour;
    }
    std::vector<uint8_t> data;
    std::array<ResourceEntry, 1> entries{};
};

TEST_F(GdiResources, LoadsEachDepth) {
    // 8-bit, bottom-up: the first row in the data is the bottom row. Entries are blue,
    // green, red, unused.
    HBITMAP eight = Load(Dib(2, 2, 8, {0, 0, 255, 0, 0, 255, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 0}));
    ASSERT_TRUE(eight);
    EXPECT_EQ(Pixel(eight, 0, 1), RGB(0, 255, 0));
    EXPECT_EQ(Pixel(eight, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(eight, 1, 0), RGB(0, 255, 0));
    DeleteObject(eight);
    // 24-bit, top-down.
    HBITMAP colour = Load(Dib(1, -2, 24, {}, {10, 20, 30, 0, 40, 50, 60, 0}));
    ASSERT_TRUE(colour);
    EXPECT_EQ(Pixel(colour, 0, 0), RGB(30, 20, 10));
    EXPECT_EQ(Pixel(colour, 0, 1), RGB(60, 50, 40));
    DeleteObject(colour);
    // 4-bit.
    HBITMAP four = Load(Dib(2, 1, 4, {0, 0, 0, 0, 0, 255, 0, 0}, {0x10, 0, 0, 0}));
    ASSERT_TRUE(four);
    EXPECT_EQ(Pixel(four, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(Pixel(four, 1, 0), Black);
    DeleteObject(four);
    // 1-bit makes a monochrome bitmap, its entries black or white.
    HBITMAP mono = Load(Dib(2, 1, 1, {255, 255, 255, 0, 30, 30, 30, 0}, {0x40, 0, 0, 0}));
    ASSERT_TRUE(mono);
    BITMAP description;
    GetObject(mono, sizeof description, &description);
    EXPECT_EQ(description.bmBitsPixel, 1);
    EXPECT_EQ(Pixel(mono, 0, 0), White);
    EXPECT_EQ(Pixel(mono, 1, 0), Black);
    DeleteObject(mono);
}

TEST_F(GdiResources, RefusesDamagedBitmaps) {
    std::vector<uint8_t> good =
        Dib(4, 4, 8, std::vector<uint8_t>(8, 0), std::vector<uint8_t>(16, 0));
    // The unchanged bitmap must load first; otherwise the refusals below could have a cause other
    // than the one change each of them makes.
    HBITMAP loaded = Load(good);
    EXPECT_TRUE(loaded);
    DeleteObject(loaded);
    auto damaged = [&](auto change) {
        std::vector<uint8_t> dib = good;
        change(dib);
        HBITMAP bitmap = Load(dib);
        bool refused = !bitmap;
        DeleteObject(bitmap);
        return refused;
    };
    EXPECT_TRUE(damaged([](auto& d) { d.resize(d.size() - 1); })); // rows cut short
    EXPECT_TRUE(damaged([](auto& d) { d.resize(20); }));           // header cut short
    EXPECT_TRUE(damaged([](auto& d) { d[0] = 12; }));              // header too small
    EXPECT_TRUE(damaged([](auto& d) {
        d[0] = 0xFF;
        d[1] = 0xFF;
    }));                                                // header too large
    EXPECT_TRUE(damaged([](auto& d) { d[14] = 7; }));   // no such depth
    EXPECT_TRUE(damaged([](auto& d) { d[16] = 1; }));   // compressed
    EXPECT_TRUE(damaged([](auto& d) { d[12] = 2; }));   // two planes
    EXPECT_TRUE(damaged([](auto& d) { d[4] = 0; }));    // no width
    // Byte 7 is the highest byte of the width, so the width becomes 0x7F000004 and a row size
    // worked out from it would not fit in 32 bits.
    EXPECT_TRUE(damaged([](auto& d) { d[7] = 0x7F; })); // huge width
    // The height becomes 0x80000000, the one negative value whose magnitude does not fit an int,
    // so it cannot simply be negated as a top-down height.
    EXPECT_TRUE(damaged([](auto& d) {
        d[11] = 0x80;
        d[8] = 0;
    }));                                                 // height INT_MIN
    // Byte 33 is the second byte of the colour count, which thereby grows far past the 256 entries
    // that an 8-bit pixel can select.
    EXPECT_TRUE(damaged([](auto& d) { d[33] = 0x10; })); // 4096 colours
    EXPECT_FALSE(LoadBitmap(HINSTANCE(), MAKEINTRESOURCE(5)));
    EXPECT_FALSE(LoadBitmap(HINSTANCE(), "NAMED"));
}

} // namespace
