// Text as spans: the glyphs of a run of characters, and its underline and strike-out,
// turned into horizontal runs of device pixels for a painter in the text colour.
#pragma once

#include "platform/gdi/font_realized.h"
#include "platform/gdi/spans.h"
#include "platform/windef.h"

#include <string_view>

namespace win::gdi {

// Paints the characters with their cell's top left corner at device (x, y): each glyph
// at the pen position on the baseline (y + tmAscent), the pen moving by each advance.
// Underline and strike-out (as the font's description asks) run along the advance width.
// Nothing outside clip (device coordinates, right and bottom exclusive) reaches the sink;
// the underline and strike-out are clipped by markClip instead, which DrawText sets to the
// device's clip alone: its rectangle clips the glyphs but not those lines.
void PaintTextRun(const RealizedFont& font, int x, int y, std::string_view text, const RECT& clip,
                  const RECT& markClip, SpanSink& sink);

// Paints one character's underline under the character at index in text, for prefix
// underlining in DrawText.
void PaintCharacterUnderline(const RealizedFont& font, int x, int y, std::string_view text,
                             int index, const RECT& clip, SpanSink& sink);

// The cell of a run of characters: its advance width by the font's height, at (x, y).
RECT TextCell(const RealizedFont& font, int x, int y, std::string_view text);

} // namespace win::gdi
