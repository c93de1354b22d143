/*
 * Checks which font CreateCastFont asks the GDI for, and who owns the result. Most tests create a
 * font, read its description back through the handle and compare it with a table of cases. One
 * test selects the font into a memory device context and measures it instead. The failure suite
 * uses up the GDI's handles and replaces the fatal stop with an exception, so that the failing
 * path can be watched from inside the process.
 */
#include "platform/gdi/display.h"
#include "platform/windows.h"
#include "src/text/cast_font.h"
#include "src/text/font_name_map.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// GetObject returns the number of bytes it copied, so anything but the full size is a failure.
// EXPECT is used because ASSERT cannot stand in a function that returns a value.
win::LOGFONT Described(const CastFont& font) {
    win::LOGFONT description;
    EXPECT_EQ(win::GetObject(font.Handle(), sizeof description, &description),
              static_cast<int>(sizeof description));
    return description;
}

struct StyleCase {
    int bold;
    int italic;
    int underline;
    win::LONG weight;
    // The description's bytes: the flags as given.
    win::BYTE italicByte;
    win::BYTE underlineByte;
};

class CastFontStyles : public testing::TestWithParam<StyleCase> {};

TEST_P(CastFontStyles, AskForTheFaceSizeAndStyleAsTheTableSays) {
    const StyleCase& c = GetParam();
    std::unique_ptr<CastFont> font =
        CreateCastFont("Times New Roman", 14, c.bold, c.italic, c.underline);
    ASSERT_TRUE(font);
    ASSERT_TRUE(font->Handle());
    win::LOGFONT d = Described(*font);
    // A negative height asks for a character height instead of a cell height: 14 points give -(14
    // + 2) = -16.
    EXPECT_EQ(d.lfHeight, -16);
    EXPECT_EQ(d.lfWidth, 0);
    EXPECT_EQ(d.lfEscapement, 0);
    EXPECT_EQ(d.lfOrientation, 0);
    EXPECT_EQ(d.lfWeight, c.weight);
    EXPECT_EQ(d.lfItalic, c.italicByte);
    EXPECT_EQ(d.lfUnderline, c.underlineByte);
    EXPECT_EQ(d.lfStrikeOut, 0);
    EXPECT_EQ(d.lfCharSet, win::DEFAULT_CHARSET);
    EXPECT_EQ(d.lfOutPrecision, win::OUT_TT_PRECIS);
    EXPECT_EQ(d.lfClipPrecision, win::CLIP_DEFAULT_PRECIS);
    EXPECT_EQ(d.lfQuality, win::DEFAULT_QUALITY);
    EXPECT_EQ(d.lfPitchAndFamily, win::FF_ROMAN);
    EXPECT_STREQ(d.lfFaceName, "Times New Roman");
}

// The weight is 700 for any non-zero bold flag and 400 otherwise. Italic and underline flags that
// fit a byte are passed through, such as 255 and 128. Wider ones become 1: plain truncation would
// turn 512 into 0 and lose the italic, and 0x102 into 2.
INSTANTIATE_TEST_SUITE_P(
    Flags, CastFontStyles,
    testing::Values(StyleCase{0, 0, 0, 400, 0, 0}, StyleCase{1, 0, 0, 700, 0, 0},
                    StyleCase{0, 2, 0, 400, 2, 0}, StyleCase{0, 0, 4, 400, 0, 4},
                    StyleCase{1, 0, 4, 700, 0, 4}, StyleCase{0, 1, 1, 400, 1, 1},
                    StyleCase{0, 255, 128, 400, 255, 128},
                    // Flags wider than a byte are still flags.
                    StyleCase{256, 512, 1024, 700, 1, 1}, StyleCase{0, -1, 0x102, 400, 1, 1}));

struct HeightCase {
    int16_t pointSize;
    win::LONG height;
};

class CastFontHeights : public testing::TestWithParam<HeightCase> {};

TEST_P(CastFontHeights, AskForACharacterHeightTwoPixelsAboveThePointSize) {
    std::unique_ptr<CastFont> font = CreateCastFont("Arial", GetParam().pointSize, 0, 0, 0);
    ASSERT_TRUE(font);
    EXPECT_EQ(Described(*font).lfHeight, GetParam().height);
}

// INT16_MAX gives -(32767 + 2) = -32769, which no longer fits 16 bits, so the sum has to be made
// in a wider type. Size -2 gives 0, which the GDI takes as a request for its default height.
INSTANTIATE_TEST_SUITE_P(Sizes, CastFontHeights,
                         testing::Values(HeightCase{0, -2}, HeightCase{10, -12},
                                         HeightCase{12, -14}, HeightCase{14, -16},
                                         HeightCase{INT16_MAX, -32769}, HeightCase{-2, 0}));

TEST(CastFont, TimesAtTwelvePointsIsTimesNewRomanAtMinusSixteen) {
    char face[FaceNameBufferSize];
    int16_t size = 0;
    // Two rules add up here: the name map raises 12 to 14, and the height adds 2 more, giving -16.
    MapFontName("Times", 12, face, &size);
    std::unique_ptr<CastFont> font = CreateCastFont(face, size, 0, 0, 0);
    ASSERT_TRUE(font);
    win::LOGFONT d = Described(*font);
    EXPECT_STREQ(d.lfFaceName, "Times New Roman");
    EXPECT_EQ(d.lfHeight, -16);
}

TEST(CastFont, EachCallMakesAFontOfItsOwnAndDestructionDeletesIt) {
    // The count is compared with its value at the start, since other objects may be alive already.
    const size_t before = win::gdi::LiveGdiObjectCount();
    // Declared outside the block so that the handle's value outlives the font and can be tried
    // after the deletion.
    win::HFONT firstHandle;
    {
        std::unique_ptr<CastFont> first = CreateCastFont("Arial", 12, 0, 0, 0);
        std::unique_ptr<CastFont> second = CreateCastFont("Arial", 12, 0, 0, 0);
        ASSERT_TRUE(first && second);
        EXPECT_NE(first->Handle(), second->Handle());
        EXPECT_EQ(win::gdi::LiveGdiObjectCount(), before + 2);
        firstHandle = first->Handle();
    }
    EXPECT_EQ(win::gdi::LiveGdiObjectCount(), before);
    win::LOGFONT stale;
    EXPECT_EQ(win::GetObject(firstHandle, sizeof stale, &stale), 0);
}

TEST(CastFont, AMappedFaceDrawsTextOfItsHeight) {
    std::unique_ptr<CastFont> font = CreateCastFont("MS Sans Serif", 10, 0, 0, 0);
    ASSERT_TRUE(font);
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    win::HGDIOBJ previous = win::SelectObject(dc, font->Handle());
    win::TEXTMETRIC metrics;
    ASSERT_TRUE(win::GetTextMetrics(dc, &metrics));
    // MS Sans Serif at a character height of 12 pixels: its 13-pixel raster size.
    EXPECT_EQ(metrics.tmHeight, 13);
    char face[32] = {};
    win::GetTextFace(dc, sizeof face, face);
    EXPECT_STREQ(face, "MS Sans Serif");
    // A font must not be deleted while a device context has it selected, so the old one goes back
    // before the CastFont leaves scope.
    win::SelectObject(dc, previous);
    win::DeleteDC(dc);
}

struct FatalStop {};

class CastFontFailure : public testing::Test {
protected:
    void SetUp() override {
        previousPresenter = win::SetMessageBoxPresenter(&presenter);
        // The handler throws, so control comes back to the test instead of the process ending.
        previousHandler = win::SetAbnormalTerminationHandler([] { throw FatalStop{}; });
    }
    void TearDown() override {
        // Handles are a resource of the whole process: pens left behind would keep later tests
        // from creating any GDI object.
        for (win::HPEN pen : filler) {
            win::DeleteObject(pen);
        }
        win::SetMessageBoxPresenter(previousPresenter);
        win::SetAbnormalTerminationHandler(previousHandler);
    }
    // Fills the GDI's handle table, so that the platform can make no further font.
    void ExhaustTheHandleTable() {
        for (;;) {
            win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, 0);
            if (!pen) {
                break;
            }
            filler.push_back(pen);
        }
    }

    // Installed by address, so TearDown has to put the previous presenter back before the fixture
    // is destroyed.
    win::RecordingPresenter presenter;
    win::MessageBoxPresenter* previousPresenter = nullptr;
    win::AbnormalTerminationHandler previousHandler;
    std::vector<win::HPEN> filler;
};

TEST_F(CastFontFailure, AFontThePlatformDoesNotGiveIsFatal) {
    ExhaustTheHandleTable();
    ASSERT_FALSE(filler.empty());
    EXPECT_THROW(CreateCastFont("Times New Roman", 18, 1, 0, 0), FatalStop);
    // The box is shown before the fatal stop, so it is on record although the call threw. Its text
    // gives the size as passed, 18, and not the height of -20.
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, "Can't create font : Times New Roman, size : 18");
    EXPECT_EQ(presenter.shown[0].caption, "Fatal");
}

} // namespace
