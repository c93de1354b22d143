#include "platform/gdi/scan_arc.h"

#include <algorithm>

namespace win::gdi {
namespace {

bool IsZero(CentredVector v) {
    return v.x == 0 && v.y == 0;
}

// v points the same way as ray.
bool AlongRay(CentredVector v, CentredVector ray) {
    Int128 cross = Int128{ray.x} * v.y - Int128{ray.y} * v.x;
    Int128 dot = Int128{ray.x} * v.x + Int128{ray.y} * v.y;
    return cross == 0 && dot > 0;
}

bool OnStartRayInside(CentredVector start) {
    return start.x < start.y || (start.y == 0 && start.x > 0) || start.x == start.y;
}

bool OnEndRayInside(CentredVector end) {
    return end.x >= end.y;
}

} // namespace

std::vector<POINT> SelectArc(const std::vector<POINT>& outline, DoubledCentre centre,
                             const ArcRays& rays, bool* whole) {
    *whole = IsZero(rays.start) || IsZero(rays.end) || AlongRay(rays.end, rays.start);
    CounterclockwiseOrder order(*whole ? CentredVector{1, 0} : rays.start);
    std::vector<POINT> selected;
    if (*whole) {
        selected = outline;
    } else {
        const bool startInside = OnStartRayInside(rays.start);
        const bool endInside = OnEndRayInside(rays.end);
        for (const POINT& pixel : outline) {
            CentredVector v = FromCentre(centre, pixel.x, pixel.y);
            bool inside;
            if (IsZero(v)) {
                inside = true;
            } else if (AlongRay(v, rays.start)) {
                inside = startInside;
            } else if (AlongRay(v, rays.end)) {
                inside = endInside;
            } else {
                inside = order.Before(v, rays.end);
            }
            if (inside) {
                selected.push_back(pixel);
            }
        }
    }
    std::sort(selected.begin(), selected.end(), [&](const POINT& a, const POINT& b) {
        return order.Before(FromCentre(centre, a.x, a.y), FromCentre(centre, b.x, b.y));
    });
    return selected;
}

} // namespace win::gdi
