// Where an arc of a cast begins and ends. Arc angles are whole degrees measured from
// straight up (12 o'clock), growing clockwise on screen: 90 is to the right, 180 down, 270
// to the left.
#pragma once

#include "platform/windows.h"

#include <cstdint>

// A point on the ray from the centre of bounds in the direction of angle, on the vertical
// line through the right edge (angles 1 to 179) or the left edge (181 to 359); the angles
// 0, 90, 180 and 270 give the middle of an edge exactly. Only the point's direction from
// the centre matters to the arc. An angle outside 0 to 359 is first reduced modulo 360
// into that range, so -90 is 270 and 450 is 90.
win::POINT ArcPointForAngle(const win::RECT& bounds, int16_t angle);
