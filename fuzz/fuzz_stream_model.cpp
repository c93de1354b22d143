// Feeds arbitrary bytes to the inspector's reader and the packer's writer: reading never
// fails, the JSON form of whatever was read converts back without a crash, and a file read
// without warnings is written back, directly and through its JSON form, byte for byte.
#include "apps/format/stream_json.h"
#include "apps/format/stream_model.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const qvn::format::Stream stream = qvn::format::Parse(bytes);
    const nlohmann::ordered_json json = qvn::format::ToJson(stream);
    const auto rebuilt = qvn::format::FromJson(nlohmann::ordered_json::parse(json.dump()));
    if (const auto* packed = std::get_if<qvn::format::Stream>(&rebuilt)) {
        (void)qvn::format::Serialize(*packed);
    }
    if (stream.headerComplete && stream.warnings.empty()) {
        const std::vector<uint8_t> original(bytes.begin(), bytes.end());
        if (qvn::format::Serialize(stream) != original) {
            std::abort();
        }
        const auto* packed = std::get_if<qvn::format::Stream>(&rebuilt);
        if (!packed || qvn::format::Serialize(*packed) != original) {
            std::abort();
        }
    }
    return 0;
}
