// The area that a geometric pen (width above 1) covers along a path, with round ends and
// round joins as Windows draws wide solid pens.
//
// Each segment is the parallelogram between its end points moved out to either side by
// half the width: the offset (-dy, dx) * width / (2 * length) and its negation, each
// rounded to whole pixels, the offset pointing right (or straight down) away from zero
// and the other to the nearest pixel (halves upwards). A slanted segment takes an offset
// that is exactly whole or a half as just past it. The parallelogram is filled as a
// polygon is: pixels whose centres lie inside, left and top edges included. Every point
// of the path adds a disc: the area of the one-pixel-pen ellipse in the width x width box
// whose top left pixel is (x - width / 2, y - width / 2).
#pragma once

#include "platform/gdi/spans.h"
#include "platform/windef.h"

#include <cstdint>

namespace win::gdi {

// The widest pen drawn as such; wider pens draw as this wide.
constexpr int MaxPenWidth = 1 << 16;

// points are device coordinates; closed joins the last point back to the first. Only
// pixels inside clip are sent, each once, as spans.
void StrokeWidePath(const POINT* points, int count, bool closed, int width, const RECT& clip,
                    SpanSink& sink);

} // namespace win::gdi
