/*
 * Paints a one-button message box into a pixel buffer with GDI and runs it as a modal overlay over
 * a window. Present puts the box on the stack of open boxes, shows it, and turns the caller's loop
 * in slices until the box is marked dismissed. The mouse and key handlers, called back during
 * those turns, act on the newest box only, repainting it or marking it dismissed. The stack holds
 * pointers to locals of nested Present calls, newest last, and each call removes its own pointer
 * as it leaves.
 */
#include "platform/backends/sdl_message_box.h"

#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"
#include "platform/user/rect.h"
#include "platform/user/user.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace win {
namespace {

// The colours of the old desktop's default scheme.
constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kFrame = RGB(0, 0, 128); // the active caption and dialog frame
constexpr COLORREF kCaptionText = RGB(255, 255, 255);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kHighlight = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Each side: a black outline, three pixels of the dialog frame, a black line.
constexpr int kEdge = 5;
constexpr int kMargin = 12;
constexpr int kButtonMinWidth = 64;
// Measuring and drawing must share these flags, or the lines would break differently from the
// height worked out for them. DT_NOPREFIX shows an & as typed.
constexpr UINT kTextFormat = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;
constexpr UINT kLabelFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// A frame drawn with the pen and filled with the brush of that colour.
void Frame(HDC dc, const RECT& rect, COLORREF pen, COLORREF fill) {
    HPEN outline = CreatePen(PS_SOLID, 1, pen);
    HBRUSH inside = CreateSolidBrush(fill);
    HGDIOBJ oldPen = SelectObject(dc, outline);
    HGDIOBJ oldBrush = SelectObject(dc, inside);
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    // Both objects must be out of the DC before they are deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(inside);
    DeleteObject(outline);
}

// Measures the text as one line, so it suits the caption and the label but not the wrapped body.
SIZE Extent(HDC dc, const std::string& text) {
    SIZE size{0, 0};
    GetTextExtentPoint(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

// The default push button: a two-pixel black border with its corners left out, raised by
// a white and a grey edge (pressed: sunk, with a grey line top and left), the label
// centred and the dotted focus rectangle around it.
void PaintButton(HDC dc, const RECT& button, bool pressed) {
    Fill(dc, button, kBlack);
    const RECT inner{button.left + 2, button.top + 2, button.right - 2, button.bottom - 2};
    Fill(dc, inner, kFace);
    for (POINT corner :
         {POINT{button.left, button.top}, POINT{button.right - 1, button.top},
          POINT{button.left, button.bottom - 1}, POINT{button.right - 1, button.bottom - 1}}) {
        SetPixel(dc, corner.x, corner.y, kFace);
    }
    if (pressed) {
        Fill(dc, RECT{inner.left, inner.top, inner.right, inner.top + 1}, kShadow);
        Fill(dc, RECT{inner.left, inner.top, inner.left + 1, inner.bottom}, kShadow);
    } else {
        // The strips are shortened by a pixel where white meets grey, which leaves the top right
        // and bottom left corner pixels in the face colour. Grey is drawn last and wins where they
        // overlap.
        Fill(dc, RECT{inner.left, inner.top, inner.right - 1, inner.top + 2}, kHighlight);
        Fill(dc, RECT{inner.left, inner.top, inner.left + 2, inner.bottom - 1}, kHighlight);
        Fill(dc, RECT{inner.left + 1, inner.bottom - 2, inner.right, inner.bottom}, kShadow);
        Fill(dc, RECT{inner.right - 2, inner.top + 1, inner.right, inner.bottom}, kShadow);
    }
    const int shift = pressed ? 1 : 0;
    RECT label{inner.left + shift, inner.top + shift, inner.right + shift, inner.bottom + shift};
    SetTextColor(dc, kBlack);
    DrawText(dc, "OK", 2, &label, kLabelFormat);
    const SIZE ok = Extent(dc, "OK");
    const int centreX = (label.left + label.right) / 2;
    const int centreY = (label.top + label.bottom) / 2;
    // Halves are rounded down on the left and up on the right, so an odd width loses no pixel: a
    // label 17 wide centred on 50 gives 39 to 62, which is 17 plus 3 on each side.
    const RECT focus{centreX - ok.cx / 2 - 3, centreY - ok.cy / 2 - 1,
                     centreX + (ok.cx + 1) / 2 + 3, centreY + (ok.cy + 1) / 2 + 1};
    for (int x = focus.left; x < focus.right; x += 2) {
        SetPixel(dc, x, focus.top, kBlack);
        SetPixel(dc, x, focus.bottom - 1, kBlack);
    }
    for (int y = focus.top; y < focus.bottom; y += 2) {
        SetPixel(dc, focus.left, y, kBlack);
        SetPixel(dc, focus.right - 1, y, kBlack);
    }
}

} // namespace

MessageBoxPicture PaintMessageBox(const MessageBoxRequest& request, int maxWidth,
                                  bool buttonPressed) {
    MessageBoxPicture picture;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        return picture;
    }
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    const int lineHeight = std::max<int>(metrics.tmHeight, 1);

    // The width: what the text needs when wrapped to the widest box allowed, the button,
    // the caption; then the text is laid out again in the box it gets.
    const int widest = std::clamp(maxWidth, kMinBoxWidth, kMaxBoxWidth);
    // Only the width of this first pass is used. With the widest box of 400, the text gets 400 - 2
    // * (5 + 12) = 366 pixels.
    RECT measured{0, 0, widest - 2 * (kEdge + kMargin), 0};
    DrawText(dc, request.text.c_str(), static_cast<int>(request.text.size()), &measured,
             kTextFormat | DT_CALCRECT);
    const SIZE caption = Extent(dc, request.caption);
    const SIZE ok = Extent(dc, "OK");
    const int buttonWidth = std::max(kButtonMinWidth, static_cast<int>(ok.cx) + 16);
    const int buttonHeight = lineHeight + 8;
    // The largest need wins. Text 50 wide and a button 64 wide need 34 + 64 = 98, a caption 60
    // wide needs 10 + 60 + 16 = 86, so the box stays at the minimum of 140.
    picture.width =
        std::max({kMinBoxWidth,
                  2 * (kEdge + kMargin) + std::max(static_cast<int>(measured.right), buttonWidth),
                  2 * kEdge + static_cast<int>(caption.cx) + 16});
    RECT text{kEdge + kMargin, 0, picture.width - kEdge - kMargin, 0};
    // A long caption or the minimum width can make the box wider than the first pass assumed, so
    // the height has to come from wrapping at the final width.
    RECT laid{0, 0, text.right - text.left, 0};
    DrawText(dc, request.text.c_str(), static_cast<int>(request.text.size()), &laid,
             kTextFormat | DT_CALCRECT);
    picture.textHeight = request.text.empty() ? 0 : static_cast<int>(laid.bottom);

    // Everything is stacked downwards from here. With a line height of 16 and one line of text,
    // the caption spans 5 to 23, the text 36 to 52 and the button 64 to 88, and the box is 88 + 12
    // + 5 = 105 high.
    picture.caption = RECT{kEdge, kEdge, picture.width - kEdge, kEdge + lineHeight + 2};
    text.top = picture.caption.bottom + 1 + kMargin;
    text.bottom = text.top + picture.textHeight;
    picture.text = text;
    const int buttonLeft = (picture.width - buttonWidth) / 2;
    const int buttonTop = text.bottom + kMargin;
    picture.button =
        RECT{buttonLeft, buttonTop, buttonLeft + buttonWidth, buttonTop + buttonHeight};
    picture.height = picture.button.bottom + kMargin + kEdge;

    HBITMAP bitmap = CreateBitmap(picture.width, picture.height, 1, 32, nullptr);
    HGDIOBJ oldBitmap = bitmap ? SelectObject(dc, bitmap) : HGDIOBJ();
    gdi::PixelView view;
    if (bitmap && gdi::GetBitmapPixels(bitmap, &view)) {
        SetBkMode(dc, TRANSPARENT);
        Frame(dc, RECT{0, 0, picture.width, picture.height}, kBlack, kFrame);
        Frame(dc, RECT{kEdge - 1, kEdge - 1, picture.width - kEdge + 1, picture.height - kEdge + 1},
              kBlack, kFace);
        Fill(dc, picture.caption, kFrame);
        Fill(dc,
             RECT{kEdge, picture.caption.bottom, picture.width - kEdge, picture.caption.bottom + 1},
             kBlack);
        SetTextColor(dc, kCaptionText);
        RECT captionText = picture.caption;
        DrawText(dc, request.caption.c_str(), static_cast<int>(request.caption.size()),
                 &captionText, kLabelFormat);
        SetTextColor(dc, kBlack);
        RECT body = picture.text;
        DrawText(dc, request.text.c_str(), static_cast<int>(request.text.size()), &body,
                 kTextFormat);
        PaintButton(dc, picture.button, buttonPressed);
        // Rows are copied one by one because the bitmap's stride may differ from the picture's
        // width.
        picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
        for (int y = 0; y < picture.height; ++y) {
            std::memcpy(&picture.pixels[static_cast<size_t>(y) * picture.width],
                        view.pixels + static_cast<size_t>(y) * view.stride,
                        static_cast<size_t>(picture.width) * sizeof(uint32_t));
        }
    }
    // The bitmap must leave the DC before it can be deleted; the pixels were copied out above, so
    // the picture does not depend on it.
    if (oldBitmap) {
        SelectObject(dc, oldBitmap);
    }
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    if (bitmap) {
        DeleteObject(bitmap);
    }
    return picture;
}

// One open box, living on the stack of its Present call. The window size is kept so that each
// repaint of the button lays the box out exactly as before.
struct OverlayPresenter::Box {
    MessageBoxRequest request;
    HWND window;
    SIZE windowSize{0, 0};
    MessageBoxPicture picture;
    POINT origin{0, 0};
    bool pressed = false;  // the button shows pressed in
    bool tracking = false; // the left button went down on OK and is still down
    // Ends the loop in Present. The box stays in the open list until that call leaves, so code
    // walking the list must skip dismissed boxes.
    bool dismissed = false;

    bool OnButton(POINT point) const { return PtInRect(&picture.button, point) != 0; }
};

OverlayPresenter::OverlayPresenter(OverlayDisplay& display, DWORD sliceMilliseconds)
    : display(display), slice(std::max<DWORD>(sliceMilliseconds, 1)) {}

// With a box open, the display may still be sending its input to this object.
OverlayPresenter::~OverlayPresenter() {
    if (!open.empty()) {
        display.RemoveOverlay();
    }
}

int OverlayPresenter::Present(const MessageBoxRequest& request, ModalLoop& loop) {
    HWND topLevel = request.owner;
    // Overlays go over top-level windows, so an owner that is a child is traced up to its
    // outermost parent. A null owner stays null and leaves the choice to the display.
    while (HWND parent = topLevel ? GetParent(topLevel) : HWND()) {
        topLevel = parent;
    }
    Box box;
    box.request = request;
    if (!display.OverlayTarget(topLevel, &box.window, &box.windowSize)) {
        std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
        std::fflush(stderr);
        return IDOK;
    }
    box.picture = PaintMessageBox(request, box.windowSize.cx);
    // Either coordinate is negative when the box is larger than the window: 400 in a window 300
    // wide starts at -50.
    box.origin = POINT{(box.windowSize.cx - box.picture.width) / 2,
                       (box.windowSize.cy - box.picture.height) / 2};

    // However the loop is left (a fatal stop may unwind through it), the box goes, and the
    // box below it, if one is still open, is shown again.
    struct Closing {
        OverlayPresenter& presenter;
        Box& box;
        ~Closing() {
            auto& open = presenter.open;
            open.erase(std::remove(open.begin(), open.end(), &box), open.end());
            auto below = std::find_if(open.rbegin(), open.rend(),
                                      [](const Box* each) { return !each->dismissed; });
            if (below == open.rend()) {
                presenter.display.RemoveOverlay();
            } else {
                presenter.Show(**below);
            }
        }
    };
    // The box is listed before it is shown, because the input handlers find it through the end of
    // the list.
    open.push_back(&box);
    // Declared after box, so it is destroyed first and the list never keeps a pointer to a dead
    // box.
    Closing closing{*this, box};
    Show(box);
    // The handlers set dismissed from inside RunFor. A nested Present also runs inside it, so an
    // outer box dismissed at the same time returns only after the inner one has.
    while (!box.dismissed) {
        loop.RunFor(slice);
    }
    return IDOK;
}

void OverlayPresenter::Show(Box& box) {
    Overlay overlay;
    overlay.origin = box.origin;
    overlay.width = box.picture.width;
    overlay.height = box.picture.height;
    overlay.pixels = box.picture.pixels;
    display.ShowOverlay(box.window, overlay, this);
}

// Hides the box but leaves it at the end of the list until its Present returns. Until then the
// mouse and key handlers see a dismissed newest box and ignore input, even if a lower box is
// already visible again.
void OverlayPresenter::Dismiss(Box& box) {
    box.dismissed = true;
    // Off the window at once, so that the rest of the user's action goes to the window
    // system; Present returns at the end of the loop's slice.
    auto below =
        std::find_if(open.rbegin(), open.rend(), [](const Box* each) { return !each->dismissed; });
    if (below == open.rend()) {
        display.RemoveOverlay();
    } else {
        Show(**below);
    }
}

void OverlayPresenter::OverlayMouseMove(POINT point) {
    if (open.empty() || open.back()->dismissed || !open.back()->tracking) {
        return;
    }
    Box& box = *open.back();
    const bool pressed = box.OnButton(point);
    // Repaints only when the pointer crosses the button's edge, not on each move.
    if (pressed != box.pressed) {
        box.pressed = pressed;
        box.picture = PaintMessageBox(box.request, box.windowSize.cx, pressed);
        Show(box);
    }
}

void OverlayPresenter::OverlayMouseButton(bool down, POINT point) {
    if (open.empty() || open.back()->dismissed) {
        return;
    }
    Box& box = *open.back();
    if (down) {
        if (box.OnButton(point)) {
            box.tracking = true;
            box.pressed = true;
            box.picture = PaintMessageBox(box.request, box.windowSize.cx, true);
            Show(box);
        }
        return;
    }
    // A release counts only after a press on OK, so a press begun elsewhere and let go over the
    // button does nothing.
    if (!box.tracking) {
        return;
    }
    box.tracking = false;
    if (box.OnButton(point)) {
        Dismiss(box);
    } else if (box.pressed) {
        // The release came outside with no move before it to raise the button.
        box.pressed = false;
        box.picture = PaintMessageBox(box.request, box.windowSize.cx, false);
        Show(box);
    }
}

void OverlayPresenter::OverlayKey(int virtualKey, bool down) {
    if (open.empty() || open.back()->dismissed || !down) {
        return;
    }
    // Only key presses get here, so letting go of a key held since before the box opened does not
    // dismiss it.
    if (virtualKey == VK_RETURN || virtualKey == VK_SPACE || virtualKey == VK_ESCAPE) {
        Dismiss(*open.back());
    }
}

void OverlayPresenter::OverlayWindowGone() {
    if (open.empty()) {
        return;
    }
    // Every box over that window goes with it; the display has taken the overlay down.
    const HWND window = open.back()->window;
    // Lower boxes over the same window go too, though they were not visible. With A over one
    // window and B over another, losing B's window dismisses B and brings A back.
    for (Box* box : open) {
        if (box->window == window) {
            box->dismissed = true;
        }
    }
    auto below =
        std::find_if(open.rbegin(), open.rend(), [](const Box* each) { return !each->dismissed; });
    if (below != open.rend()) {
        Show(**below);
    }
}

} // namespace win
