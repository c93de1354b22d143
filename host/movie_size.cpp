/*
 * Finds the size's offset from the first word and checks the length again before reading there.
 */
#include "host/movie_size.h"

namespace qvn::host {
namespace {

int16_t WordAt(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<int16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

} // namespace

std::optional<win::SIZE> MovieSize(std::span<const uint8_t> bytes) {
    if (bytes.size() < 4) {
        return std::nullopt;
    }
    const int16_t first = WordAt(bytes, 0);
    // The word is signed: bytes 80 00 read as -32768, choose the short form and then fail as a
    // width.
    const size_t at = first >= 10000 ? 10 : 0;
    if (bytes.size() < at + 4) {
        return std::nullopt;
    }
    const win::SIZE size{WordAt(bytes, at), WordAt(bytes, at + 2)};
    if (size.cx <= 0 || size.cy <= 0) {
        return std::nullopt;
    }
    return size;
}

} // namespace qvn::host
