// Colour indices of the fixed colour table that the cast tests draw with, named by the
// colour the table gives them.
#pragma once

#include <cstdint>

namespace colour {

constexpr uint32_t White = 0;       // 255, 255, 255, plain
constexpr uint32_t PaleYellow = 1;  // 255, 255, 204
constexpr uint32_t Cream = 2;       // 255, 255, 153
constexpr uint32_t Yellow = 5;      // 255, 255, 0, plain
constexpr uint32_t Red = 35;        // 255, 0, 0, plain
constexpr uint32_t Purple = 67;     // 204, 0, 204
constexpr uint32_t Crimson = 69;    // 204, 0, 102
constexpr uint32_t DarkRed = 71;    // 204, 0, 0
constexpr uint32_t Lime = 185;      // 0, 255, 0, plain
constexpr uint32_t Green = 191;     // 0, 204, 0
constexpr uint32_t DarkGreen = 203; // 0, 102, 0
constexpr uint32_t Blue = 210;      // 0, 0, 255, plain
constexpr uint32_t NavyBlue = 211;  // 0, 0, 204
constexpr uint32_t Grey = 249;      // 128, 128, 128, plain
constexpr uint32_t Black = 255;     // 0, 0, 0, plain

} // namespace colour
