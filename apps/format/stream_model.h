// The structure of a qvn file as the inspector and the packer see it: every record with
// every byte it holds, in stream order, plus the problems found while reading it. It is
// read the way the player reads it (blocks by their length words, records by their
// structure), so that what the inspector reports is what the player decodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace qvn::format {

enum class Form { Short, Long };

struct Header {
    Form form = Form::Short;
    uint16_t version = 0;
    uint8_t loop = 0;
    uint8_t hold = 0;
    uint8_t reserved[6] = {}; // long form: offsets 4..9
    int16_t width = 0;
    int16_t height = 0;
    uint8_t background = 0; // colour index (the stored byte minus one)
    uint8_t frameRate = 0;
    int16_t castCount = 0;
    int16_t frameCount = 0;

    size_t Length() const { return form == Form::Long ? 20 : 10; }
};

struct Placement {
    bool repeat = false;       // a one-byte entry that copies the previous frame's entry
    uint8_t explicitFlag = 1;  // the nonzero flag byte of an explicit entry
    uint8_t reserved = 0;
    int16_t cast = 0;
    int16_t x = 0;
    int16_t y = 0;
    uint8_t mode = 0;
    uint16_t reservedWord = 0; // long form only
};

struct FrameRecord {
    int16_t number = 0;          // 0: the block carries no frame
    uint8_t placementCount = 0;  // for frame 0 the count byte is kept but means nothing
    int16_t sound = 0;           // long form only
    uint8_t reserved = 0;        // long form only
    std::vector<Placement> placements;
};

enum class ObjectKind : uint8_t {
    Polygon = 0,
    Line = 1,
    Oval = 2,
    Rect = 3,
    RoundRect = 4,
    Arc = 5,
    Text = 6,
    Note = 7, // a string that builds no object
};

struct ObjectRecord {
    uint8_t type = 0; // kinds 8 to 255 carry nothing and build nothing
    uint8_t bounds[4] = {};
    uint8_t fillFore = 0; // colour indices: the stored bytes minus one
    uint8_t fillBack = 0;
    uint8_t penFore = 0;
    uint8_t penBack = 0;
    uint8_t fillPattern = 255;
    uint8_t penPattern = 255;
    uint8_t penSize = 0;
    uint8_t reserved = 0;
    // Polygon
    std::vector<std::pair<uint8_t, uint8_t>> points;
    // RoundRect
    uint8_t cornerWidth = 0;
    uint8_t cornerHeight = 0;
    // Arc, in the stream's order: extent first, then start
    int16_t arcAngle = 0;
    int16_t startAngle = 0;
    // Text
    uint8_t textColour = 0;
    uint8_t style = 0;
    uint8_t pointSize = 0;
    int8_t alignment = 0;
    std::string font;
    std::string text;
    // Note
    std::string note;
};

struct CastMemberRecord {
    int16_t number = 0;
    uint8_t colour = 0; // colour index; nothing draws with it
    int width = 1;      // 1 to 256
    int height = 1;
    std::vector<ObjectRecord> objects;
};

struct Block {
    size_t offset = 0; // of the length word, from the start of the file
    uint16_t bodyLength = 0;
    FrameRecord frame;
    std::vector<CastMemberRecord> members;
};

struct Warning {
    size_t offset = 0;
    std::string message;
};

struct Stream {
    Header header;
    std::vector<Block> blocks;
    std::vector<Warning> warnings;
    bool headerComplete = false;
    // Reading was given up on request before the end (the caller's time limit).
    bool stopped = false;
};

// Reads a whole file. Never fails: whatever cannot be read is reported as a warning with
// its byte offset, and reading stops where the structure can no longer be followed, or
// when shouldStop (asked now and then between blocks) says so.
Stream Parse(std::span<const uint8_t> bytes, const std::function<bool()>& shouldStop = {});

// Writes the stream back: the exact bytes of a file that Parse read without warnings.
// Block lengths are recomputed from the records.
std::vector<uint8_t> Serialize(const Stream& stream);

} // namespace qvn::format
