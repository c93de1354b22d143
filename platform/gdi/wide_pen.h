// The area that a geometric pen (width above 1) covers along a path, with round ends and
// round joins as Windows draws wide solid pens.
#pragma once

#include "platform/gdi/spans.h"
#include "platform/windef.h"

namespace win::gdi {

// points are device coordinates; closed joins the last point back to the first. Each
// covered pixel is sent to the sink at least once.
void StrokeWidePath(const POINT* points, int count, bool closed, int width, SpanSink& sink);

} // namespace win::gdi
