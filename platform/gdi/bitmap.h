// Bitmaps: 32-bit colour (one uint32_t 0x00RRGGBB per pixel, rows top-down, stride =
// width) or monochrome (1 bit per pixel, most significant bit leftmost, 1 = white,
// 0 = black, rows top-down and padded to 16 bits as a device-dependent bitmap).
#pragma once

#include "platform/gdi/gdi_object.h"
#include "platform/kernel/memory_budget.h"

#include <memory>
#include <vector>

namespace win::gdi {

enum class BitmapFormat { Colour, Mono };

class Bitmap final : public GdiObject {
public:
    static constexpr ObjectKind Kind = ObjectKind::Bitmap;
    // The largest width or height, and the largest number of pixels, of a bitmap.
    static constexpr int MaxSide = 32767;
    static constexpr int64_t MaxPixels = int64_t{1} << 26;

    // A bitmap of that size and format with every pixel 0 (black), or nullptr when the
    // size is not positive, too large, or the memory cannot be had (from the process's
    // memory budget, memory_budget.h, or from the host).
    static std::unique_ptr<Bitmap> Make(int width, int height, BitmapFormat format);

    Bitmap(int bitmapWidth, int bitmapHeight, BitmapFormat bitmapFormat)
        : GdiObject(Kind), width(bitmapWidth), height(bitmapHeight), format(bitmapFormat) {}

    int Describe(int size, void* buffer) const override;

    bool IsMono() const { return format == BitmapFormat::Mono; }
    uint32_t* ColourRow(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
    const uint32_t* ColourRow(int y) const {
        return pixels.data() + static_cast<size_t>(y) * width;
    }
    uint8_t* MonoRow(int y) { return bits.data() + static_cast<size_t>(y) * monoStride; }
    const uint8_t* MonoRow(int y) const {
        return bits.data() + static_cast<size_t>(y) * monoStride;
    }
    bool MonoAt(int x, int y) const { return (MonoRow(y)[x >> 3] >> (7 - (x & 7))) & 1; }
    void SetMono(int x, int y, bool white) {
        uint8_t& byte = MonoRow(y)[x >> 3];
        uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
        byte = white ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
    }

    const int width;
    const int height;
    const BitmapFormat format;
    std::vector<uint32_t> pixels; // colour bitmaps
    std::vector<uint8_t> bits;    // monochrome bitmaps
    int monoStride = 0;           // bytes per monochrome row
    uint32_t holder = 0;          // the device context that holds it, or 0
    MemoryReservation memory;     // its pixels' share of the memory budget
};

// The stock 1 x 1 monochrome bitmap that a new memory device context holds.
uint32_t DefaultBitmap();

} // namespace win::gdi
