// Cursors: loaded from a module's cursor resources or built in, shown through the display
// backend, and the mouse position.
#include "platform/kernel/module.h"
#include "platform/user/input.h"
#include "platform/user/window_system.h"

#include <array>
#include <cstring>
#include <utility>

namespace win {
namespace detail {
namespace {

constexpr int kIdcArrow = 32512;
// Resource cursors are 32 x 32 on the original system; larger ones are refused rather
// than trusted to a display backend.
constexpr int kMaxCursorExtent = 256;

uint16_t ReadLe16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}
uint32_t ReadLe32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// The arrow the system shows when a program asks for IDC_ARROW: '#' black, 'o' white,
// anything else transparent. The hot spot is the tip.
constexpr std::array<const char*, 19> kArrow = {
    "#",         "##",        "#o#",        "#oo#",        "#ooo#",     "#oooo#",   "#ooooo#",
    "#oooooo#",  "#ooooooo#", "#oooooooo#", "#ooooo#####", "#oo#oo#",   "#o# #oo#", "##  #oo#",
    "#    #oo#", "     #oo#", "      #oo#", "      #oo#",  "       ##",
};

CursorImage BuiltInArrow() {
    CursorImage image;
    image.width = 32;
    image.height = 32;
    const int rowBytes = image.RowBytes();
    image.andMask.assign(static_cast<size_t>(rowBytes * image.height), 0xFF);
    image.xorMask.assign(static_cast<size_t>(rowBytes * image.height), 0x00);
    for (size_t y = 0; y < kArrow.size(); ++y) {
        for (int x = 0; kArrow[y][x]; ++x) {
            const char pixel = kArrow[y][x];
            if (pixel != '#' && pixel != 'o') {
                continue;
            }
            const size_t byte = y * static_cast<size_t>(rowBytes) + static_cast<size_t>(x / 8);
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
            image.andMask[byte] &= static_cast<uint8_t>(~bit);
            if (pixel == 'o') {
                image.xorMask[byte] |= bit;
            }
        }
    }
    return image;
}

} // namespace

// The cursor resource layout of module.h: hot spot, then a 1-bit DIB whose height is twice
// the cursor's, the XOR mask rows bottom-up followed by the AND mask rows. Every size is
// checked against the resource's length before a byte is read.
std::optional<CursorImage> ParseCursorResource(std::span<const uint8_t> data) {
    constexpr size_t kHotSpotBytes = 4;
    constexpr size_t kMinHeaderBytes = 40;
    if (data.size() < kHotSpotBytes + kMinHeaderBytes) {
        return std::nullopt;
    }
    const uint8_t* header = data.data() + kHotSpotBytes;
    const uint32_t headerBytes = ReadLe32(header);
    const int32_t width = static_cast<int32_t>(ReadLe32(header + 4));
    const int32_t doubleHeight = static_cast<int32_t>(ReadLe32(header + 8));
    const uint16_t planes = ReadLe16(header + 12);
    const uint16_t bitCount = ReadLe16(header + 14);
    const uint32_t compression = ReadLe32(header + 16);
    const uint32_t coloursUsed = ReadLe32(header + 32);
    if (headerBytes < kMinHeaderBytes || headerBytes > data.size() || planes != 1 ||
        bitCount != 1 || compression != 0 || coloursUsed > 2 || width < 1 ||
        width > kMaxCursorExtent || doubleHeight < 2 || doubleHeight % 2 != 0 ||
        doubleHeight / 2 > kMaxCursorExtent) {
        return std::nullopt;
    }
    const size_t colours = coloursUsed ? coloursUsed : 2;
    const int height = doubleHeight / 2;
    const size_t sourceRowBytes = static_cast<size_t>((width + 31) / 32) * 4;
    const size_t tableOffset = kHotSpotBytes + headerBytes;
    const size_t bitsOffset = tableOffset + colours * 4;
    const size_t maskBytes = sourceRowBytes * static_cast<size_t>(height);
    if (bitsOffset > data.size() || data.size() - bitsOffset < 2 * maskBytes) {
        return std::nullopt;
    }
    // The XOR mask's bits are colour indices; each becomes black or white by the
    // brightness of its table entry, as converting the image to a monochrome bitmap does.
    bool indexIsWhite[2] = {false, true};
    for (size_t index = 0; index < colours; ++index) {
        const uint8_t* entry = data.data() + tableOffset + index * 4;
        indexIsWhite[index] = entry[0] + entry[1] + entry[2] >= 3 * 128;
    }

    CursorImage image;
    image.width = width;
    image.height = height;
    image.hotSpot = POINT{std::min<LONG>(ReadLe16(data.data()), width - 1),
                          std::min<LONG>(ReadLe16(data.data() + 2), height - 1)};
    const size_t rowBytes = static_cast<size_t>(image.RowBytes());
    image.andMask.assign(rowBytes * static_cast<size_t>(height), 0);
    image.xorMask.assign(rowBytes * static_cast<size_t>(height), 0);
    const uint8_t* xorBits = data.data() + bitsOffset;
    const uint8_t* andBits = xorBits + maskBytes;
    for (int y = 0; y < height; ++y) {
        const size_t sourceRow = static_cast<size_t>(height - 1 - y) * sourceRowBytes;
        const size_t row = static_cast<size_t>(y) * rowBytes;
        std::memcpy(&image.andMask[row], andBits + sourceRow, rowBytes);
        for (int x = 0; x < width; ++x) {
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
            const bool index = xorBits[sourceRow + static_cast<size_t>(x / 8)] & bit;
            const bool white = index < colours ? indexIsWhite[index] : false;
            if (white) {
                image.xorMask[row + static_cast<size_t>(x / 8)] |= bit;
            }
        }
    }
    return image;
}

const CursorImage* CurrentCursorImage() {
    Cursor* cursor = System().cursors.Find(System().currentCursor.value);
    return cursor ? &cursor->image : nullptr;
}

} // namespace detail

using namespace detail;

HCURSOR LoadCursor(HINSTANCE module, const char* name) {
    if (!name || !IS_INTRESOURCE(name)) {
        return nullptr;
    }
    const int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    WindowSystem& system = System();
    if (!module) {
        if (id != kIdcArrow) {
            return nullptr;
        }
        if (!system.cursors.Find(system.arrow.value)) {
            auto arrow = std::make_unique<Cursor>();
            arrow->image = BuiltInArrow();
            arrow->resourceId = kIdcArrow;
            arrow->shared = true;
            system.arrow = HCURSOR(system.cursors.Insert(std::move(arrow)));
        }
        return system.arrow;
    }
    const ResourceEntry* resource = FindModuleResource(module, ResourceType::Cursor, id);
    if (!resource) {
        return nullptr;
    }
    // Loads of one resource share one cursor, counted, so that a module that loads its
    // cursors again and again (one animation after another) does not pile up copies, and
    // one owner destroying its cursor cannot pull it from under another still holding it.
    HCURSOR loaded;
    system.cursors.ForEach([&](uint32_t handle, Cursor& cursor) {
        if (!loaded && cursor.module == module && cursor.resourceId == id) {
            loaded = HCURSOR(handle);
        }
    });
    if (loaded) {
        ++system.cursors.Find(loaded.value)->loads;
        return loaded;
    }
    std::optional<CursorImage> image = ParseCursorResource(resource->data);
    if (!image) {
        return nullptr;
    }
    auto cursor = std::make_unique<Cursor>();
    cursor->image = std::move(*image);
    cursor->resourceId = id;
    cursor->module = module;
    cursor->loads = 1;
    return HCURSOR(system.cursors.Insert(std::move(cursor)));
}

BOOL DestroyCursor(HCURSOR handle) {
    WindowSystem& system = System();
    Cursor* cursor = system.cursors.Find(handle.value);
    if (!cursor || cursor->shared) {
        return 0;
    }
    if (--cursor->loads > 0) {
        return 1;
    }
    if (system.currentCursor == handle) {
        system.currentCursor = nullptr;
        if (system.display) {
            system.display->ShowCursor(nullptr);
        }
    }
    system.cursors.Remove(handle.value);
    return 1;
}

HCURSOR SetCursor(HCURSOR handle) {
    WindowSystem& system = System();
    if (handle && !system.cursors.Find(handle.value)) {
        return nullptr;
    }
    HCURSOR previous = GetCursor();
    if (handle == previous) {
        return previous;
    }
    system.currentCursor = handle;
    if (system.display) {
        system.display->ShowCursor(CurrentCursorImage());
    }
    // A copy, so that an observer that replaces itself while it runs stays alive.
    if (CursorObserver observer = system.cursorObserver) {
        observer(handle);
    }
    return previous;
}

int CursorResourceId(HCURSOR handle) {
    const Cursor* cursor = System().cursors.Find(handle.value);
    return cursor ? cursor->resourceId : 0;
}

CursorObserver SetCursorObserver(CursorObserver observer) {
    return std::exchange(System().cursorObserver, std::move(observer));
}

HCURSOR GetCursor() {
    WindowSystem& system = System();
    return system.cursors.Find(system.currentCursor.value) ? system.currentCursor : nullptr;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) {
        return 0;
    }
    *point = System().cursorPos;
    return 1;
}

BOOL SetCursorPos(int x, int y) {
    const POINT point{x, y};
    input::MouseMove(point);
    if (DisplayBackend* display = System().display) {
        display->WarpCursor(point);
    }
    return 1;
}

} // namespace win
