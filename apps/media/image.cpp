/*
 * Enlarges a picture by a whole factor without blending; a scale of 1 or less gives an unchanged
 * copy.
 */
#include "apps/media/image.h"

namespace qvn::media {

Image Image::Scaled(int scale) const {
    if (scale <= 1) {
        return *this;
    }
    Image out;
    out.width = width * scale;
    out.height = height * scale;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const uint32_t* from = pixels.data() + static_cast<size_t>(y / scale) * width;
        uint32_t* to = out.pixels.data() + static_cast<size_t>(y) * out.width;
        for (int x = 0; x < out.width; ++x) {
            // With a scale of 3, columns 0 to 2 take source pixel 0.
            to[x] = from[x / scale];
        }
    }
    return out;
}

} // namespace qvn::media
