// The JSON form of a stream: what `qvninfo --json` prints and what `qvnpack` compiles.
// docs/format.md describes it for users.
#pragma once

#include "apps/format/stream_model.h"

#include <nlohmann/json.hpp>

#include <string>
#include <variant>

namespace qvn::format {

nlohmann::ordered_json ToJson(const Stream& stream);

struct JsonError {
    std::string path; // JSON pointer of the offending value, e.g. /cast/2/objects/0/bounds
    std::string message;
};

// Builds a stream from its JSON form. Records that carry a "block" number are grouped
// into blocks by it (so a file printed by ToJson packs back to the same bytes); without
// block numbers each frame gets a block of its own together with the cast members it is
// the first to place, and members no frame places follow in blocks of their own.
std::variant<Stream, JsonError> FromJson(const nlohmann::ordered_json& json);

} // namespace qvn::format
