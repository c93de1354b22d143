// Reading a stream file and taking it apart into what the tool reports.
#pragma once

#include "apps/format/stream_model.h"
#include "src/stream/header.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct StreamInfo {
    uint64_t fileSize = 0;
    // The header as the plug-in decodes it.
    StreamHeader header;
    // The bytes behind the header: the blocks with the frame and cast records.
    uint64_t blockBytes = 0;
    // Every record of the file, with the problems found while reading it.
    qvn::format::Stream structure;
};

// Either the value or the reason there is none, in words for the user.
template <class Value> struct Outcome {
    std::optional<Value> value;
    std::string reason;
};

// The whole file. Fails on a missing file, a folder, or one that cannot be read.
Outcome<std::vector<uint8_t>> ReadStreamFile(const std::filesystem::path& path);

// Fails when the bytes end before the header does. shouldStop, when given, can cut the
// reading of the blocks short (StreamInfo::structure.stopped).
Outcome<StreamInfo> InspectStream(const std::vector<uint8_t>& bytes,
                                  const std::function<bool()>& shouldStop = {});
