/*
 * Tests cursors from the resource bytes to what the display shows. CursorResource draws a resource
 * from text rows, the fixture registers it in a module, LoadCursor turns it into a handle, and
 * SetCursor passes the image to a headless display, where PixelAt reads it back as the same
 * characters. Other tests cover the load count behind a shared handle, the refusal of damaged
 * resources and the built-in arrow. The current cursor and the loaded cursors are state of the
 * window system, so the order of load, set and destroy matters throughout.
 */
#include "platform/backends/headless_display.h"
#include "platform/kernel/module.h"
#include "platform/user/user_observers.h"
#include "user_fixture.h"

#include <array>
#include <string>

namespace {

using namespace win;

// A cursor resource as module.h lays it out, drawn from rows of characters: '#' black,
// 'o' white, '~' inverted, anything else transparent.
std::vector<uint8_t> CursorResource(const std::vector<std::string>& rows, int width, int hotX,
                                    int hotY, bool whiteFirst = false) {
    const int height = static_cast<int>(rows.size());
    // Mask rows are padded to 32 bits. The division comes first and rounds up: width 32 gives 63 /
    // 32 * 4 = 4 bytes, width 33 gives 8.
    const int rowBytes = (width + 31) / 32 * 4;
    std::vector<uint8_t> data;
    auto put16 = [&](int value) {
        data.push_back(static_cast<uint8_t>(value));
        data.push_back(static_cast<uint8_t>(value >> 8));
    };
    // Writes the low four bytes, lowest first; a negative value comes out in two's complement.
    auto put32 = [&](int64_t value) {
        for (int i = 0; i < 4; ++i) {
            data.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    };
    // The hot spot takes bytes 0 to 3 and the 40-byte bitmap header starts at byte 4.
    // DamagedResourcesAreRefused patches fields by their offset from here, so a change to this
    // layout must be carried over there.
    put16(hotX);
    put16(hotY);
    put32(40);
    put32(width);
    // The header height covers both masks stacked on each other, so eight rows are stored as 16.
    put32(height * 2);
    put16(1);
    put16(1);
    for (int i = 0; i < 6; ++i) {
        put32(0);
    }
    // Two four-byte entries: the first is the colour of a 0 bit in the XOR mask, the second that
    // of a 1 bit. With whiteFirst they trade places.
    const std::array<uint8_t, 8> table = whiteFirst
                                             ? std::array<uint8_t, 8>{255, 255, 255, 0, 0, 0, 0, 0}
                                             : std::array<uint8_t, 8>{0, 0, 0, 0, 255, 255, 255, 0};
    data.insert(data.end(), table.begin(), table.end());
    // The XOR mask comes first, then the AND mask, both with the same row size.
    for (bool andMask : {false, true}) {
        // Bitmap rows are stored bottom up, so the last text row is written first.
        for (int y = height - 1; y >= 0; --y) {
            std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
            for (int x = 0; x < width; ++x) {
                // Rows shorter than the width are filled with transparent pixels, which lets the
                // drawings stay short.
                const char pixel = x < static_cast<int>(rows[y].size()) ? rows[y][x] : ' ';
                bool bit;
                if (andMask) {
                    // A set AND bit keeps the screen pixel, so both transparent and inverted
                    // pixels have it; the XOR bit tells them apart.
                    bit = pixel != '#' && pixel != 'o';
                } else {
                    bool white = pixel == 'o' || pixel == '~';
                    // With the table swapped, white is index 0, so the raw bit is the opposite for
                    // each pixel, transparent ones included.
                    bit = whiteFirst ? !white : white;
                }
                if (bit) {
                    // The leftmost pixel is the highest bit of its byte: x = 3 sets 0x10 in byte
                    // 0.
                    row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
                }
            }
            data.insert(data.end(), row.begin(), row.end());
        }
    }
    return data;
}

const std::vector<std::string> kHand = {
    "   #", "  #o#", " #ooo#", "#ooooo#", " #ooo#", "  #o#", "   #", "~~",
};

// Registers one module with the hand cursor as 103, the same picture with a swapped colour table
// as 104, and the cursor bytes under a bitmap type as 105. The byte vectors are members, so they
// outlive the registration that TearDown ends.
class CursorTest : public usertest::UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        hand = CursorResource(kHand, 32, 3, 4);
        inverted = CursorResource(kHand, 32, 3, 4, true);
        resources = {ResourceEntry{ResourceType::Cursor, 103, hand},
                     ResourceEntry{ResourceType::Cursor, 104, inverted},
                     ResourceEntry{ResourceType::Bitmap, 105, hand}};
        module = RegisterModule("C:\\TEST\\CURSORS.DLL", resources);
        previousDisplay = SetDisplayBackend(&display);
    }
    void TearDown() override {
        // The base class cleans up while the headless display is still installed. The earlier
        // display is put back before the member display is destroyed, so no pointer to it is left
        // behind.
        UserTest::TearDown();
        SetDisplayBackend(previousDisplay);
        UnregisterModule(module);
    }

    std::vector<uint8_t> hand;
    std::vector<uint8_t> inverted;
    std::vector<ResourceEntry> resources;
    HINSTANCE module;
    HeadlessDisplay display;
    DisplayBackend* previousDisplay = nullptr;
};

// Reverses the mapping in CursorResource: AND 0 means a solid colour chosen by the XOR bit, AND 1
// means transparent or, with XOR 1, inverted.
char PixelAt(const CursorImage& image, int x, int y) {
    const bool andBit = image.AndBit(x, y);
    const bool xorBit = image.XorBit(x, y);
    if (!andBit) {
        return xorBit ? 'o' : '#';
    }
    return xorBit ? '~' : ' ';
}

TEST_F(CursorTest, LoadsAResourceCursorWithItsHotSpotAndMasks) {
    HCURSOR cursor = LoadCursor(module, MAKEINTRESOURCE(103));
    ASSERT_TRUE(cursor);
    EXPECT_FALSE(SetCursor(cursor));
    EXPECT_EQ(GetCursor(), cursor);
    ASSERT_TRUE(display.ShownCursor().has_value());
    const CursorImage& image = *display.ShownCursor();
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 8);
    EXPECT_EQ(image.hotSpot, (POINT{3, 4}));
    for (int y = 0; y < 8; ++y) {
        std::string row;
        for (int x = 0; x < 32; ++x) {
            row += PixelAt(image, x, y);
        }
        std::string expected = kHand[static_cast<size_t>(y)];
        expected.resize(32, ' ');
        EXPECT_EQ(row, expected) << "row " << y;
    }
    const std::vector<uint32_t> argb = image.ToArgb();
    // The index is y * 32 + x, so 32 + 3 is the 'o' in the second row.
    EXPECT_EQ(argb[3], 0xFF000000u);          // black
    EXPECT_EQ(argb[32 + 3], 0xFFFFFFFFu);     // white
    EXPECT_EQ(argb[0], 0u);                   // transparent
    EXPECT_EQ(argb[7 * 32 + 0], 0xFF000000u); // inverted, shown black
    EXPECT_TRUE(DestroyCursor(cursor));
}

TEST_F(CursorTest, TheColourTableDecidesWhichXorBitsAreWhite) {
    HCURSOR plain = LoadCursor(module, MAKEINTRESOURCE(103));
    HCURSOR swapped = LoadCursor(module, MAKEINTRESOURCE(104));
    ASSERT_TRUE(plain && swapped);
    SetCursor(plain);
    const CursorImage first = *display.ShownCursor();
    SetCursor(swapped);
    const CursorImage second = *display.ShownCursor();
    // The stored XOR bits of the two resources are opposites, so equal masks show that loading
    // brings them to one form in which a set bit means white.
    EXPECT_EQ(first.xorMask, second.xorMask);
    EXPECT_EQ(first.andMask, second.andMask);
    DestroyCursor(plain);
    DestroyCursor(swapped);
}

TEST_F(CursorTest, LoadsOfOneResourceShareACursorUntilTheLastIsDestroyed) {
    HCURSOR first = LoadCursor(module, MAKEINTRESOURCE(103));
    HCURSOR second = LoadCursor(module, MAKEINTRESOURCE(103));
    HCURSOR other = LoadCursor(module, MAKEINTRESOURCE(104));
    ASSERT_TRUE(first && second && other);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    SetCursor(first);
    // Two loads gave one handle with a count of two. The first destroy only lowers the count, so
    // the cursor stays current; the second ends it and clears the current cursor.
    EXPECT_TRUE(DestroyCursor(first));
    EXPECT_EQ(GetCursor(), second) << "the second load still holds it";
    EXPECT_TRUE(display.ShownCursor().has_value());
    EXPECT_TRUE(DestroyCursor(second));
    EXPECT_FALSE(GetCursor());
    EXPECT_FALSE(DestroyCursor(second));
    EXPECT_EQ(SetCursor(second), nullptr);
    EXPECT_TRUE(DestroyCursor(other));
}

TEST_F(CursorTest, LoadingAgainAndAgainKeepsOneCursor) {
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(LoadCursor(module, MAKEINTRESOURCE(103)));
    }
    HCURSOR cursor = LoadCursor(module, MAKEINTRESOURCE(103));
    int destroyed = 0;
    while (DestroyCursor(cursor)) {
        ++destroyed;
    }
    // One destroy for each load: 1000 in the loop and one after it. The call that finds no load
    // left returns false and ends the while loop.
    EXPECT_EQ(destroyed, 1001);
}

TEST_F(CursorTest, AResetForgetsTheCursorsModulesLoadedAndKeepsTheArrow) {
    HCURSOR held = LoadCursor(module, MAKEINTRESOURCE(103));
    ASSERT_TRUE(LoadCursor(module, MAKEINTRESOURCE(103)));
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    ASSERT_TRUE(held && arrow);
    SetCursor(held);
    ResetWindowSystem();
    // The cursor was loaded twice and never destroyed, yet the reset drops it whatever its count.
    // A dead handle reports resource id 0.
    EXPECT_EQ(CursorResourceId(held), 0);
    EXPECT_EQ(SetCursor(held), nullptr);
    EXPECT_EQ(CursorResourceId(arrow), 32512);
    // Loaded afresh, with a count of its own: one destroy lets it go.
    HCURSOR again = LoadCursor(module, MAKEINTRESOURCE(103));
    EXPECT_EQ(CursorResourceId(again), 103);
    EXPECT_TRUE(DestroyCursor(again));
    EXPECT_EQ(CursorResourceId(again), 0);
}

TEST_F(CursorTest, MissingOrWrongResourcesGiveNoCursor) {
    EXPECT_FALSE(LoadCursor(module, MAKEINTRESOURCE(999)));
    EXPECT_FALSE(LoadCursor(module, MAKEINTRESOURCE(105))); // a bitmap
    EXPECT_FALSE(LoadCursor(module, "NAMED"));
    EXPECT_FALSE(LoadCursor(HINSTANCE(0x7777), MAKEINTRESOURCE(103)));
    // The arrow has id 32512; the next id is not provided without a module.
    EXPECT_FALSE(LoadCursor(nullptr, MAKEINTRESOURCE(32513)));
}

TEST_F(CursorTest, DamagedResourcesAreRefused) {
    struct Damage {
        const char* what;
        size_t offset; // into the resource; SIZE_MAX: cut the resource to `value` bytes
        int64_t value;
        int bytes;
    };
    const Damage cases[] = {
        {"cut short of the header", SIZE_MAX, 30, 0},
        {"cut inside the AND mask", SIZE_MAX, 4 + 40 + 8 + 32 + 20, 0},
        {"header size beyond the data", 4, 100000, 4},
        {"header size too small", 4, 12, 4},
        {"zero width", 8, 0, 4},
        {"negative width", 8, -32, 4},
        {"huge width", 8, 100000, 4},
        {"odd height", 12, 15, 4},
        {"negative height", 12, -16, 4},
        {"two planes", 16, 2, 2},
        {"eight bits", 18, 8, 2},
        {"compressed", 20, 1, 4},
        {"too many colours", 36, 200, 4},
    };
    for (const Damage& damage : cases) {
        // Each case starts from a fresh copy of the good 116-byte resource, so a refusal comes
        // from that one change.
        std::vector<uint8_t> bytes = hand;
        if (damage.offset == SIZE_MAX) {
            bytes.resize(static_cast<size_t>(damage.value));
        } else {
            for (int i = 0; i < damage.bytes; ++i) {
                // Patches the field in little-endian order: -32 over four bytes becomes E0 FF FF
                // FF.
                bytes[damage.offset + static_cast<size_t>(i)] =
                    static_cast<uint8_t>(damage.value >> (8 * i));
            }
        }
        const ResourceEntry entry{ResourceType::Cursor, 1, bytes};
        HINSTANCE damaged = RegisterModule("C:\\TEST\\DAMAGED.DLL", {&entry, 1});
        EXPECT_FALSE(LoadCursor(damaged, MAKEINTRESOURCE(1))) << damage.what;
        UnregisterModule(damaged);
    }
}

TEST_F(CursorTest, TheHotSpotIsKeptInsideTheImage) {
    std::vector<uint8_t> bytes = CursorResource(kHand, 32, 500, 9);
    const ResourceEntry entry{ResourceType::Cursor, 1, bytes};
    HINSTANCE other = RegisterModule("C:\\TEST\\HOTSPOT.DLL", {&entry, 1});
    HCURSOR cursor = LoadCursor(other, MAKEINTRESOURCE(1));
    ASSERT_TRUE(cursor);
    SetCursor(cursor);
    // 500 is cut to the last column, 31, and 9 to the last of the eight rows, 7.
    EXPECT_EQ(display.ShownCursor()->hotSpot, (POINT{31, 7}));
    DestroyCursor(cursor);
    UnregisterModule(other);
}

TEST_F(CursorTest, TheBuiltInArrowIsSharedAndCannotBeDestroyed) {
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
    EXPECT_FALSE(DestroyCursor(arrow));
    SetCursor(arrow);
    const CursorImage& image = *display.ShownCursor();
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(image.hotSpot, (POINT{0, 0}));
    EXPECT_EQ(PixelAt(image, 0, 0), '#');
    EXPECT_EQ(PixelAt(image, 1, 2), 'o');
    EXPECT_EQ(PixelAt(image, 20, 2), ' ');
}

TEST_F(CursorTest, SetCursorTellsTheDisplayOnlyOfChangesAndDestroyingTheCurrentHidesIt) {
    HCURSOR cursor = LoadCursor(module, MAKEINTRESOURCE(103));
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    // Counted from here, so only the SetCursor calls below matter.
    const int changes = display.CursorChanges();
    SetCursor(cursor);
    SetCursor(cursor);
    EXPECT_EQ(display.CursorChanges(), changes + 1);
    EXPECT_EQ(SetCursor(arrow), cursor);
    EXPECT_EQ(SetCursor(cursor), arrow);
    // An unknown handle returns null and leaves the current cursor alone.
    EXPECT_EQ(SetCursor(HCURSOR(0x12345)), nullptr);
    EXPECT_EQ(GetCursor(), cursor);
    EXPECT_TRUE(DestroyCursor(cursor));
    EXPECT_FALSE(GetCursor());
    EXPECT_FALSE(display.ShownCursor().has_value());
    EXPECT_EQ(SetCursor(arrow), nullptr);
}

TEST_F(CursorTest, SetCursorPosMovesTheMouseAndWarpsTheDisplay) {
    HWND top = TopLevel(RECT{0, 0, 100, 100});
    Drain();
    ASSERT_TRUE(SetCursorPos(40, 30));
    POINT position;
    GetCursorPos(&position);
    EXPECT_EQ(position, (POINT{40, 30}));
    ASSERT_TRUE(display.LastWarp().has_value());
    EXPECT_EQ(*display.LastWarp(), (POINT{40, 30}));
    // Leaves only what retrieval causes: WM_SETCURSOR is sent first, then the move is dispatched.
    usertest::Log().clear();
    Drain();
    EXPECT_EQ(MessagesOf(top), (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE}));
}

} // namespace
