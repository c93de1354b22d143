/*
 * Takes an HTTP response apart: it finds the end of the head, keeps the status and the few fields
 * that say how to read the body, and undoes the body's codings in place. DecodeBody expects the
 * body without its head and works from the outside in, first chunked transfer coding, then gzip or
 * deflate, comparing the head's claims with the body's first bytes. Each decoder builds its result
 * apart and hands it over only on success, so a step that fails leaves the body as that step found
 * it.
 */
#include "apps/archive/http_payload.h"

#include "apps/archive/text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <zlib.h>

namespace qvn::archive {

namespace {

// Undoes chunked transfer coding: hexadecimal sizes, each on a line (extensions after ';'
// are ignored), the data, CR LF; a size of 0 ends it, and trailer fields are ignored.
bool Dechunk(const std::vector<uint8_t>& coded, uint64_t limit, std::vector<uint8_t>* out,
             std::string* error) {
    // coded and *out are the same vector when DecodeBody calls, so nothing may be written to *out
    // while coded is still being read.
    std::vector<uint8_t> plain;
    size_t at = 0;
    for (;;) {
        auto lineEnd =
            std::find(coded.begin() + static_cast<std::ptrdiff_t>(at), coded.end(), '\n');
        if (lineEnd == coded.end()) {
            *error = "the chunked body is cut off";
            return false;
        }
        std::string line(coded.begin() + static_cast<std::ptrdiff_t>(at), lineEnd);
        at = static_cast<size_t>(lineEnd - coded.begin()) + 1;
        std::string digits = Trimmed(line.substr(0, line.find(';')));
        // At most 15 digits keep the size below 2^60, so std::stoull cannot throw and the sum with
        // plain.size() below cannot overflow. The line "1a;x=1" gives the digits "1a" and a size
        // of 26.
        if (digits.empty() || digits.size() > 15 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            *error = "the chunked body has a chunk size that cannot be read";
            return false;
        }
        uint64_t size = std::stoull(digits, nullptr, 16);
        if (size == 0) {
            break;
        }
        // at is never past the end of coded, so this subtraction cannot wrap.
        if (size > coded.size() - at) {
            *error = "the chunked body is cut off";
            return false;
        }
        if (plain.size() + size > limit) {
            *error = "the body is longer than " + std::to_string(limit) + " bytes";
            return false;
        }
        plain.insert(plain.end(), coded.begin() + static_cast<std::ptrdiff_t>(at),
                     coded.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += static_cast<size_t>(size);
        // The CR LF after the data.
        if (at < coded.size() && coded[at] == '\r') {
            ++at;
        }
        if (at < coded.size() && coded[at] == '\n') {
            ++at;
        }
    }
    *out = std::move(plain);
    return true;
}

} // namespace

std::string MediaType(const std::string& contentType) {
    return Lower(Trimmed(contentType.substr(0, contentType.find(';'))));
}

std::optional<HttpHead> ParseHttpHead(const std::vector<uint8_t>& bytes) {
    static const char* const kEnds[] = {"\r\n\r\n", "\n\n"};
    size_t headEnd = std::string::npos;
    size_t endLength = 0;
    // The earlier of the two endings wins, since a head with bare line feeds may be followed by a
    // body that contains the other one. For "HTTP/1.1 200 OK" and two CR LF pairs, headEnd is 15
    // and the head's length 19.
    for (const char* ending : kEnds) {
        auto found = std::search(bytes.begin(), bytes.end(), ending, ending + std::strlen(ending));
        if (found != bytes.end()) {
            size_t at = static_cast<size_t>(found - bytes.begin());
            if (at < headEnd) {
                headEnd = at;
                endLength = std::strlen(ending);
            }
        }
    }
    if (headEnd == std::string::npos || bytes.size() < 5 ||
        std::memcmp(bytes.data(), "HTTP/", 5) != 0) {
        return std::nullopt;
    }
    std::string text(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(headEnd));
    HttpHead head;
    head.length = headEnd + endLength;
    size_t lineEnd = text.find('\n');
    std::string statusLine = text.substr(0, lineEnd);
    size_t space = statusLine.find(' ');
    // Three digits must follow the first space; with the space at index 8 the line needs at least
    // 12 characters. This also ensures that std::stoi below is given digits only.
    if (space == std::string::npos || statusLine.size() < space + 4 ||
        !std::isdigit(static_cast<unsigned char>(statusLine[space + 1])) ||
        !std::isdigit(static_cast<unsigned char>(statusLine[space + 2])) ||
        !std::isdigit(static_cast<unsigned char>(statusLine[space + 3]))) {
        return std::nullopt;
    }
    head.status = std::stoi(statusLine.substr(space + 1, 3));
    while (lineEnd != std::string::npos) {
        size_t next = text.find('\n', lineEnd + 1);
        std::string line = text.substr(lineEnd + 1, next == std::string::npos ? std::string::npos
                                                                              : next - lineEnd - 1);
        lineEnd = next;
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::string name = Lower(Trimmed(line.substr(0, colon)));
        std::string value = Trimmed(line.substr(colon + 1));
        // The first Content-Type that is not empty is kept, while for the two encodings the last
        // field wins.
        if (name == "content-type" && head.contentType.empty()) {
            head.contentType = MediaType(value);
        } else if (name == "transfer-encoding") {
            head.transferEncoding = Lower(value);
        } else if (name == "content-encoding") {
            head.contentEncoding = Lower(value);
        }
    }
    return head;
}

bool Inflate(const std::vector<uint8_t>& compressed, uint64_t limit, std::vector<uint8_t>* out,
             std::string* error) {
    // 32 + window bits reads gzip or zlib data; raw deflate is tried when neither header is
    // there.
    for (int windowBits : {32 + MAX_WBITS, -MAX_WBITS}) {
        z_stream zlib{};
        if (inflateInit2(&zlib, windowBits) != Z_OK) {
            *error = "out of memory";
            return false;
        }
        std::vector<uint8_t> plain;
        std::vector<uint8_t> piece(64 * 1024);
        zlib.next_in = const_cast<Bytef*>(compressed.data());
        zlib.avail_in = static_cast<uInt>(std::min<size_t>(compressed.size(), UINT32_MAX));
        int status = Z_OK;
        while (status == Z_OK) {
            zlib.next_out = piece.data();
            zlib.avail_out = static_cast<uInt>(piece.size());
            status = inflate(&zlib, Z_NO_FLUSH);
            size_t got = piece.size() - zlib.avail_out;
            // Checked after every piece, so the output held never exceeds the limit by more than
            // one piece of 64 KiB.
            if (plain.size() + got > limit) {
                inflateEnd(&zlib);
                *error = "the body decompresses to more than " + std::to_string(limit) + " bytes";
                return false;
            }
            plain.insert(plain.end(), piece.begin(),
                         piece.begin() + static_cast<std::ptrdiff_t>(got));
            // Z_BUF_ERROR without output means that the input ran out before the stream's end. The
            // loop then stops with no message from zlib, which is reported below as a body that is
            // cut off.
            if (status == Z_BUF_ERROR && got > 0) {
                status = Z_OK;
            }
        }
        std::string message = zlib.msg ? zlib.msg : "";
        inflateEnd(&zlib);
        if (status == Z_STREAM_END) {
            *out = std::move(plain);
            return true;
        }
        // Only zlib's message for an unknown header leads to the second round with raw deflate.
        // Any other failure is final, as is a failure of the raw round, so this comparison depends
        // on zlib's exact wording.
        if (windowBits < 0 || message != "incorrect header check") {
            *error = "the compressed body cannot be decompressed (" +
                     (message.empty() ? std::string("it is cut off") : message) + ")";
            return false;
        }
    }
    return false;
}

namespace {

// Whether the body begins with a chunk size line: hexadecimal digits, then an extension
// after ';' or the line's end.
bool BeginsWithChunkSize(const std::vector<uint8_t>& body) {
    size_t digits = 0;
    while (digits < body.size() && digits < 16 && std::isxdigit(body[digits])) {
        ++digits;
    }
    // Digits that fill the whole body do not count, as a size line needs something after them. A
    // blank is accepted because Dechunk trims it from the size.
    return digits > 0 && digits < body.size() &&
           (body[digits] == '\r' || body[digits] == '\n' || body[digits] == ';' ||
            body[digits] == ' ');
}

// Whether the body begins as gzip or zlib data does.
bool BeginsCompressed(const std::vector<uint8_t>& body) {
    if (body.size() < 2) {
        return false;
    }
    bool gzip = body[0] == 0x1F && body[1] == 0x8B;
    // The low four bits of a zlib header's first byte name the method, and its two bytes read as a
    // big-endian number are a multiple of 31: 0x78 0x9C is 30876, or 996 times 31.
    bool zlib = (body[0] & 0x0F) == Z_DEFLATED && (body[0] * 256 + body[1]) % 31 == 0;
    return gzip || zlib;
}

} // namespace

// Some crawlers keep the body as they decoded it but the header fields as the server sent
// them: a body that does not begin as its coding would is taken as already decoded.
bool DecodeBody(const HttpHead& head, std::vector<uint8_t>* body, uint64_t limit,
                std::string* error) {
    if (head.transferEncoding.find("chunked") != std::string::npos && BeginsWithChunkSize(*body) &&
        !Dechunk(*body, limit, body, error)) {
        return false;
    }
    const std::string& coding = head.contentEncoding;
    if (coding.empty() || coding == "identity") {
        return true;
    }
    if (coding == "gzip" || coding == "x-gzip" || coding == "deflate") {
        // Raw deflate has no header to tell it by: it is tried for "deflate" only.
        const bool deflate = coding == "deflate";
        if (!deflate && !BeginsCompressed(*body)) {
            return true;
        }
        std::vector<uint8_t> plain;
        if (!Inflate(*body, limit, &plain, error)) {
            // Passing the limit must stay a failure even for a body without a header. It is told
            // apart by the words "more than" in Inflate's message, so the two texts have to change
            // together.
            if (deflate && !BeginsCompressed(*body) &&
                error->find("more than") == std::string::npos) {
                error->clear();
                return true;
            }
            return false;
        }
        *body = std::move(plain);
        return true;
    }
    *error = "the body is encoded as " + coding.substr(0, 40) + ", which this reader does not undo";
    return false;
}

} // namespace qvn::archive
