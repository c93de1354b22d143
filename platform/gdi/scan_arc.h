// The part of an ellipse's outline that Arc draws: the outline pixels met going
// counterclockwise from the start direction up to the end direction, in that order.
//
// Directions are measured in the ellipse's quadrants. A box of even width (or height)
// has its centre between two columns (rows); the right half of the box then counts
// columns from the right one of the two and the left half from the left one, so that each
// quadrant is the mirror image of one quadrant of whole-pixel offsets. A pixel's
// direction is its offset so measured; the start and end points are measured the same
// way. A pixel in the direction of the start belongs to the arc, one in the direction of
// the end does not, except two kinds that end a quadrant and so come just before their
// axis: a pixel on the positive x axis in the lower half of a box of even height, and a
// pixel on the negative y axis in the left half of a box of even width. Pixels of one
// direction follow their true direction from the centre.
//
// In a box of odd width and height the quadrant offsets are the true ones, and a pixel
// exactly on a ray counts as if the centre lay a hair to the right and half a hair
// higher: on the start ray it belongs to the arc when the ray's direction (x, y) has
// x < 2y, or points along the positive x axis; on the end ray when x > 2y.
//
// The whole outline is selected when the two directions from the centre are equal (a
// point at the centre points along the positive x axis).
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
