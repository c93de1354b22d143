// The values that every cast object record carries, decoded: member-local bounds, the two
// colour pairs as colour indices, the two pattern numbers and the pen size.
#pragma once

#include <cstdint>

struct CastFields {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
    uint32_t fillFore = 0;
    uint32_t fillBack = 0;
    uint32_t penFore = 0;
    uint32_t penBack = 0;
    uint16_t fillPattern = 0;
    uint16_t penPattern = 0;
    uint16_t penSize = 0;
};
