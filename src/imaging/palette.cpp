/*
 * Builds the variable-length palette record from the colour table, leaving out the reserved
 * indices, and hands it to the platform. The record is needed only during that call and is freed
 * on return.
 */
#include "src/imaging/palette.h"

#include "src/imaging/colour_table.h"

#include <cstddef>
#include <new>

uint16_t AnimationPaletteEntryCount() {
    static const uint16_t count = TotalColours - ReservedColours;
    return count;
}

// Matches the plain operator new that obtained the memory.
void LogPaletteDeleter::operator()(win::LOGPALETTE* record) const {
    ::operator delete(record, std::nothrow);
}

LogPaletteRecord BuildAnimationLogPalette() {
    uint16_t count = AnimationPaletteEntryCount();
    // LOGPALETTE declares a single entry, so the size is counted from the array's offset: 4 + 236
    // * 4 = 948 bytes.
    std::size_t size =
        offsetof(win::LOGPALETTE, palPalEntry) + std::size_t{count} * sizeof(win::PALETTEENTRY);
    void* memory = ::operator new(size, std::nothrow);
    if (!memory) {
        return nullptr;
    }
    LogPaletteRecord record(new (memory) win::LOGPALETTE{});
    record->palVersion = 0x300;
    record->palNumEntries = count;
    // Moves on only for unreserved colours, so entries are packed: index 1 fills entry 0, and
    // index 6 fills entry 4.
    win::PALETTEENTRY* entry = record->palPalEntry;
    for (uint16_t index = 0; index < TotalColours; ++index) {
        if (ReservedColourMask[index]) {
            continue;
        }
        win::COLORREF colour = ColourFromIndex(index);
        *entry++ = win::PALETTEENTRY{win::GetRValue(colour), win::GetGValue(colour),
                                     win::GetBValue(colour), 0};
    }
    return record;
}

win::HPALETTE CreateAnimationPalette() {
    LogPaletteRecord record = BuildAnimationLogPalette();
    if (!record) {
        return nullptr;
    }
    return win::CreatePalette(record.get());
}
