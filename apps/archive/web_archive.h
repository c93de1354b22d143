// Web archives as the tools read them: WARC files (WARC/1.0 and WARC/1.1, uncompressed,
// gzip-compressed record by record or as a whole) and WACZ packages (a zip holding such
// WARC files under archive/). What the tools take from them are captures: response and
// resource records, with the URL, the date and the payload (for a response, the HTTP body
// with its transfer and content coding undone). Everything read is bounded by Limits, so a
// hostile archive cannot make a reader take more memory than those allow.
#pragma once

#include "apps/archive/byte_input.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qvn::archive {

struct Limits {
    size_t headerBytes = 64 * 1024;       // a record's WARC header, or its HTTP header
    uint64_t payloadBytes = 256ull << 20; // a record's block or payload held in memory
    uint64_t keptBytes = 1024ull << 20;   // every payload one load keeps at once
};

// Where a record lies: the WARC file inside a WACZ package (empty in a WARC file), and
// the offset of the record (of its gzip member, and how far into its data) in that file.
struct Place {
    std::string warc;
    DataPoint point;
};
// "offset 1234", "offset 1234 (+56 decompressed)", "archive/data.warc.gz offset 1234".
std::string Describe(const Place& place);

struct Capture {
    Place place;
    std::string type;        // "response" or "resource"
    std::string uri;         // WARC-Target-URI
    std::string date;        // WARC-Date
    std::string contentType; // media type: the HTTP one of a response, the record's of a resource
    int status = 0;          // HTTP status of a response (0: its header cannot be read)
};

// A response with a status of 2xx or a resource, of type video/qvn or with a URL whose path
// ends in ".qvn" in any case.
bool IsAnimation(const Capture& capture);
// A successful response (or one whose HTTP header cannot be read) or a resource:
// something a server gave out as a file.
bool IsServedFile(const Capture& capture);
// Names that the scan reads as archives: .warc, .warc.gz and .wacz in any case.
bool IsArchiveName(const std::filesystem::path& path);

// A URL compared as the old servers compared their file names: scheme, host and path
// without regard to case; the fragment is no part of it.
std::string UrlKey(const std::string& url);
// The URL of sound n of an animation: NAME_WAV/n.WAV beside NAME.qvn.
std::string SoundUrl(const std::string& animationUrl, int number);

struct Visitor {
    // Whether the payload of this capture is to be read.
    std::function<bool(const Capture&)> wants;
    // The payload of a capture that was wanted, or the reason it cannot be had.
    std::function<void(const Capture&, std::vector<uint8_t>* payload, const std::string& error)>
        payload;
    // A damaged record, or damage between records; reading goes on after it.
    std::function<void(const Place&, const std::string& reason)> damage;
};

// Reads every record of one WARC file from its bytes; warcName names it in the places of
// its records (the entry's name in a WACZ package, else empty).
void ReadWarc(RawInput& raw, const std::string& warcName, const Limits& limits,
              const Visitor& visitor);

// Reads every record of the archive in order. False with the reason when the file cannot
// be read as an archive at all.
bool ReadArchive(const std::filesystem::path& file, const Limits& limits, const Visitor& visitor,
                 std::string* error);

struct ArchivedAnimation {
    Capture capture;
    std::vector<uint8_t> stream;
    std::map<int, std::vector<uint8_t>> sounds; // by number, each from the capture nearest in time
};

// The capture of the animation at url: the latest, or with date the one whose WARC-Date
// is date or begins with it (the latest of those), with every sound NAME_WAV/n.WAV the
// archive holds beside it. Nothing with the reason when there is none or it cannot be
// read.
std::optional<ArchivedAnimation> LoadAnimation(const std::filesystem::path& file,
                                               const std::string& url, const std::string& date,
                                               const Limits& limits, std::string* error);

} // namespace qvn::archive
