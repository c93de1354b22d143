// The logical palette of an animation: the 236 palette-relative colours of the colour
// table, in ascending order of index, so that with the palette realized every colour given
// by an index is drawn as its table colour, also on a display with only 256 colours.
#pragma once

#include "platform/windows.h"

#include <cstdint>
#include <memory>

// TotalColours - ReservedColours.
uint16_t AnimationPaletteEntryCount();

// A LOGPALETTE allocated with room for all its entries.
struct LogPaletteDeleter {
    void operator()(win::LOGPALETTE* record) const;
};
using LogPaletteRecord = std::unique_ptr<win::LOGPALETTE, LogPaletteDeleter>;

// The record that CreateAnimationPalette hands to CreatePalette: version 0x300, one entry
// per unreserved index with its red, green and blue and no flags. Null when the memory for
// it cannot be had.
LogPaletteRecord BuildAnimationLogPalette();

// The animation's logical palette, made from BuildAnimationLogPalette's record; 0 when the
// record or the palette cannot be made. The caller owns the handle and deletes it with
// DeleteObject. A palette of 0 is tolerated everywhere: selecting it does nothing and
// drawing uses the device's default palette.
win::HPALETTE CreateAnimationPalette();
