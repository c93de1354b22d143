// The desktop player's boxes without a display: their pictures as the GDI paints them,
// and the presenter's loop over a stand-in display on the virtual clock.
#include "platform/backends/sdl_message_box.h"
#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"
#include "platform/user/message_box.h"
#include "platform/user/rect.h"
#include "tests/platform/user/user_fixture.h"

#include <functional>

namespace {

using namespace win;

// The picture tests call PaintMessageBox directly and examine single pixels. The presenter tests
// install an OverlayPresenter over a FakeDisplay and open boxes through MessageBox, which returns
// only once the box is dismissed. The user's part is therefore played from inside the call: a
// window timer runs Tick, which calls the test's onTick, which sends keys and clicks to the input
// that the presenter gave the display. A test must set onTick before it opens a box, or nothing
// would close it.
constexpr uint32_t kFace = 0xC0C0C0;
// Pixels have red in the high byte and blue in the low one, the reverse of a COLORREF, in which
// this colour would be 0x800000.
constexpr uint32_t kNavy = 0x000080;
constexpr uint32_t kBlack = 0x000000;

// Rows follow each other without padding. Nothing checks the position, so callers must stay inside
// the picture.
uint32_t At(const MessageBoxPicture& picture, int x, int y) {
    return picture.pixels[static_cast<size_t>(y) * picture.width + x];
}

// The bounding box of the pixels of a colour inside an area.
RECT Extent(const MessageBoxPicture& picture, const RECT& area, uint32_t colour) {
    // Starts inside out, so that the first match sets all four sides. If the colour does not
    // occur, left stays at or beyond right, which callers can test.
    RECT found{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (At(picture, x, y) == colour) {
                found.left = std::min<LONG>(found.left, x);
                found.top = std::min<LONG>(found.top, y);
                // Right and bottom are exclusive, as in every RECT: a single pixel at 7, 3 gives
                // 7, 3, 8, 4.
                found.right = std::max<LONG>(found.right, x + 1);
                found.bottom = std::max<LONG>(found.bottom, y + 1);
            }
        }
    }
    return found;
}

// The height of one line in the system font, against which the tests measure the box's text. A
// memory device context is enough for this.
int LineHeight() {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    // The old font goes back in before the context is deleted, so that nothing is still selected
    // in it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return metrics.tmHeight;
}

MessageBoxRequest Request(const std::string& text, const std::string& caption = "Warning") {
    return MessageBoxRequest{HWND(), text, caption, MB_OK | MB_ICONEXCLAMATION};
}

TEST(MessageBoxPicture, AShortTextMakesTheNarrowestBoxWithItsPartsInPlace) {
    // Taken before painting, so that a brush, font or bitmap left undeleted shows up as a higher
    // count.
    const size_t objects = gdi::LiveGdiObjectCount();
    const MessageBoxPicture box = PaintMessageBox(Request("Hello."), 640);
    EXPECT_EQ(gdi::LiveGdiObjectCount(), objects) << "painting leaves nothing behind";
    ASSERT_EQ(box.pixels.size(), static_cast<size_t>(box.width) * box.height);
    EXPECT_EQ(box.width, kMinBoxWidth);
    EXPECT_EQ(box.textHeight, LineHeight());
    // The frame: a black outline, the dark blue dialog frame, the caption bar, the face.
    EXPECT_EQ(At(box, 0, 0), kBlack);
    EXPECT_EQ(At(box, 2, box.height / 2), kNavy);
    EXPECT_EQ(At(box, box.caption.left + 1, box.caption.top + 1), kNavy);
    EXPECT_EQ(At(box, box.text.left - 2, box.text.top), kFace);
    // The caption's white letters lie in the caption bar, centred.
    const RECT caption = Extent(box, box.caption, 0xFFFFFF);
    // Makes sure that white letters were found at all before their margins are compared.
    ASSERT_LT(caption.left, caption.right);
    EXPECT_NEAR(caption.left - box.caption.left, box.caption.right - caption.right, 2);
    // The text is black on the face, inside its rectangle, from its left edge.
    const RECT inside{box.caption.left, box.caption.bottom + 1, box.caption.right, box.button.top};
    const RECT text = Extent(box, inside, kBlack);
    EXPECT_GE(text.left, box.text.left);
    // The first letter may stand a pixel or two inside its cell, so its ink need not touch the
    // edge.
    EXPECT_LE(text.left, box.text.left + 2);
    EXPECT_GE(text.top, box.text.top);
    EXPECT_LE(text.bottom, box.text.bottom);
    // The OK button is centred under the text, inside the box.
    EXPECT_NEAR(box.button.left, box.width - box.button.right, 1);
    EXPECT_GT(box.button.top, box.text.bottom);
    EXPECT_LT(box.button.bottom, box.height - 5);
    // One pixel in from the corner lies the black outline, and one further in the white highlight.
    // The corner itself keeps the face colour.
    EXPECT_EQ(At(box, box.button.left + 1, box.button.top + 1), kBlack);
    EXPECT_EQ(At(box, box.button.left, box.button.top), kFace) << "its corners are cut";
    EXPECT_EQ(At(box, box.button.left + 2, box.button.top + 2), 0xFFFFFFu) << "raised";
}

TEST(MessageBoxPicture, ALongTextIsWrappedToTheWindowsWidth) {
    const std::string text =
        "open C:\\NETSCAPE\\PLUGINS\\QVN_WAV\\1.WAV type waveaudio alias mci0:\n"
        "The specified file cannot be played on the specified MCI device. The file may be "
        "corrupt, or not in the correct format.";
    const MessageBoxPicture wide = PaintMessageBox(Request(text), 1024);
    const MessageBoxPicture narrow = PaintMessageBox(Request(text), 240);
    EXPECT_LE(wide.width, kMaxBoxWidth);
    // The text is long enough to fill the lines, so the box must come close to its maximum width
    // and not wrap early.
    EXPECT_GT(wide.width, kMaxBoxWidth - 40);
    EXPECT_LE(narrow.width, 240);
    EXPECT_GT(narrow.textHeight, wide.textHeight);
    // The height is a whole number of lines, with nothing added between them.
    EXPECT_EQ(narrow.textHeight % LineHeight(), 0);
    EXPECT_GE(narrow.textHeight, 5 * LineHeight());
    for (const MessageBoxPicture* box : {&wide, &narrow}) {
        // The 5 pixels on each side leave out the box's own frame.
        const RECT inside{5, box->caption.bottom + 1, box->width - 5, box->button.top};
        const RECT ink = Extent(*box, inside, kBlack);
        EXPECT_GE(ink.left, box->text.left);
        EXPECT_LE(ink.right, box->text.right) << "no line passes the box's margin";
        EXPECT_LE(ink.bottom, box->text.bottom);
        EXPECT_GT(box->button.top, box->text.bottom);
    }
}

TEST(MessageBoxPicture, AWindowTooSmallGetsTheSmallestBoxAndAWideWordWidensIt) {
    // The minimum width wins over the width of the window.
    EXPECT_EQ(PaintMessageBox(Request("Hello."), 60).width, kMinBoxWidth);
    // Sixty letters without a space offer no place to break, so the box has to grow past the
    // window's 200 pixels.
    const std::string word(60, 'W');
    const MessageBoxPicture box = PaintMessageBox(Request(word), 200);
    EXPECT_GT(box.width, 200);
    const RECT inside{5, box.caption.bottom + 1, box.width - 5, box.button.top};
    EXPECT_LE(Extent(box, inside, kBlack).right, box.text.right);
}

TEST(MessageBoxPicture, APressedButtonLooksSunkAndNothingElseChanges) {
    const MessageBoxPicture up = PaintMessageBox(Request("Hello."), 640);
    const MessageBoxPicture down = PaintMessageBox(Request("Hello."), 640, true);
    ASSERT_EQ(up.pixels.size(), down.pixels.size());
    int changed = 0;
    for (int y = 0; y < up.height; ++y) {
        for (int x = 0; x < up.width; ++x) {
            if (At(up, x, y) != At(down, x, y)) {
                ++changed;
                // PtInRect leaves out the right and bottom edges, so a changed pixel just outside
                // the button fails here.
                EXPECT_TRUE(PtInRect(&up.button, POINT{x, y})) << x << ", " << y;
            }
        }
    }
    // Without this the loop would also pass if pressing changed nothing.
    EXPECT_GT(changed, 0);
    // The grey shadow lies where the raised button has its white highlight.
    EXPECT_EQ(At(down, down.button.left + 2, down.button.top + 2), 0x808080u);
}

// Shows overlays nowhere, and remembers them.
class FakeDisplay final : public OverlayDisplay {
public:
    // False tells the presenter that there is no window to show a box on. Tests bring this about
    // by clearing target.
    bool OverlayTarget(HWND, HWND* window, SIZE* size) override {
        if (!target) {
            return false;
        }
        *window = target;
        *size = targetSize;
        return true;
    }
    // The overlay is copied for later comparison, while the input is only borrowed from the
    // presenter. A repaint arrives here too and replaces the picture.
    void ShowOverlay(HWND window, const Overlay& overlay, OverlayInput* to) override {
        shownOn = window;
        shown = overlay;
        input = to;
        ++shows;
    }
    // Only the input is cleared. The last picture and its window stay, so that tests can check
    // them after the box has closed.
    void RemoveOverlay() override {
        input = nullptr;
        ++removals;
    }
    bool Up() const { return input != nullptr; }
    // The user's actions at the OK button's centre.
    POINT ButtonCentre(const MessageBoxPicture& picture) const {
        // In the picture's own coordinates, which the mouse calls take as well.
        return POINT{(picture.button.left + picture.button.right) / 2,
                     (picture.button.top + picture.button.bottom) / 2};
    }

    HWND target;
    SIZE targetSize{320, 200};
    HWND shownOn;
    Overlay shown;
    // Set exactly while a box is up, so onTick may use it only then.
    OverlayInput* input = nullptr;
    int shows = 0;
    int removals = 0;
};

FakeDisplay* fake = nullptr;
// A timer procedure is a plain function with no room for a test's data, so the test's action is
// passed through this global.
std::function<void(int)> onTick;
int ticks = 0;

void Tick(HWND, UINT, UINT, DWORD) {
    // Counted before the call, so the first tick a test sees is 1.
    ++ticks;
    if (onTick) {
        onTick(ticks);
    }
}

class OverlayPresenterTest : public usertest::UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        window = TopLevel(RECT{0, 0, 320, 200});
        display.target = window;
        fake = &display;
        ticks = 0;
        onTick = nullptr;
        // The presenter is set for the whole program, so the former one is kept and put back in
        // TearDown.
        previous = SetMessageBoxPresenter(&presenter);
        // One tick every 20 ms of the clock, so tick 30 falls at 600 ms.
        SetTimer(window, 5, 20, Tick);
    }
    void TearDown() override {
        // Must happen before the fixture is destroyed, since the presenter is one of its members.
        SetMessageBoxPresenter(previous);
        // The function holds references to locals of the test body, which are gone by now.
        onTick = nullptr;
        fake = nullptr;
        UserTest::TearDown();
    }

    HWND window;
    FakeDisplay display;
    // Declared after display because it takes a reference to it. The 20 is the length in ms of one
    // slice of its waiting loop.
    OverlayPresenter presenter{display, 20};
    MessageBoxPresenter* previous = nullptr;
};

TEST_F(OverlayPresenterTest, TheBoxStaysUpWithTimersRunningUntilEnterAndIsCentred) {
    int ticksWhileUp = 0;
    onTick = [&](int n) {
        // Adds 1 for each tick with the box up. All 30 must count, so the box is there from the
        // first tick to the last.
        ticksWhileUp += display.Up();
        // Neither another key nor the release of Enter may close the box. If one did, the count
        // would stop at 25.
        if (n == 25) {
            display.input->OverlayKey('A', true);
            display.input->OverlayKey(VK_RETURN, false);
        }
        if (n == 30) {
            display.input->OverlayKey(VK_RETURN, true);
        }
    };
    const DWORD start = GetTickCount();
    EXPECT_EQ(MessageBox(HWND(), "Hello.", "Warning", MB_OK | MB_ICONEXCLAMATION), IDOK);
    EXPECT_EQ(ticksWhileUp, 30) << "the timer ran on while the box was open";
    EXPECT_GE(GetTickCount() - start, 600u);
    EXPECT_LE(GetTickCount() - start, 600u + 20u) << "it returns within a slice";
    EXPECT_FALSE(display.Up());
    EXPECT_EQ(display.shownOn, window);
    // Painted again for the window's width of 320, which is the width the presenter has to pass
    // on.
    const MessageBoxPicture picture = PaintMessageBox(Request("Hello."), 320);
    EXPECT_EQ(display.shown.width, picture.width);
    EXPECT_EQ(display.shown.pixels, picture.pixels);
    EXPECT_EQ(display.shown.origin.x, (320 - picture.width) / 2);
    EXPECT_EQ(display.shown.origin.y, (200 - picture.height) / 2);
    EXPECT_EQ(presenter.OpenBoxes(), 0u);
}

TEST_F(OverlayPresenterTest, SpaceAndEscapeDismissToo) {
    for (int key : {VK_SPACE, VK_ESCAPE}) {
        // The first tick already presses the key, so each box closes at once.
        onTick = [&](int) { display.input->OverlayKey(key, true); };
        EXPECT_EQ(MessageBox(HWND(), "x", "y", MB_OK), IDOK);
        EXPECT_FALSE(display.Up());
    }
}

TEST_F(OverlayPresenterTest, AClickOnOkDismissesButAPressDraggedOffItDoesNot) {
    const MessageBoxPicture picture = PaintMessageBox(Request("Hello."), 320);
    const POINT ok = display.ButtonCentre(picture);
    int pressedShows = 0;
    onTick = [&](int n) {
        OverlayInput& input = *display.input;
        switch (n) {
        case 1:
            input.OverlayMouseButton(true, POINT{1, 1}); // on the caption: nothing
            input.OverlayMouseButton(false, POINT{1, 1});
            break;
        case 2:
            input.OverlayMouseButton(true, ok);
            // Pressing repaints the button at once, within the call, so the picture already
            // differs here.
            pressedShows = display.shown.pixels != picture.pixels;
            input.OverlayMouseMove(POINT{ok.x, picture.height + 40});
            break;
        case 3:
            EXPECT_EQ(display.shown.pixels, picture.pixels) << "dragged off, it pops up";
            // Released away from the button, the press is dropped. If it closed the box, tick 4
            // would never come.
            input.OverlayMouseButton(false, POINT{ok.x, picture.height + 40});
            break;
        case 4:
            input.OverlayMouseButton(true, ok);
            input.OverlayMouseButton(false, ok);
            break;
        default:
            break;
        }
    };
    // Request sets the icon flag and this call does not, so the comparisons rely on the flag
    // leaving the picture unchanged.
    MessageBox(HWND(), "Hello.", "Warning", MB_OK);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(pressedShows, 1);
    EXPECT_FALSE(display.Up());
}

TEST_F(OverlayPresenterTest, ABoxOpenedWhileAnotherIsUpGoesOnTopAndTheFirstComesBack) {
    onTick = [&](int n) {
        if (n == 2) {
            // Opened from inside the outer box's timer call, so this runs a second loop within the
            // first. Ticks 3 to 5 arrive while tick 2 is still waiting here, and the lines below
            // run only after the inner box closes at tick 5.
            MessageBox(HWND(), "inner", "Error", MB_OK);
            EXPECT_EQ(display.shown.pixels, PaintMessageBox(Request("outer"), 320).pixels)
                << "the outer box is back";
            EXPECT_TRUE(display.Up());
        } else if (n == 5) {
            EXPECT_EQ(presenter.OpenBoxes(), 2u);
            EXPECT_EQ(display.shown.pixels, PaintMessageBox(Request("inner", "Error"), 320).pixels);
            display.input->OverlayKey(VK_RETURN, true);
        } else if (n == 8) {
            EXPECT_EQ(presenter.OpenBoxes(), 1u);
            display.input->OverlayKey(VK_RETURN, true);
        }
    };
    MessageBox(HWND(), "outer", "Warning", MB_OK);
    EXPECT_EQ(ticks, 8);
    EXPECT_FALSE(display.Up());
    EXPECT_EQ(presenter.OpenBoxes(), 0u);
}

TEST_F(OverlayPresenterTest, TheWindowGoingDismissesEveryBoxOverIt) {
    onTick = [&](int n) {
        if (n == 2) {
            MessageBox(HWND(), "inner", "Error", MB_OK);
        } else if (n == 4) {
            // Kept in a local because RemoveOverlay clears the display's pointer.
            OverlayInput* input = display.input;
            display.RemoveOverlay(); // as the display does before it tells
            input->OverlayWindowGone();
        }
    };
    MessageBox(HWND(), "outer", "Warning", MB_OK);
    // One notice ends both loops: neither box waits for another tick.
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(display.Up());
}

TEST_F(OverlayPresenterTest, WithNoWindowToShowItOnTheBoxIsAnsweredAtOnce) {
    display.target = HWND();
    EXPECT_EQ(MessageBox(HWND(), "x", "y", MB_OK), IDOK);
    // No tick means that no loop was entered. The answer is the same IDOK as for a dismissed box.
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(display.shows, 0);
}

// A type of its own, so that no other exception can satisfy the check.
struct Stop {};

TEST_F(OverlayPresenterTest, AStopThatUnwindsThroughTheLoopTakesTheBoxDown) {
    onTick = [&](int n) {
        if (n == 3) {
            // Leaves through the timer call, the presenter's loop and MessageBox, so only cleanup
            // done during unwinding can take the box down.
            throw Stop{};
        }
    };
    EXPECT_THROW(MessageBox(HWND(), "x", "y", MB_OK), Stop);
    EXPECT_FALSE(display.Up());
    EXPECT_EQ(presenter.OpenBoxes(), 0u);
}

} // namespace
