// The part of an ellipse's outline that Arc draws: the outline pixels whose direction
// from the figure's centre lies counterclockwise from the start direction up to the end
// direction, in that order. Equal directions (or a point at the centre) select the
// whole outline.
//
// A pixel exactly on the start or end ray counts as if the centre lay a hair to the
// right of and above its place: it belongs to the arc at the start when the start
// direction points more up than right (x < y), and at the end when the end direction
// points more right than up (x > y); a pixel on the start ray along the positive x axis
// belongs to the arc as well. A one-pixel pen leaves out the arc's last pixel.
#pragma once

#include "platform/gdi/scan_curve.h"

namespace win::gdi {

struct ArcRays {
    CentredVector start;
    CentredVector end;
};

// The selected pixels of outline, sorted from the start direction. whole is set when the
// rays select the whole outline.
std::vector<POINT> SelectArc(const std::vector<POINT>& outline, DoubledCentre centre,
                             const ArcRays& rays, bool* whole);

} // namespace win::gdi
