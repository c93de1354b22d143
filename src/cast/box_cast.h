// The kinds drawn as one closed figure on a rectangle (oval, rectangle, rounded
// rectangle) share how the pen pattern, fill pattern and pen size become outline and fill.
// A solid pen (pattern 0 or 12) outlines the figure on bounds inside the bounds and the
// fill brush fills it. Otherwise the outline is painted as a brush under the null pen:
// the whole figure in the pen pattern, then the figure on the inner bounds in the fill, or in
// solid fillBack when there is no fill, which leaves a ring penSize wide.
#pragma once

#include "src/cast/cast_object.h"

class BoxCast : public CastObject {
public:
    using CastObject::CastObject;

    void Draw(OffscreenMap& map) const override;

protected:
    // The kind's figure on rect, outlined with the selected pen and filled with the
    // selected brush in one call.
    virtual void PaintFigure(win::HDC dc, const win::RECT& rect) const = 0;
};
