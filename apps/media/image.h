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

} // namespace qvn::media
