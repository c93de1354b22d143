// Pens and brushes as the device context paints with them.
#pragma once

#include "platform/gdi/gdi_object.h"

#include <array>

namespace win::gdi {

class Pen final : public GdiObject {
public:
    static constexpr ObjectKind Kind = ObjectKind::Pen;
    Pen(int penStyle, int penWidth, COLORREF penColour)
        : GdiObject(Kind), style(penStyle), width(penWidth), colour(penColour) {}
    int Describe(int size, void* buffer) const override;

    const int style;
    const int width;
    const COLORREF colour;
};

enum class BrushStyle {
    Solid,
    Null,
    Pattern,     // an 8 x 8 colour pattern
    MonoPattern, // an 8 x 8 monochrome pattern, painted in the text and background colours
};

class Brush final : public GdiObject {
public:
    static constexpr ObjectKind Kind = ObjectKind::Brush;
    explicit Brush(BrushStyle brushStyle, COLORREF brushColour = 0)
        : GdiObject(Kind), style(brushStyle), colour(brushColour) {}
    int Describe(int size, void* buffer) const override;

    const BrushStyle style;
    const COLORREF colour;
    // Pattern: row-major 0x00RRGGBB pixels, pixel (x, y) at [y * 8 + x].
    std::array<uint32_t, 64> pattern{};
    // MonoPattern: one byte a row, most significant bit leftmost, 1 = background colour.
    std::array<uint8_t, 8> monoRows{};
};

} // namespace win::gdi
