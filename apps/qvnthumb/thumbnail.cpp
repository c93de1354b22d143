/*
 * Tests a picture for more than one colour and rescales pictures in integer arithmetic. Fitted
 * maps each target pixel back to a rectangle of source pixels and averages it, so one loop serves
 * both shrinking and enlarging.
 */
#include "apps/qvnthumb/thumbnail.h"

#include <algorithm>

namespace qvn::thumbnail {

bool ShowsSomething(const media::Image& image) {
    // Looks for two unequal neighbours in the pixel sequence; if there are none, all pixels are
    // equal. An empty picture gives false.
    return std::adjacent_find(image.pixels.begin(), image.pixels.end(),
                              std::not_equal_to<uint32_t>()) != image.pixels.end();
}

media::Image Fitted(const media::Image& image, int size) {
    media::Image fitted;
    if (image.width <= 0 || image.height <= 0 || size <= 0) {
        return fitted;
    }
    // The longer side becomes size; the shorter keeps the proportion, at least one pixel.
    const int64_t longer = std::max(image.width, image.height);
    // Multiplied in 64 bits before dividing: 320 x 240 at size 128 gives 128 x 96. For 1000 x 2
    // the height would come to 0 and is raised to 1.
    fitted.width = static_cast<int>(std::max<int64_t>(1, image.width * int64_t{size} / longer));
    fitted.height = static_cast<int>(std::max<int64_t>(1, image.height * int64_t{size} / longer));
    fitted.pixels.resize(static_cast<size_t>(fitted.width) * fitted.height);
    for (int y = 0; y < fitted.height; ++y) {
        // Source rows [top, bottom) that this row covers, at least one.
        int top = static_cast<int>(int64_t{y} * image.height / fitted.height);
        // When enlarging, the range can be empty: from 2 rows to 4, row 0 spans 0 to 0 and is
        // widened to one source row. That keeps count below from being zero.
        int bottom =
            std::max(top + 1, static_cast<int>(int64_t{y + 1} * image.height / fitted.height));
        for (int x = 0; x < fitted.width; ++x) {
            int left = static_cast<int>(int64_t{x} * image.width / fitted.width);
            int right =
                std::max(left + 1, static_cast<int>(int64_t{x + 1} * image.width / fitted.width));
            uint64_t red = 0;
            uint64_t green = 0;
            uint64_t blue = 0;
            for (int sy = top; sy < bottom; ++sy) {
                for (int sx = left; sx < right; ++sx) {
                    uint32_t pixel = image.At(sx, sy);
                    red += (pixel >> 16) & 0xFF;
                    green += (pixel >> 8) & 0xFF;
                    blue += pixel & 0xFF;
                }
            }
            const uint64_t count = static_cast<uint64_t>(bottom - top) * (right - left);
            auto average = [count](uint64_t sum) {
                // Adding half the count rounds to nearest: a sum of 3 over 2 pixels gives 2. The
                // result stays within 255, so the channels cannot overlap when packed.
                return static_cast<uint32_t>((sum + count / 2) / count);
            };
            fitted.pixels[static_cast<size_t>(y) * fitted.width + x] =
                (average(red) << 16) | (average(green) << 8) | average(blue);
        }
    }
    return fitted;
}

} // namespace qvn::thumbnail
