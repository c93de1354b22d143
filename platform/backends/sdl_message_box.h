// The desktop player's message boxes, shown inside its own window as boxes of their own:
// drawn with the platform's GDI and the system font in the look of the old desktop (a
// grey face in a dark blue dialog frame, the caption bar, the text wrapped to the box's
// width, an OK button) and put over the window through an OverlayDisplay (SdlDisplay).
//
// While a box is open the presenter keeps the thread's messages flowing through the
// ModalLoop in short slices, so the animation behind it goes on; the mouse and keyboard
// reach the box only. A click on OK, Enter, Space or Escape dismisses it; so does closing
// the window, whose close then goes on to the window system as always. A box shown while
// another is open goes on top of it; the one below comes back when it is dismissed.
//
// Size. The box is as wide as its text needs, up to kMaxBoxWidth and the window's width,
// and at least kMinBoxWidth; the text is wrapped to that width (a word wider than it
// widens the box). The box is centred on the window; one larger than the window is
// clipped by it (Enter, Space and Escape still dismiss it). The display scales it with
// the window.
#pragma once

#include "platform/backends/sdl_overlay.h"
#include "platform/user/message_box.h"

#include <cstdint>
#include <vector>

namespace win {

// A box's picture and where its parts are, all in the picture's pixels.
struct MessageBoxPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, rows top-down
    RECT caption;                 // the caption bar
    RECT text;                    // the text's rectangle, as wide as the box allows
    int textHeight = 0;           // of the text as laid out (lines x the font's height)
    RECT button;                  // the OK button
};

constexpr int kMinBoxWidth = 140;
constexpr int kMaxBoxWidth = 400;

// Lays the box out for a window maxWidth pixels wide and paints it, the button pressed in
// or not. Leaves no GDI object behind.
MessageBoxPicture PaintMessageBox(const MessageBoxRequest& request, int maxWidth,
                                  bool buttonPressed = false);

class OverlayPresenter final : public MessageBoxPresenter, private OverlayInput {
public:
    // slice: how long each turn of the modal loop runs between looks at the box.
    explicit OverlayPresenter(OverlayDisplay& display, DWORD sliceMilliseconds = 20);
    ~OverlayPresenter() override;

    // With no window to show it over, the box is written on stderr as "CAPTION: TEXT" and
    // answered at once. Always answers IDOK.
    int Present(const MessageBoxRequest& request, ModalLoop& loop) override;

    // How many boxes are open now (nested boxes count each).
    size_t OpenBoxes() const { return open.size(); }

private:
    struct Box;
    void Show(Box& box);
    void Dismiss(Box& box);

    void OverlayMouseMove(POINT point) override;
    void OverlayMouseButton(bool down, POINT point) override;
    void OverlayKey(int virtualKey, bool down) override;
    void OverlayWindowGone() override;

    OverlayDisplay& display;
    DWORD slice;
    std::vector<Box*> open;
};

} // namespace win
