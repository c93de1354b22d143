// Recording drawing as GDI reference scripts, the language of the reference renderer
// (tests/data/gdi-reference/README.md), so that the renderer can draw what a program drew
// with the very same calls.
//
// While recording is on, every drawing call on a colour bitmap is written into that
// bitmap's script together with the pen, brush, font and window origin it draws with. A
// bitmap's script starts afresh whenever a FillRect with a solid brush covers the whole
// bitmap (the earlier pixels no longer matter). When a recorded bitmap is copied onto a
// window, its script is what the window shows there. A call that the language cannot
// express (another pen style, a region that was not made from a polygon, a copy onto the
// bitmap, a bitmap drawn on before it was first cleared, ...) leaves a fault with the
// script instead: such a script does not draw what the bitmap holds.
#pragma once

#include <string>

namespace win::gdi {

// Starts recording, forgetting what was recorded before.
void StartRecording();
void StopRecording();

struct RecordedCopy {
    bool made = false; // a recorded bitmap has been copied onto a window
    // The copied rectangle's size; the script's surface is the bitmap.
    int width = 0;
    int height = 0;
    std::string script;
    // Why the script does not draw what the copy showed; empty when it does.
    std::string fault;
};

// The last copy of a recorded bitmap onto a window.
RecordedCopy LastRecordedCopy();

} // namespace win::gdi
