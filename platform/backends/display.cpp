/*
 * Reads single bits from a cursor's two masks and combines each pair into one ARGB pixel. Outside
 * the image the readers answer AND 1 and XOR 0, the transparent pair.
 */
#include "platform/backends/display.h"

namespace win {

bool CursorImage::AndBit(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return true;
    }
    const size_t byte = static_cast<size_t>(y * RowBytes() + x / 8);
    // For width 32, pixel (10, 2) lies in byte 2 * 4 + 1 = 9 under the bit 0x80 >> 2 = 0x20.
    return byte < andMask.size() && (andMask[byte] & (0x80 >> (x % 8)));
}

bool CursorImage::XorBit(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return false;
    }
    const size_t byte = static_cast<size_t>(y * RowBytes() + x / 8);
    return byte < xorMask.size() && (xorMask[byte] & (0x80 >> (x % 8)));
}

std::vector<uint32_t> CursorImage::ToArgb() const {
    std::vector<uint32_t> pixels;
    if (width <= 0 || height <= 0) {
        return pixels;
    }
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool andBit = AndBit(x, y);
            const bool xorBit = XorBit(x, y);
            // The starting value covers AND 1 with XOR 0, the one pair neither branch below
            // handles.
            uint32_t pixel = 0x00000000;
            if (!andBit) {
                pixel = xorBit ? 0xFFFFFFFF : 0xFF000000;
            } else if (xorBit) {
                pixel = 0xFF000000;
            }
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                pixel;
        }
    }
    return pixels;
}

} // namespace win
