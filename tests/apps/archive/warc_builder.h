// Web archives made by hand for the tests: WARC records and HTTP responses as text, gzip
// members, and WACZ packages, so that each damage can be put exactly where a test wants it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace qvn::testing {

inline std::string HttpResponse(const std::string& body, const std::string& contentType,
                                int status = 200, const std::string& extraFields = "") {
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Not Found") +
           "\r\nContent-Type: " + contentType + "\r\n" + extraFields + "\r\n" + body;
}

// A record whose Content-Length is the block's, unless length says otherwise.
inline std::string WarcRecord(const std::string& type, const std::string& uri,
                              const std::string& date, const std::string& block,
                              const std::string& length = "",
                              const std::string& version = "WARC/1.1") {
    std::string record = version + "\r\nWARC-Type: " + type + "\r\n";
    if (!uri.empty()) {
        record += "WARC-Target-URI: " + uri + "\r\n";
    }
    record += "WARC-Date: " + date + "\r\n";
    if (type == "response") {
        record += "Content-Type: application/http; msgtype=response\r\n";
    } else if (type == "resource") {
        record += "Content-Type: video/qvn\r\n";
    }
    record += "Content-Length: " + (length.empty() ? std::to_string(block.size()) : length) +
              "\r\n\r\n" + block + "\r\n\r\n";
    return record;
}

inline std::string GzipMember(const std::string& data) {
    z_stream zlib{};
    deflateInit2(&zlib, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zlib, data.size()) + 32, '\0');
    zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zlib.avail_in = static_cast<uInt>(data.size());
    zlib.next_out = reinterpret_cast<Bytef*>(out.data());
    zlib.avail_out = static_cast<uInt>(out.size());
    deflate(&zlib, Z_FINISH);
    out.resize(zlib.total_out);
    deflateEnd(&zlib);
    return out;
}

// A WACZ package: each entry stored (as WACZ asks for its WARC files) or deflated.
struct ZipEntry {
    std::string name;
    std::string data;
    bool stored = true;
};

inline bool WriteZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
    int code = 0;
    zip* package = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!package) {
        return false;
    }
    for (const ZipEntry& entry : entries) {
        zip_source_t* source = zip_source_buffer(package, entry.data.data(), entry.data.size(), 0);
        zip_int64_t index = zip_file_add(package, entry.name.c_str(), source, ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(package);
            return false;
        }
        zip_set_file_compression(package, static_cast<zip_uint64_t>(index),
                                 entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    return zip_close(package) == 0;
}

// The entries a WACZ package has besides its WARC files.
inline std::vector<ZipEntry> WaczEntries(const std::string& warcName, const std::string& warc) {
    return {{"archive/" + warcName, warc, true},
            {"datapackage.json", R"({"profile": "data-package", "wacz_version": "1.1.1"})", false},
            {"pages/pages.jsonl",
             R"({"format": "json-pages-1.0", "id": "pages"})"
             "\n",
             false}};
}

} // namespace qvn::testing
