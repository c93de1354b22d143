/*
 * Loads a file into memory and turns its bytes into a decoded header plus a parsed structure. Both
 * steps return either a value or a reason in words, which callers can print as it is. Damage after
 * the header is not a failure here: it stays in the structure's warnings, which callers must look
 * at themselves.
 */
#include "stream_info.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

Outcome<std::vector<uint8_t>> ReadStreamFile(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) {
        return {std::nullopt, error.message()};
    }
    // Tested before opening, since on some platforms a directory opens like a file and fails only
    // when read.
    if (std::filesystem::is_directory(status)) {
        return {std::nullopt, "is a directory"};
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {std::nullopt, std::strerror(errno)};
    }
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    if (file.bad()) {
        return {std::nullopt, "cannot be read"};
    }
    return {std::move(bytes), {}};
}

Outcome<StreamInfo> InspectStream(const std::vector<uint8_t>& bytes,
                                  const std::function<bool()>& shouldStop) {
    // The decoder takes a signed 32-bit length, as the plug-in's chunks have; the header is
    // at the start, so a longer file is simply given as its first 2^31 - 1 bytes.
    auto length =
        static_cast<int32_t>(std::min<uint64_t>(bytes.size(), std::numeric_limits<int32_t>::max()));
    HeaderDecodeResult decoded = DecodeStreamHeader(bytes.data(), length);
    if (!decoded.header) {
        // With fewer than 2 bytes the message does not say which header form applies. A 10-byte
        // file that needs 20 gives "too short for its long header (10 of 20 bytes)".
        std::string form = bytes.size() < 2             ? "a"
                           : decoded.neededLength == 20 ? "its long"
                                                        : "its short";
        return {std::nullopt, "too short for " + form + " header (" + std::to_string(bytes.size()) +
                                  " of " + std::to_string(decoded.neededLength) + " bytes)"};
    }
    StreamInfo info;
    info.fileSize = bytes.size();
    info.header = *decoded.header;
    // The subtraction is unsigned, so it relies on the decoded header lying within the file; a
    // longer header would wrap around to a huge number.
    info.blockBytes = bytes.size() - static_cast<uint64_t>(info.header.Length());
    // Parse gets all the bytes, not the shortened length used for the header.
    info.structure = qvn::format::Parse(bytes, shouldStop);
    return {info, {}};
}
