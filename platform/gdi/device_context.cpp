// Device contexts: creation, selection of objects, attributes and the window origin.
#include "platform/gdi/dc.h"
#include "platform/gdi/display.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/pen_brush.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace win::gdi {
namespace {

// Puts next into a selection slot and moves the selection counts along with it: the new object
// gains one, the old one loses one. Selecting the handle that is already there leaves both slot
// and counts alone, and still returns it as the previous one.
template <class Handle> Handle Swap(Handle& slot, Handle next) {
    Handle previous = slot;
    if (next != previous) {
        // An empty slot (handle 0) has no selections to count.
        if (next) {
            AddSelection(next.value);
        }
        if (previous) {
            RemoveSelection(previous.value);
        }
        slot = next;
    }
    return previous;
}

// Gives a new context its default objects through the Swap methods, so that they are counted like
// any later selection. If the stock font handle is 0, Swap finds it equal to the empty slot and
// the context simply holds no font.
HDC MakeDeviceContext(std::unique_ptr<DeviceContext> dc) {
    DeviceContext& context = *dc;
    context.SwapPen(HPEN(GetStockObject(BLACK_PEN)));
    context.SwapBrush(HBRUSH(GetStockObject(WHITE_BRUSH)));
    context.SwapFont(HFONT(GetStockObject(SYSTEM_FONT)));
    context.SwapPalette(HPALETTE(GetStockObject(DEFAULT_PALETTE)));
    // Surface and screen contexts get no bitmap here; Format reports colour for them without
    // looking at the slot.
    if (context.type == DeviceContextKind::Memory) {
        context.SwapBitmap(HBITMAP(DefaultBitmap()));
    }
    uint32_t handle = InsertObject(std::move(dc));
    if (!handle) {
        context.ReleaseSelections();
    }
    return HDC(handle);
}

} // namespace

HPEN DeviceContext::SwapPen(HPEN next) {
    return Swap(pen, next);
}
HBRUSH DeviceContext::SwapBrush(HBRUSH next) {
    return Swap(brush, next);
}
HFONT DeviceContext::SwapFont(HFONT next) {
    return Swap(font, next);
}
HPALETTE DeviceContext::SwapPalette(HPALETTE next) {
    return Swap(palette, next);
}

HBITMAP DeviceContext::SwapBitmap(HBITMAP next) {
    // The old bitmap has to be looked up before Swap overwrites the slot that names it. Clearing
    // its holder lets SelectObject accept it for another context; stock bitmaps never get a holder
    // there, so they are passed over.
    if (gdi::Bitmap* old = Find<gdi::Bitmap>(bitmap.value); old && !old->stock) {
        old->holder = 0;
    }
    return Swap(bitmap, next);
}

// Swapping in 0 only takes a count away, and a slot that is already empty is left as it is, so a
// second call changes nothing.
void DeviceContext::ReleaseSelections() {
    SwapPen(nullptr);
    SwapBrush(nullptr);
    SwapFont(nullptr);
    SwapPalette(nullptr);
    SwapBitmap(nullptr);
}

BitmapFormat DeviceContext::Format() const {
    if (type == DeviceContextKind::Memory) {
        const gdi::Bitmap* held = Find<gdi::Bitmap>(bitmap.value);
        if (held) {
            return held->format;
        }
        // A memory context whose bitmap handle finds nothing counts as monochrome.
        return BitmapFormat::Mono;
    }
    return BitmapFormat::Colour;
}

DeviceContext* FindDeviceContext(HDC dc) {
    return Find<DeviceContext>(dc.value);
}

HDC CreateScreenDC() {
    return MakeDeviceContext(std::make_unique<DeviceContext>(DeviceContextKind::Screen));
}

HDC CreateSurfaceDC(HBITMAP surface, POINT origin, RECT clip) {
    const gdi::Bitmap* bitmap = Find<gdi::Bitmap>(surface.value);
    // A surface handle of 0 is accepted, but any other must name an existing colour bitmap. The
    // surface is stored apart from the selected bitmap and is not counted as a selection.
    if (surface && (!bitmap || bitmap->IsMono())) {
        return nullptr;
    }
    auto dc = std::make_unique<DeviceContext>(DeviceContextKind::Surface);
    dc->surface = surface;
    dc->surfaceOrigin = origin;
    dc->surfaceClip = clip;
    return MakeDeviceContext(std::move(dc));
}

// The 64-bit arguments keep the subtraction from overflowing for any int coordinate. The limits
// themselves, +-2^27, are accepted, so the casts to LONG lose nothing; on failure *device is not
// written.
bool ToDevice(const DeviceContext& dc, int64_t x, int64_t y, POINT* device) {
    int64_t deviceX = x - dc.windowOrigin.x;
    int64_t deviceY = y - dc.windowOrigin.y;
    if (deviceX < -MaxDeviceCoordinate || deviceX > MaxDeviceCoordinate ||
        deviceY < -MaxDeviceCoordinate || deviceY > MaxDeviceCoordinate) {
        return false;
    }
    *device = POINT{static_cast<LONG>(deviceX), static_cast<LONG>(deviceY)};
    return true;
}

// Converts two opposite corners and then sorts them, so callers may give them in either order:
// with a window origin of x = 5, left 30 and right 10 become the device columns 5 and 25. If
// either corner is out of range, *box is not written.
bool BoxToDevice(const DeviceContext& dc, int left, int top, int right, int bottom, RECT* box) {
    POINT a;
    POINT b;
    if (!ToDevice(dc, left, top, &a) || !ToDevice(dc, right, bottom, &b)) {
        return false;
    }
    *box = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return true;
}

PenInfo SelectedPen(const DeviceContext& dc) {
    const gdi::Pen* pen = Find<gdi::Pen>(dc.Pen().value);
    PenInfo info;
    // A null pen gives the PenInfo defaults, kind Null and width 0, whatever width or colour it
    // was made with.
    if (!pen || pen->style == PS_NULL) {
        return info;
    }
    info.colour = pen->colour;
    // Widths 0 and 1 both come out as a cosmetic pen of width 1; a width of 5 stays 5 and makes
    // the pen wide.
    info.width = std::max(pen->width, 1);
    info.kind = info.width > 1 ? PenKind::Wide : PenKind::Cosmetic;
    info.insideFrame = pen->style == PS_INSIDEFRAME;
    return info;
}

LOGFONT SystemFontDescription() {
    LOGFONT font;
    // A positive height asks for the height of the character cell, not of the characters alone.
    font.lfHeight = 16;
    font.lfWeight = FW_BOLD;
    font.lfCharSet = ANSI_CHARSET;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(font.lfFaceName, "System");
    return font;
}

} // namespace win::gdi

namespace win {

using gdi::DeviceContext;
using gdi::DeviceContextKind;
using gdi::FindDeviceContext;

// The reference is only checked: 0 is accepted, a stale handle fails. Nothing is copied from it,
// so the new context starts with the default bitmap whatever the reference draws in.
HDC CreateCompatibleDC(HDC reference) {
    if (reference && !FindDeviceContext(reference)) {
        return nullptr;
    }
    return gdi::MakeDeviceContext(std::make_unique<DeviceContext>(DeviceContextKind::Memory));
}

BOOL DeleteDC(HDC dc) {
    DeviceContext* context = FindDeviceContext(dc);
    if (!context) {
        return 0;
    }
    // The selections are given up while the context still exists, so that the counts of its
    // objects drop and its bitmap's holder is cleared before the handle goes.
    context->ReleaseSelections();
    return gdi::RemoveObject(dc.value);
}

// Picks the slot from the kind of the object found, not from the handle's type. Returns the
// previous object of that kind, or 0 with nothing changed when the selection is refused.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* context = FindDeviceContext(dc);
    gdi::GdiObject* found = gdi::FindObject(object.value);
    if (!context || !found) {
        return nullptr;
    }
    switch (found->kind) {
    case gdi::ObjectKind::Pen:
        return context->SwapPen(HPEN(object));
    case gdi::ObjectKind::Brush:
        return context->SwapBrush(HBRUSH(object));
    case gdi::ObjectKind::Font:
        return context->SwapFont(HFONT(object));
    case gdi::ObjectKind::Bitmap: {
        auto* bitmap = static_cast<gdi::Bitmap*>(found);
        if (context->type != DeviceContextKind::Memory) {
            return nullptr;
        }
        // This has to come before the holder check: a bitmap selected here already has this
        // context as its holder and would be refused as taken.
        if (context->Bitmap() == HBITMAP(object)) {
            return object;
        }
        // An ordinary bitmap can be in one context at a time. Stock bitmaps are exempt, so many
        // contexts can hold the default one at once.
        if (!bitmap->stock && bitmap->holder != 0) {
            return nullptr;
        }
        HBITMAP previous = context->SwapBitmap(HBITMAP(object));
        if (!bitmap->stock) {
            bitmap->holder = dc.value;
        }
        return previous;
    }
    default:
        // Palettes are selected with SelectPalette; clipping regions are not supported.
        return nullptr;
    }
}

// An empty slot gives 0, just as an unknown type or a bad handle does.
HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    const DeviceContext* context = FindDeviceContext(dc);
    if (!context) {
        return nullptr;
    }
    switch (type) {
    case OBJ_PEN:
        return context->Pen();
    case OBJ_BRUSH:
        return context->Brush();
    case OBJ_FONT:
        return context->Font();
    case OBJ_PAL:
        return context->Palette();
    case OBJ_BITMAP:
        return context->Bitmap();
    default:
        return nullptr;
    }
}

// The colour is stored as given and becomes a pixel value only when something is drawn; a
// BrushPainter reads it when constructed, for the 0 bits of a monochrome pattern.
COLORREF SetTextColor(HDC dc, COLORREF colour) {
    DeviceContext* context = FindDeviceContext(dc);
    if (!context) {
        return CLR_INVALID;
    }
    return std::exchange(context->textColour, colour);
}

COLORREF GetTextColor(HDC dc) {
    const DeviceContext* context = FindDeviceContext(dc);
    return context ? context->textColour : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    DeviceContext* context = FindDeviceContext(dc);
    if (!context) {
        return CLR_INVALID;
    }
    return std::exchange(context->backgroundColour, colour);
}

COLORREF GetBkColor(HDC dc) {
    const DeviceContext* context = FindDeviceContext(dc);
    return context ? context->backgroundColour : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode) {
    DeviceContext* context = FindDeviceContext(dc);
    // An unknown mode leaves the old one in force, and 0, which is neither of the two modes,
    // reports the failure.
    if (!context || (mode != TRANSPARENT && mode != OPAQUE)) {
        return 0;
    }
    return std::exchange(context->backgroundMode, mode);
}

int GetBkMode(HDC dc) {
    const DeviceContext* context = FindDeviceContext(dc);
    return context ? context->backgroundMode : 0;
}

int SetPolyFillMode(HDC dc, int mode) {
    DeviceContext* context = FindDeviceContext(dc);
    if (!context || (mode != ALTERNATE && mode != WINDING)) {
        return 0;
    }
    return std::exchange(context->polyFillMode, mode);
}

int GetPolyFillMode(HDC dc) {
    const DeviceContext* context = FindDeviceContext(dc);
    return context ? context->polyFillMode : 0;
}

int SetStretchBltMode(HDC dc, int mode) {
    DeviceContext* context = FindDeviceContext(dc);
    // Accepts the modes from BLACKONWHITE to COLORONCOLOR, so HALFTONE, which lies above them, is
    // refused.
    if (!context || mode < BLACKONWHITE || mode > COLORONCOLOR) {
        return 0;
    }
    return std::exchange(context->stretchMode, mode);
}

int GetStretchBltMode(HDC dc) {
    const DeviceContext* context = FindDeviceContext(dc);
    return context ? context->stretchMode : 0;
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous) {
    DeviceContext* context = FindDeviceContext(dc);
    if (!context) {
        return 0;
    }
    // The old origin is copied out before it is replaced; callers that do not need it may pass a
    // null pointer.
    if (previous) {
        *previous = context->windowOrigin;
    }
    context->windowOrigin = POINT{x, y};
    return 1;
}

BOOL GetWindowOrgEx(HDC dc, POINT* origin) {
    const DeviceContext* context = FindDeviceContext(dc);
    // Unlike in SetWindowOrgEx, a null pointer is a failure here, as there would be nowhere to put
    // the result.
    if (!context || !origin) {
        return 0;
    }
    *origin = context->windowOrigin;
    return 1;
}

// Returns the previous origin packed as 16-bit halves, x low and y high: (-1, 2) gives 0x0002FFFF.
// Larger coordinates lose their upper bits, and a result of 0 can mean either failure or an origin
// of (0, 0).
DWORD SetWindowOrg(HDC dc, int x, int y) {
    POINT previous;
    if (!SetWindowOrgEx(dc, x, y, &previous)) {
        return 0;
    }
    return static_cast<DWORD>(MAKELPARAM(previous.x, previous.y));
}

DWORD GetWindowOrg(HDC dc) {
    POINT origin;
    if (!GetWindowOrgEx(dc, &origin)) {
        return 0;
    }
    return static_cast<DWORD>(MAKELPARAM(origin.x, origin.y));
}

} // namespace win
