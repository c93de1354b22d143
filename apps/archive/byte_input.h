// The bytes of one WARC file as its records are read from it: the file's own bytes (a
// file on disk, or a member of a WACZ package), and above them the WARC data, which is
// either those bytes as they are or what their gzip members hold, one after another.
//
// Crawlers compress each record as a gzip member of its own, so that a record can be
// found by the offset of its member; others compress the whole file as one member. The
// data reader takes both and keeps, for any recent point of the data, the member it came
// from. A member that cannot be decompressed is a break: the data read so far ends there,
// the reader looks for the next member, and the data goes on from it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <zlib.h>

struct zip;
struct zip_file;

namespace qvn::archive {

// A file's bytes, read forward; Seek starts again at an offset.
class RawInput {
public:
    virtual ~RawInput() = default;
    // Up to size bytes; 0 at the end or on an error, which Error() then names.
    virtual size_t Read(uint8_t* out, size_t size) = 0;
    virtual bool Seek(uint64_t offset) = 0;
    virtual const std::string& Error() const = 0;
};

class FileInput : public RawInput {
public:
    // Null with the reason when the file cannot be opened.
    static std::unique_ptr<FileInput> Open(const std::string& path, std::string* error);
    ~FileInput() override;
    size_t Read(uint8_t* out, size_t size) override;
    bool Seek(uint64_t offset) override;
    const std::string& Error() const override { return error; }

private:
    explicit FileInput(std::FILE* file) : file(file) {}
    std::FILE* file;
    std::string error;
};

// Bytes held in memory by the caller, who keeps them while this reads them.
class MemoryInput : public RawInput {
public:
    MemoryInput(const uint8_t* bytes, size_t size) : bytes(bytes), size(size) {}
    size_t Read(uint8_t* out, size_t wanted) override;
    bool Seek(uint64_t offset) override;
    const std::string& Error() const override { return error; }

private:
    const uint8_t* bytes;
    size_t size;
    size_t at = 0;
    std::string error;
};

// One member of an open zip package, by its index; the package must outlive it.
class ZipEntryInput : public RawInput {
public:
    static std::unique_ptr<ZipEntryInput> Open(zip* package, uint64_t index, std::string* error);
    ~ZipEntryInput() override;
    size_t Read(uint8_t* out, size_t size) override;
    // Stored members seek directly; compressed ones are opened again and read up to there.
    bool Seek(uint64_t offset) override;
    const std::string& Error() const override { return error; }

private:
    ZipEntryInput(zip* package, uint64_t index, zip_file* file)
        : package(package), index(index), file(file) {}
    zip* package;
    uint64_t index;
    zip_file* file;
    std::string error;
};

// Where a point of the WARC data lies in the file: the offset of the gzip member it came
// from and how many decompressed bytes into that member it is (for an uncompressed file,
// the offset itself and 0).
struct DataPoint {
    uint64_t offset = 0;
    uint64_t within = 0;
};

struct Break {
    uint64_t offset = 0; // of the damaged member in the file
    std::string reason;
    bool seenBefore = false; // met again after a rewind, and reported the first time
};

class WarcData {
public:
    explicit WarcData(RawInput& raw);
    ~WarcData();
    WarcData(const WarcData&) = delete;
    WarcData& operator=(const WarcData&) = delete;

    // Up to size bytes of data; never reads across a break, so a read that stops short of
    // size ends at a break or at the end. 0 at the end, or at a break not yet taken.
    size_t Read(uint8_t* out, size_t size);
    // The point of the data the next Read starts at.
    uint64_t Position() const { return position; }
    // The break the data has reached and not yet gone past.
    const std::optional<Break>& PendingBreak() const { return pending; }
    // Goes past the pending break; the data goes on from the next good member.
    void TakeBreak();
    // Where a point at or after the last Forget lies in the file.
    DataPoint Locate(uint64_t point) const;
    // Points before this one will not be located or read again.
    void Forget(uint64_t point);
    // Reads again from an earlier point at or after the last Forget.
    bool Rewind(uint64_t point);
    // The file's own read error, if reading stopped on one.
    const std::string& InputError() const { return raw.Error(); }

private:
    struct Member {
        uint64_t start = 0;  // point of the data where its bytes begin
        uint64_t offset = 0; // in the file
    };
    size_t ReadCompressed(uint8_t* out, size_t size);
    bool FillInput(size_t wanted);
    bool StartMember(uint64_t point);
    void Damaged(uint64_t memberOffset, const std::string& reason);

    RawInput& raw;
    bool compressed = false;
    uint64_t position = 0;
    bool ended = false;
    // Compressed input: a window of the file's bytes starting at inputOffset.
    std::vector<uint8_t> input;
    size_t inputUsed = 0; // bytes of the window inflate has taken
    size_t inputEnd = 0;
    uint64_t inputOffset = 0;
    bool inputEnded = false;
    z_stream zlib{};
    bool inMember = false;
    std::deque<Member> members;
    std::optional<Break> pending;
    // Members already reported, so that a rewind does not report them again.
    std::vector<uint64_t> brokenOffsets;
    // Since a damage, no member has been read whole.
    bool recovering = false;
};

} // namespace qvn::archive
