// The decoded records of a frame: what the block decoder builds from a frame record and
// the frame renderer draws.
#pragma once

#include "src/player/record_storage.h"

#include <cstdint>

// One member placed in a frame. Cast number 0 is the empty placement: a repeating entry
// that had no entry of the previous frame to copy holds it, and it draws nothing.
struct Placement {
    int16_t castNumber = 0;
    int16_t x = 0;
    int16_t y = 0;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// A decoded frame. The placements are listed in drawing order: later ones are drawn over
// earlier ones.
struct Frame : InRecordStorage {
    Frame() = default;
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    ~Frame() { ReleaseRecordStorage(placements, placementCount * sizeof(Placement)); }

    // Owned array of placementCount entries in record storage; null when the count is 0.
    Placement* placements = nullptr;
    uint8_t placementCount = 0;
    // 0 for none, and always 0 in a short-form stream.
    int16_t soundNumber = 0;
};
