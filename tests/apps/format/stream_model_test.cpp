/*
 * Tests how animation streams are read and written, as bytes and as JSON. Parse turns bytes into a
 * Stream and lists what it finds wrong as warnings with byte offsets; Serialize turns a Stream
 * back into bytes, which must match the original exactly. FromJson gives either a Stream or a
 * JsonError with the path of the bad value, so a test checks which one it holds before taking it
 * out. The example arrays are shared between tests, and the damage cases depend on the exact
 * position of their bytes.
 */
#include "apps/format/stream_json.h"
#include "apps/format/stream_model.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

using qvn::format::Form;
using qvn::format::FromJson;
using qvn::format::Parse;
using qvn::format::Serialize;
using qvn::format::Stream;
using qvn::format::ToJson;

// One frame placing one 16 x 16 member holding one rectangle at (8, 4) on 64 x 48.
const std::vector<uint8_t> kShortExample = {
    0x00, 0x40, 0x00, 0x30, 0x01, 0x0A, 0x00, 0x01, 0x00, 0x01, // header
    0x00, 0x20,                                                 // body length 32
    0x00, 0x01, 0x01,                                           // frame 1, one placement
    0x01, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x04, 0x00,       // cast 1 at (8, 4)
    0x01,                                                       // one member
    0x00, 0x01, 0x01, 0x01, 0x0F, 0x0F,                         // cast 1, 16 x 16
    0x03, 0x00, 0x00, 0x0F, 0x0F, 0x01, 0x02, 0x03, 0x04, 0x0C, 0xFF, 0x01, 0x00};

// The same picture in the long form: ten more bytes come before the header, and the member count
// (offset 39) and object count (offset 44) take two bytes each. The body length of 39 covers
// offsets 22 to 60, so adding or removing a body byte means changing it too, along with the
// indexes used in ReportsDamageWithOffsets.
const std::vector<uint8_t> kLongExample = {
    0x27, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x40, 0x00, 0x30, 0x01, 0x0A, 0x00, 0x01, 0x00, 0x01, // header
    0x00, 0x27,                                                 // body length 39
    0x00, 0x01, 0x01, 0x00, 0x00, 0x00,                         // frame 1, sound 0
    0x01, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x04, 0x00, 0x00, 0x00,
    0x00, 0x01,                         // one member
    0x00, 0x01, 0x01, 0x00, 0x01, 0x0F, 0x0F, // cast 1, one object, 16 x 16
    0x03, 0x00, 0x00, 0x0F, 0x0F, 0x01, 0x02, 0x03, 0x04, 0x0C, 0xFF, 0x01, 0x00};

TEST(StreamModel, ReadsBothFormsOfTheExample) {
    // Looping over pointers rather than copies lets the address tell which form to expect.
    for (const auto* bytes : {&kShortExample, &kLongExample}) {
        Stream s = Parse(*bytes);
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(s.warnings.empty()) << s.warnings.front().message;
        EXPECT_EQ(s.header.form, bytes == &kLongExample ? Form::Long : Form::Short);
        EXPECT_EQ(s.header.width, 64);
        EXPECT_EQ(s.header.height, 48);
        EXPECT_EQ(s.header.background, 0);
        EXPECT_EQ(s.header.frameRate, 10);
        ASSERT_EQ(s.blocks.size(), 1u);
        const auto& block = s.blocks[0];
        ASSERT_EQ(block.frame.placements.size(), 1u);
        EXPECT_EQ(block.frame.placements[0].cast, 1);
        EXPECT_EQ(block.frame.placements[0].x, 8);
        EXPECT_EQ(block.frame.placements[0].y, 4);
        ASSERT_EQ(block.members.size(), 1u);
        // The size byte is 0x0F: a member's width is stored less one.
        EXPECT_EQ(block.members[0].width, 16);
        ASSERT_EQ(block.members[0].objects.size(), 1u);
        const auto& rect = block.members[0].objects[0];
        EXPECT_EQ(rect.type, 3);
        EXPECT_EQ(rect.fillFore, 0);
        EXPECT_EQ(rect.penBack, 3);
        EXPECT_EQ(rect.fillPattern, 12);
        EXPECT_EQ(rect.penPattern, 255);
        EXPECT_EQ(Serialize(s), *bytes);
    }
}

// A header-only file with a negative width: read without warnings, so it packs back too.
const std::vector<uint8_t> kNegativeWidth = {0xBE, 0x00, 0x03, 0x00, 0x28,
                                             0x01, 0x0A, 0x03, 0x01, 0xFF};

TEST(StreamModel, JsonRoundTripGivesTheSameBytes) {
    for (const auto* bytes : {&kShortExample, &kLongExample, &kNegativeWidth}) {
        auto json = ToJson(Parse(*bytes));
        // The JSON goes through its text and back, so that whatever text cannot carry would show
        // up as a difference in the bytes.
        auto back = FromJson(nlohmann::ordered_json::parse(json.dump()));
        // Reached only on failure, when the variant holds its second alternative; otherwise
        // std::get<1> would throw.
        ASSERT_TRUE(std::holds_alternative<Stream>(back)) << std::get<1>(back).message;
        EXPECT_EQ(Serialize(std::get<Stream>(back)), *bytes);
    }
}

// Each case damages a copy of an example and names the offset and some words of the first warning.
// Offsets count from the start of the file, not of the block.
TEST(StreamModel, ReportsDamageWithOffsets) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t offset;
        const char* words;
    };
    // 41 of the 44 bytes remain. Header and length field take 12 of them, which leaves 29 for a
    // body that claims 32.
    std::vector<uint8_t> truncated(kShortExample.begin(), kShortExample.end() - 3);
    std::vector<uint8_t> topBit = kShortExample;
    topBit[10] = 0x80;
    std::vector<uint8_t> badCast = kShortExample;
    // Index 18 is the low byte of the cast number, but the warning points at 15, where the
    // placement begins.
    badCast[18] = 0x05;
    std::vector<uint8_t> shortBody = kShortExample;
    shortBody[11] = 0x1E; // body length 30: the object's last two bytes fall outside
    // Counts stored from 32768 up count nothing in the player, and could not be written
    // back as they are: the member and object counts of the long form, a polygon's points.
    std::vector<uint8_t> negativeMembers = kLongExample;
    // The count becomes 0x9901, which is 39169 unsigned and 39169 - 65536 = -26367 signed.
    negativeMembers[39] = 0x99;
    std::vector<uint8_t> negativeObjects = kLongExample;
    negativeObjects[44] = 0x80;
    std::vector<uint8_t> negativePoints = kShortExample;
    // The body must grow from 32 to 34 bytes along with the two appended below; otherwise the
    // point count at offset 44 would lie outside it and another warning would come first.
    negativePoints[11] = 0x22; // body length 34: room for the point count
    negativePoints[31] = 0x00; // the rectangle becomes a polygon
    negativePoints.insert(negativePoints.end(), {0xFF, 0xFE});
    // What the JSON form cannot carry: a block of neither a frame nor a member, and the
    // count byte of a record without a frame.
    std::vector<uint8_t> emptyBlock = kShortExample;
    // A second block after the 44 bytes of the example: length 4 at offset 44, frame number 0 at
    // 46, then no placements and no members. The warning names the start of the block.
    emptyBlock.insert(emptyBlock.end(), {0x00, 0x04, 0x00, 0x00, 0x00, 0x00});
    std::vector<uint8_t> countWithoutFrame = kShortExample;
    // The same block with a placement count of 3 at offset 48, which is where this warning points.
    countWithoutFrame.insert(countWithoutFrame.end(), {0x00, 0x04, 0x00, 0x00, 0x03, 0x00});
    const Case cases[] = {
        {"truncated", truncated, 10, "needs 32 body bytes but only 29"},
        {"top bit", topBit, 10, "top bit set"},
        {"cast out of range", badCast, 15, "cast 5, outside 1 to 1"},
        {"records past body", shortBody, 12, "run past its body"},
        {"short header", {0x00, 0x40, 0x00}, 0, "too short for its 10-byte header"},
        {"negative member count", negativeMembers, 39, "member count -26367 is negative"},
        {"negative object count", negativeObjects, 44, "object count -32767 is negative"},
        {"negative point count", negativePoints, 44, "point count -2 is negative"},
        {"empty block", emptyBlock, 44, "neither a frame nor a member"},
        {"count without a frame", countWithoutFrame, 48, "placement count of 3, which means"},
    };
    for (const Case& c : cases) {
        Stream s = Parse(c.bytes);
        ASSERT_FALSE(s.warnings.empty()) << c.name;
        // Only the first warning is compared, so a change in the order of Parse's checks can fail
        // a case even if the expected warning still appears.
        EXPECT_EQ(s.warnings[0].offset, c.offset) << c.name;
        EXPECT_NE(s.warnings[0].message.find(c.words), std::string::npos)
            << c.name << ": " << s.warnings[0].message;
    }
}

TEST(StreamModel, RepeatingPlacementCopiesThePreviousFrame) {
    auto json = nlohmann::ordered_json::parse(R"({
        "form": "short", "width": 32, "height": 32, "frameRate": 10,
        "frames": [
            {"number": 1, "placements": [{"cast": 1, "x": 3, "y": 4}]},
            {"number": 2, "placements": [{"repeat": true}]}
        ],
        "cast": [{"number": 1, "width": 8, "height": 8,
                  "objects": [{"kind": "oval", "bounds": [0, 0, 8, 8]}]}]
    })");
    auto built = FromJson(json);
    ASSERT_TRUE(std::holds_alternative<Stream>(built));
    // Writing and parsing again makes the checks below look at what Parse fills in for a repeating
    // placement, not at what FromJson built.
    Stream s = Parse(Serialize(std::get<Stream>(built)));
    EXPECT_TRUE(s.warnings.empty());
    ASSERT_EQ(s.blocks.size(), 2u);
    EXPECT_EQ(s.header.frameCount, 2);
    EXPECT_EQ(s.blocks[0].members.size(), 1u); // the member travels with its first frame
    const auto& repeated = s.blocks[1].frame.placements.at(0);
    EXPECT_TRUE(repeated.repeat);
    EXPECT_EQ(repeated.cast, 1);
    EXPECT_EQ(repeated.x, 3);
    EXPECT_EQ(repeated.y, 4);
}

TEST(StreamModel, JsonErrorsNameThePath) {
    struct Case {
        const char* json;
        const char* path;
    };
    // Each document has one fault. A width of 10000 is 0x2710, the two bytes that open
    // kLongExample, so a short header of that width would begin like a long one. 2^64 - 1 wrapped
    // into a signed number would be -1, and negative widths as such are accepted, as
    // kNegativeWidth shows. A member's width of 300 does not fit its one byte, which holds at most
    // 256 when stored less one. List positions in a path count from 0, so the faulty second point
    // is /points/1.
    const Case cases[] = {
        {R"({"width": 10, "height": 10})", "/frameRate"},
        {R"({"width": 10000, "height": 10, "frameRate": 1})", "/width"},
        // Numbers past the signed 64-bit range do not wrap into it.
        {R"({"width": 18446744073709551615, "height": 10, "frameRate": 1})", "/width"},
        {R"({"width": 10, "height": 9223372036854775808, "frameRate": 1})", "/height"},
        {R"({"width": 10, "height": 10, "frameRate": 1, "loop": true})", "/loop"},
        {R"({"width": 10, "height": 10, "frameRate": 1,
             "cast": [{"number": 1, "width": 300, "height": 1, "objects": []}]})",
         "/cast/0/width"},
        {R"({"width": 10, "height": 10, "frameRate": 1,
             "cast": [{"number": 1, "width": 3, "height": 1,
                       "objects": [{"kind": "star", "bounds": [0, 0, 1, 1]}]}]})",
         "/cast/0/objects/0/kind"},
        {R"({"form": "long", "width": 10, "height": 10, "frameRate": 1,
             "cast": [{"number": 1, "width": 3, "height": 1,
                       "objects": [{"kind": "polygon", "bounds": [0, 0, 1, 1],
                                    "points": [[1, 2], [3]]}]}]})",
         "/cast/0/objects/0/points/1"},
    };
    for (const Case& c : cases) {
        auto result = FromJson(nlohmann::ordered_json::parse(c.json));
        ASSERT_TRUE(std::holds_alternative<qvn::format::JsonError>(result)) << c.json;
        EXPECT_EQ(std::get<qvn::format::JsonError>(result).path, c.path) << c.json;
    }
}

} // namespace
