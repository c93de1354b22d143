// The drawing-script language of the GDI references, run on this platform's GDI: one
// command a line (size, clear, pen, brush, rect, ellipse, roundrect, arc, polygon,
// polyline, line, fillrgn, framergn, fillrect, origin, stretch, font, text), making the
// same GDI calls as the reference renderer. See tests/data/gdi-reference/README.md.
#pragma once

#include "apps/media/image.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace gdiscript {

// Pixels 0x00RRGGBB, rows top-down.
using Image = qvn::media::Image;

struct ScriptResult {
    bool ok = false;
    std::string error; // "line N: ..." when not ok
    Image image;
};

// Runs a script. Every GDI object the script makes is deleted before it returns, also
// after an error.
ScriptResult RunScript(std::istream& script);

} // namespace gdiscript
