// A picture as indices into a table of at most 256 colours, as the plug-in's pictures
// always are (their pixels come from the 256 colours of its palette): what palette PNGs
// and GIF frames store.
#pragma once

#include "apps/media/image.h"

#include <cstdint>
#include <vector>

namespace qvn::media {

// Indexes the rectangle of image at (left, top), width x height pixels, into indices (one
// byte per pixel, rows top-down) and colours (0x00RRGGBB, in order of first appearance).
// False, with indices and colours unspecified, when the rectangle has more than 256
// colours.
class ColourIndexer {
public:
    bool Index(const Image& image, int left, int top, int width, int height,
               std::vector<uint8_t>* indices, std::vector<uint32_t>* colours);

private:
    // Open addressing over the colours seen in this picture; a slot whose stamp is not the
    // current picture's is empty, so the table is never cleared.
    static constexpr int Slots = 1024;
    struct Slot {
        uint32_t colour = 0;
        uint32_t stamp = 0;
        uint8_t index = 0;
    };
    std::vector<Slot> slots = std::vector<Slot>(Slots);
    uint32_t stamp = 0;
};

// A picture of at most 256 colours, a byte a pixel: a quarter of the memory of an Image,
// and what a GIF frame holds.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> colours; // 0x00RRGGBB, at most 256
    std::vector<uint8_t> indices;  // width x height, rows top-down

    Image ToImage() const;
};

// The picture's own colours when it has at most 256 (as everything the plug-in draws
// has); otherwise the nearest colours of a fixed 6 x 6 x 6 cube.
IndexedImage Reduce(const Image& image);

} // namespace qvn::media
