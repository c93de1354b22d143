// The GDI's font objects and text calls: object rules, metrics and extents, and the pixels
// of TextOut and DrawText on small bitmaps.
#include "tests/platform/gdi/gdi_test_support.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace gdi_test;

// Neither colour is white or black, so ink, cell background and untouched bitmap can be told apart
// when pixels are counted.
constexpr COLORREF Blue = RGB(0, 0, 204);
constexpr COLORREF Yellow = RGB(255, 255, 153);

// A negative height asks for the character height without internal leading, a positive one for the
// height of the whole cell. The caller owns the handle and has to take the font out of any context
// before deleting it.
HFONT MakeFont(const char* face, int height, int weight = FW_NORMAL, DWORD underline = 0) {
    return CreateFont(height, 0, 0, 0, weight, 0, underline, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_ROMAN, face);
}

// A font selected into a canvas for the test's life.
class TextCanvas : public Canvas {
public:
    TextCanvas(int width, int height, const char* face, int fontHeight, int weight = FW_NORMAL,
               DWORD underline = 0)
        : Canvas(width, height), font(MakeFont(face, fontHeight, weight, underline)) {
        previousFont = SelectObject(dc, font);
    }
    // The order matters: a font still selected refuses deletion, so the old font goes back first.
    // The base destructor runs after this body, so dc is still usable here.
    ~TextCanvas() {
        SelectObject(dc, previousFont);
        DeleteObject(font);
    }
    // The box holding every pixel not of the colour given, or an empty box.
    RECT InkBox(COLORREF background = White) const {
        // The box starts inside out, with left at the width and right at 0, so the first pixel
        // found sets all four sides. A single pixel at (3, 4) gives {3, 4, 4, 5}, with right and
        // bottom exclusive as in any RECT.
        RECT box{width, height, 0, 0};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (At(x, y) != background) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
            }
        }
        // With no pixel found, left is still the width and right still 0, and the all-zero box is
        // returned instead of the inside-out one.
        return box.left < box.right ? box : RECT{};
    }

    HFONT font;
    HGDIOBJ previousFont;
};

TEST(FontObjects, DescribeTheirLogicalFont) {
    HFONT font = CreateFont(-16, 3, 0, 0, FW_BOLD, 1, 1, 1, ANSI_CHARSET, OUT_TT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "Arial");
    ASSERT_TRUE(font);
    LOGFONT d;
    EXPECT_EQ(GetObject(font, 0, nullptr), static_cast<int>(sizeof(LOGFONT)));
    ASSERT_EQ(GetObject(font, sizeof d, &d), static_cast<int>(sizeof d));
    EXPECT_EQ(d.lfHeight, -16);
    EXPECT_EQ(d.lfWidth, 3);
    EXPECT_EQ(d.lfWeight, FW_BOLD);
    EXPECT_EQ(d.lfItalic, 1);
    EXPECT_EQ(d.lfUnderline, 1);
    EXPECT_EQ(d.lfStrikeOut, 1);
    EXPECT_EQ(d.lfPitchAndFamily, FF_SWISS);
    EXPECT_STREQ(d.lfFaceName, "Arial");
    // A buffer smaller than the structure gets just the bytes that fit, here the four of lfHeight,
    // and the return value is that count.
    EXPECT_EQ(GetObject(font, 4, &d), 4);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(GetObject(font, sizeof d, &d), 0);
}

TEST(FontObjects, CutAFaceNameToTheFaceSize) {
    const std::string longName(40, 'F');
    HFONT font = MakeFont(longName.c_str(), -12);
    LOGFONT d;
    ASSERT_EQ(GetObject(font, sizeof d, &d), static_cast<int>(sizeof d));
    EXPECT_EQ(std::string(d.lfFaceName), std::string(LF_FACESIZE - 1, 'F'));
    DeleteObject(font);

    LOGFONT unterminated;
    // All 32 bytes are filled, which leaves no terminator in the field. The name has to be cut by
    // the field's size, since a search for its end would run past the structure.
    std::memset(unterminated.lfFaceName, 'G', sizeof unterminated.lfFaceName);
    font = CreateFontIndirect(&unterminated);
    ASSERT_EQ(GetObject(font, sizeof d, &d), static_cast<int>(sizeof d));
    EXPECT_EQ(std::string(d.lfFaceName), std::string(LF_FACESIZE - 1, 'G'));
    DeleteObject(font);
    EXPECT_FALSE(CreateFontIndirect(nullptr));
}

TEST(FontObjects, FollowTheSelectionRules) {
    // Taken before the canvas exists. The font is created and deleted in between, so just the
    // canvas's two objects may remain at the end.
    const size_t before = gdi::LiveGdiObjectCount();
    Canvas canvas(8, 8);
    HFONT font = MakeFont("Arial", -12);
    HGDIOBJ stock = SelectObject(canvas.dc, font);
    EXPECT_EQ(stock, GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_FONT), HGDIOBJ(font));
    // The refusal must leave the font intact: it is selected out on the next line by its handle,
    // and deleted for good after that.
    EXPECT_FALSE(DeleteObject(font)) << "a selected font stays";
    EXPECT_EQ(SelectObject(canvas.dc, stock), HGDIOBJ(font));
    EXPECT_TRUE(DeleteObject(font));
    TEXTMETRIC metrics;
    EXPECT_TRUE(GetTextMetrics(canvas.dc, &metrics));
    EXPECT_EQ(SelectObject(canvas.dc, font), HGDIOBJ(nullptr)) << "a deleted font is refused";
    EXPECT_EQ(gdi::LiveGdiObjectCount(), before + 2); // the canvas's context and bitmap
}

TEST(SystemFont, IsTheBoldSixteenPixelRasterFont) {
    Canvas canvas(8, 8);
    TEXTMETRIC metrics;
    ASSERT_TRUE(GetTextMetrics(canvas.dc, &metrics));
    EXPECT_EQ(metrics.tmHeight, 16);
    EXPECT_EQ(metrics.tmAscent, 13);
    EXPECT_EQ(metrics.tmAveCharWidth, 7);
    EXPECT_EQ(metrics.tmWeight, 700);
    char face[16];
    EXPECT_EQ(GetTextFace(canvas.dc, sizeof face, face), 6);
    EXPECT_STREQ(face, "System");
    // Deleting the stock font leaves it as it is.
    DeleteObject(GetStockObject(SYSTEM_FONT));
    ASSERT_TRUE(GetTextMetrics(canvas.dc, &metrics));
    EXPECT_EQ(metrics.tmHeight, 16);
}

TEST(GetTextFace, CopiesWhatFitsAndReportsTheLength) {
    // The face is asked for in lower case, yet "Arial" comes back: names match without regard to
    // case and the font's own spelling is reported.
    TextCanvas canvas(8, 8, "arial", -12);
    char face[16];
    // The null buffer asks for the space needed, terminator included: 5 + 1 = 6. The call below
    // with a buffer returns 5 for the same name.
    EXPECT_EQ(GetTextFace(canvas.dc, 0, nullptr), 6);
    EXPECT_EQ(GetTextFace(canvas.dc, sizeof face, face), 5);
    EXPECT_STREQ(face, "Arial");
    std::memset(face, 'x', sizeof face);
    EXPECT_EQ(GetTextFace(canvas.dc, 3, face), 2);
    EXPECT_STREQ(face, "Ar");
    std::memset(face, 'x', sizeof face);
    // One byte has room for the terminator alone, and face[1] still being 'x' proves that nothing
    // was written right after it.
    EXPECT_EQ(GetTextFace(canvas.dc, 1, face), 0);
    EXPECT_EQ(face[0], '\0');
    EXPECT_EQ(face[1], 'x');
    EXPECT_EQ(GetTextFace(canvas.dc, 0, face), 0);
}

TEST(GetTextExtentPoint, SumsTheWidthsOverTheCellHeight) {
    TextCanvas canvas(8, 8, "Arial", -14);
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint(canvas.dc, "Hello World", 11, &size));
    // The height of -14 sets the character height. The cell adds the internal leading and comes to
    // 16, and cy is that value even for an empty text.
    EXPECT_EQ(size.cx, 73);
    EXPECT_EQ(size.cy, 16);
    ASSERT_TRUE(GetTextExtentPoint(canvas.dc, "", 0, &size));
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 16);
    EXPECT_FALSE(GetTextExtentPoint(canvas.dc, "abc", -1, &size));
    EXPECT_FALSE(GetTextExtentPoint(canvas.dc, "abc", 3, nullptr));
}

TEST(TextCalls, RefuseStaleAndForeignHandles) {
    HDC stale;
    {
        Canvas canvas(8, 8);
        // The handle value is kept past the canvas's end at the closing brace, so the calls below
        // get a handle whose context is gone.
        stale = canvas.dc;
    }
    TEXTMETRIC metrics;
    SIZE size;
    RECT rect{0, 0, 10, 10};
    char face[8];
    EXPECT_FALSE(GetTextMetrics(stale, &metrics));
    EXPECT_FALSE(GetTextExtentPoint(stale, "a", 1, &size));
    EXPECT_FALSE(TextOut(stale, 0, 0, "a", 1));
    EXPECT_EQ(GetTextFace(stale, sizeof face, face), 0);
    EXPECT_EQ(DrawText(stale, "a", 1, &rect, DT_WORDBREAK), 0);
    EXPECT_EQ(DrawText(HDC(0x12345u), "a", 1, &rect, DT_WORDBREAK), 0);
}

TEST(TextOut, PaintsTheTextColourAndOpaqueCell) {
    TextCanvas canvas(100, 30, "Arial", -14);
    SetTextColor(canvas.dc, Blue);
    SetBkColor(canvas.dc, Yellow);
    SetBkMode(canvas.dc, OPAQUE);
    ASSERT_TRUE(TextOut(canvas.dc, 5, 6, "Hello", 5));
    SIZE size;
    GetTextExtentPoint(canvas.dc, "Hello", 5, &size);
    // The cell is filled exactly, ink inside it.
    EXPECT_EQ(canvas.InkBox(), (RECT{5, 6, 5 + size.cx, 6 + size.cy}));
    EXPECT_GT(canvas.Count(Blue), 20);
    // Each pixel of the cell is one of the two colours, so the glyph edges are not blended. A
    // smoothed edge would bring in a third colour and break the sum.
    EXPECT_EQ(canvas.Count(Yellow) + canvas.Count(Blue), size.cx * size.cy);

    canvas.Clear(White);
    SetBkMode(canvas.dc, TRANSPARENT);
    TextOut(canvas.dc, 5, 6, "Hello", 5);
    EXPECT_EQ(canvas.Count(Yellow), 0);
    RECT ink = canvas.InkBox();
    EXPECT_GE(ink.left, 5);
    EXPECT_GE(ink.top, 6 + 2);     // internal leading above the capitals
    EXPECT_LE(ink.bottom, 6 + 13); // the baseline: no descenders in "Hello"
}

TEST(TextOut, GoesThroughTheWindowOriginAndStaysInTheBitmap) {
    TextCanvas canvas(40, 20, "Arial", -14);
    SetBkMode(canvas.dc, TRANSPARENT);
    // The window origin is subtracted from logical coordinates: (15, 5) becomes 15 - 10 = 5 and 5
    // - 3 = 2 on the bitmap.
    SetWindowOrgEx(canvas.dc, 10, 3, nullptr);
    TextOut(canvas.dc, 15, 5, "I", 1);
    RECT ink = canvas.InkBox();
    EXPECT_GE(ink.left, 5);
    EXPECT_LE(ink.right, 5 + 4);
    EXPECT_GE(ink.top, 2);
    // Far outside and partly outside: nothing is written outside the bitmap.
    EXPECT_TRUE(TextOut(canvas.dc, -1000000, -1000000, "WWW", 3));
    // This run starts at device (30, 9) and goes on past the right edge at 40, and its 16-pixel
    // cell past the bottom at 20.
    EXPECT_TRUE(TextOut(canvas.dc, 40, 12, "WWWWWWWWWW", 10));
    EXPECT_TRUE(TextOut(canvas.dc, 0, 0, "", 0));
    EXPECT_FALSE(TextOut(canvas.dc, 0, 0, "abc", -1));
}

TEST(TextOut, DrawsOnMonochromeBitmaps) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateBitmap(32, 16, 1, 1, nullptr);
    HGDIOBJ previousBitmap = SelectObject(dc, mono);
    HBRUSH white = HBRUSH(GetStockObject(WHITE_BRUSH));
    RECT all{0, 0, 32, 16};
    // CreateBitmap with null bits leaves the contents undefined, so the bitmap is filled with
    // white before black pixels are counted.
    FillRect(dc, &all, white);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Black);
    ASSERT_TRUE(TextOut(dc, 0, 0, "W", 1));
    int black = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            black += GetPixel(dc, x, y) == Black;
        }
    }
    EXPECT_GT(black, 10);
    SelectObject(dc, previousBitmap);
    DeleteObject(mono);
    DeleteDC(dc);
}

TEST(DrawText, ReturnsTheHeightAndClipsToTheRectangle) {
    TextCanvas canvas(120, 60, "Arial", -14);
    SetBkMode(canvas.dc, TRANSPARENT);
    SetTextColor(canvas.dc, Blue);
    RECT rect{10, 5, 60, 25};
    const char* text = "The words of this line wrap";
    // Lines of 16 start at y 5 and 21, and a third would start at 37, below the bottom of 25.
    // Counting stops there, so the result is 2 * 16 = 32 although the text has more lines. The
    // length of -1 means a terminated string.
    EXPECT_EQ(DrawText(canvas.dc, text, -1, &rect, DT_WORDBREAK | DT_NOPREFIX), 32);
    EXPECT_EQ(rect, (RECT{10, 5, 60, 25})) << "drawing leaves the rectangle";
    RECT ink = canvas.InkBox();
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.right, 60);
    EXPECT_LE(ink.bottom, 25);
    EXPECT_EQ(ink.bottom, 25) << "the second line is cut at the bottom";

    canvas.Clear(White);
    DrawText(canvas.dc, text, -1, &rect, DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP);
    EXPECT_GT(canvas.InkBox().bottom, 25);
}

TEST(DrawText, CalcRectMeasuresWithoutDrawing) {
    TextCanvas canvas(120, 60, "Arial", -14);
    const char* text = "The words of this line wrap";
    const UINT format = DT_WORDBREAK | DT_NOPREFIX;
    RECT rect{10, 5, 60, 25};
    const int height = DrawText(canvas.dc, text, 27, &rect, format | DT_CALCRECT);
    EXPECT_EQ(canvas.Count(White), 120 * 60);
    EXPECT_GT(height, 32) << "all lines count, also those below the rectangle";
    EXPECT_EQ(height % 16, 0);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 5);
    EXPECT_EQ(rect.bottom, 5 + height);
    EXPECT_LE(rect.right, 60);
    RECT drawn{10, 5, 60, 25};
    // Without clipping, drawing goes through all the lines as measuring does, so the two heights
    // agree. With clipping it would return 32.
    EXPECT_EQ(DrawText(canvas.dc, text, 27, &drawn, format | DT_NOCLIP), height);
}

TEST(DrawText, EmptyAndMissingTextDrawNothing) {
    TextCanvas canvas(20, 20, "Arial", -14);
    RECT rect{0, 0, 20, 20};
    EXPECT_EQ(DrawText(canvas.dc, "", 0, &rect, DT_WORDBREAK | DT_CALCRECT), 0);
    EXPECT_EQ(rect, (RECT{0, 0, 20, 20}));
    EXPECT_EQ(DrawText(canvas.dc, "abc", 0, &rect, DT_WORDBREAK), 0);
    EXPECT_EQ(DrawText(canvas.dc, nullptr, 3, &rect, DT_WORDBREAK), 0);
    EXPECT_EQ(DrawText(canvas.dc, "abc", 3, nullptr, DT_WORDBREAK), 0);
    EXPECT_EQ(canvas.Count(White), 400);
}

TEST(DrawText, AmpersandIsDrawnWithNoPrefixAndUnderlinesOtherwise) {
    TextCanvas canvas(100, 20, "Arial", -14);
    SetBkMode(canvas.dc, TRANSPARENT);
    RECT rect{0, 0, 100, 20};
    RECT measured = rect;
    DrawText(canvas.dc, "a&b", 3, &measured, DT_NOPREFIX | DT_CALCRECT);
    SIZE withAmpersand;
    GetTextExtentPoint(canvas.dc, "a&b", 3, &withAmpersand);
    EXPECT_EQ(measured.right, withAmpersand.cx);
    measured = rect;
    DrawText(canvas.dc, "a&b", 3, &measured, DT_CALCRECT);
    SIZE without;
    GetTextExtentPoint(canvas.dc, "ab", 2, &without);
    // Without DT_NOPREFIX the ampersand is taken out of the text and takes no width, so "a&b"
    // measures as "ab".
    EXPECT_EQ(measured.right, without.cx);
    // The prefixed b is underlined on the underline row, below the baseline.
    DrawText(canvas.dc, "a&b", 3, &rect, 0);
    // The bottom is exclusive, so 14 puts the last ink on row 13, the first row below the 13 rows
    // of ascent. A missing underline would give 13.
    EXPECT_EQ(canvas.InkBox().bottom, 14);
}

TEST(DrawText, OpaqueFillsEachLinesCellWithTheBackground) {
    TextCanvas canvas(100, 40, "Arial", -14);
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, Yellow);
    RECT rect{2, 2, 98, 38};
    DrawText(canvas.dc, "ab\r\ncd", 6, &rect, DT_WORDBREAK | DT_NOPREFIX | DT_CENTER);
    SIZE ab;
    GetTextExtentPoint(canvas.dc, "ab", 2, &ab);
    const int x = (2 + 98 - ab.cx) / 2;
    // The box spans both cells, so this also needs "cd" to be no wider than "ab". The pair \r\n
    // counts as a single break: two lines of 16 and not three.
    EXPECT_EQ(canvas.InkBox(), (RECT{x, 2, x + ab.cx, 2 + 32}));
}

TEST(DrawText, WindowOriginMovesTheLines) {
    TextCanvas canvas(60, 40, "Arial", -14);
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, Yellow);
    // Device positions are logical minus origin: x is 0 - (-5) = 5 and y is 10 - 7 = 3, which is
    // where the expected box starts.
    SetWindowOrgEx(canvas.dc, -5, 7, nullptr);
    RECT rect{0, 10, 50, 30};
    DrawText(canvas.dc, "ab", 2, &rect, DT_WORDBREAK | DT_NOPREFIX);
    SIZE ab;
    GetTextExtentPoint(canvas.dc, "ab", 2, &ab);
    EXPECT_EQ(canvas.InkBox(), (RECT{5, 3, 5 + ab.cx, 3 + 16}));
}

TEST(DrawText, UnderlinedFontsUnderlineEachLine) {
    TextCanvas canvas(100, 40, "Arial", -14, FW_NORMAL, 1);
    SetBkMode(canvas.dc, TRANSPARENT);
    RECT rect{0, 0, 100, 40};
    DrawText(canvas.dc, "ab\r\ncd", 6, &rect, DT_WORDBREAK | DT_NOPREFIX);
    // Arial at 14 pixels: the underline on the row just below the glyphs' bodies, as long
    // as the line's extent.
    const char* lines[] = {"ab", "cd"};
    for (int line = 0; line < 2; ++line) {
        SIZE extent;
        GetTextExtentPoint(canvas.dc, lines[line], 2, &extent);
        // Rows 13 and 29, the first below the ascent of 13 in each 16-pixel line.
        const int row = line * 16 + 13;
        for (int x = 0; x < extent.cx; ++x) {
            EXPECT_NE(canvas.At(x, row), White) << "line " << line << ", x " << x;
        }
        EXPECT_EQ(canvas.At(extent.cx, row), White);
    }
}

} // namespace

namespace {

// Fonts and texts of every kind a damaged file can ask for, drawn into a small bitmap:
// nothing may read or write outside it (the sanitizer build checks), measuring must not
// draw, and every call returns.
TEST(TextCalls, SurviveArbitraryFontsTextsAndRectangles) {
    gdi_test::Canvas canvas(64, 48);
    // A fixed seed gives the same sequence of values in each run, so the round named in a failure
    // can be reached again.
    uint32_t state = 12345;
    auto next = [&state](uint32_t bound) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so 8 of them are dropped
        // before the remainder is taken. The bound must not be 0.
        return (state >> 8) % bound;
    };
    const char* faces[] = {"Arial",   "Times New Roman", "Courier New", "MS Sans Serif", "System",
                           "Symbol",  "Courier",         "Small Fonts", "Terminal",      "",
                           "\x01\xff"};
    // 63 and 64 are on either side of the bitmap's right edge, and the extremes make a difference
    // such as right minus left exceed 32 bits.
    const LONG coordinates[] = {0, 5, -7, 63, 64, 1000, -100000, 1 << 27, INT32_MAX, INT32_MIN};
    for (int round = 0; round < 150; ++round) {
        LOGFONT request;
        // Zero asks for the default height, and INT32_MIN has no positive counterpart in 32 bits,
        // so plain negation would overflow.
        const int heights[] = {-12, 16, 0, -1, 1, -300, 300, -2000, INT32_MIN, INT32_MAX};
        request.lfHeight = heights[next(std::size(heights))];
        request.lfWidth = next(4) == 0 ? static_cast<LONG>(next(200)) - 50 : 0;
        request.lfWeight = static_cast<LONG>(next(1200)) - 100;
        request.lfItalic = static_cast<BYTE>(next(3));
        request.lfUnderline = static_cast<BYTE>(next(2));
        request.lfStrikeOut = static_cast<BYTE>(next(2));
        request.lfCharSet = static_cast<BYTE>(next(256));
        request.lfPitchAndFamily = static_cast<BYTE>(next(256));
        std::strncpy(request.lfFaceName, faces[next(std::size(faces))], LF_FACESIZE - 1);
        HFONT font = CreateFontIndirect(&request);
        ASSERT_TRUE(font);
        HGDIOBJ previous = SelectObject(canvas.dc, font);
        std::string text(next(80), ' ');
        for (char& c : text) {
            // A quarter of the characters can be any byte, including zero, so the calls below pass
            // the length. The others come from eight that matter for breaking, prefixes and tabs.
            c = static_cast<char>(next(4) == 0 ? next(256) : "ab &-\r\n\t"[next(8)]);
        }
        RECT rect{
            coordinates[next(std::size(coordinates))], coordinates[next(std::size(coordinates))],
            coordinates[next(std::size(coordinates))], coordinates[next(std::size(coordinates))]};
        // Any mix of the low 12 flag bits. DT_CALCRECT is among them, so the second DrawText of a
        // round may also just measure.
        const UINT format = next(0x1000);
        SetBkMode(canvas.dc, next(2) ? OPAQUE : TRANSPARENT);
        SetWindowOrgEx(canvas.dc, static_cast<int>(next(200)) - 100,
                       static_cast<int>(next(200)) - 100, nullptr);
        // Measuring rewrites the rectangle, so it gets a copy and the drawing below starts from
        // the values picked.
        RECT measured = rect;
        canvas.Clear(White);
        DrawText(canvas.dc, text.c_str(), static_cast<int>(text.size()), &measured,
                 format | DT_CALCRECT);
        EXPECT_EQ(canvas.Count(White), 64 * 48) << "measuring drew, round " << round;
        DrawText(canvas.dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
        TextOut(canvas.dc, static_cast<int>(next(100)) - 20, static_cast<int>(next(100)) - 20,
                text.c_str(), static_cast<int>(text.size()));
        SIZE size;
        GetTextExtentPoint(canvas.dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(canvas.dc, previous);
        EXPECT_TRUE(DeleteObject(font));
    }
}

} // namespace
