// A cast object of kind 2: the ellipse inscribed in its bounds.
#pragma once

#include "src/cast/box_cast.h"

class OvalCast : public BoxCast {
public:
    OvalCast(CastKind kind, const CastFields& fields) : BoxCast(kind, fields) {}

protected:
    void PaintFigure(win::HDC dc, const win::RECT& rect) const override;
};
