// Logical palettes on true-colour surfaces.
#include "platform/gdi/palette.h"

#include "platform/gdi/dc.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

namespace win::gdi {

int Palette::Describe(int size, void* buffer) const {
    // As on Windows: the number of entries, as a WORD.
    WORD count = static_cast<WORD>(entries.size());
    if (!buffer) {
        return sizeof count;
    }
    if (size < static_cast<int>(sizeof count)) {
        return 0;
    }
    std::memcpy(buffer, &count, sizeof count);
    return sizeof count;
}

uint32_t DefaultPalette() {
    static uint32_t handle = 0;
    if (!handle) {
        static constexpr PALETTEENTRY colours[20] = {
            {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
            {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
            {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
            {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
            {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
        };
        auto palette = std::make_unique<Palette>();
        palette->entries.assign(std::begin(colours), std::end(colours));
        handle = InsertObject(std::move(palette));
        MarkStock(handle);
    }
    return handle;
}

} // namespace win::gdi

namespace win {

HPALETTE CreatePalette(const LOGPALETTE* description) {
    if (!description || description->palVersion != 0x300 || description->palNumEntries == 0) {
        return nullptr;
    }
    try {
        auto palette = std::make_unique<gdi::Palette>();
        // The entries run on past the one that LOGPALETTE declares.
        palette->entries.resize(description->palNumEntries);
        const auto* entries =
            reinterpret_cast<const uint8_t*>(description) + offsetof(LOGPALETTE, palPalEntry);
        std::memcpy(palette->entries.data(), entries,
                    palette->entries.size() * sizeof(PALETTEENTRY));
        return HPALETTE(gdi::InsertObject(std::move(palette)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
    gdi::DeviceContext* context = gdi::FindDeviceContext(dc);
    if (!context || !gdi::Find<gdi::Palette>(palette.value)) {
        return nullptr;
    }
    return context->SwapPalette(palette);
}

UINT RealizePalette(HDC dc) {
    // Surfaces are true colour: nothing is mapped into a hardware palette. The count of
    // entries of a logical palette is what Windows returns when all of them are new.
    const gdi::DeviceContext* context = gdi::FindDeviceContext(dc);
    if (!context) {
        return GDI_ERROR;
    }
    const auto* palette = gdi::Find<gdi::Palette>(context->Palette().value);
    if (!palette || palette->stock) {
        return 0;
    }
    return static_cast<UINT>(palette->entries.size());
}

} // namespace win
