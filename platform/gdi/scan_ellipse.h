// The ellipse inscribed in a box, as Windows rasterises it.
//
// A box of width w and height h holds an ellipse through the centres of its outermost
// pixels: half-axes (w - 1) / 2 and (h - 1) / 2 about the box's centre. In doubled units
// (scan_curve.h) with W = w - 1 and H = h - 1, a pixel (X, Y) of the first quadrant has
// the residual F = H^2 X^2 + W^2 Y^2 - W^2 H^2, zero on the ellipse. The rows are found
// from the widest row upwards: while the outline is steep, each row's half-width is the
// one of smaller |F| (inward on a tie); once a row would step inward by more than one
// pixel, the outline is flat and each remaining column's height is the one of smaller
// |F| (outward on a tie), each row reaching as far as the widest column that gets to
// it. The lower half mirrors the upper one. Rows that no column reaches (the tip of a
// tall, narrow ellipse) keep the innermost half-width.
//
// A tall ellipse (five pixels wide or more; four for an arc's) whose two outermost rows
// come out equally wide ends at the inner one: its top and bottom rows stay empty.
//
// The one-pixel outline and the brush together cover this area; a box one or two pixels
// wide or high is covered entirely, and a one-pixel box not at all. Under the null pen
// the brush covers the same area, except that a box at most two pixels wide or high
// loses its last column and row.
#pragma once

#include "platform/gdi/scan_curve.h"

namespace win::gdi {

// The first quadrant in doubled units: element k is the half-width X of the row at
// Y = (H mod 2) + 2k, for the rows from the middle to the top. W and H are at least 1.
std::vector<int32_t> EllipseQuadrant(int64_t doubledWidth, int64_t doubledHeight);

// Which tall ellipses lose their tip rows (see above): those of Ellipse, those whose
// outline an arc follows (narrower ones too; in a box one or two pixels wide and taller
// than that, an arc follows the middle row or rows alone), or none (the corners of rounded
// rectangles).
enum class EllipseTips { Figure, Arc, Pointed };

// The area of the outline and interior of the ellipse in box (a one-pixel pen).
CurvedShape EllipseShape(const RECT& box, EllipseTips tips = EllipseTips::Figure);
// The area the brush covers under the null pen.
CurvedShape NullPenEllipseShape(const RECT& box);

} // namespace win::gdi
