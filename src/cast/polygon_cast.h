// A cast object of kind 0: a polygon through its own copy of the record's points. With a
// solid pen (pattern 0 or 12) it is a closed, filled polygon outlined with the object's
// pen, or an open polyline when there is no fill. Otherwise it is a region: filled with
// the fill brush and framed penSize x penSize with the pen-pattern brush, both brushes
// made for this one draw. A polygon without points draws nothing.
#pragma once

#include "src/cast/cast_object.h"

#include <array>
#include <memory>
#include <new>
#include <type_traits>

class PolygonCast : public CastObject {
public:
    // Copies count points; when count is not above 0, points is null or the copy cannot
    // be allocated, the polygon keeps no points.
    PolygonCast(CastKind kind, const CastFields& fields, int16_t count, const win::POINT* points)
        : PolygonCast(kind, fields, points ? count : int16_t{0},
                      [points](int16_t i) { return points[i]; }) {}

    // Takes count points, the i-th as pointAt(i) gives it, with the same rules: a stream's
    // points go straight from their record into the polygon.
    template <class PointAt>
    requires std::is_invocable_r_v<win::POINT, PointAt, int16_t>
    PolygonCast(CastKind kind, const CastFields& fields, int16_t count, PointAt pointAt)
        : CastObject(kind, fields) {
        if (count <= 0) {
            return;
        }
        win::POINT* copy = fewPoints.data();
        if (count > FewPoints) {
            manyPoints.reset(new (std::nothrow) win::POINT[count]);
            if (!manyPoints) {
                return;
            }
            copy = manyPoints.get();
        }
        for (int16_t i = 0; i < count; ++i) {
            copy[i] = pointAt(i);
        }
        pointCount = count;
    }

    void Draw(OffscreenMap& map) const override;

    int16_t PointCount() const { return pointCount; }
    // Null when the polygon keeps no points.
    const win::POINT* Points() const {
        return pointCount == 0 ? nullptr : manyPoints ? manyPoints.get() : fewPoints.data();
    }

private:
    // Most polygons have only a few points; those are kept in the object itself.
    static constexpr int16_t FewPoints = 4;

    void DrawRegion(OffscreenMap& map) const;

    int16_t pointCount = 0;
    std::array<win::POINT, FewPoints> fewPoints;
    std::unique_ptr<win::POINT[]> manyPoints;
};
