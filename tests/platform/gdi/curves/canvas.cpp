/*
 * Paints spans clipped to an image that starts white, remembering for good whether any reached
 * outside, and lists where two images differ.
 */
#include "tests/platform/gdi/curves/canvas.h"

#include <algorithm>

namespace curvetest {

Canvas::Canvas(int width, int height) {
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), White);
}

void Canvas::Paint(int y, int left, int right, uint32_t colour) {
    // An empty or reversed span paints nothing, so it does not count as outside wherever it lies.
    if (left >= right) {
        return;
    }
    if (y < 0 || y >= image.height || left < 0 || right > image.width) {
        paintedOutside = true;
    }
    if (y < 0 || y >= image.height) {
        return;
    }
    for (int x = std::max(left, 0); x < std::min(right, image.width); ++x) {
        image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + x] = colour;
    }
}

uint32_t Canvas::At(int x, int y) const {
    return image.At(x, y);
}

std::string DescribeDifferences(const gdiscript::Image& ours, const gdiscript::Image& reference,
                                int* count) {
    *count = 0;
    std::string listed;
    // Images of unequal size cannot be compared pixel by pixel; -1 keeps the result from passing
    // as no differences.
    if (ours.width != reference.width || ours.height != reference.height) {
        *count = -1;
        return "sizes differ";
    }
    for (int y = 0; y < ours.height; ++y) {
        for (int x = 0; x < ours.width; ++x) {
            // Every differing pixel is counted, but only the first eight are listed.
            if (ours.At(x, y) != reference.At(x, y) && (*count)++ < 8) {
                listed += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
    }
    return listed;
}

} // namespace curvetest
