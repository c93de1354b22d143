// A cast object of kind 5: an arc of the ellipse inscribed in its bounds, running
// clockwise on screen from the direction of startAngle through arcAngle degrees (angles
// as in arc_point.h). The two end points are fixed at construction; the arc is drawn
// with the object's pen and never filled, and pen pattern 255 draws nothing. End points
// that coincide (an extent of 0 or a multiple of 360) give the whole ellipse.
#pragma once

#include "src/cast/arc_point.h"
#include "src/cast/cast_object.h"

class ArcCast : public CastObject {
public:
    ArcCast(CastKind kind, const CastFields& fields, int16_t startAngle, int16_t arcAngle)
        : CastObject(kind, fields), startPoint(ArcPointForAngle(Bounds(), startAngle)),
          endPoint(ArcPointForAngle(Bounds(), static_cast<int16_t>(startAngle + arcAngle))) {}

    void Draw(OffscreenMap& map) const override;

    win::POINT StartPoint() const { return startPoint; }
    win::POINT EndPoint() const { return endPoint; }

private:
    win::POINT startPoint;
    win::POINT endPoint;
};
