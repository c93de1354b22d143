// One entry of the animation's cast table: a picture of up to 256 x 256 pixels made of an
// ordered list of cast objects. Drawing it at a placement's position draws its objects,
// first to last, into the offscreen map with the map's window origin moved so that the
// member's own (0, 0) lands on that position. Nothing clips the objects to the member's
// size, and the member paints no background of its own.
#pragma once

#include "platform/windows.h"
#include "src/cast/cast_object.h"
#include "src/player/allocation.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

class OffscreenMap;

// Destroys the objects of a member's slots and gives the slots back; it knows how many
// there are.
struct CastObjectSlotsRelease {
    std::size_t count = 0;
    void operator()(std::unique_ptr<CastObject>* slots) const noexcept;
};

class CastMember : public InRecordStorage {
public:
    // Slots of objects in record storage, each empty or owning its object.
    using ObjectArray = std::unique_ptr<std::unique_ptr<CastObject>[], CastObjectSlotsRelease>;

    // count empty slots; none when the allocation gate refuses them or memory is short.
    static ObjectArray TryNewObjectArray(std::size_t count) {
        return ObjectArray(TryNewRecords<std::unique_ptr<CastObject>>(count),
                           CastObjectSlotsRelease{count});
    }

    // Takes over objects, an array of objectCount entries of which any may be empty. The
    // map is not owned; the palette is the animation's, selected into the map at each draw.
    CastMember(int width, int height, int16_t objectCount, ObjectArray objects, OffscreenMap* map,
               win::HPALETTE palette)
        : memberRect{0, 0, width, height}, palette(palette), map(map),
          objectCount(objects && objectCount > 0 ? objectCount : 0), objects(std::move(objects)) {}
    // Destroys the objects first to last, in the record's order (their fonts are deleted
    // in that order too), then frees the array.
    virtual ~CastMember();
    CastMember(const CastMember&) = delete;
    CastMember& operator=(const CastMember&) = delete;

    // Moves the member rectangle to start at (x, y), keeping its size, and draws there.
    void DrawAt(int x, int y);

    // Draws every object at the member rectangle's current position. After the draw the
    // map's window origin is what it was before; the palette stays selected.
    virtual void Draw();

    const win::RECT& MemberRect() const { return memberRect; }
    int16_t ObjectCount() const { return objectCount; }
    const CastObject* Object(int index) const;

private:
    win::RECT memberRect;
    win::HPALETTE palette;
    OffscreenMap* map;
    int16_t objectCount = 0;
    ObjectArray objects;
};
