// Stock objects, pens and brushes, and the functions common to every kind of object.
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/pen_brush.h"
#include "platform/gdi/recording_calls.h"

#include <array>
#include <cstring>

namespace win::gdi {
namespace {

constexpr int StockCount = DEFAULT_PALETTE + 1;

uint32_t MakeStock(std::unique_ptr<GdiObject> object) {
    uint32_t handle = InsertObject(std::move(object));
    MarkStock(handle);
    return handle;
}

uint32_t MakeStockObject(int which) {
    switch (which) {
    case WHITE_BRUSH:
        return MakeStock(std::make_unique<Brush>(BrushStyle::Solid, RGB(255, 255, 255)));
    case LTGRAY_BRUSH:
        return MakeStock(std::make_unique<Brush>(BrushStyle::Solid, RGB(192, 192, 192)));
    case GRAY_BRUSH:
        return MakeStock(std::make_unique<Brush>(BrushStyle::Solid, RGB(128, 128, 128)));
    case DKGRAY_BRUSH:
        return MakeStock(std::make_unique<Brush>(BrushStyle::Solid, RGB(64, 64, 64)));
    case BLACK_BRUSH:
        return MakeStock(std::make_unique<Brush>(BrushStyle::Solid, RGB(0, 0, 0)));
    case NULL_BRUSH:
        return MakeStock(std::make_unique<Brush>(BrushStyle::Null));
    case WHITE_PEN:
        return MakeStock(std::make_unique<Pen>(PS_SOLID, 0, RGB(255, 255, 255)));
    case BLACK_PEN:
        return MakeStock(std::make_unique<Pen>(PS_SOLID, 0, RGB(0, 0, 0)));
    case NULL_PEN:
        return MakeStock(std::make_unique<Pen>(PS_NULL, 0, RGB(0, 0, 0)));
    case SYSTEM_FONT: {
        LOGFONT description = SystemFontDescription();
        uint32_t handle = CreateFontIndirect(&description).value;
        MarkStock(handle);
        return handle;
    }
    case DEFAULT_PALETTE:
        return DefaultPalette();
    default:
        return 0;
    }
}

} // namespace

int Pen::Describe(int size, void* buffer) const {
    LOGPEN description;
    description.lopnStyle = static_cast<UINT>(style);
    description.lopnWidth = POINT{width, 0};
    description.lopnColor = colour;
    if (!buffer) {
        return sizeof description;
    }
    int length = std::min<int>(size, sizeof description);
    std::memcpy(buffer, &description, static_cast<size_t>(std::max(length, 0)));
    return std::max(length, 0);
}

int Brush::Describe(int size, void* buffer) const {
    LOGBRUSH description;
    description.lbStyle = style == BrushStyle::Solid  ? BS_SOLID
                          : style == BrushStyle::Null ? BS_NULL
                                                      : BS_PATTERN;
    description.lbColor = colour;
    if (!buffer) {
        return sizeof description;
    }
    int length = std::min<int>(size, sizeof description);
    std::memcpy(buffer, &description, static_cast<size_t>(std::max(length, 0)));
    return std::max(length, 0);
}

} // namespace win::gdi

namespace win {

using gdi::Brush;
using gdi::BrushStyle;
using gdi::Pen;

HGDIOBJ GetStockObject(int which) {
    static std::array<uint32_t, gdi::StockCount> stock{};
    static std::array<bool, gdi::StockCount> tried{};
    if (which < 0 || which >= gdi::StockCount) {
        return nullptr;
    }
    size_t index = static_cast<size_t>(which);
    // A stock object is made on first use, and only one attempt is made: a stock font that
    // cannot be made stays 0 rather than being looked for again with every new device
    // context. Making the stock font may itself make a device context, which asks for the
    // stock font again: that inner request gets none.
    if (!tried[index]) {
        tried[index] = true;
        stock[index] = gdi::MakeStockObject(which);
    }
    return HGDIOBJ(stock[index]);
}

BOOL DeleteObject(HGDIOBJ object) {
    gdi::GdiObject* found = gdi::FindObject(object.value);
    if (!found || found->kind == gdi::ObjectKind::DeviceContext) {
        return 0;
    }
    if (found->stock) {
        return 1;
    }
    // An object that a device context holds stays alive: deleting it would leave the
    // device context painting with a dangling object.
    if (found->selections > 0) {
        return 0;
    }
    if (gdi::Recording()) {
        gdi::recording::Forget(object.value);
    }
    return gdi::RemoveObject(object.value);
}

int GetObject(HGDIOBJ object, int size, void* buffer) {
    const gdi::GdiObject* found = gdi::FindObject(object.value);
    if (!found || size < 0) {
        return 0;
    }
    return found->Describe(size, buffer);
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    constexpr int MaxPenWidth = 32767;
    if (style < PS_SOLID || style > PS_INSIDEFRAME || width < 0 || width > MaxPenWidth) {
        return nullptr;
    }
    return HPEN(gdi::InsertObject(std::make_unique<Pen>(style, width, colour)));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    return HBRUSH(gdi::InsertObject(std::make_unique<Brush>(BrushStyle::Solid, colour)));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    const gdi::Bitmap* source = gdi::Find<gdi::Bitmap>(bitmap.value);
    if (!source) {
        return nullptr;
    }
    // The brush keeps a copy of the top left 8 x 8 pixels; a smaller bitmap repeats.
    auto brush =
        std::make_unique<Brush>(source->IsMono() ? BrushStyle::MonoPattern : BrushStyle::Pattern);
    int sourceColumns[8];
    for (int x = 0; x < 8; ++x) {
        sourceColumns[x] = x < source->width ? x : x % source->width;
    }
    for (int y = 0; y < 8; ++y) {
        int sourceY = y < source->height ? y : y % source->height;
        if (!source->IsMono()) {
            const uint32_t* row = source->ColourRow(sourceY);
            for (int x = 0; x < 8; ++x) {
                brush->pattern[static_cast<size_t>(y * 8 + x)] = row[sourceColumns[x]];
            }
            continue;
        }
        uint8_t monoRow = 0;
        for (int x = 0; x < 8; ++x) {
            monoRow = static_cast<uint8_t>(monoRow |
                                           (source->MonoAt(sourceColumns[x], sourceY) << (7 - x)));
        }
        brush->monoRows[static_cast<size_t>(y)] = monoRow;
    }
    return HBRUSH(gdi::InsertObject(std::move(brush)));
}

} // namespace win
