// The HTTP message a response record holds: its status and header fields, and the body
// as the server meant it, with chunked transfer coding and gzip or deflate content coding
// undone. Sizes come from the file, so every length and every decoded size is bounded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvn::archive {

struct HttpHead {
    int status = 0;
    std::string contentType;      // the media type only, in lower case
    std::string transferEncoding; // in lower case
    std::string contentEncoding;  // in lower case
    size_t length = 0;            // of the status line and fields with the empty line after them
};

// The head at the start of the bytes, or nothing when they do not start with a whole one.
std::optional<HttpHead> ParseHttpHead(const std::vector<uint8_t>& bytes);

// A Content-Type value reduced to its media type in lower case ("video/qvn").
std::string MediaType(const std::string& contentType);

// The body as sent after the head, decoded as the head says; false with the reason when it
// cannot be, or when it would be longer than limit bytes. A body that does not begin as
// its coding says (no chunk size, no gzip or zlib header where raw deflate fails too) is
// taken as stored already decoded, as some crawlers keep it.
bool DecodeBody(const HttpHead& head, std::vector<uint8_t>* body, uint64_t limit,
                std::string* error);

// Bytes compressed as gzip or zlib data (raw deflate too, as some servers sent it),
// decompressed to at most limit bytes.
bool Inflate(const std::vector<uint8_t>& compressed, uint64_t limit, std::vector<uint8_t>* out,
             std::string* error);

} // namespace qvn::archive
