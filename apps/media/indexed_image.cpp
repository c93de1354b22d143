/*
 * Turns a picture of 32-bit colours into one byte per pixel with a colour table, and back. Reduce
 * first lets Index number the picture's own colours; when there are too many, it maps the pixels
 * onto a fixed cube of 216 colours instead. ToImage restores the first kind exactly, the second
 * only as cube colours.
 */
#include "apps/media/indexed_image.h"

namespace qvn::media {

bool ColourIndexer::Index(const Image& image, int left, int top, int width, int height,
                          std::vector<uint8_t>* indices, std::vector<uint32_t>* colours) {
    if (++stamp == 0) {
        // After four thousand million pictures the stamps start again from a cleared table.
        slots.assign(Slots, Slot{});
        stamp = 1;
    }
    indices->resize(static_cast<size_t>(width) * height);
    colours->clear();
    uint8_t* out = indices->data();
    for (int y = 0; y < height; ++y) {
        const uint32_t* row =
            image.pixels.data() + static_cast<size_t>(top + y) * image.width + left;
        // Pictures are made of runs of one colour: a pixel like the one before it takes its
        // index without a look-up.
        uint32_t last = 0;
        uint8_t lastIndex = 0;
        // 0 is a real colour, so last alone cannot say "none yet": a row starting with 0 would
        // take index 0 without a look-up.
        bool haveLast = false;
        for (int x = 0; x < width; ++x) {
            const uint32_t colour = row[x];
            if (!haveLast || colour != last) {
                uint32_t at = (colour * 2654435761u) >> 22; // 10 bits
                // At most 256 of the 1024 slots are taken per picture, so the walk always ends at
                // the colour or an empty slot.
                while (slots[at].stamp == stamp && slots[at].colour != colour) {
                    at = (at + 1) & (Slots - 1);
                }
                Slot& slot = slots[at];
                if (slot.stamp != stamp) {
                    // Indices 0 to 255 fill the byte; a 257th colour ends the attempt.
                    if (colours->size() == 256) {
                        return false;
                    }
                    slot = Slot{colour, stamp, static_cast<uint8_t>(colours->size())};
                    colours->push_back(colour);
                }
                last = colour;
                lastIndex = slot.index;
                haveLast = true;
            }
            *out++ = lastIndex;
        }
    }
    return true;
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
    thread_local ColourIndexer indexer;
    if (indexer.Index(image, 0, 0, image.width, image.height, &reduced.indices,
                      &reduced.colours)) {
        return reduced;
    }
    // The failed Index has already sized indices to width x height, so the last loop can store by
    // position.
    reduced.colours.clear();
    // Red varies slowest, so levels r, g, b sit at entry 36r + 6g + b: 0xFF8000 has levels 5, 3, 0
    // and takes entry 198, which is 0xFF9900.
    for (uint32_t r = 0; r < 6; ++r) {
        for (uint32_t g = 0; g < 6; ++g) {
            for (uint32_t b = 0; b < 6; ++b) {
                reduced.colours.push_back((r * 51) << 16 | (g * 51) << 8 | b * 51);
            }
        }
    }
    // Rounds to the nearest multiple of 51: 25 gives level 0, 26 gives 1, 255 gives 5.
    auto level = [](uint32_t c) { return static_cast<int>((c + 25) / 51); };
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        uint32_t p = image.pixels[i];
        reduced.indices[i] = static_cast<uint8_t>(36 * level((p >> 16) & 0xFF) +
                                                  6 * level((p >> 8) & 0xFF) + level(p & 0xFF));
    }
    return reduced;
}

} // namespace qvn::media
