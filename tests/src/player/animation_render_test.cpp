// Composing frames: the background, the placements in order, frames whose members have
// not arrived, placements that name no member, and repainting.
#include "src/imaging/colour_table.h"
#include "src/player/animation.h"
#include "tests/src/player/player_environment.h"
#include "tests/src/player/stream_builder.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_stream;
using testing_player::PlayerEnvironment;

// Builds small streams in memory, loads them into an Animation through a PlayerEnvironment, and
// judges rendering by the return value and by pixels read back from the window. Stream joins a
// header to built blocks, and Square fills members with one solid colour, so a single probe tells
// which member is on top. Where a test has to tell an untouched window from one showing the
// background, it calls Blacken before rendering, because the default background index 0 shows as
// white. In these tests RenderFrame gives 0 while a frame still lacks its record or a member, and
// 1 otherwise, even if nothing was drawn.
constexpr win::COLORREF White = win::RGB(255, 255, 255);
constexpr win::COLORREF Red = win::RGB(255, 0, 0);
constexpr win::COLORREF Blue = win::RGB(0, 0, 255);
constexpr win::COLORREF Black = win::RGB(0, 0, 0);

// A solid square of a colour index, size x size.
ObjectFields Square(int colourIndex, int size = 8) {
    // All four colour fields get the same index, so a probe anywhere inside the square reads one
    // colour: index 35 comes back as red and 210 as blue.
    return {0, 0, size, size, colourIndex, colourIndex, colourIndex, colourIndex, 12, 255, 0};
}

// The counts go into the header unchecked against the blocks, which lets a test announce more than
// it delivers: a cast count of 2 with only member 1 in the blocks makes member 2 one that is still
// to come. The picture is 64 x 48, so its last pixel is (63, 47).
Bytes Stream(int castCount, int frameCount, std::initializer_list<BlockBuilder> blocks,
             int backgroundIndex = 0) {
    HeaderFields h;
    h.width = 64;
    h.height = 48;
    h.backgroundIndex = backgroundIndex;
    h.castCount = castCount;
    h.frameCount = frameCount;
    Bytes stream = Header(Form::Long, h);
    for (const BlockBuilder& block : blocks) {
        // One call of Build supplies both iterators, since insert needs them to come from the same
        // container.
        Bytes bytes = block.Build();
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    return stream;
}

// Covers 640 x 480, far more than the 64 x 48 animation, so that probes beside the animation or in
// a shifted destination also start from black. A probe that is still black after a render then
// shows that nothing was copied there.
void Blacken(PlayerEnvironment& environment) {
    win::HDC dc = win::GetDC(environment.window.GetSafeHwnd());
    win::RECT all{0, 0, 640, 480};
    win::FillRect(dc, &all, win::HBRUSH(win::GetStockObject(win::BLACK_BRUSH)));
    win::ReleaseDC(environment.window.GetSafeHwnd(), dc);
}

// Frame 2 is the first number above the count of 1, and 32767 is the largest signed 16-bit value.
// Both give 1, unlike a frame within the count whose record is absent, which gives 0.
TEST(AnimationRender, FrameAboveTheFrameCountDrawsNothingAndSucceeds) {
    PlayerEnvironment environment;
    auto animation = environment.Load(Stream(
        1, 1, {BlockBuilder(Form::Long).Frame(1).Place(1, 0, 0).Member(1).Rect(Square(35))}));
    Blacken(environment);
    EXPECT_EQ(animation->RenderFrame(2, animation->GetBounds()), 1);
    EXPECT_EQ(animation->RenderFrame(32767, animation->GetBounds()), 1);
    EXPECT_EQ(environment.WindowPixel(1, 1), Black);
    EXPECT_TRUE(environment.commands.empty());
}

TEST(AnimationRender, FrameWithoutPlacementsShowsTheBackgroundAlone) {
    for (int background : {0, 1, 37, 200, 255}) {
        PlayerEnvironment environment;
        auto animation =
            environment.Load(Stream(1, 1, {BlockBuilder(Form::Long).Frame(1)}, background));
        Blacken(environment);
        EXPECT_EQ(animation->RenderFrame(1, animation->GetBounds()), 1);
        // A pixel read back has only the three colour bytes, so the top byte of the index's colour
        // is masked off here. BackgroundColour is compared further down without the mask, as it
        // has to keep that byte.
        const win::COLORREF expected =
            ColourFromIndex(static_cast<uint16_t>(background)) & 0x00FFFFFF;
        // Two opposite corners and an inner point: a copy that fell one pixel short of 64 x 48
        // would miss (63, 47).
        for (auto [x, y] : {std::pair{0, 0}, std::pair{63, 47}, std::pair{30, 20}}) {
            EXPECT_EQ(environment.WindowPixel(x, y), expected) << background;
        }
        // Beyond the animation the window is left alone.
        EXPECT_EQ(environment.WindowPixel(64, 10), Black);
        // A colour the map shows exactly stays the background colour as it was.
        EXPECT_EQ(animation->BackgroundColour(),
                  ColourFromIndex(static_cast<uint16_t>(background)));
    }
}

TEST(AnimationRender, BackgroundTheMapCannotShowIsReplacedByTheColourItShows) {
    PlayerEnvironment environment;
    // An offscreen bitmap of 9000 x 9000 pixels cannot be made: the map keeps its device
    // context's 1 x 1 monochrome bitmap, which shows red as black or white.
    HeaderFields h;
    h.width = 9000;
    h.height = 9000;
    h.backgroundIndex = 35;
    Bytes stream = Header(Form::Short, h);
    Bytes block = BlockBuilder(Form::Short).Frame(1).Build();
    stream.insert(stream.end(), block.begin(), block.end());
    auto animation = environment.Load(stream);
    // Loading alone must leave the index's own colour in place; the replacement happens during the
    // first render.
    ASSERT_EQ(animation->BackgroundColour(), ColourFromIndex(35));
    EXPECT_EQ(animation->RenderFrame(1, animation->GetBounds()), 1);
    const win::COLORREF shown = animation->BackgroundColour();
    EXPECT_TRUE(shown == Black || shown == White) << std::hex << shown;
    // The second render starts from the replaced colour, which has to map to itself, or the
    // background would change again with each repaint.
    EXPECT_EQ(animation->RenderFrame(1, animation->GetBounds()), 1);
    EXPECT_EQ(animation->BackgroundColour(), shown);
}

TEST(AnimationRender, PlacementsAreDrawnInOrderAtTheirPositions) {
    PlayerEnvironment environment;
    auto animation = environment.Load(Stream(2, 1,
                                             {
                                                 BlockBuilder(Form::Long)
                                                     .Frame(1)
                                                     .Place(1, 8, 4)
                                                     .Place(2, 12, 8)
                                                     .Member(1)
                                                     .Rect(Square(35))
                                                     .Member(2)
                                                     .Rect(Square(210)),
                                             }));
    // The first square starts at (8, 4) and the second at (12, 8), so they overlap from (12, 8)
    // on. The probe at (11, 7) lies diagonally just before the overlap and must still be red.
    EXPECT_EQ(animation->RenderFrame(1, animation->GetBounds()), 1);
    EXPECT_EQ(environment.WindowPixel(7, 4), White);
    EXPECT_EQ(environment.WindowPixel(8, 4), Red);
    EXPECT_EQ(environment.WindowPixel(11, 7), Red);
    // The second placement is drawn over the first.
    EXPECT_EQ(environment.WindowPixel(12, 8), Blue);
    EXPECT_EQ(environment.WindowPixel(13, 9), Blue);
    EXPECT_EQ(environment.WindowPixel(16, 12), Blue);
    EXPECT_EQ(environment.WindowPixel(24, 20), White);
}

TEST(AnimationRender, MissingMemberLeavesTheWindowUntilItArrives) {
    PlayerEnvironment environment;
    const Bytes stream = Stream(2, 1,
                                {
                                    BlockBuilder(Form::Long)
                                        .Frame(1)
                                        .Place(1, 0, 0)
                                        .Place(2, 20, 0)
                                        .Member(1)
                                        .Rect(Square(35)),
                                });
    auto animation = environment.Load(stream);
    Blacken(environment);
    // One absent member holds back the whole frame: neither the background nor the square of
    // member 1, which has arrived, may reach the window. Otherwise (1, 1) would be red and (40,
    // 40) white.
    EXPECT_EQ(animation->RenderFrame(1, animation->GetBounds()), 0);
    EXPECT_EQ(environment.WindowPixel(1, 1), Black);
    EXPECT_EQ(environment.WindowPixel(40, 40), Black);

    const Bytes member = BlockBuilder(Form::Long).Member(2).Rect(Square(210)).Build();
    // The late block simply continues the stream already fed. No reload is needed before the same
    // frame renders in full.
    animation->FeedData(member.data(), static_cast<int32_t>(member.size()));
    EXPECT_EQ(animation->RenderFrame(1, animation->GetBounds()), 1);
    EXPECT_EQ(environment.WindowPixel(1, 1), Red);
    EXPECT_EQ(environment.WindowPixel(21, 1), Blue);
    EXPECT_EQ(environment.WindowPixel(40, 40), White);
}

TEST(AnimationRender, MissingFrameRecordDrawsNothing) {
    PlayerEnvironment environment;
    // The header promises two frames and only the record of frame 1 follows, so frame 2 counts as
    // still on its way and gives 0.
    auto animation = environment.Load(Stream(1, 2, {BlockBuilder(Form::Long).Frame(1)}));
    Blacken(environment);
    EXPECT_EQ(animation->RenderFrame(2, animation->GetBounds()), 0);
    EXPECT_EQ(environment.WindowPixel(1, 1), Black);
}

TEST(AnimationRender, PlacementsNamingNoMemberArePassedOver) {
    PlayerEnvironment environment;
    // Cast numbers beyond the table can never arrive; the repeating entry of frame 1 has
    // nothing to copy and holds the empty placement.
    auto animation = environment.Load(Stream(1, 1,
                                             {
                                                 BlockBuilder(Form::Long)
                                                     .Frame(1)
                                                     .Place(2, 30, 30)
                                                     .Place(-1, 30, 30)
                                                     .Repeat()
                                                     .Place(1, 4, 4)
                                                     .Member(1)
                                                     .Rect(Square(35)),
                                             }));
    // The result is 1, not 0: waiting for such members would hold the frame back for ever. The
    // valid placement after them is still drawn at (4, 4), and (31, 31), which a square at (30,
    // 30) would cover, shows background.
    EXPECT_EQ(animation->RenderFrame(1, animation->GetBounds()), 1);
    EXPECT_EQ(environment.WindowPixel(5, 5), Red);
    EXPECT_EQ(environment.WindowPixel(0, 0), White);
    EXPECT_EQ(environment.WindowPixel(31, 31), White);
}

TEST(AnimationRender, ReplacedMemberIsDrawnFromThenOn) {
    PlayerEnvironment environment;
    auto animation = environment.Load(
        Stream(1, 1,
               {
                   BlockBuilder(Form::Long).Frame(1).Place(1, 0, 0).Member(1).Rect(Square(35)),
               }));
    // AdvanceFrame is used here because RepaintCurrentFrame needs a current frame to repaint.
    animation->AdvanceFrame(animation->GetBounds());
    ASSERT_EQ(animation->CurrentFrame(), 1);
    EXPECT_EQ(environment.WindowPixel(1, 1), Red);
    // The new square is 3 x 3 where the old one was 8 x 8. Point (5, 5) lay in the old square
    // only, so white there shows that the repaint starts from the background and keeps nothing of
    // the old image.
    const Bytes member = BlockBuilder(Form::Long).Member(1).Rect(Square(210, 3)).Build();
    animation->FeedData(member.data(), static_cast<int32_t>(member.size()));
    animation->RepaintCurrentFrame(animation->GetBounds());
    EXPECT_EQ(environment.WindowPixel(1, 1), Blue);
    EXPECT_EQ(environment.WindowPixel(5, 5), White);
}

TEST(AnimationRender, RepaintBeforeTheFirstFrameDrawsNothing) {
    PlayerEnvironment environment;
    auto animation = environment.Load(
        Stream(1, 1,
               {
                   BlockBuilder(Form::Long).Frame(1, 7).Place(1, 0, 0).Member(1).Rect(Square(35)),
               }));
    // The frame also names sound 7, so the empty command list below shows that a repaint without a
    // current frame starts no sound either.
    Blacken(environment);
    animation->RepaintCurrentFrame(animation->GetBounds());
    EXPECT_EQ(environment.WindowPixel(1, 1), Black);
    EXPECT_EQ(animation->SoundObject(), nullptr);
    EXPECT_TRUE(environment.commands.empty());
}

TEST(AnimationRender, DestinationRectangleReceivesTheCopy) {
    PlayerEnvironment environment;
    auto animation = environment.Load(
        Stream(1, 1,
               {
                   BlockBuilder(Form::Long).Frame(1).Place(1, 0, 0).Member(1).Rect(Square(35)),
               }));
    Blacken(environment);
    // The rectangle is 64 x 48 like the animation, so the picture is only moved by (100, 100): its
    // point (1, 1) lands on (101, 101), while the window's own (1, 1) stays black.
    EXPECT_EQ(animation->RenderFrame(1, win::RECT{100, 100, 164, 148}), 1);
    EXPECT_EQ(environment.WindowPixel(1, 1), Black);
    EXPECT_EQ(environment.WindowPixel(101, 101), Red);
    EXPECT_EQ(environment.WindowPixel(120, 120), White);
}

} // namespace
