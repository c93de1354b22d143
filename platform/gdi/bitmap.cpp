// Bitmaps: creation, bitmap resources and the pixel view for the display.
#include "platform/gdi/bitmap.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/display.h"
#include "platform/kernel/module.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace win::gdi {
namespace {

// A colour is white on a monochrome bitmap when it is nearer white than black.
bool NearerWhite(int red, int green, int blue) {
    // The three channels sum to at most 765, so the midpoint is 382.5 and 383 is the first sum on
    // the white side: 128, 128, 127 gives white, while 127, 127, 127 (381) gives black.
    return red + green + blue >= 383;
}

uint32_t ReadLE32(const uint8_t* p) {
    // Assembling the value byte by byte works at any alignment and in any host byte order. The
    // casts come before the shifts because a byte of 0x80 or more shifted by 24 would not fit a
    // signed int.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t ReadLE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// A bitmap from a packed device-independent bitmap (header, colour table, rows bottom-up
// unless the height is negative). A 1-bit image becomes a monochrome bitmap, each colour
// table entry taken as black or white; any other depth a colour bitmap.
std::unique_ptr<Bitmap> BitmapFromPackedDib(std::span<const uint8_t> data) {
    // The fixed offsets read below end at byte 36, inside the 40-byte header this test guarantees.
    if (data.size() < sizeof(BITMAPINFOHEADER)) {
        return nullptr;
    }
    const uint8_t* p = data.data();
    uint32_t headerSize = ReadLE32(p);
    int32_t width = static_cast<int32_t>(ReadLE32(p + 4));
    int32_t height = static_cast<int32_t>(ReadLE32(p + 8));
    uint16_t planes = ReadLE16(p + 12);
    uint16_t depth = ReadLE16(p + 14);
    uint32_t compression = ReadLE32(p + 16);
    uint32_t coloursUsed = ReadLE32(p + 32);
    // INT32_MIN is refused because it has no positive counterpart, so the negation below would
    // overflow. Bounding headerSize by the data size keeps the table offset inside the data.
    if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > data.size() || planes != 1 ||
        compression != BI_RGB || width <= 0 || height == 0 || height == INT32_MIN ||
        (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32)) {
        return nullptr;
    }
    bool topDown = height < 0;
    int rows = topDown ? -height : height;
    if (width > Bitmap::MaxSide || rows > Bitmap::MaxSide) {
        return nullptr;
    }
    size_t tableEntries = 0;
    if (depth <= 8) {
        // A count of zero means a full table, for example 16 entries at 4 bits. A larger count
        // than the depth can index is refused.
        tableEntries = coloursUsed ? coloursUsed : (size_t{1} << depth);
        if (tableEntries > (size_t{1} << depth)) {
            return nullptr;
        }
    }
    size_t tableOffset = headerSize;
    size_t pixelOffset = tableOffset + tableEntries * 4;
    // Rows are padded to 32 bits: 33 pixels at 1 bit take 8 bytes, and 10 pixels at 24 bits take
    // 32. The width is positive here, so the stride is at least 4 and can be divided by.
    size_t stride = ((static_cast<size_t>(width) * depth + 31) / 32) * 4;
    // The first test keeps the subtraction from wrapping below zero. Dividing the remaining bytes
    // by the stride then proves that every row lies inside the data, so the pixel loop needs no
    // bounds checks.
    if (pixelOffset > data.size() ||
        (data.size() - pixelOffset) / stride < static_cast<size_t>(rows)) {
        return nullptr;
    }
    auto tableColour = [&](size_t index) -> uint32_t {
        // A table may be shorter than the depth allows, so a pixel can name an entry past its end.
        // Such a pixel becomes black instead of being looked up in the pixel data.
        if (index >= tableEntries) {
            return 0;
        }
        const uint8_t* entry = p + tableOffset + index * 4;
        return static_cast<uint32_t>(entry[2]) << 16 | static_cast<uint32_t>(entry[1]) << 8 |
               entry[0];
    };
    auto bitmap = Bitmap::Make(width, rows, depth == 1 ? BitmapFormat::Mono : BitmapFormat::Colour);
    if (!bitmap) {
        return nullptr;
    }
    for (int y = 0; y < rows; ++y) {
        // The bitmap is filled top-down whichever way the image is stored: in a bottom-up image of
        // 10 rows, y = 0 reads stored row 9.
        const uint8_t* row =
            p + pixelOffset + stride * static_cast<size_t>(topDown ? y : rows - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t colour;
            switch (depth) {
            case 1:
                // The leftmost pixel is the most significant bit: x = 10 is byte 1, shifted right
                // by 5.
                colour = tableColour((row[x >> 3] >> (7 - (x & 7))) & 1);
                break;
            case 4:
                // Even columns take the high half of the byte, odd columns the low half.
                colour = tableColour((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
                break;
            case 8:
                colour = tableColour(row[x]);
                break;
            case 24:
                colour = static_cast<uint32_t>(row[x * 3 + 2]) << 16 |
                         static_cast<uint32_t>(row[x * 3 + 1]) << 8 | row[x * 3];
                break;
            default:
                // The fourth byte is cleared to keep the 0x00RRGGBB form, since transfers compare
                // whole pixel values with the background colour.
                colour = ReadLE32(row + x * 4) & 0x00FFFFFF;
                break;
            }
            if (bitmap->IsMono()) {
                bitmap->SetMono(
                    x, y, NearerWhite(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF));
            } else {
                bitmap->ColourRow(y)[x] = colour;
            }
        }
    }
    return bitmap;
}

// Several callers pass on a failed build unchecked, so a null pointer can reach InsertObject here.
HBITMAP Insert(std::unique_ptr<Bitmap> bitmap) {
    return HBITMAP(InsertObject(std::move(bitmap)));
}

} // namespace

std::unique_ptr<Bitmap> Bitmap::Make(int width, int height, BitmapFormat format) {
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) {
        return nullptr;
    }
    // Rows are rounded up to 16 bits: 16 pixels take 2 bytes, 17 take 4.
    const int monoStride = ((width + 15) / 16) * 2;
    const size_t bytes = format == BitmapFormat::Mono
                             ? static_cast<size_t>(monoStride) * static_cast<size_t>(height)
                             : static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    MemoryReservation memory = MemoryReservation::Take(
        bytes, [&] { return "bitmap " + std::to_string(width) + " x " + std::to_string(height); });
    // Sides within MaxSide can still give too many pixels: 32767 x 32767 is over a thousand
    // million, against a limit of 67,108,864.
    if (!memory.Held() || static_cast<int64_t>(width) * height > MaxPixels) {
        return nullptr;
    }
    try {
        auto bitmap = std::make_unique<Bitmap>(width, height, format);
        if (format == BitmapFormat::Mono) {
            bitmap->monoStride = monoStride;
            bitmap->bits.assign(bytes, 0);
        } else {
            bitmap->pixels.assign(static_cast<size_t>(width) * height, 0);
        }
        // The bitmap takes over the reservation once its pixels exist, so both last equally long.
        bitmap->memory = std::move(memory);
        return bitmap;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int Bitmap::Describe(int size, void* buffer) const {
    BITMAP description;
    description.bmWidth = width;
    description.bmHeight = height;
    description.bmWidthBytes = IsMono() ? monoStride : width * 4;
    description.bmPlanes = 1;
    description.bmBitsPixel = IsMono() ? 1 : 32;
    // Without a buffer the result is the size a caller has to provide.
    if (!buffer) {
        return sizeof description;
    }
    // A short buffer gets the leading part of the description, and a negative size copies nothing.
    int length = std::clamp<int>(size, 0, sizeof description);
    std::memcpy(buffer, &description, static_cast<size_t>(length));
    return length;
}

uint32_t DefaultBitmap() {
    static uint32_t handle = 0;
    if (!handle) {
        handle = InsertObject(Bitmap::Make(1, 1, BitmapFormat::Mono));
        MarkStock(handle);
    }
    return handle;
}

bool GetBitmapPixels(HBITMAP bitmap, PixelView* view) {
    Bitmap* found = Find<Bitmap>(bitmap.value);
    // Monochrome bitmaps keep their data in bits and leave pixels empty, so there is no colour
    // view to give. The view filled in below points into the bitmap's own storage and is valid
    // only while that bitmap exists.
    if (!found || found->IsMono() || !view) {
        return false;
    }
    *view = PixelView{found->pixels.data(), found->width, found->height, found->width};
    return true;
}

} // namespace win::gdi

namespace win {

using gdi::Bitmap;
using gdi::BitmapFormat;

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width < 0 || height < 0) {
        return nullptr;
    }
    if (width == 0 || height == 0) {
        return gdi::Insert(Bitmap::Make(1, 1, BitmapFormat::Mono));
    }
    bool mono = planes * bitsPerPixel == 1;
    // Without initial bits, any depth other than one bit in total gives a 32-bit colour bitmap.
    // With bits, the depth must be one the loop below can read.
    if (!mono && bits && bitsPerPixel != 24 && bitsPerPixel != 32) {
        return nullptr;
    }
    auto bitmap = Bitmap::Make(width, height, mono ? BitmapFormat::Mono : BitmapFormat::Colour);
    if (!bitmap) {
        return nullptr;
    }
    if (bits) {
        // Initial bits are rows top-down, each padded to 16 bits: monochrome 1 bit a pixel
        // (1 = white), colour 3 bytes (blue, green, red) or 4 bytes (blue, green, red, unused).
        const auto* source = static_cast<const uint8_t*>(bits);
        if (mono) {
            // The caller's rows have the same layout as the stored ones, so one copy does. The
            // caller must supply the full padded size: 17 x 3 pixels need 12 bytes.
            std::memcpy(bitmap->bits.data(), source, bitmap->bits.size());
        } else {
            size_t bytesPerPixel = bitsPerPixel / 8;
            // Three pixels of 3 bytes make 9, padded to 10; rows of 4-byte pixels are already
            // even.
            size_t stride = ((static_cast<size_t>(width) * bytesPerPixel + 1) / 2) * 2;
            for (int y = 0; y < height; ++y) {
                const uint8_t* row = source + stride * static_cast<size_t>(y);
                uint32_t* out = bitmap->ColourRow(y);
                for (int x = 0; x < width; ++x) {
                    const uint8_t* pixel = row + static_cast<size_t>(x) * bytesPerPixel;
                    out[x] = static_cast<uint32_t>(pixel[2]) << 16 |
                             static_cast<uint32_t>(pixel[1]) << 8 | pixel[0];
                }
            }
        }
    }
    return gdi::Insert(std::move(bitmap));
}

HBITMAP CreateCompatibleBitmap(HDC reference, int width, int height) {
    const gdi::DeviceContext* dc = gdi::FindDeviceContext(reference);
    if (!dc || width < 0 || height < 0) {
        return nullptr;
    }
    // As documented for Windows: the format of the device context's bitmap (a fresh
    // memory device context's is monochrome), and a 1 x 1 monochrome bitmap for an empty
    // size.
    if (width == 0 || height == 0) {
        return gdi::Insert(Bitmap::Make(1, 1, BitmapFormat::Mono));
    }
    return gdi::Insert(Bitmap::Make(width, height, dc->Format()));
}

HBITMAP LoadBitmap(HINSTANCE module, const char* name) {
    // Resources are found by number, carried in the pointer value itself, so a real string is
    // refused and name is never dereferenced.
    if (!name || !IS_INTRESOURCE(name)) {
        return nullptr;
    }
    int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    const ResourceEntry* resource = FindModuleResource(module, ResourceType::Bitmap, id);
    if (!resource) {
        return nullptr;
    }
    return gdi::Insert(gdi::BitmapFromPackedDib(resource->data));
}

} // namespace win
