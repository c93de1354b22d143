// A cast object of kind 1: a straight line from (left, top) to (right, bottom) of its
// bounds, whose corners need not be ordered. It is drawn with the object's pen, so a true
// pen pattern draws a solid line in penFore; pen pattern 255 draws nothing.
#pragma once

#include "src/cast/cast_object.h"

class LineCast : public CastObject {
public:
    LineCast(CastKind kind, const CastFields& fields) : CastObject(kind, fields) {}

    void Draw(OffscreenMap& map) const override;
};
