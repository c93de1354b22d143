/*
 * Runs short scripts from memory through RunScript and checks what comes back: the pixels of the
 * surface, or the exact error text with its line number. The error tests also compare the count of
 * live GDI objects before and after a run, so a script that stops midway must have released what
 * it made. The last test sends an image through a PNG file and back.
 */
#include "platform/gdi/display.h"
#include "tools/gdiscript/png_io.h"
#include "tools/gdiscript/script.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

gdiscript::ScriptResult RunText(const std::string& text) {
    std::istringstream script(text);
    return gdiscript::RunScript(script);
}

TEST(GdiScript, DrawsOnAWhiteSurface) {
    // The script mixes CRLF and LF endings, a comment and a blank line, none of which may reach
    // the drawing commands.
    gdiscript::ScriptResult result = RunText("# a comment\r\n"
                                         "size 4 3\r\n"
                                         "\r\n"
                                         "fillrect 1 1 3 2 255 0 0\r\n"
                                         "pen null\n"
                                         "brush solid 0 0 255\n"
                                         "rect 0 2 3 4\n");
    // These are assertions that stop the test, because the loop below reads pixels by position and
    // needs an image of the full size.
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.image.width, 4);
    ASSERT_EQ(result.image.height, 3);
    // The fill from 1,1 to 3,2 leaves out its right and bottom edges, so it covers x 1 and 2 of
    // row 1. With the null pen the rectangle 0,2 to 3,4 loses one more column, leaving x 0 and 1.
    const char* expected[] = {"....", ".rr.", "bb.."};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            uint32_t pixel = result.image.At(x, y);
            char seen = pixel == 0x00FFFFFF   ? '.'
                        : pixel == 0x00FF0000 ? 'r'
                        : pixel == 0xFF       ? 'b'
                                              : '?';
            EXPECT_EQ(seen, expected[y][x]) << x << ", " << y;
        }
    }
}

TEST(GdiScript, ReportsErrorsWithTheirLine) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"", "empty script: no size command"},
        {"# only a comment\n", "empty script: no size command"},
        {"rect 0 0 1 1\n", "line 1: the first command must be size"},
        {"size 4 4\nsize 4 4\n", "line 2: size given twice"},
        {"size 0 4\n", "line 1: cannot create a surface of that size"},
        {"size 4 4\n\nwobble 1\n", "line 3: unknown command: wobble"},
        {"size 4 4\nrect 0 0 1\n", "line 2: missing argument 4"},
        {"size 4 4\nrect 0 0 1 x\n", "line 2: not a number: x"},
        {"size 4 4\nrect 0 0 1 99999999999\n", "line 2: number out of range: 99999999999"},
        {"size 4 4\npen dotted 1 0 0 0\n", "line 2: pen style must be solid|insideframe|null"},
        {"size 4 4\nbrush pattern 1 2 3 4 5 6 7 1FF 0 0 0 1 1 1\n", "line 2: not a hex byte: 1FF"},
        {"size 4 4\npolygon 1 2 3\n", "line 2: need x y pairs"},
        {"size 4 4\nfillrgn 0 0 99999 0 0 5\n", "line 2: cannot create the region"},
        {"size 4 4\ntext 0 0 4 4 middle 0 0 0 hi\n", "line 2: align must be left|center|right"},
    };
    for (const Case& c : cases) {
        // Counted afresh for each case, so that one leaking script does not fail the cases after
        // it.
        size_t before = win::gdi::LiveGdiObjectCount();
        gdiscript::ScriptResult result = RunText(c.script);
        EXPECT_FALSE(result.ok) << c.script;
        EXPECT_EQ(result.error, c.error) << c.script;
        EXPECT_EQ(win::gdi::LiveGdiObjectCount(), before) << "leaked after: " << c.script;
    }
}

TEST(GdiScript, ObjectsAreDeletedAfterAnErrorMidway) {
    size_t before = win::gdi::LiveGdiObjectCount();
    gdiscript::ScriptResult result = RunText("size 8 8\n"
                                         "pen solid 2 1 2 3\n"
                                         "brush pattern AA 55 AA 55 AA 55 AA 55 0 0 0 9 9 9\n"
                                         "rect 0 0 5 5\n"
                                         "bogus\n");
    EXPECT_EQ(result.error, "line 5: unknown command: bogus");
    EXPECT_EQ(win::gdi::LiveGdiObjectCount(), before);
}

TEST(GdiScript, ImagesRoundTripThroughPng) {
    gdiscript::Image image;
    image.width = 3;
    image.height = 2;
    // Row by row, three pixels each. The top byte stays 0 because an RGB file has no place for it;
    // the pure red, green and blue pixels would show swapped channels.
    image.pixels = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00123456, 0x00FFFFFF, 0};
    std::string path = std::string(QVN_TEST_OUTPUT_DIR) + "/roundtrip.png";
    std::string error;
    ASSERT_TRUE(gdiscript::WritePng(image, path, &error)) << error;
    gdiscript::Image read;
    ASSERT_TRUE(gdiscript::ReadPng(path, &read, &error)) << error;
    EXPECT_EQ(read.width, 3);
    EXPECT_EQ(read.height, 2);
    EXPECT_EQ(read.pixels, image.pixels);
    EXPECT_FALSE(gdiscript::ReadPng(path + ".missing", &read, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
