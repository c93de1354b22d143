// Cosmetic (one-pixel) lines as Windows draws them: the pixels along the major axis from
// the first point up to, not including, the last; on the minor axis each pixel is the
// exact position rounded to nearest, halves rounded toward smaller coordinates.
#pragma once

#include "platform/gdi/spans.h"
#include "platform/windef.h"

namespace win::gdi {

class SolidPainter;

// from and to are device coordinates within +-MaxDeviceCoordinate (dc.h); only pixels
// inside clip are sent, as runs of consecutive pixels of a row. The painter of one colour
// has its own version, in which its calls for the pixels are direct.
void ScanLine(POINT from, POINT to, const RECT& clip, SpanSink& sink);
void ScanLine(POINT from, POINT to, const RECT& clip, SolidPainter& sink);

// The cosmetic outline of a path: one line per pair of consecutive points, and from the
// last point back to the first when closed.
void ScanPolyline(const POINT* points, int count, bool closed, const RECT& clip, SpanSink& sink);
void ScanPolyline(const POINT* points, int count, bool closed, const RECT& clip,
                  SolidPainter& sink);

} // namespace win::gdi
