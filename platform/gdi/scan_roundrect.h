// The rounded rectangle in a box: a rectangle whose corners are the quarters of the
// ellipse of the corner size (scan_ellipse.h), that ellipse's upper rows at the top,
// its lower rows at the bottom, its left half at the left and its right half at the
// right, with straight rows and columns between them.
//
// The corner size is taken as its magnitude and limited to the box. A corner at most two
// pixels wide or high is square: the figure is the rectangle, and under the null pen it
// loses its last column and row as Rectangle's fill does.
#pragma once

#include "platform/gdi/scan_curve.h"

namespace win::gdi {

// The area of the outline and interior of the rounded rectangle (a one-pixel pen), also
// the path a wide pen strokes. A corner four pixels wide or more whose two outermost rows
// come out equally wide ends at the inner one: the top and bottom rows of the corner are
// left out.
CurvedShape RoundRectShape(const RECT& box, int64_t cornerWidth, int64_t cornerHeight);
// The area the brush covers under a visible pen: RoundRectShape with the corners' top and
// bottom rows kept, less their end pixels, where that shape leaves them out.
CurvedShape RoundRectFillShape(const RECT& box, int64_t cornerWidth, int64_t cornerHeight);
// The area the brush covers under the null pen: RoundRectFillShape, but a box with square
// corners loses its last column and row.
CurvedShape NullPenRoundRectShape(const RECT& box, int64_t cornerWidth, int64_t cornerHeight);

} // namespace win::gdi
