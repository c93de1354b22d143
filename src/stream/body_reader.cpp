#include "src/stream/body_reader.h"

#include "src/stream/header.h"

#include <cstring>

bool BodyReader::Take(int32_t count) {
    if (overran || count < 0 || count > length - position) {
        overran = true;
        return false;
    }
    position += count;
    return true;
}

uint8_t BodyReader::ReadByte() {
    return Take(1) ? bytes[position - 1] : 0;
}

uint16_t BodyReader::ReadWord() {
    if (!Take(2)) {
        return 0;
    }
    return ReadWordBE(bytes + position - 2);
}

void BodyReader::Skip(int32_t count) {
    Take(count);
}

std::string_view BodyReader::ReadString() {
    if (overran || position == length) {
        overran = true;
        return {};
    }
    const uint8_t* start = bytes + position;
    const void* terminator = std::memchr(start, 0, static_cast<size_t>(length - position));
    if (!terminator) {
        overran = true;
        return {};
    }
    auto characters = static_cast<int32_t>(static_cast<const uint8_t*>(terminator) - start);
    position += characters + 1;
    return {reinterpret_cast<const char*>(start), static_cast<size_t>(characters)};
}

const uint8_t* BodyReader::ReadBytes(int32_t count) {
    return Take(count) ? bytes + position - count : nullptr;
}
