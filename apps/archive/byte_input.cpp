/*
 * Delivers a WARC file's bytes from disk, memory or a zip member as one run of data, inflating
 * gzip members when the file starts with their signature. Compressed bytes pass through a sliding
 * window into zlib; uncompressed data first uses up what the constructor put in that window and
 * then comes straight from the raw input. The start of each member in the data is recorded with
 * its offset in the file, so that a point can be located and read again. Damage sets a pending
 * break, and reads return 0 until the caller takes it.
 */
#include "apps/archive/byte_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <zip.h>

namespace qvn::archive {

namespace {

constexpr size_t kInputWindow = 256 * 1024;

} // namespace

std::unique_ptr<FileInput> FileInput::Open(const std::string& path, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *error = std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<FileInput>(new FileInput(file));
}

FileInput::~FileInput() {
    std::fclose(file);
}

size_t FileInput::Read(uint8_t* out, size_t size) {
    size_t got = std::fread(out, 1, size, file);
    if (got == 0 && std::ferror(file)) {
        error = "cannot be read";
    }
    return got;
}

bool FileInput::Seek(uint64_t offset) {
    if (offset > static_cast<uint64_t>(INT64_MAX) ||
        fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) {
        error = "cannot be read";
        return false;
    }
    // An error flag left from before the move would make a later Read that merely meets the end of
    // the file report a failure.
    std::clearerr(file);
    return true;
}

size_t MemoryInput::Read(uint8_t* out, size_t wanted) {
    // at never exceeds size, since Seek refuses more and Read adds at most what is left, so the
    // subtraction cannot wrap.
    size_t got = std::min(wanted, size - at);
    if (got > 0) {
        std::memcpy(out, bytes + at, got);
    }
    at += got;
    return got;
}

bool MemoryInput::Seek(uint64_t offset) {
    if (offset > size) {
        return false;
    }
    at = static_cast<size_t>(offset);
    return true;
}

std::unique_ptr<ZipEntryInput> ZipEntryInput::Open(zip* package, uint64_t index,
                                                   std::string* error) {
    zip_file* file = zip_fopen_index(package, index, 0);
    if (!file) {
        *error = zip_strerror(package);
        return nullptr;
    }
    return std::unique_ptr<ZipEntryInput>(new ZipEntryInput(package, index, file));
}

ZipEntryInput::~ZipEntryInput() {
    if (file) {
        zip_fclose(file);
    }
}

size_t ZipEntryInput::Read(uint8_t* out, size_t size) {
    if (!file) {
        return 0;
    }
    zip_int64_t got = zip_fread(file, out, size);
    if (got < 0) {
        error = zip_file_strerror(file);
        return 0;
    }
    return static_cast<size_t>(got);
}

bool ZipEntryInput::Seek(uint64_t offset) {
    // The direct seek is tried first. Where libzip refuses it, the member is opened anew and
    // offset bytes are read and dropped; an offset past the member's end fails when Read returns
    // 0.
    if (file && offset <= static_cast<uint64_t>(INT64_MAX) &&
        zip_fseek(file, static_cast<zip_int64_t>(offset), SEEK_SET) == 0) {
        return true;
    }
    if (file) {
        zip_fclose(file);
    }
    // The old handle is closed by now, so a failure leaves file null, which Read and the
    // destructor both check for.
    file = zip_fopen_index(package, index, 0);
    if (!file) {
        error = zip_strerror(package);
        return false;
    }
    std::vector<uint8_t> scratch(64 * 1024);
    for (uint64_t left = offset; left > 0;) {
        size_t got =
            Read(scratch.data(), static_cast<size_t>(std::min<uint64_t>(left, scratch.size())));
        if (got == 0) {
            return false;
        }
        left -= got;
    }
    return true;
}

WarcData::WarcData(RawInput& raw) : raw(raw), input(kInputWindow) {
    // The two bytes are looked at but not taken: inputUsed stays 0, so the first Read still
    // delivers them or gives them to inflate.
    FillInput(2);
    compressed = inputEnd >= 2 && input[0] == 0x1F && input[1] == 0x8B;
    if (compressed && inflateInit2(&zlib, 16 + MAX_WBITS) != Z_OK) {
        ended = true;
    }
}

WarcData::~WarcData() {
    if (compressed) {
        inflateEnd(&zlib);
    }
}

// Keeps what inflate has not taken yet at the front of the window and reads more, until
// at least wanted bytes are there or the file ends.
bool WarcData::FillInput(size_t wanted) {
    // inputOffset + inputUsed is the file offset of the next byte, and moving the window does not
    // change it. With inputOffset 0, inputUsed 262142 and inputEnd 262144, a call for 3 bytes
    // moves 2 to the front and makes inputOffset 262142 and inputEnd 2 before it reads.
    while (inputEnd - inputUsed < wanted && !inputEnded) {
        if (inputUsed > 0) {
            std::memmove(input.data(), input.data() + inputUsed, inputEnd - inputUsed);
            inputOffset += inputUsed;
            inputEnd -= inputUsed;
            inputUsed = 0;
        }
        size_t got = raw.Read(input.data() + inputEnd, input.size() - inputEnd);
        if (got == 0) {
            inputEnded = true;
        }
        inputEnd += got;
    }
    return inputEnd - inputUsed >= wanted;
}

size_t WarcData::Read(uint8_t* out, size_t size) {
    if (pending || ended || size == 0) {
        return 0;
    }
    size_t got = 0;
    if (compressed) {
        got = ReadCompressed(out, size);
    } else if (inputUsed < inputEnd) {
        got = std::min(size, inputEnd - inputUsed);
        std::memcpy(out, input.data() + inputUsed, got);
        inputUsed += got;
    } else {
        got = raw.Read(out, size);
    }
    // A break with no bytes before it also gives 0 but is not the end, as the data may go on after
    // TakeBreak.
    if (got == 0 && !pending) {
        ended = true;
    }
    position += got;
    return got;
}

// Between members: the next one must start with the gzip signature; anything else but the
// end of the file is damage, passed over up to the next signature.
bool WarcData::StartMember(uint64_t point) {
    if (!FillInput(1)) {
        ended = true;
        return false;
    }
    uint64_t offset = inputOffset + inputUsed;
    // Recorded before the signature is checked, so that Locate can place this point even when the
    // bytes here are no member.
    members.push_back({point, offset});
    if (FillInput(3) && input[inputUsed] == 0x1F && input[inputUsed + 1] == 0x8B &&
        input[inputUsed + 2] == Z_DEFLATED) {
        inflateReset(&zlib);
        inMember = true;
        return true;
    }
    Damaged(offset, "bytes that are not a gzip member");
    return false;
}

// Marks a break at the present point and moves the input to the next gzip signature after
// the damaged member's start (or after what inflate took, once that start has left the
// window), from which the next read starts a member.
void WarcData::Damaged(uint64_t memberOffset, const std::string& reason) {
    // What looks like a member inside the damaged one, until a member is read whole, is
    // part of the same damage and not reported again.
    bool seen = recovering || std::find(brokenOffsets.begin(), brokenOffsets.end(), memberOffset) !=
                                  brokenOffsets.end();
    if (!seen) {
        brokenOffsets.push_back(memberOffset);
    }
    pending = Break{memberOffset, reason, seen};
    inMember = false;
    // Set after seen was worked out: the first damage is reported unless its offset is already
    // listed, and those that follow count as seen until a member is read whole.
    recovering = true;
    if (memberOffset + 1 > inputOffset + inputUsed && memberOffset + 1 <= inputOffset + inputEnd) {
        inputUsed = static_cast<size_t>(memberOffset + 1 - inputOffset);
    }
    for (;;) {
        const uint8_t signature[3] = {0x1F, 0x8B, Z_DEFLATED};
        uint8_t* begin = input.data() + inputUsed;
        uint8_t* end = input.data() + inputEnd;
        uint8_t* found = std::search(begin, end, signature, signature + 3);
        if (found != end) {
            inputUsed = static_cast<size_t>(found - input.data());
            return;
        }
        // Keep the last two bytes, which may begin a signature.
        inputUsed = inputEnd - std::min<size_t>(2, inputEnd - inputUsed);
        if (!FillInput(3)) {
            inputUsed = inputEnd;
            return;
        }
    }
}

size_t WarcData::ReadCompressed(uint8_t* out, size_t size) {
    size_t produced = 0;
    while (produced < size && !pending) {
        // One call can cross several members, while position moves only after it returns. With
        // position 1000 and 300 bytes produced, the next member starts at point 1300.
        if (!inMember && !StartMember(position + produced)) {
            break;
        }
        if (inMember && inputUsed == inputEnd && !FillInput(1)) {
            Damaged(members.back().offset, "the file ends inside a gzip member");
            break;
        }
        zlib.next_in = input.data() + inputUsed;
        zlib.avail_in = static_cast<uInt>(inputEnd - inputUsed);
        zlib.next_out = out + produced;
        zlib.avail_out = static_cast<uInt>(std::min<size_t>(size - produced, UINT32_MAX));
        uInt inBefore = zlib.avail_in;
        uInt outBefore = zlib.avail_out;
        int status = inflate(&zlib, Z_NO_FLUSH);
        inputUsed += inBefore - zlib.avail_in;
        produced += outBefore - zlib.avail_out;
        if (status == Z_STREAM_END) {
            inMember = false;
            // inflate reports the stream's end only once the member's check value has matched, so
            // this member was whole.
            recovering = false;
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            Damaged(members.back().offset, std::string("damaged gzip member (") +
                                               (zlib.msg ? zlib.msg : "bad data") + ")");
            break;
        }
    }
    return produced;
}

void WarcData::TakeBreak() {
    pending.reset();
}

DataPoint WarcData::Locate(uint64_t point) const {
    if (!compressed) {
        return {point, 0};
    }
    // This finds the first member that starts after the point; the one before it holds the point.
    // With starts 0 and 500, point 700 lies 200 bytes into the second.
    auto member = std::upper_bound(members.begin(), members.end(), point,
                                   [](uint64_t p, const Member& m) { return p < m.start; });
    if (member == members.begin()) {
        return {0, point};
    }
    --member;
    return {member->offset, point - member->start};
}

void WarcData::Forget(uint64_t point) {
    // The front member goes only when the next one starts at or before the point. With starts 0,
    // 500 and 900, Forget(600) drops the first and keeps the second, which Rewind may still need.
    while (members.size() >= 2 && members[1].start <= point) {
        members.pop_front();
    }
}

bool WarcData::Rewind(uint64_t point) {
    pending.reset();
    ended = false;
    recovering = false;
    inputUsed = inputEnd = 0;
    inputEnded = false;
    if (!compressed) {
        inputOffset = point;
        position = point;
        return raw.Seek(point);
    }
    auto member = std::upper_bound(members.begin(), members.end(), point,
                                   [](uint64_t p, const Member& m) { return p < m.start; });
    Member from = member == members.begin() ? Member{} : *std::prev(member);
    // The chosen member goes too, because StartMember records it and its followers again as they
    // are read.
    members.erase(member == members.begin() ? member : std::prev(member), members.end());
    inMember = false;
    position = from.start;
    inputOffset = from.offset;
    if (!raw.Seek(from.offset)) {
        ended = true;
        return false;
    }
    std::vector<uint8_t> scratch(64 * 1024);
    // Inflating cannot begin in the middle of a member, so data from its start up to the point is
    // read and dropped. Breaks met on the way are taken here, without reaching the caller.
    while (position < point) {
        size_t got =
            Read(scratch.data(),
                 static_cast<size_t>(std::min<uint64_t>(point - position, scratch.size())));
        if (got == 0) {
            if (!pending) {
                return false;
            }
            TakeBreak();
        }
    }
    return true;
}

} // namespace qvn::archive
