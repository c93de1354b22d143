// Where DrawText puts its lines: a pure function of the text, the rectangle, the format
// and the widths of characters, with no font or device behind it.
//
// The rules, as the reference pixels of Windows' DrawText show them:
// - Lines end at a carriage return, a line feed, or either pair of them (CR LF, LF CR),
//   except with DT_SINGLELINE, which draws those characters like any other. A line end
//   at the very end of the text starts no further line; an empty text has no lines.
// - DT_WORDBREAK breaks a line that would pass the right edge at the last break
//   opportunity that still fits: after a space (the one space before the break is
//   dropped) or after a hyphen, slash, question or exclamation mark, before a plus or
//   currency sign, and so on, after the Unicode line breaking rules (never inside a
//   number, after an opening bracket, or next to a quotation mark). Within a run of
//   spaces that reaches past the edge, the line keeps the spaces that fit, one more is
//   dropped, and the rest begin the next line. A word wider than the line is not broken:
//   it stands on a line of its own and passes the edge, to be clipped. A line broken for
//   width does not take the line end that may follow it: that starts an empty line.
// - Each line is as tall as the font's cell (tmHeight, no external leading) and lines
//   follow one another from the top of the rectangle; DT_SINGLELINE with DT_VCENTER or
//   DT_BOTTOM places its one line in the middle (top + height / 2 - cell / 2) or at the
//   bottom. The height returned (and reported by DT_CALCRECT) reaches from the top of the
//   rectangle to the bottom of the last line.
// - DT_CENTER centres each line on the rectangle ((left + right - width) / 2, truncated
//   toward zero), DT_RIGHT aligns it to the right edge, otherwise it starts at the left
//   edge. A line keeps the spaces before its end, and they count for its alignment; the
//   space a line broke at does not.
// - Unless DT_NOCLIP or DT_CALCRECT is given, layout stops after the first line that
//   ends below the bottom of the rectangle: nothing below it could show.
// - DT_EXPANDTABS moves a tab to the next multiple of the tab width from the line's
//   start, and such a tab is no break; without it a tab is a character like any other,
//   after which a line may break.
// - Without DT_NOPREFIX an ampersand is not drawn and the character after it is
//   underlined; two ampersands draw one. With it, ampersands are plain characters.
#pragma once

#include "platform/windef.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace win::gdi {

// The advance of one character in pixels (not negative).
using CharWidthFunction = std::function<int(unsigned char character)>;

struct LaidOutLine {
    int start = 0;        // first character in LaidOutText::text
    int length = 0;       // characters of the line, without the space it broke at
    int drawnLength = 0;  // characters drawn: a left-aligned line draws the space it broke
                          // at too (it shows in the underline and the opaque background)
    int x = 0;            // logical position of the line's first character
    int y = 0;            // logical top of the line's cell
    int width = 0;        // advance width of the drawn characters
    int extentWidth = 0;  // the width DT_CALCRECT counts: for a left-aligned line, the
                          // space it broke at too
    int prefixIndex = -1; // within the line, the character to underline, or -1
};

struct LaidOutText {
    std::string text; // the characters as drawn (prefix ampersands removed)
    std::vector<LaidOutLine> lines;
    int height = 0; // what DrawText returns
    RECT bounds;    // the rectangle DT_CALCRECT reports
};

struct LayoutRules {
    int lineHeight = 0;
    int tabWidth = 0; // DT_EXPANDTABS: pixels between tab stops (8 average characters)
};

LaidOutText LayoutText(std::string_view text, const RECT& rect, UINT format,
                       const LayoutRules& rules, const CharWidthFunction& charWidth);

// The advance width of part of a line, tabs expanded as the format says.
int LineWidth(std::string_view line, UINT format, int tabWidth, const CharWidthFunction& charWidth);

} // namespace win::gdi
