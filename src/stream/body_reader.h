// A reader over the body of one block that never reads outside it. Every read past the
// end of the body marks the reader as overrun and yields zeros from then on, so a record
// can be read field by field and checked once at its end: a record that did not fit in
// its body is then dropped whole.
#pragma once

#include "src/stream/header.h"

#include <cstdint>

class BodyReader {
public:
    BodyReader(const uint8_t* bytes, int32_t length) : bytes(bytes), length(length) {}

    uint8_t ReadByte() { return Take(1) ? bytes[position - 1] : 0; }
    // A big-endian word, as stored in the stream.
    uint16_t ReadWord() { return Take(2) ? ReadWordBE(bytes + position - 2) : 0; }
    void Skip(int32_t count) { Take(count); }

    // The next unread byte, for a record read in place; Skip then moves past what it took.
    const uint8_t* Here() const { return bytes + position; }

    bool Overran() const { return overran; }
    int32_t Remaining() const { return length - position; }

private:
    bool Take(int32_t count) {
        if (overran || count < 0 || count > length - position) {
            overran = true;
            return false;
        }
        position += count;
        return true;
    }

    const uint8_t* bytes;
    int32_t length;
    int32_t position = 0;
    bool overran = false;
};
