// Packs arbitrary text as qvnpack does: text that is not JSON is refused, JSON either
// builds a stream or names the path of what is wrong with it, and a stream it builds is
// written without a crash. What is written and reads back without warnings goes round
// once more, through the inspector's JSON form, into the same bytes.
#include "apps/format/stream_json.h"
#include "apps/format/stream_model.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const nlohmann::ordered_json json =
        nlohmann::ordered_json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) {
        return 0;
    }
    const auto built = qvn::format::FromJson(json);
    const auto* stream = std::get_if<qvn::format::Stream>(&built);
    if (!stream) {
        return 0;
    }
    const std::vector<uint8_t> bytes = qvn::format::Serialize(*stream);
    const qvn::format::Stream read = qvn::format::Parse(bytes);
    if (!read.headerComplete || !read.warnings.empty()) {
        return 0;
    }
    const auto again =
        qvn::format::FromJson(nlohmann::ordered_json::parse(qvn::format::ToJson(read).dump()));
    const auto* packed = std::get_if<qvn::format::Stream>(&again);
    if (!packed || qvn::format::Serialize(*packed) != bytes) {
        std::abort();
    }
    return 0;
}
