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
        bool haveLast = false;
        for (int x = 0; x < width; ++x) {
            const uint32_t colour = row[x];
            if (!haveLast || colour != last) {
                uint32_t at = (colour * 2654435761u) >> 22; // 10 bits
                while (slots[at].stamp == stamp && slots[at].colour != colour) {
                    at = (at + 1) & (Slots - 1);
                }
                Slot& slot = slots[at];
                if (slot.stamp != stamp) {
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

} // namespace qvn::media
