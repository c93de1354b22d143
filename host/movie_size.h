// The size an animation asks for, read from the start of its stream, as a browser reads
// the width and height it lays a page out with. The header's first word chooses its form:
// 10000 to 32767 the long form (width and height at bytes 10 and 12), anything else the
// short form (width and height at bytes 0 and 2); words are big-endian.
#pragma once

#include "platform/windef.h"

#include <cstdint>
#include <optional>
#include <span>

namespace qvn::host {

// Nothing when the bytes do not reach the size, or the size is not positive.
std::optional<win::SIZE> MovieSize(std::span<const uint8_t> bytes);

} // namespace qvn::host
