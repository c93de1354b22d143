// Logical palettes. Surfaces are true colour: a palette only gives the colours that
// PALETTEINDEX values stand for.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_object.h"

#include <vector>

namespace win::gdi {

class Palette final : public GdiObject {
public:
    static constexpr ObjectKind Kind = ObjectKind::Palette;
    Palette() : GdiObject(Kind) {}
    int Describe(int size, void* buffer) const override;

    std::vector<PALETTEENTRY> entries;
};

// The stock default palette: the twenty colours that the display keeps fixed.
uint32_t DefaultPalette();

} // namespace win::gdi
