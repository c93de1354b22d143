// A picture taken from a window: rows top-down, each pixel 0x00RRGGBB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvn::media {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Every pixel repeated scale times in both directions, as the players enlarge.
    Image Scaled(int scale) const;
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
