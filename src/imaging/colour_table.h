// The fixed table of 256 colours in which every colour of every animation is given, as an
// 8-bit index.
//
// 236 entries are palette-relative colours (flag byte 0x02), matched to the animation's
// logical palette: a 6 x 6 x 6 cube for indices 0 to 214, each component stepping down from
// 0xFF in steps of 0x33 (red slowest, blue fastest), then ramps of ten levels (0xEE, 0xDD,
// 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11) in red (215-224), green (225-234), blue
// (235-244) and grey (245-254), and black at 255. The other 20, the reserved indices, hold
// the colours that the display keeps fixed in its system palette instead, as plain RGB
// colours (flag byte 0x00); they are not part of the logical palette.
#pragma once

#include "platform/windows.h"

#include <array>
#include <cstdint>

constexpr uint16_t TotalColours = 256;
constexpr uint16_t ReservedColours = 20;

struct ReservedColour {
    uint8_t index;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// Indices 213 and 239 both hold (0, 0, 128): 19 distinct colours at 20 indices.
inline constexpr std::array<ReservedColour, ReservedColours> ReservedColourList = {{
    {0, 255, 255, 255},   {5, 255, 255, 0},     {30, 255, 0, 255},    {35, 255, 0, 0},
    {37, 192, 220, 192},  {43, 192, 192, 192},  {78, 166, 202, 240},  {104, 128, 0, 128},
    {180, 0, 255, 255},   {185, 0, 255, 0},     {194, 0, 128, 128},   {210, 0, 0, 255},
    {213, 0, 0, 128},     {219, 128, 0, 0},     {229, 0, 128, 0},     {239, 0, 0, 128},
    {245, 255, 251, 240}, {248, 160, 160, 164}, {249, 128, 128, 128}, {255, 0, 0, 0},
}};

namespace colour_table_detail {

constexpr std::array<uint8_t, 10> RampLevels = {0xEE, 0xDD, 0xBB, 0xAA, 0x88,
                                                0x77, 0x55, 0x44, 0x22, 0x11};

// The colour that the rule gives an index, before the reserved colours replace theirs.
constexpr win::COLORREF RuleColour(int index) {
    if (index <= 214) {
        return win::PALETTERGB(255 - 51 * (index / 36), 255 - 51 * ((index / 6) % 6),
                               255 - 51 * (index % 6));
    }
    if (index <= 224) {
        return win::PALETTERGB(RampLevels[static_cast<std::size_t>(index - 215)], 0, 0);
    }
    if (index <= 234) {
        return win::PALETTERGB(0, RampLevels[static_cast<std::size_t>(index - 225)], 0);
    }
    if (index <= 244) {
        return win::PALETTERGB(0, 0, RampLevels[static_cast<std::size_t>(index - 235)]);
    }
    if (index <= 254) {
        uint8_t level = RampLevels[static_cast<std::size_t>(index - 245)];
        return win::PALETTERGB(level, level, level);
    }
    return win::PALETTERGB(0, 0, 0);
}

constexpr std::array<bool, TotalColours> BuildReservedMask() {
    std::array<bool, TotalColours> mask{};
    for (const ReservedColour& reserved : ReservedColourList) {
        mask[reserved.index] = true;
    }
    return mask;
}

constexpr std::array<win::COLORREF, TotalColours> BuildColourTable() {
    std::array<win::COLORREF, TotalColours> table{};
    for (int index = 0; index < TotalColours; ++index) {
        table[static_cast<std::size_t>(index)] = RuleColour(index);
    }
    for (const ReservedColour& reserved : ReservedColourList) {
        table[reserved.index] = win::RGB(reserved.red, reserved.green, reserved.blue);
    }
    return table;
}

} // namespace colour_table_detail

// Set exactly at the reserved indices.
inline constexpr std::array<bool, TotalColours> ReservedColourMask =
    colour_table_detail::BuildReservedMask();

inline constexpr std::array<win::COLORREF, TotalColours> ColourTable =
    colour_table_detail::BuildColourTable();

// The table entry, flag byte included, of the low 8 bits of the value: 256 is index 0 and
// 0xFFFF index 255. The stream's colour bytes are turned into indices before the lookup.
constexpr win::COLORREF ColourFromIndex(uint16_t index) {
    return ColourTable[index & 0xFF];
}
