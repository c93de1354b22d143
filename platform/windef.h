// Basic types of the platform stand-in: the integer types, geometry records and typed
// handles that the plug-in's code uses as it would use them on Windows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win {

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;
using BOOL = int;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using ATOM = uint16_t;

// 0x00bbggrr, with a flag byte on top: 0x00 plain RGB, 0x01 palette index, 0x02
// palette-relative RGB.
using COLORREF = uint32_t;

constexpr COLORREF RGB(int red, int green, int blue) {
    return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr COLORREF PALETTERGB(int red, int green, int blue) {
    return 0x02000000u | RGB(red, green, blue);
}
constexpr COLORREF PALETTEINDEX(int index) { return 0x01000000u | static_cast<WORD>(index); }
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>(c >> 8); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>(c >> 16); }
constexpr WORD LOWORD(DWORD v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int low, int high) {
    return static_cast<LPARAM>(static_cast<DWORD>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}

struct POINT {
    LONG x = 0;
    LONG y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};

// As on Windows, right and bottom are exclusive: the rectangle (0, 0, 10, 10) covers the
// pixels 0..9 in both directions.
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};

// A handle is an opaque number given out by a handle table (handle_table.h); 0 is no
// handle. Each kind of handle is its own type, so a pen cannot be passed where a window
// is expected, and a stale or foreign number is refused by the table instead of being
// dereferenced.
template <class Tag> struct Handle {
    uint32_t value = 0;
    constexpr Handle() = default;
    constexpr Handle(std::nullptr_t) {}
    constexpr explicit Handle(uint32_t v) : value(v) {}
    constexpr explicit operator bool() const { return value != 0; }
    friend constexpr bool operator==(Handle, Handle) = default;
};

using HWND = Handle<struct WindowTag>;
using HDC = Handle<struct DeviceContextTag>;
using HCURSOR = Handle<struct CursorTag>;
using HINSTANCE = Handle<struct InstanceTag>;
using HMENU = Handle<struct MenuTag>;

// Any object of the GDI handle table: what SelectObject takes and returns and what
// DeleteObject deletes. Each specific kind converts to it implicitly and back only by an
// explicit cast, as in (HPEN)SelectObject(dc, pen).
struct HGDIOBJ {
    uint32_t value = 0;
    constexpr HGDIOBJ() = default;
    constexpr HGDIOBJ(std::nullptr_t) {}
    constexpr explicit HGDIOBJ(uint32_t v) : value(v) {}
    constexpr explicit operator bool() const { return value != 0; }
    friend constexpr bool operator==(HGDIOBJ, HGDIOBJ) = default;
};

template <class Tag> struct GdiHandle {
    uint32_t value = 0;
    constexpr GdiHandle() = default;
    constexpr GdiHandle(std::nullptr_t) {}
    constexpr explicit GdiHandle(uint32_t v) : value(v) {}
    constexpr explicit GdiHandle(HGDIOBJ object) : value(object.value) {}
    constexpr operator HGDIOBJ() const { return HGDIOBJ(value); }
    constexpr explicit operator bool() const { return value != 0; }
    friend constexpr bool operator==(GdiHandle, GdiHandle) = default;
};

using HPEN = GdiHandle<struct PenTag>;
using HBRUSH = GdiHandle<struct BrushTag>;
using HBITMAP = GdiHandle<struct BitmapTag>;
using HRGN = GdiHandle<struct RegionTag>;
using HPALETTE = GdiHandle<struct PaletteTag>;
using HFONT = GdiHandle<struct FontTag>;

// Resource names: a number passed where a string is expected, as Windows does.
inline const char* MAKEINTRESOURCE(int id) {
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(static_cast<WORD>(id)));
}
inline bool IS_INTRESOURCE(const char* name) {
    return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}

} // namespace win
