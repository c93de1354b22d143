// The plug-in's own numbered resources: four cursors and the pattern sheet, in the byte
// layout of platform/kernel/module.h. The module registers them when it is loaded; the
// rest of the plug-in loads them by number from ModuleInstance().
#pragma once

#include "platform/windows.h"

#include <array>
#include <cstdint>
#include <span>

// Shown over the movie window as its alternate cursor: a pointing hand.
constexpr int PointingHandCursorId = 103;
// Shown over the movie window: an arrow.
constexpr int ArrowCursorId = 104;
// The 64 x 64 monochrome sheet of 8 x 8 fill and pen patterns.
constexpr int PatternSheetBitmapId = 107;
// The two frames of the attention cursor (an hourglass whose sand runs down), alternated
// while an animation holds for a click.
constexpr int AttentionCursorFirstId = 109;
constexpr int AttentionCursorSecondId = 110;

constexpr int CursorSize = 32;
// Hot-spot words, the information header, two colour entries, then two masks of 32 rows
// of 4 bytes.
constexpr std::size_t CursorResourceSize = 4 + 40 + 8 + 2 * CursorSize * (CursorSize / 8);

constexpr int PatternCount = 64;
constexpr int PatternSheetSize = 64;
// The information header, two colour entries, then 64 rows of 8 bytes.
constexpr std::size_t PatternSheetResourceSize = 40 + 8 + PatternSheetSize * PatternSheetSize / 8;

// Pattern n (1 to 64) is PatternRows[n - 1]: eight rows, the top row first, the leftmost
// pixel in each byte's most significant bit; a 1 bit takes the fore colour. In the sheet it
// is the cell in column (n - 1) mod 8 and row (n - 1) div 8, counted from the top left.
extern const std::array<std::array<uint8_t, 8>, PatternCount> PatternRows;

std::span<const win::ResourceEntry> ModuleResources();
