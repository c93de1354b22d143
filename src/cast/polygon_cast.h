// A cast object of kind 0: a polygon through its own copy of the record's points. With a
// solid pen (pattern 0 or 12) it is a closed, filled polygon outlined with the object's
// pen, or an open polyline when there is no fill. Otherwise it is a region: filled with
// the fill brush and framed penSize x penSize with the pen-pattern brush, both brushes
// made for this one draw. A polygon without points draws nothing.
#pragma once

#include "src/cast/cast_object.h"

#include <memory>

class PolygonCast : public CastObject {
public:
    // Copies count points; when count is not above 0, points is null or the copy cannot
    // be allocated, the polygon keeps no points.
    PolygonCast(CastKind kind, const CastFields& fields, int16_t count, const win::POINT* points);

    void Draw(OffscreenMap& map) const override;

    int16_t PointCount() const { return pointCount; }
    const win::POINT* Points() const { return points.get(); }

private:
    void DrawRegion(OffscreenMap& map) const;

    int16_t pointCount = 0;
    std::unique_ptr<win::POINT[]> points;
};
