/*
 * Draws a member by shifting the window origin of the map's device context and letting each object
 * paint itself in its own coordinates, and tears the object array down in a fixed order.
 */
#include "src/cast/cast_member.h"

#include "src/imaging/offscreen_map.h"

// A unique_ptr does not run its deleter on a null array, so count may be above zero even when no
// slots were allocated.
void CastObjectSlotsRelease::operator()(std::unique_ptr<CastObject>* slots) const noexcept {
    for (std::size_t i = 0; i < count; ++i) {
        slots[i].~unique_ptr();
    }
    ReleaseRecordStorage(slots, count * sizeof *slots);
}

CastMember::~CastMember() {
    // The array's own destruction would go last to first.
    for (int i = 0; i < objectCount; ++i) {
        objects[i].reset();
    }
}

void CastMember::DrawAt(int x, int y) {
    // The rectangle keeps its new place, so a later plain Draw paints there again.
    win::OffsetRect(&memberRect, x - memberRect.left, y - memberRect.top);
    Draw();
}

void CastMember::Draw() {
    if (!map) {
        return;
    }
    win::HDC dc = map->GetSafeHdc();
    if (!dc) {
        return;
    }
    constexpr win::BOOL InForeground = 0;
    win::SelectPalette(dc, palette, InForeground);
    win::POINT origin;
    win::GetWindowOrgEx(dc, &origin);
    // For a member at (30, 40) the origin becomes (-30, -40), which puts logical (0, 0) at (30,
    // 40).
    win::SetWindowOrgEx(dc, -memberRect.left, -memberRect.top, nullptr);
    for (int i = 0; i < objectCount; ++i) {
        if (objects[i]) {
            objects[i]->Draw(*map);
        }
    }
    win::SetWindowOrgEx(dc, origin.x, origin.y, nullptr);
}

const CastObject* CastMember::Object(int index) const {
    if (index < 0 || index >= objectCount) {
        return nullptr;
    }
    return objects[index].get();
}
