/*
 * Hands out zero-terminated strings as views into the body's own bytes, so a view is valid only
 * while those bytes are.
 */
#include "src/stream/body_reader.h"

#include <cstring>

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
    // The + 1 passes the terminating zero, which the view leaves out.
    position += characters + 1;
    return {reinterpret_cast<const char*>(start), static_cast<size_t>(characters)};
}
