/*
 * Turns the bytes of a stream into records and back. Parse chooses the header form from the first
 * word, then goes from block to block by their length words and hands each body to ReadBody, which
 * reads it through a Reader confined to that body. Problems are collected in the stream's
 * warnings, and blocks already read supply the values for repeating placements. Serialize sends
 * the same records through a Writer in the same field order, so a change to the order or width of
 * a field on one side needs its match on the other.
 */
#include "apps/format/stream_model.h"

#include <cstdio>
#include <optional>

namespace qvn::format {
namespace {

// The values are passed as long long, so every conversion in a format must be %lld. Unused
// trailing values are ignored, and text beyond 199 characters is cut off.
std::string Describe(const char* format, long long a = 0, long long b = 0, long long c = 0) {
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

// Reads fields in order from [begin, end) of the file; once a field does not fit, every
// later read fails too, so a record can be read straight through and checked once.
class Reader {
public:
    // The end must not lie beyond the bytes, because Byte checks against the end alone. Parse
    // compares the sizes before it makes a Reader or calls ReadBody.
    Reader(std::span<const uint8_t> bytes, size_t begin, size_t end)
        : bytes(bytes), position(begin), end(end) {}

    // A read past the end gives 0 and leaves the position where it is, so callers must ask Failed
    // before they trust a value.
    uint8_t Byte() {
        if (failed || position + 1 > end) {
            failed = true;
            return 0;
        }
        return bytes[position++];
    }
    uint16_t Word() {
        // Two statements fix the order of the reads; within a single expression the two calls
        // could run in either order.
        uint16_t high = Byte();
        uint16_t low = Byte();
        return static_cast<uint16_t>((high << 8) | low);
    }
    int16_t SignedWord() { return static_cast<int16_t>(Word()); }
    // Colour bytes hold the index plus one.
    uint8_t Colour() { return static_cast<uint8_t>(Byte() - 1); }
    // The closing zero byte is consumed but not kept. If the range ends before one is found, the
    // reader fails and the partial text is returned, which ReadObject's false result tells the
    // caller to drop.
    std::string String() {
        std::string text;
        while (!failed) {
            uint8_t c = Byte();
            if (failed || c == 0) {
                break;
            }
            text.push_back(static_cast<char>(c));
        }
        return text;
    }

    bool Failed() const { return failed; }
    size_t Position() const { return position; }

private:
    std::span<const uint8_t> bytes;
    // Both positions count from the start of the file, not of the body, so Position can serve
    // directly as a warning's offset.
    size_t position;
    size_t end;
    bool failed = false;
};

// A count word; one stored from 32768 up reads as negative and counts nothing, as in the
// player. The writer stores the number of records read, so such a count is reported: it
// would not be written back as it was.
int CountWord(Reader& in, const char* what, std::vector<Warning>& warnings) {
    // Taken before the read, so that the warning points at the count word itself.
    const size_t at = in.Position();
    const int count = in.SignedWord();
    // A word cut off after its first byte can also come out negative: 0x80 and then nothing gives
    // 0x8000. That case is left to the warning about records running past the body.
    if (!in.Failed() && count < 0) {
        warnings.push_back({at, "the " + std::string(what) +
                                    Describe(" count %lld is negative and counts nothing", count)});
    }
    // A negative count is returned as it is, since the callers' loops then do not run: a stored
    // 0xFFFE gives -2, and 0 < -2 is false.
    return count;
}

// Reads the 13 bytes common to all objects, then the fields that belong to the type. False means
// that some read failed and the object is incomplete.
bool ReadObject(Reader& in, ObjectRecord& object, std::vector<Warning>& warnings) {
    object.type = in.Byte();
    for (uint8_t& b : object.bounds) {
        b = in.Byte();
    }
    object.fillFore = in.Colour();
    object.fillBack = in.Colour();
    object.penFore = in.Colour();
    object.penBack = in.Colour();
    object.fillPattern = in.Byte();
    object.penPattern = in.Byte();
    object.penSize = in.Byte();
    object.reserved = in.Byte();
    switch (object.type) {
    case static_cast<uint8_t>(ObjectKind::Polygon): {
        int count = CountWord(in, "point", warnings);
        // Checking for failure here keeps a large count in a short body from adding thousands of
        // zero points after the data has run out.
        for (int i = 0; i < count && !in.Failed(); ++i) {
            uint8_t x = in.Byte();
            uint8_t y = in.Byte();
            object.points.emplace_back(x, y);
        }
        break;
    }
    case static_cast<uint8_t>(ObjectKind::RoundRect):
        object.cornerWidth = in.Byte();
        object.cornerHeight = in.Byte();
        break;
    case static_cast<uint8_t>(ObjectKind::Arc):
        object.arcAngle = in.SignedWord();
        object.startAngle = in.SignedWord();
        break;
    case static_cast<uint8_t>(ObjectKind::Text):
        object.textColour = in.Colour();
        object.style = in.Byte();
        object.pointSize = in.Byte();
        object.alignment = static_cast<int8_t>(in.Byte());
        object.font = in.String();
        object.text = in.String();
        break;
    case static_cast<uint8_t>(ObjectKind::Note):
        object.note = in.String();
        break;
    // Lines, ovals, rectangles and types above Note end after the common 13 bytes, so the next
    // object starts right here.
    default:
        break;
    }
    return !in.Failed();
}

struct BlockResult {
    // False when a record ran past the body. Parse then keeps the block with what was read and
    // goes no further.
    bool complete = false;
    size_t structureEnd = 0;
};

// Reads a frame record, then the member count and the members. Placements and members read in full
// before a failure stay in the block; the one being read at that moment is dropped. The previous
// frame's block may be null.
BlockResult ReadBody(std::span<const uint8_t> bytes, size_t begin, size_t end, Form form,
                     const Header& header, const Block* previousFrameBlock, Block& block,
                     std::vector<Warning>& warnings) {
    Reader in(bytes, begin, end);
    bool isLong = form == Form::Long;
    FrameRecord& frame = block.frame;
    frame.number = in.SignedWord();
    frame.placementCount = in.Byte();
    // The JSON form has no place for the count byte of a record without a frame.
    if (frame.number == 0 && frame.placementCount != 0 && !in.Failed()) {
        // The count byte follows the two-byte frame number, hence the offset of 2.
        warnings.push_back({begin + 2, Describe("the record without a frame has a placement "
                                                "count of %lld, which means nothing",
                                                frame.placementCount)});
    }
    // Any number other than 0, even a negative one, is followed by the frame's fields. One out of
    // range is therefore reported but still read, or the member count would be taken from the
    // wrong place.
    if (frame.number != 0) {
        if (frame.number < 1 || frame.number > header.frameCount) {
            warnings.push_back({begin, Describe("frame number %lld lies outside 1 to %lld",
                                                frame.number, header.frameCount)});
        }
        if (isLong) {
            frame.sound = in.SignedWord();
            frame.reserved = in.Byte();
        }
        for (int i = 0; i < frame.placementCount && !in.Failed(); ++i) {
            size_t at = in.Position();
            Placement p;
            uint8_t flag = in.Byte();
            // A zero flag is the whole entry; no other bytes follow it.
            if (flag == 0) {
                p.repeat = true;
                const FrameRecord* previous =
                    previousFrameBlock ? &previousFrameBlock->frame : nullptr;
                // The entry at the same index is copied: the third placement of frame 5 takes the
                // cast and position of the third of frame 4. Since those were filled in when frame
                // 4 was read, a run of repeats carries the values along. Without a source they
                // stay 0.
                if (previous && i < static_cast<int>(previous->placements.size())) {
                    p.cast = previous->placements[i].cast;
                    p.x = previous->placements[i].x;
                    p.y = previous->placements[i].y;
                } else {
                    warnings.push_back(
                        {at, Describe("placement %lld of frame %lld repeats an entry that the "
                                      "frame before it does not have",
                                      i + 1, frame.number)});
                }
            } else {
                // The flag is kept because any nonzero value marks an explicit entry, and the
                // writer must give back the same one.
                p.explicitFlag = flag;
                p.reserved = in.Byte();
                p.cast = in.SignedWord();
                p.x = in.SignedWord();
                p.y = in.SignedWord();
                p.mode = in.Byte();
                if (isLong) {
                    p.reservedWord = in.Word();
                }
                // After a failed read the cast may be a made-up 0, which must not bring a second,
                // misleading warning.
                if (!in.Failed() && (p.cast < 1 || p.cast > header.castCount)) {
                    warnings.push_back({at, Describe("placement names cast %lld, outside 1 to %lld",
                                                     p.cast, header.castCount)});
                }
            }
            if (!in.Failed()) {
                frame.placements.push_back(p);
            }
        }
    }
    // The long form counts members and objects in words, the short form in single bytes, so there
    // a count reaches at most 255.
    int memberCount = isLong ? CountWord(in, "member", warnings) : in.Byte();
    for (int m = 0; m < memberCount && !in.Failed(); ++m) {
        size_t at = in.Position();
        CastMemberRecord member;
        member.number = in.SignedWord();
        member.colour = in.Colour();
        int objectCount = isLong ? CountWord(in, "object", warnings) : in.Byte();
        // The stored byte is one less than the size: 0 means 1 and 255 means 256, which is why the
        // record holds an int.
        member.width = in.Byte() + 1;
        member.height = in.Byte() + 1;
        for (int o = 0; o < objectCount && !in.Failed(); ++o) {
            size_t objectAt = in.Position();
            ObjectRecord object;
            // An object of unknown type is reported but still kept, so that it is written back.
            if (ReadObject(in, object, warnings)) {
                if (object.type > static_cast<uint8_t>(ObjectKind::Note)) {
                    warnings.push_back(
                        {objectAt, Describe("object of type %lld has no meaning and draws nothing",
                                            object.type)});
                }
                member.objects.push_back(std::move(object));
            }
        }
        // Leaves before the member is stored, so a member cut short is lost together with the
        // objects already read for it.
        if (in.Failed()) {
            break;
        }
        if (member.number < 1 || member.number > header.castCount) {
            warnings.push_back({at, Describe("cast member number %lld lies outside 1 to %lld",
                                             member.number, header.castCount)});
        }
        block.members.push_back(std::move(member));
    }
    // The one place where running out of data is reported, whichever field it happened in. The
    // warning's offset is that of the body, while the text names the block by its length word two
    // bytes earlier.
    if (in.Failed()) {
        warnings.push_back({begin, Describe("the records of the block starting at %lld run past "
                                            "its body of %lld bytes",
                                            static_cast<long long>(block.offset),
                                            block.bodyLength)});
        return {false, in.Position()};
    }
    // Leftover bytes have no place in the records, and Serialize takes the length from the
    // records, so they would not be written back.
    if (in.Position() < end) {
        warnings.push_back(
            {in.Position(), Describe("the block's records end %lld bytes before its body does",
                                     static_cast<long long>(end - in.Position()))});
    }
    return {true, in.Position()};
}

} // namespace

// Whatever ends the reading, the stream returned holds the blocks stored up to then. If the header
// does not fit, headerComplete stays false and there are no blocks.
Stream Parse(std::span<const uint8_t> bytes, const std::function<bool()>& shouldStop) {
    Stream stream;
    Header& header = stream.header;
    if (bytes.size() < 2) {
        stream.warnings.push_back({0, "the file is too short for a header"});
        return stream;
    }
    uint16_t first = static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
    // The first word is the version in the long form and the width in the short one. It is
    // compared as a signed number: 10000 means long, but 40000 reads as -25536 and so means short.
    header.form = static_cast<int16_t>(first) >= 10000 ? Form::Long : Form::Short;
    // The form must be set by now, since Length gives 20 or 10 bytes depending on it.
    if (bytes.size() < header.Length()) {
        stream.warnings.push_back(
            {0, Describe("the file has %lld bytes, too short for its %lld-byte header",
                         static_cast<long long>(bytes.size()),
                         static_cast<long long>(header.Length()))});
        return stream;
    }
    // Starts again at offset 0, so the word that decided the form is now read as the version or
    // the width.
    Reader in(bytes, 0, header.Length());
    if (header.form == Form::Long) {
        header.version = in.Word();
        header.loop = in.Byte();
        header.hold = in.Byte();
        for (uint8_t& r : header.reserved) {
            r = in.Byte();
        }
    }
    // These ten bytes close the header in both forms, which is why the warnings below count their
    // offsets back from its end: the frame rate is 5 bytes before it, the two counts start 4
    // before it.
    header.width = in.SignedWord();
    header.height = in.SignedWord();
    header.background = in.Colour();
    header.frameRate = in.Byte();
    header.castCount = in.SignedWord();
    header.frameCount = in.SignedWord();
    stream.headerComplete = true;
    if (header.frameRate == 0) {
        stream.warnings.push_back({header.Length() - 5, "the frame rate is 0"});
    }
    if (header.castCount < 0 || header.frameCount < 0) {
        stream.warnings.push_back(
            {header.Length() - 4, Describe("negative counts: %lld cast members, %lld frames",
                                           header.castCount, header.frameCount)});
    }

    size_t position = header.Length();
    // The last block of each frame number, for the repeating placements of the next frame.
    std::vector<int32_t> lastBlockOfFrame(32768, -1);
    while (position < bytes.size()) {
        // Every full pass adds one block, so the question is first asked after 255 blocks and then
        // once every 256.
        if (shouldStop && stream.blocks.size() % 256 == 255 && shouldStop()) {
            stream.stopped = true;
            break;
        }
        if (bytes.size() - position < 2) {
            stream.warnings.push_back({position, "one stray byte after the last block"});
            break;
        }
        Block block;
        block.offset = position;
        block.bodyLength = static_cast<uint16_t>((bytes[position] << 8) | bytes[position + 1]);
        if (block.bodyLength & 0x8000) {
            stream.warnings.push_back(
                {position, Describe("block length %lld has its top bit set; the rest of the file "
                                    "is not read",
                                    block.bodyLength)});
            break;
        }
        size_t bodyBegin = position + 2;
        // The length is compared with what is left rather than added to the position. The check
        // for a stray byte has already made sure that bodyBegin is not past the end, so the
        // subtraction cannot wrap.
        if (block.bodyLength > bytes.size() - bodyBegin) {
            stream.warnings.push_back(
                {position, Describe("the last block needs %lld body bytes but only %lld follow",
                                    block.bodyLength,
                                    static_cast<long long>(bytes.size() - bodyBegin))});
            break;
        }
        size_t bodyEnd = bodyBegin + block.bodyLength;
        // A repeating placement copies from the frame numbered one less.
        const Block* previous = nullptr;
        // The frame number is looked up ahead of ReadBody, which needs the earlier frame's block
        // from the start. A body under two bytes counts as 0 here and then fails in ReadBody.
        int16_t number = static_cast<int16_t>((bodyBegin + 1 < bodyEnd)
                                                  ? ((bytes[bodyBegin] << 8) | bytes[bodyBegin + 1])
                                                  : 0);
        if (number >= 2 && lastBlockOfFrame[static_cast<size_t>(number - 1)] >= 0) {
            // This points into the vector of blocks, so it holds only until the push_back below,
            // which may move them. ReadBody is done with it by then.
            previous = &stream.blocks[static_cast<size_t>(
                lastBlockOfFrame[static_cast<size_t>(number - 1)])];
        }
        BlockResult result = ReadBody(bytes, bodyBegin, bodyEnd, header.form, header, previous,
                                      block, stream.warnings);
        // Must come before the push_back, while the size of the vector is still the index this
        // block will get. If a frame number occurs again, the later block takes over.
        if (block.frame.number > 0) {
            lastBlockOfFrame[static_cast<size_t>(block.frame.number)] =
                static_cast<int32_t>(stream.blocks.size());
        }
        // The JSON form lists frames and members, and has no place for a block of neither.
        if (result.complete && block.frame.number == 0 && block.members.empty()) {
            stream.warnings.push_back({position, "the block holds neither a frame nor a member"});
        }
        stream.blocks.push_back(std::move(block));
        if (!result.complete) {
            break;
        }
        // Moves on by the length word, not by where the records ended, so unused bytes in a body
        // do not shift the next block.
        position = bodyEnd;
    }
    return stream;
}

namespace {

// The counterpart of Reader: words go out high byte first, and values are narrowed to their field
// without a check.
class Writer {
public:
    void Byte(uint8_t b) { bytes.push_back(b); }
    void Word(uint16_t w) {
        bytes.push_back(static_cast<uint8_t>(w >> 8));
        bytes.push_back(static_cast<uint8_t>(w));
    }
    // Index 255 wraps to a stored 0, just as Reader::Colour turns a stored 0 into 255.
    void Colour(uint8_t index) { Byte(static_cast<uint8_t>(index + 1)); }
    void String(const std::string& text) {
        for (char c : text) {
            // A zero inside the text would end the string on reading, and the rest would be taken
            // for the fields after it. Text of a, b, zero, c is therefore written as a, b and the
            // closing zero.
            if (c == '\0') {
                break;
            }
            Byte(static_cast<uint8_t>(c));
        }
        Byte(0);
    }
    std::vector<uint8_t> bytes;
};

// Must write for each type exactly the fields that ReadObject reads, as no object carries a length
// by which a reader could find the next one.
void WriteObject(Writer& out, const ObjectRecord& object) {
    out.Byte(object.type);
    for (uint8_t b : object.bounds) {
        out.Byte(b);
    }
    out.Colour(object.fillFore);
    out.Colour(object.fillBack);
    out.Colour(object.penFore);
    out.Colour(object.penBack);
    out.Byte(object.fillPattern);
    out.Byte(object.penPattern);
    out.Byte(object.penSize);
    out.Byte(object.reserved);
    switch (object.type) {
    case static_cast<uint8_t>(ObjectKind::Polygon):
        out.Word(static_cast<uint16_t>(object.points.size()));
        for (auto [x, y] : object.points) {
            out.Byte(x);
            out.Byte(y);
        }
        break;
    case static_cast<uint8_t>(ObjectKind::RoundRect):
        out.Byte(object.cornerWidth);
        out.Byte(object.cornerHeight);
        break;
    case static_cast<uint8_t>(ObjectKind::Arc):
        out.Word(static_cast<uint16_t>(object.arcAngle));
        out.Word(static_cast<uint16_t>(object.startAngle));
        break;
    case static_cast<uint8_t>(ObjectKind::Text):
        out.Colour(object.textColour);
        out.Byte(object.style);
        out.Byte(object.pointSize);
        out.Byte(static_cast<uint8_t>(object.alignment));
        out.String(object.font);
        out.String(object.text);
        break;
    case static_cast<uint8_t>(ObjectKind::Note):
        out.String(object.note);
        break;
    default:
        break;
    }
}

// The lists must fit their count fields: at most 255 placements, and in the short form at most 255
// members and 255 objects in each.
void WriteBody(Writer& out, const Block& block, Form form) {
    bool isLong = form == Form::Long;
    const FrameRecord& frame = block.frame;
    out.Word(static_cast<uint16_t>(frame.number));
    // Without a frame the count byte is only carried along. With one, the count comes from the
    // list itself, so placementCount need not be updated when placements are added or removed.
    if (frame.number == 0) {
        out.Byte(frame.placementCount);
    } else {
        out.Byte(static_cast<uint8_t>(frame.placements.size()));
        if (isLong) {
            out.Word(static_cast<uint16_t>(frame.sound));
            out.Byte(frame.reserved);
        }
        for (const Placement& p : frame.placements) {
            // The cast and position that reading filled in are not written; the reader copies them
            // again from the frame before.
            if (p.repeat) {
                out.Byte(0);
                continue;
            }
            // A flag of 0 would make the entry read as a repeat, and its remaining bytes as
            // further records, so 1 is written instead.
            out.Byte(p.explicitFlag ? p.explicitFlag : 1);
            out.Byte(p.reserved);
            out.Word(static_cast<uint16_t>(p.cast));
            out.Word(static_cast<uint16_t>(p.x));
            out.Word(static_cast<uint16_t>(p.y));
            out.Byte(p.mode);
            if (isLong) {
                out.Word(p.reservedWord);
            }
        }
    }
    if (isLong) {
        out.Word(static_cast<uint16_t>(block.members.size()));
    } else {
        out.Byte(static_cast<uint8_t>(block.members.size()));
    }
    for (const CastMemberRecord& member : block.members) {
        out.Word(static_cast<uint16_t>(member.number));
        out.Colour(member.colour);
        if (isLong) {
            out.Word(static_cast<uint16_t>(member.objects.size()));
        } else {
            out.Byte(static_cast<uint8_t>(member.objects.size()));
        }
        // Undoes the step in ReadBody: 1 is stored as 0 and 256 as 255.
        out.Byte(static_cast<uint8_t>(member.width - 1));
        out.Byte(static_cast<uint8_t>(member.height - 1));
        for (const ObjectRecord& object : member.objects) {
            WriteObject(out, object);
        }
    }
}

} // namespace

// The offset and bodyLength of a block are not used, and the header's cast and frame counts are
// written as they stand, not counted from the blocks.
std::vector<uint8_t> Serialize(const Stream& stream) {
    Writer out;
    const Header& header = stream.header;
    if (header.form == Form::Long) {
        // The version is what marks the long form. A value outside 10000 to 32767 would make Parse
        // take the file for the short form, so 10000 replaces it.
        out.Word(header.version >= 10000 && header.version <= 32767 ? header.version : 10000);
        out.Byte(header.loop);
        out.Byte(header.hold);
        for (uint8_t r : header.reserved) {
            out.Byte(r);
        }
    }
    out.Word(static_cast<uint16_t>(header.width));
    out.Word(static_cast<uint16_t>(header.height));
    out.Colour(header.background);
    out.Byte(header.frameRate);
    out.Word(static_cast<uint16_t>(header.castCount));
    out.Word(static_cast<uint16_t>(header.frameCount));
    for (const Block& block : stream.blocks) {
        // The body is built separately because its length word goes first and is known only once
        // the body is complete.
        Writer body;
        WriteBody(body, block, header.form);
        out.Word(static_cast<uint16_t>(body.bytes.size()));
        out.bytes.insert(out.bytes.end(), body.bytes.begin(), body.bytes.end());
    }
    // The move is spelled out because a member of a local object would otherwise be copied on
    // return.
    return std::move(out.bytes);
}

} // namespace qvn::format
