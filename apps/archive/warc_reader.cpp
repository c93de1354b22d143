/*
 * Splits WARC data into records and reports what cannot be read as damage. Next reads a header and
 * returns it, ReadBlock hands out the block, and EndRecord passes over what is left of it and
 * checks the line breaks behind it; Next does this itself for a record still open. They share one
 * buffer whose first byte lies at point bufferStart of the data, and bufferStart + end has to
 * match the data reader's position. Where a header or a length proves wrong, Resync looks for the
 * next line that begins like a record.
 */
#include "apps/archive/warc_reader.h"

#include "apps/archive/text.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace qvn::archive {

namespace {

constexpr char kTrailer[] = "\r\n\r\n";
constexpr uint64_t kRewindLimit = 16 * 1024 * 1024;

// A decimal length of at most 2^53; nothing for anything else.
std::optional<uint64_t> ParseLength(const std::string& text) {
    // Sixteen digits fit in 64 bits, so std::stoull cannot throw. 9007199254740992 then passes the
    // check below and 9007199254740993 does not.
    if (text.empty() || text.size() > 16 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    uint64_t value = std::stoull(text);
    return value <= (uint64_t{1} << 53) ? std::optional<uint64_t>(value) : std::nullopt;
}

} // namespace

std::string RecordHead::Field(const std::string& name) const {
    // The first match wins. An absent field and an empty one both give "", and ParseLength refuses
    // either.
    for (const auto& [key, value] : fields) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) {
            return value;
        }
    }
    return "";
}

WarcReader::WarcReader(WarcData& data, size_t headerLimit)
    : data(data), headerLimit(headerLimit), buffer(std::max<size_t>(headerLimit, 64 * 1024) + 8) {}

bool WarcReader::Fill(size_t wanted) {
    // False means a break, the end of the data or a full buffer; the bytes already there stay
    // available, and callers do use such a short rest. Moving them to the front leaves bufferStart
    // + pos unchanged.
    while (Available() < wanted) {
        if (pos > 0) {
            std::memmove(buffer.data(), buffer.data() + pos, Available());
            bufferStart += pos;
            end -= pos;
            pos = 0;
        }
        if (end == buffer.size()) {
            return false;
        }
        size_t got = data.Read(buffer.data() + end, buffer.size() - end);
        if (got == 0) {
            return false;
        }
        end += got;
    }
    return true;
}

WarcReader::LineEnd WarcReader::ReadLine(std::string* line, size_t limit) {
    size_t searched = 0;
    for (;;) {
        const uint8_t* begin = buffer.data() + pos;
        // The pointers are taken anew in each round because Fill may move the bytes, while
        // searched counts from pos and stays right. With a limit of 10, eleven bytes are looked
        // at: ten for the line and one for its line feed.
        const uint8_t* stop = begin + std::min(Available(), limit + 1);
        const uint8_t* found = std::find(begin + searched, stop, '\n');
        if (found != stop) {
            size_t length = static_cast<size_t>(found - begin);
            line->assign(reinterpret_cast<const char*>(begin), length);
            if (!line->empty() && line->back() == '\r') {
                line->pop_back();
            }
            pos += length + 1;
            return LineEnd::Found;
        }
        searched = static_cast<size_t>(stop - begin);
        if (searched > limit) {
            return LineEnd::TooLong;
        }
        if (!Fill(Available() + 1)) {
            return LineEnd::Ended;
        }
    }
}

WarcReader::Event WarcReader::Damaged(const DataPoint& where, const std::string& reason) {
    Event event;
    event.kind = Event::Kind::Damage;
    event.damage = {where, reason};
    return event;
}

// Moves to the next "WARC/1." that starts a line, or to the end of what can be read
// before the next break or the end of the data.
void WarcReader::Resync() {
    static const std::string marker = "\nWARC/1.";
    for (;;) {
        const uint8_t* begin = buffer.data() + pos;
        const uint8_t* stop = buffer.data() + end;
        const uint8_t* found = std::search(begin, stop, marker.begin(), marker.end());
        if (found != stop) {
            pos = static_cast<size_t>(found - buffer.data()) + 1;
            return;
        }
        // The last 7 bytes may be the beginning of the 8-byte marker, so they are kept for the
        // next search.
        pos = end - std::min(Available(), marker.size() - 1);
        if (!Fill(Available() + 1)) {
            pos = end;
            return;
        }
    }
}

void WarcReader::RewindTo(uint64_t point) {
    // A point still in the buffer needs no rewind of the data: with bufferStart 1000 and end 500,
    // point 1200 just sets pos to 200.
    if (point >= bufferStart && point <= bufferStart + end) {
        pos = static_cast<size_t>(point - bufferStart);
        return;
    }
    // Going back into a large gzip member means decompressing it again from its start;
    // beyond a bound the reader goes on from where it is instead, so that many damaged
    // records in one compressed file cannot make it decompress the file again for each.
    if (data.Locate(point).within > kRewindLimit) {
        return;
    }
    data.Rewind(point);
    bufferStart = point;
    pos = end = 0;
}

WarcReader::Event WarcReader::Next() {
    if (inRecord) {
        EndRecord();
    }
    for (;;) {
        while (Fill(1) && (buffer[pos] == '\r' || buffer[pos] == '\n')) {
            ++pos;
        }
        if (Available() == 0) {
            if (data.PendingBreak()) {
                Break broken = *data.PendingBreak();
                data.TakeBreak();
                if (!broken.seenBefore) {
                    Event event = Damaged({broken.offset, 0}, broken.reason);
                    event.damage.gzipMember = true;
                    return event;
                }
                continue;
            }
            // The input's error stays set, so without the flag every further call would report it
            // again and the end would never be returned.
            if (!data.InputError().empty() && !inputErrorReported) {
                inputErrorReported = true;
                return Damaged(data.Locate(Position()), data.InputError());
            }
            return {};
        }
        const uint64_t start = Position();
        const DataPoint where = data.Locate(start);
        RecordHead head;
        head.location = where;
        LineEnd lineEnd = ReadLine(&head.version, headerLimit);
        // A rest as short as "WAR" may be the beginning of a record, so it goes on to the report
        // of a header cut off by the end.
        if (lineEnd == LineEnd::Ended &&
            std::memcmp(buffer.data() + pos, "WARC/", std::min<size_t>(Available(), 5)) != 0) {
            pos = end;
            return Damaged(where, "no WARC record starts here");
        }
        if (lineEnd == LineEnd::Found && head.version.rfind("WARC/", 0) != 0) {
            // ReadLine has taken the line feed that Resync must see before a record on the next
            // line, so the search goes back, but past the first byte, which has already failed.
            RewindTo(start + 1);
            Resync();
            return Damaged(where, "no WARC record starts here");
        }
        size_t used = head.version.size();
        while (lineEnd == LineEnd::Found) {
            std::string line;
            // The limit covers the whole header: with a headerLimit of 100 and 98 bytes used, the
            // next line may have 2. std::min keeps the subtraction from wrapping.
            lineEnd = ReadLine(&line, headerLimit - std::min(used, headerLimit));
            used += line.size() + 2;
            if (lineEnd != LineEnd::Found || line.empty()) {
                break;
            }
            if ((line[0] == ' ' || line[0] == '\t') && !head.fields.empty()) {
                head.fields.back().second += " " + Trimmed(line);
                continue;
            }
            size_t colon = line.find(':');
            if (colon == std::string::npos) {
                // Sends a line without a colon down the same path as a header that is too long: go
                // back, search on and report.
                lineEnd = LineEnd::TooLong;
                break;
            }
            head.fields.emplace_back(Trimmed(line.substr(0, colon)),
                                     Trimmed(line.substr(colon + 1)));
        }
        if (lineEnd == LineEnd::Ended) {
            pos = end; // what is left can be no record
            if (data.PendingBreak()) {
                continue; // the damaged member is the one report for this record
            }
            return Damaged(where, "the file ends inside a record's header");
        }
        if (lineEnd == LineEnd::TooLong) {
            RewindTo(start + 1);
            Resync();
            return Damaged(where, "a record header that cannot be read (a line without a field "
                                  "name, or longer than " +
                                      std::to_string(headerLimit) + " bytes in all)");
        }
        std::optional<uint64_t> length = ParseLength(head.Field("Content-Length"));
        if (!length) {
            Resync();
            return Damaged(where, "a record without a valid Content-Length");
        }
        head.length = *length;
        current = head;
        inRecord = true;
        blockStart = Position();
        blockLeft = *length;
        if (head.version != "WARC/1.0" && head.version != "WARC/1.1") {
            std::string version = head.version.substr(0, 40);
            Ending ending = EndRecord();
            // EndRecord gives neither when a break has spoiled the record; the next round of the
            // loop deals with that break.
            if (!ending.whole && !ending.damage) {
                continue;
            }
            return Damaged(where, ending.damage ? ending.damage->reason
                                                : "a record of " + version +
                                                      ", which this reader does not read");
        }
        Event event;
        event.kind = Event::Kind::Record;
        event.head = std::move(head);
        return event;
    }
}

size_t WarcReader::ReadBlock(uint8_t* out, size_t size) {
    size_t wanted = static_cast<size_t>(std::min<uint64_t>(size, blockLeft));
    size_t copied = 0;
    while (copied < wanted) {
        if (Available() == 0 && wanted - copied >= buffer.size()) {
            size_t got = data.Read(out + copied, wanted - copied);
            // A large read goes straight into the caller's memory and past the buffer, so
            // bufferStart has to follow the data here, or later points would be wrong.
            bufferStart = data.Position();
            pos = end = 0;
            if (got == 0) {
                break;
            }
            copied += got;
            continue;
        }
        if (Available() == 0 && !Fill(1)) {
            break;
        }
        size_t part = std::min(Available(), wanted - copied);
        std::memcpy(out + copied, buffer.data() + pos, part);
        pos += part;
        copied += part;
    }
    blockLeft -= copied;
    return copied;
}

WarcReader::Ending WarcReader::EndRecord() {
    inRecord = false;
    while (blockLeft > 0) {
        if (Available() == 0 && !Fill(1)) {
            if (data.PendingBreak()) {
                return {};
            }
            return {false, Damage{current.location, "the record is cut off: its block lacks " +
                                                        std::to_string(blockLeft) + " of its " +
                                                        std::to_string(current.length) + " bytes"}};
        }
        size_t part = static_cast<size_t>(std::min<uint64_t>(Available(), blockLeft));
        pos += part;
        blockLeft -= part;
    }
    Fill(4);
    // Fewer than four bytes may be left at the end of the data. A lone CR LF, or nothing at all,
    // passes if it matches as far as it goes and no more can be read.
    size_t present = std::min<size_t>(Available(), 4);
    if (std::memcmp(buffer.data() + pos, kTrailer, present) == 0 && (present == 4 || !Fill(4))) {
        // A file or gzip member that ends inside the last record's closing line breaks
        // still holds the whole block.
        pos += present;
        // A gzip member found damaged only at its end (by its check value) holds a record
        // that cannot be trusted: the member's damage is its report.
        Fill(1);
        // The read tried just above is what takes inflate on to the member's check value, so a
        // mismatch shows only now. A break at another offset is not in the member where this
        // record began and does not count against it.
        if (Available() == 0 && data.PendingBreak() &&
            data.PendingBreak()->offset == current.location.offset) {
            return {};
        }
        // Done only for a whole record, since the path below may have to read this block again and
        // needs its gzip member.
        data.Forget(Position());
        return {true, std::nullopt};
    }
    Damage damage{current.location, "the record does not end where its Content-Length (" +
                                        std::to_string(current.length) + ") says"};
    // The byte before the block is the line feed that ends the header; with it, Resync also finds
    // a record that begins right where the block does.
    RewindTo(blockStart - 1);
    Resync();
    return {false, damage};
}

} // namespace qvn::archive
