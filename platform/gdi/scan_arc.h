// The part of an ellipse's outline that Arc draws: the outline pixels met going
// counterclockwise from the start point's direction up to the end point's, in that order.
//
// The outline pixels are ordered around the ellipse by their offsets in whole pixels from
// the box's middle: a box of even width (or height) has its centre between two columns
// (rows), and the right half of the box counts columns from the right one of the two and
// the left half from the left one, so that each quadrant is the mirror image of one
// quadrant of whole-pixel offsets. Two kinds of pixel end their quadrant and so come just
// before their axis: on the positive x axis in the lower half of a box of even height, and
// on the negative y axis in the left half of a box of even width. Pixels of one offset
// direction follow their true direction from the centre.
//
// The start and end points are measured from the middle pixel (the one right of and below
// the centre when it lies between pixels), as if they lay a hair to the right. The arc
// runs from the first pixel in the order at or after the start up to, not including, the
// first pixel at or after the end (in a box of odd height an end on the positive x axis
// comes after that axis's pixel). When the two are the same pixel the arc goes all the way
// round from it.
//
// The whole outline is selected when the two points have one direction from the centre
// (a point at the centre points along the positive x axis); it then runs all the way round
// from the first pixel at or after the start.
#pragma once

#include "platform/gdi/scan_curve.h"

namespace win::gdi {

// The selected pixels of outline (the outline pixels of the ellipse in box), sorted from
// the start direction. whole is set when the whole outline is selected.
std::vector<POINT> SelectArc(const std::vector<POINT>& outline, const RECT& box, POINT start,
                             POINT end, bool* whole);

// What a one-pixel pen paints of the arc: the pixels SelectArc selects, less the last one
// unless the whole outline is selected, in no particular order.
std::vector<POINT> ArcWithoutLastPixel(const std::vector<POINT>& outline, const RECT& box,
                                       POINT start, POINT end);

} // namespace win::gdi
