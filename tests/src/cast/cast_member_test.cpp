/*
 * Tests how a group of cast objects is drawn at a position, by reading back the pixels of a
 * CastCanvas that starts white. A test builds a list of objects, gives it up to MakeMember
 * together with a map, calls DrawAt and checks the image for the expected colours and for paint
 * where none belongs. Several expected counts rest on FilledRect having no outline, which makes it
 * paint one column and one row less. Further tests look at the state left in the DC, the order of
 * destruction and a member without a map.
 */
#include "platform/gdi/display.h"
#include "src/cast/arc_cast.h"
#include "src/cast/cast_member.h"
#include "src/cast/line_cast.h"
#include "src/cast/oval_cast.h"
#include "src/cast/polygon_cast.h"
#include "src/cast/rect_cast.h"
#include "src/cast/round_rect_cast.h"
#include "src/cast/text_cast.h"
#include "tests/src/cast/cast_canvas.h"
#include "tests/src/cast/cast_fields_builder.h"
#include "tests/src/cast/colour_indices.h"

#include <gtest/gtest.h>
#include <new>
#include <vector>

namespace {

using namespace colour;

constexpr uint32_t WhitePixel = 0xFFFFFF;

using ObjectList = std::vector<std::unique_ptr<CastObject>>;

// Slot i of the list becomes slot i of the array, null pointers included, so record order and gaps
// survive. The list comes by value: callers give it up with std::move.
CastMember::ObjectArray ToArray(ObjectList objects) {
    CastMember::ObjectArray array = CastMember::TryNewObjectArray(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        array[i] = std::move(objects[i]);
    }
    return array;
}

CastMember MakeMember(int width, int height, ObjectList objects, OffscreenMap* map,
                      win::HPALETTE palette = nullptr) {
    // Read before the list is moved. The arguments of the call below may be evaluated in any
    // order, so objects.size() written there could see a list already emptied into ToArray's
    // parameter.
    auto count = static_cast<int16_t>(objects.size());
    return CastMember(width, height, count, ToArray(std::move(objects)), map, palette);
}

// Pen pattern 255 gives the null pen, fill pattern 12 a solid brush in the fore colour. GDI leaves
// out the right and bottom edges, and without a pen one more column and row: (0, 0, 5, 5) paints
// the 4 x 4 pixels from (0, 0) to (3, 3).
std::unique_ptr<CastObject> FilledRect(win::RECT bounds, uint32_t fillColour) {
    return std::make_unique<RectCast>(
        CastKind::Rect, Fields(bounds, 255, 0, Black, Black, 12, fillColour, fillColour));
}

// One object of every kind, in both branches where a kind has two, within 64 x 48.
ObjectList EveryKind() {
    ObjectList o;
    // Comes first because it spans the whole 64 x 48: placed later it would paint over the others.
    o.push_back(std::make_unique<RectCast>(
        CastKind::Rect, Fields({0, 0, 64, 48}, 22, 2, Blue, Yellow, 13, DarkRed, PaleYellow)));
    o.push_back(std::make_unique<OvalCast>(
        CastKind::Oval, Fields({4, 4, 30, 22}, 12, 2, Black, Red, 22, Green, Cream)));
    o.push_back(std::make_unique<RoundRectCast>(
        CastKind::RoundRect, Fields({34, 4, 60, 22}, 19, 3, Black, White, 255, Red, Lime), 10, 10));
    // PolygonCast copies its points, so this vector and the wedge below may end with the function.
    std::vector<win::POINT> star{{16, 24}, {20, 46}, {2, 30}, {30, 30}, {8, 46}};
    o.push_back(std::make_unique<PolygonCast>(CastKind::Polygon,
                                              Fields({}, 0, 1, Black, Blue, 12, Purple, Purple),
                                              static_cast<int16_t>(star.size()), star.data()));
    std::vector<win::POINT> wedge{{36, 26}, {60, 28}, {50, 44}};
    o.push_back(std::make_unique<PolygonCast>(CastKind::Polygon,
                                              Fields({}, 22, 2, Red, Black, 11, Blue, White),
                                              static_cast<int16_t>(wedge.size()), wedge.data()));
    o.push_back(std::make_unique<LineCast>(
        CastKind::Line, Fields({2, 46, 62, 26}, 12, 1, Grey, Red, 255, Red, Red)));
    o.push_back(std::make_unique<ArcCast>(
        CastKind::Arc, Fields({30, 24, 62, 46}, 0, 1, Red, Crimson, 255, Red, Red), 90, 180));
    o.push_back(std::make_unique<TextCast>(
        CastKind::Text, Fields({6, 24, 58, 44}, 22, 1, Blue, White, 255, Red, PaleYellow), Black,
        TextCast::StyleBold, 10, 1, "Heltvetica", "Text\rcast"));
    return o;
}

// The block of width x height at (x, y) of an image.
Image Crop(const Image& image, int x, int y, int width, int height) {
    Image part;
    part.width = width;
    part.height = height;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            part.pixels.push_back(image.At(x + column, y + row));
        }
    }
    return part;
}

// Counts the non-white pixels outside keep, whose right and bottom are exclusive as in GDI. An
// empty keep such as (0, 0, 0, 0) holds no pixel, so the count then covers the whole image;
// Painted relies on that.
int PaintedOutside(const Image& image, win::RECT keep) {
    int painted = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            bool inside = x >= keep.left && x < keep.right && y >= keep.top && y < keep.bottom;
            painted += !inside && image.At(x, y) != WhitePixel;
        }
    }
    return painted;
}

int Painted(const Image& image) {
    return PaintedOutside(image, {0, 0, 0, 0});
}

// Pattern brushes repeat from the device origin, so the two positions differ by whole
// pattern cells.
TEST(CastMember, DrawsTheSamePixelsAtTwoPositions) {
    // The positions (8, 16) and (80, 72) lie 72 and 56 pixels apart, which is 9 and 7 cells of 8.
    // A shift that is no multiple of 8 would change the patterns inside the crop and fail the
    // comparison.
    CastCanvas first(160, 128);
    CastCanvas second(160, 128);
    CastMember member = MakeMember(64, 48, EveryKind(), &first.Map());
    member.DrawAt(8, 16);
    CastMember again = MakeMember(64, 48, EveryKind(), &second.Map());
    again.DrawAt(80, 72);

    Image a = first.Pixels();
    Image b = second.Pixels();
    // Two blank canvases would compare equal as well, so more than half of the 3072 pixels must be
    // painted before the comparison means anything.
    EXPECT_GT(Painted(a), 64 * 48 / 2);
    EXPECT_EQ(PaintedOutside(a, {8, 16, 72, 64}), 0);
    EXPECT_EQ(PaintedOutside(b, {80, 72, 144, 120}), 0);
    ImageDifference difference = CompareImages(Crop(b, 80, 72, 64, 48), Crop(a, 8, 16, 64, 48));
    EXPECT_EQ(difference.differingPixels, 0) << difference.description;
}

TEST(CastMember, ShiftsItsObjectsByItsPosition) {
    CastCanvas direct(96, 80);
    // Drawn without a member, the objects land at their own coordinates and serve as the expected
    // image. DrawAt(16, 24) then shifts by 2 and 3 whole pattern cells, which keeps the patterns
    // comparable.
    for (const auto& object : EveryKind()) {
        object->Draw(direct.Map());
    }
    CastCanvas placed(96, 80);
    CastMember member = MakeMember(64, 48, EveryKind(), &placed.Map());
    member.DrawAt(16, 24);
    ImageDifference difference =
        CompareImages(Crop(placed.Pixels(), 16, 24, 64, 48), Crop(direct.Pixels(), 0, 0, 64, 48));
    EXPECT_EQ(difference.differingPixels, 0) << difference.description;
}

TEST(CastMember, PatternsStayAlignedToTheMapAtAnyPosition) {
    // Offsets 3 and 5 are no multiples of the 8 pixel cell. The expected colour depends on map
    // coordinates alone: with the member at (3, 2), its first pixel has the odd sum 5 and is
    // white, although the object's own (0, 0) would be black if the pattern moved along.
    for (int x : {0, 3, 5}) {
        CastCanvas canvas(32, 32);
        ObjectList objects;
        objects.push_back(std::make_unique<RectCast>(
            CastKind::Rect, Fields({0, 0, 17, 17}, 255, 0, Red, Red, 22, Black, White)));
        CastMember member = MakeMember(16, 16, std::move(objects), &canvas.Map());
        member.DrawAt(x, 2);
        Image image = canvas.Pixels();
        for (int py = 2; py < 18; ++py) {
            for (int px = x; px < x + 16; ++px) {
                uint32_t expected = (px + py) % 2 == 0 ? 0x000000 : WhitePixel;
                ASSERT_EQ(image.At(px, py), expected)
                    << "at " << x << ": (" << px << ", " << py << ")";
            }
        }
    }
}

TEST(CastMember, EachPlacementPositionsTheRectangleAfresh) {
    CastCanvas canvas(64, 48);
    ObjectList objects;
    objects.push_back(FilledRect({0, 0, 5, 5}, Blue));
    CastMember member = MakeMember(10, 8, std::move(objects), &canvas.Map());
    member.DrawAt(40, 30);
    // The rectangle is the position plus the member's size: 40 + 10 and 30 + 8. The second
    // placement must give (0, 0, 10, 8), with nothing added up from the first.
    EXPECT_EQ(member.MemberRect(), (win::RECT{40, 30, 50, 38}));
    EXPECT_EQ(canvas.Pixels().At(40, 30), 0x0000FFu);

    // Wipes the first placement, whose pixels at (40, 30) would otherwise count as painted outside
    // below.
    win::RECT all{0, 0, 64, 48};
    win::FillRect(canvas.Dc(), &all, win::HBRUSH(win::GetStockObject(win::WHITE_BRUSH)));
    member.DrawAt(0, 0);
    EXPECT_EQ(member.MemberRect(), (win::RECT{0, 0, 10, 8}));
    Image image = canvas.Pixels();
    EXPECT_EQ(PaintedOutside(image, {0, 0, 4, 4}), 0);
    EXPECT_EQ(image.At(0, 0), 0x0000FFu);
    EXPECT_EQ(image.At(3, 3), 0x0000FFu);
}

TEST(CastMember, ObjectAtItsOriginLandsOnThePlacement) {
    CastCanvas canvas(128, 64);
    ObjectList objects;
    // Under the null pen a rectangle of (0, 0, 2, 2) covers the one pixel (0, 0).
    objects.push_back(FilledRect({0, 0, 2, 2}, Red));
    CastMember member = MakeMember(16, 16, std::move(objects), &canvas.Map());
    member.DrawAt(100, 50);
    Image image = canvas.Pixels();
    EXPECT_EQ(image.At(100, 50), 0xFF0000u);
    EXPECT_EQ(Painted(image), 1);
}

TEST(CastMember, WithoutObjectsChangesNothing) {
    CastCanvas canvas(32, 32);
    // Two ways of having nothing to draw: a count of 0 with no array at all, and a count of 3
    // whose slots are all null.
    CastMember none(16, 16, 0, nullptr, &canvas.Map(), nullptr);
    none.DrawAt(4, 4);
    ObjectList empty(3);
    CastMember emptySlots = MakeMember(16, 16, std::move(empty), &canvas.Map());
    emptySlots.DrawAt(8, 8);
    EXPECT_EQ(Painted(canvas.Pixels()), 0);
}

TEST(CastMember, SkipsEmptySlots) {
    CastCanvas canvas(32, 32);
    ObjectList objects;
    // Null slots stand before and after the one object, so a null must be passed over and not
    // taken as the end. The object paints 8 x 8 pixels, hence the 64 below.
    objects.push_back(nullptr);
    objects.push_back(FilledRect({0, 0, 9, 9}, Green));
    objects.push_back(nullptr);
    CastMember member = MakeMember(16, 16, std::move(objects), &canvas.Map());
    member.DrawAt(2, 2);
    Image image = canvas.Pixels();
    EXPECT_EQ(image.At(2, 2), 0x00CC00u);
    EXPECT_EQ(Painted(image), 64);
}

// A text cast that notes its font as it goes, before the text cast deletes the font.
class NotedText final : public TextCast {
public:
    NotedText(const char* text, std::vector<win::HFONT>& gone)
        : TextCast(CastKind::Text, Fields({0, 0, 8, 8}, 255, 0, Black, Black, 255, Red, Red), Black,
                   0, 10, 0, "Courier", text),
          gone(gone) {}
    // Adds an entry even if there is no font, a null handle in that case, so the list has one
    // entry for each NotedText destroyed.
    ~NotedText() override { gone.push_back(Font() ? Font()->Handle() : win::HFONT()); }

private:
    // A reference, so the vector has to outlive the cast.
    std::vector<win::HFONT>& gone;
};

TEST(CastMember, DestroysItsObjectsAndTheirFontsInRecordOrder) {
    std::vector<win::HFONT> gone;
    ObjectList objects;
    const char* const texts[] = {"first", "second", nullptr, "fourth"};
    for (const char* text : texts) {
        objects.push_back(text ? std::make_unique<NotedText>(text, gone) : nullptr);
    }
    std::vector<win::HFONT> made;
    // The handles are collected while the list still owns the objects; afterwards they belong to
    // the member. The cast to TextCast holds because the slots that aren't null were all filled
    // with NotedText.
    for (const std::unique_ptr<CastObject>& object : objects) {
        if (object) {
            made.push_back(static_cast<const TextCast&>(*object).Font()->Handle());
        }
    }
    ASSERT_EQ(made.size(), 3u);
    auto count = static_cast<int16_t>(objects.size());
    auto member =
        std::make_unique<CastMember>(16, 16, count, ToArray(std::move(objects)), nullptr, nullptr);
    // Handing the objects over must only move them: a destructor run on the way would already have
    // left a handle here.
    EXPECT_TRUE(gone.empty());
    member.reset();
    // Compares order as well as content: slots 0, 1 and 3, with the null slot 2 leaving no entry.
    EXPECT_EQ(gone, made);
    win::LOGFONT stale;
    // GetObject returns 0 for a handle that no longer exists, which shows that the font itself is
    // deleted and not just its owner.
    EXPECT_EQ(win::GetObject(made.back(), sizeof stale, &stale), 0);
}

TEST(CastMember, LaterObjectsPaintOverEarlierOnes) {
    CastCanvas canvas(32, 32);
    ObjectList objects;
    // Red paints 0 to 9 and blue 5 to 14 in both directions. The probes at 7 and 9 lie in the
    // overlap, where the later blue must win; 2 and 14 lie in one square each.
    objects.push_back(FilledRect({0, 0, 11, 11}, Red));
    objects.push_back(FilledRect({5, 5, 16, 16}, Blue));
    CastMember member = MakeMember(16, 16, std::move(objects), &canvas.Map());
    member.DrawAt(0, 0);
    Image image = canvas.Pixels();
    EXPECT_EQ(image.At(2, 2), 0xFF0000u);
    EXPECT_EQ(image.At(7, 7), 0x0000FFu);
    EXPECT_EQ(image.At(9, 9), 0x0000FFu);
    EXPECT_EQ(image.At(14, 14), 0x0000FFu);
}

TEST(CastMember, DrawsBeyondItsOwnSize) {
    CastCanvas canvas(64, 64);
    ObjectList objects;
    // The member covers 10 to 19 on the map, the object 20 to 29 plus the position, so 30 to 39.
    // All 100 pixels must appear, which rules out clipping to the member's size.
    objects.push_back(FilledRect({20, 20, 31, 31}, Red));
    CastMember member = MakeMember(10, 10, std::move(objects), &canvas.Map());
    member.DrawAt(10, 10);
    Image image = canvas.Pixels();
    EXPECT_EQ(image.At(30, 30), 0xFF0000u);
    EXPECT_EQ(image.At(39, 39), 0xFF0000u);
    EXPECT_EQ(Painted(image), 100);
}

TEST(CastMember, PutsTheWindowOriginBack) {
    CastCanvas canvas(64, 64);
    ObjectList objects;
    objects.push_back(FilledRect({0, 0, 5, 5}, Red));
    CastMember member = MakeMember(10, 10, std::move(objects), &canvas.Map());
    member.DrawAt(30, 20);
    // Starts at a value that isn't expected, so a failed query can't pass for an origin of (0, 0).
    win::POINT origin{-1, -1};
    win::GetWindowOrgEx(canvas.Dc(), &origin);
    EXPECT_EQ(origin, (win::POINT{0, 0}));
    // A drawing at map (0, 0) lands at the top left again.
    win::SetPixel(canvas.Dc(), 0, 0, win::RGB(0, 0, 255));
    EXPECT_EQ(canvas.Pixels().At(0, 0), 0x0000FFu);

    // With a caller's own origin in place, drawing must bring back (5, -7) and not simply reset to
    // (0, 0).
    win::SetWindowOrgEx(canvas.Dc(), 5, -7, nullptr);
    member.DrawAt(12, 12);
    win::GetWindowOrgEx(canvas.Dc(), &origin);
    EXPECT_EQ(origin, (win::POINT{5, -7}));
}

TEST(CastMember, SelectsItsPaletteIntoTheMap) {
    CastCanvas canvas(16, 16);
    win::LOGPALETTE record{0x300, 1, {{255, 0, 0, 0}}};
    win::HPALETTE palette = win::CreatePalette(&record);
    ASSERT_TRUE(palette);
    // There are no objects, so the palette has to be selected even when nothing is drawn.
    CastMember member(16, 16, 0, nullptr, &canvas.Map(), palette);
    member.DrawAt(0, 0);
    EXPECT_EQ(win::GetCurrentObject(canvas.Dc(), win::OBJ_PAL), palette);
    // Takes the palette out of the DC before it is deleted, as GDI objects should not be deleted
    // while selected.
    win::SelectPalette(canvas.Dc(), win::HPALETTE(win::GetStockObject(win::DEFAULT_PALETTE)), 0);
    win::DeleteObject(palette);
}

TEST(CastMember, WithoutAMapDrawsNothing) {
    CastMember member = MakeMember(64, 48, EveryKind(), nullptr);
    // Counted after construction, because the text cast already holds its font by then.
    size_t before = win::gdi::LiveGdiObjectCount();
    member.DrawAt(3, 4);
    member.Draw();
    EXPECT_EQ(win::gdi::LiveGdiObjectCount(), before);
}

} // namespace
