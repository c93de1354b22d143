#include "apps/media/image.h"

#include <unordered_map>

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
            to[x] = from[x / scale];
        }
    }
    return out;
}

Image IndexedImage::ToImage() const {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(indices.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        image.pixels[i] = indices[i] < colours.size() ? colours[indices[i]] : 0;
    }
    return image;
}

IndexedImage Reduce(const Image& image) {
    IndexedImage reduced;
    reduced.width = image.width;
    reduced.height = image.height;
    reduced.indices.resize(image.pixels.size());
    // Pictures are mostly runs of one colour: a pixel like the one before costs no look-up.
    std::unordered_map<uint32_t, uint8_t> indices;
    bool fits = true;
    uint32_t last = 0;
    uint8_t lastIndex = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t pixel = image.pixels[i];
        if (i == 0 || pixel != last) {
            auto [found, added] = indices.emplace(pixel, static_cast<uint8_t>(indices.size()));
            if (added && indices.size() > 256) {
                fits = false;
                break;
            }
            if (added) {
                reduced.colours.push_back(pixel);
            }
            last = pixel;
            lastIndex = found->second;
        }
        reduced.indices[i] = lastIndex;
    }
    if (fits) {
        return reduced;
    }
    reduced.colours.clear();
    for (uint32_t r = 0; r < 6; ++r) {
        for (uint32_t g = 0; g < 6; ++g) {
            for (uint32_t b = 0; b < 6; ++b) {
                reduced.colours.push_back((r * 51) << 16 | (g * 51) << 8 | b * 51);
            }
        }
    }
    auto level = [](uint32_t c) { return static_cast<int>((c + 25) / 51); };
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        uint32_t p = image.pixels[i];
        reduced.indices[i] = static_cast<uint8_t>(36 * level((p >> 16) & 0xFF) +
                                                  6 * level((p >> 8) & 0xFF) + level(p & 0xFF));
    }
    return reduced;
}

} // namespace qvn::media
