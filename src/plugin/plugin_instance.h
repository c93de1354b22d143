// The record the plug-in hangs on each browser instance handle (NPP_t::pdata). It is
// allocated from the browser's allocator, so it stays a plain record of fixed layout.
#pragma once

#include "src/plugin/npapi.h"

#include <cstdint>

class MovieWindow;
class Animation;

// left, top, right, bottom in pixels; right and bottom are exclusive.
struct BoundsRect {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
    friend bool operator==(const BoundsRect&, const BoundsRect&) = default;
};

// The bounds an instance reports until its animation tells it its own.
constexpr BoundsRect DefaultMovieBounds{0, 0, 640, 480};

struct PluginInstance {
    uint16_t mode = 0;
    // The browser's window description; set when the movie window is first attached and
    // afterwards only tested for being there.
    NPWindow* window = nullptr;
    uint8_t streamOpen = 0;
    // 1 from the start of NPP_Destroy, which first takes the record off the handle, so
    // that no later browser call reaches it.
    uint8_t destroying = 0;
    // The chunk being delivered inside NPP_Write; it belongs to the browser and is null at
    // every other time.
    const uint8_t* chunkData = nullptr;
    int32_t chunkLength = 0;
    uint32_t streamStartTicks = 0;
    uint32_t streamEndTicks = 0;
    MovieWindow* movieWindow = nullptr;
    // Owned through the movie window, which deletes it.
    Animation* animation = nullptr;
    BoundsRect movieBounds = DefaultMovieBounds;
    // 1 while NPP_Write delivers a chunk. A message box opened meanwhile runs the thread's
    // messages, and with them the browser, which may destroy the instance or write to it
    // again from there: the record then outlives NPP_Destroy until the delivery returns,
    // and a nested write is not taken.
    uint8_t delivering = 0;
};

// Ends the record's life and gives its memory back to the browser.
void ReleaseInstanceRecord(PluginInstance* record);

// The instance record of a browser handle, or null for a null handle or a handle without
// one.
inline PluginInstance* InstanceOf(NPP_t* instance) {
    return instance ? static_cast<PluginInstance*>(instance->pdata) : nullptr;
}
