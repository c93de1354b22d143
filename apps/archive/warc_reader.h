// The records of one WARC file, read in order: each record's header fields, then its
// block, read or passed over, then the check that the record ends where its length says.
// Damage (a cut header, a wrong length, a damaged gzip member) is reported once, with the
// record's place in the file, and reading goes on at the next record that can be found.
#pragma once

#include "apps/archive/byte_input.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qvn::archive {

struct Damage {
    DataPoint location;
    std::string reason;
    bool gzipMember = false; // the damage of a gzip member, not of a record in it
};

struct RecordHead {
    DataPoint location;
    std::string version; // "WARC/1.0", "WARC/1.1"
    std::vector<std::pair<std::string, std::string>> fields;
    uint64_t length = 0; // of the block

    // The value of the first field of that name (compared without case), or "".
    std::string Field(const std::string& name) const;
};

class WarcReader {
public:
    // Header sections longer than headerLimit are taken as damage.
    WarcReader(WarcData& data, size_t headerLimit);

    struct Event {
        enum class Kind { Record, Damage, End } kind = Kind::End;
        RecordHead head;
        Damage damage;
    };
    // The next record or damage. The block of a record is read with ReadBlock and the
    // record closed with EndRecord before the next call (which closes it otherwise).
    Event Next();
    // Up to size bytes of the block; fewer only when the block is cut.
    size_t ReadBlock(uint8_t* out, size_t size);
    uint64_t BlockLeft() const { return blockLeft; }
    // Passes over the rest of the block and checks the end of the record. Nothing when the
    // record is whole; damage otherwise. A record cut by a damaged gzip member yields no
    // damage of its own: the member's damage comes with the next call to Next.
    struct Ending {
        bool whole = false;
        std::optional<Damage> damage;
    };
    Ending EndRecord();

private:
    bool Fill(size_t wanted);
    size_t Available() const { return end - pos; }
    uint64_t Position() const { return bufferStart + pos; }
    enum class LineEnd { Found, TooLong, Ended };
    LineEnd ReadLine(std::string* line, size_t limit);
    Event Damaged(const DataPoint& where, const std::string& reason);
    void Resync();
    void RewindTo(uint64_t point);

    WarcData& data;
    size_t headerLimit;
    std::vector<uint8_t> buffer;
    uint64_t bufferStart = 0;
    size_t pos = 0;
    size_t end = 0;
    bool inRecord = false;
    bool inputErrorReported = false;
    uint64_t blockStart = 0;
    uint64_t blockLeft = 0;
    RecordHead current;
};

} // namespace qvn::archive
