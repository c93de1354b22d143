// DrawText's work without a device context: lay the text out (draw_text_layout.h) with a
// realized font's widths and cell height, and paint each line as spans.
#pragma once

#include "platform/gdi/draw_text_layout.h"
#include "platform/gdi/font_realized.h"
#include "platform/gdi/spans.h"
#include "platform/windef.h"

#include <string_view>

namespace win::gdi {

struct DrawTextTarget {
    POINT windowOrigin;             // device = logical - window origin
    RECT deviceClip;                // what the device allows, in device coordinates
    SpanSink* ink = nullptr;        // paints in the text colour
    SpanSink* background = nullptr; // paints in the background colour; null when transparent
};

// The layout DrawText makes with this font: line height tmHeight, tab stops every eight
// average character widths.
LaidOutText LayoutWithFont(const RealizedFont& font, std::string_view text, const RECT& rect,
                           UINT format);

// Paints laid-out text: each line's cell filled with the background (if any), then its
// glyphs, clipped to rect (logical) unless the format has DT_NOCLIP, and always to the
// device clip.
void PaintLaidOutText(const RealizedFont& font, const LaidOutText& laid, const RECT& rect,
                      UINT format, const DrawTextTarget& target);

} // namespace win::gdi
