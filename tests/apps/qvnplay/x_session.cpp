/*
 * Acts on an X display through one Xlib connection: it looks up a program's window by process id,
 * copies its pixels, and sends it input and close requests. WindowOf gives the window id that the
 * other methods take. Click and Press both go through PointAt, which places the pointer and sets
 * the focus before any button or key event. Each call that sends something ends in XSync, so the
 * server has processed it on return, though the program may not have reacted yet. This class's
 * header comes before the X headers, whose Status macro would otherwise rewrite the Status method
 * declared there.
 */
#include "tests/apps/qvnplay/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace qvn::testing {
namespace {

Display* D(void* display) {
    return static_cast<Display*>(display);
}

// Brings one colour channel to the range 0 to 255, whatever its width in the pixel. With mask
// 0xF800 the shift is 11 and bits is 31, so a channel value of 31 gives 255 and 16 gives 131. A
// zero mask must return early, as the loop below would find no set bit to stop at.
uint32_t Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (!((mask >> shift) & 1)) {
        ++shift;
    }
    const unsigned long bits = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    return static_cast<uint32_t>(bits == 255 ? value : value * 255 / bits);
}

} // namespace

// The handler holds for the whole process, not just this connection. Xlib's default one exits on a
// protocol error; with this one the failed call returns zero or null, which the methods below test
// for.
XClient::XClient(const std::string& name) : display(XOpenDisplay(name.c_str())) {
    // A window that goes while it is looked at is an answer, not the end of the test.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

XClient::~XClient() {
    if (display) {
        XCloseDisplay(D(display));
    }
}

// Looks only at direct children of the root, so a window placed inside another one is not found.
// The first viewable match wins.
std::optional<XWindow> XClient::WindowOf(pid_t pid) {
    Display* x = D(display);
    XSync(x, False);
    Window root = DefaultRootWindow(x);
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<XWindow> found;
    if (!XQueryTree(x, root, &rootReturn, &parent, &children, &count)) {
        return found;
    }
    const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);
    for (unsigned i = 0; i < count && !found; ++i) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
            data && items == 1 && format == 32) {
            // Xlib hands format 32 properties over as an array of long, even where long has 64
            // bits.
            const long owner = *reinterpret_cast<long*>(data);
            XWindowAttributes attributes;
            if (owner == pid && XGetWindowAttributes(x, children[i], &attributes) &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
        }
        if (data) {
            XFree(data);
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

std::pair<int, int> XClient::Size(XWindow window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(D(display), window, &attributes)) {
        return {0, 0};
    }
    return {attributes.width, attributes.height};
}

media::Image XClient::Screenshot(XWindow window) {
    Display* x = D(display);
    media::Image image;
    XSync(x, False);
    auto [width, height] = Size(window);
    if (width <= 0 || height <= 0) {
        return image;
    }
    // The window can go between Size and this call; the null result then gives an empty image.
    XImage* shot = XGetImage(x, window, 0, 0, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!shot) {
        return image;
    }
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int col = 0; col < width; ++col) {
            const unsigned long pixel = XGetPixel(shot, col, y);
            image.pixels[static_cast<size_t>(y) * width + col] =
                Channel(pixel, shot->red_mask) << 16 | Channel(pixel, shot->green_mask) << 8 |
                Channel(pixel, shot->blue_mask);
        }
    }
    XDestroyImage(shot);
    return image;
}

void XClient::PointAt(XWindow window, int px, int py) {
    Display* x = D(display);
    int rootX = 0, rootY = 0;
    Window child;
    // XTest moves the pointer in root coordinates, so the window's own are translated first.
    XTranslateCoordinates(x, window, DefaultRootWindow(x), px, py, &rootX, &rootY, &child);
    XTestFakeMotionEvent(x, DefaultScreen(x), rootX, rootY, CurrentTime);
    XSetInputFocus(x, window, RevertToPointerRoot, CurrentTime);
    XSync(x, False);
}

void XClient::Click(XWindow window, int px, int py) {
    Display* x = D(display);
    PointAt(window, px, py);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XSync(x, False);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
}

void XClient::Press(XWindow window, Key key) {
    Display* x = D(display);
    auto [width, height] = Size(window);
    PointAt(window, width / 2, height / 2);
    const KeySym symbol = key == Key::Return   ? XK_Return
                          : key == Key::Escape ? XK_Escape
                                               : XK_space;
    // XTest takes keycodes, which depend on the server's keyboard map, so the symbol is looked up
    // on this display.
    const KeyCode code = XKeysymToKeycode(x, symbol);
    XTestFakeKeyEvent(x, code, True, CurrentTime);
    XSync(x, False);
    XTestFakeKeyEvent(x, code, False, CurrentTime);
    XSync(x, False);
}

void XClient::Close(XWindow window) {
    Display* x = D(display);
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. It only asks:
    // the program itself decides whether to close.
    XSendEvent(x, window, False, NoEventMask, &event);
    XSync(x, False);
}

} // namespace qvn::testing
