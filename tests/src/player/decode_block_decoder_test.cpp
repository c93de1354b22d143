// Block decoding straight into tables: layouts of both forms, every record kind, and the
// damaged and unusual records the decoder must take without reading outside a body.
#include "src/cast/arc_cast.h"
#include "src/cast/arc_point.h"
#include "src/cast/rect_cast.h"
#include "src/stream/block_decoder.h"
#include "tests/src/player/decode_tables.h"
#include "tests/src/player/failing_allocation.h"
#include "tests/src/player/stream_builder.h"
#include "tests/src/player/table_dump.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace testing_stream;

// The blocks follow one another with nothing between them, since what Build() gives already starts
// with the block's own length word.
Bytes Blocks(std::initializer_list<BlockBuilder> blocks) {
    Bytes out;
    for (const BlockBuilder& block : blocks) {
        // Built once into a local because begin() and end() must belong to the same vector; two
        // calls of Build() would give iterators into two different temporaries.
        Bytes bytes = block.Build();
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

// Frames a body that was made or altered by hand. The length word is taken from the body as it now
// is, so a shortened body still forms a well-framed block and the damage lies inside it, not in
// where the next block starts.
Bytes Block(const Bytes& body) {
    Bytes out;
    PutWord(out, static_cast<int>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The dump does not tell the two forms apart, so one text serves the short and the long test. The
// size, bounds, colours and patterns are what Member(1) and Rect({}) write by default.
const std::string SmallRecords = "frame 1 sound 0 placements 1: 1@8,4\n"
                                 "member 1 16x16 objects 1\n"
                                 "    kind 3 bounds 0,0,15,15 fill 0/1 pen 2/3 patterns 12/255 "
                                 "size 1\n";

TEST(BlockDecoder, SmallShortStreamGivesOneFrameAndOneRectangleMember) {
    const Bytes stream = SmallShortStream();
    DecodeTables tables(1, 1, Form::Short);
    // The first 10 bytes are the stream header, which is not part of a run of blocks. The position
    // counts from the start of the run, so 34 is the whole block: a length word of 2 bytes and a
    // body of 32.
    RunResult result = tables.Decode(Bytes(stream.begin() + 10, stream.end()));
    EXPECT_EQ(result.end, RunEnd::Complete);
    EXPECT_EQ(result.position, 34);
    EXPECT_EQ(DumpRecords(tables), SmallRecords);
    ASSERT_NE(tables.CastAt(1), nullptr);
    EXPECT_NE(dynamic_cast<const RectCast*>(tables.CastAt(1)->Object(0)), nullptr);
}

TEST(BlockDecoder, LongFormOfTheSameContentGivesTheSameRecords) {
    Bytes block = BlockBuilder(Form::Long).Frame(1).Place(1, 8, 4).Member(1).Rect({}).Build();
    // The same content takes 34 bytes in the short form. The seven extra bytes include the two of
    // the sound number, which Frame(1) leaves at 0.
    ASSERT_EQ(block.size(), 41u);
    DecodeTables tables(1, 1, Form::Long);
    RunResult result = tables.Decode(block);
    EXPECT_EQ(result.end, RunEnd::Complete);
    EXPECT_EQ(DumpRecords(tables), SmallRecords);
}

TEST(BlockDecoder, LongFormCarriesTheSoundNumberAndShortFormNone) {
    for (Form form : {Form::Short, Form::Long}) {
        DecodeTables tables(1, 1, form);
        tables.Decode(BlockBuilder(form).Frame(1, 0xFFFF).Build());
        ASSERT_NE(tables.FrameAt(1), nullptr);
        // The word 0xFFFF is read as a signed 16-bit value, hence -1. The short form has no room
        // for a sound number, so its frames get a plain 0.
        EXPECT_EQ(tables.FrameAt(1)->soundNumber, form == Form::Long ? -1 : 0);
        EXPECT_EQ(tables.FrameAt(1)->placementCount, 0);
        // A frame without placements has a null array, so code that walks the placements must go
        // by placementCount and not by the pointer.
        EXPECT_EQ(tables.FrameAt(1)->placements, nullptr);
    }
}

TEST(BlockDecoder, EveryShapeKindReachesItsConstructorWithItsData) {
    for (Form form : {Form::Short, Form::Long}) {
        // In order: bounds, fill colours, pen colours, patterns, size. The values within each
        // group differ, so two swapped fields would show in the dump.
        ObjectFields f{2, 3, 40, 30, 5, 6, 7, 8, 17, 12, 2};
        DecodeTables tables(0, 1, form);
        // The polygon comes first because its length depends on its point count: a wrong end would
        // spoil the five records after it. Its last point, 255,200, shows that coordinates are
        // unsigned; as signed bytes they would come out as -1,-56.
        RunResult result = tables.Decode(BlockBuilder(form)
                                             .Member(1, 64, 48)
                                             .Polygon(f, {{1, 2}, {30, 4}, {255, 200}})
                                             .Line(f)
                                             .Oval(f)
                                             .Rect(f)
                                             .RoundRect(f, 9, 11)
                                             .Arc(f, 90, 0)
                                             .Build());
        EXPECT_EQ(result.end, RunEnd::Complete);
        const std::string common = "bounds 2,3,40,30 fill 5/6 pen 7/8 patterns 17/12 size 2";
        const win::RECT bounds{2, 3, 40, 30};
        // Arc(f, 90, 0) must give an arc that starts at the point for angle 0 and ends at the
        // point for angle 90. Both are worked out with ArcPointForAngle, so this test checks which
        // angle goes where and not the geometry itself.
        const win::POINT start = ArcPointForAngle(bounds, 0);
        const win::POINT end = ArcPointForAngle(bounds, 90);
        const std::string expected = "member 1 64x48 objects 6\n"
                                     "    kind 0 " +
                                     common +
                                     " points 1,2 30,4 255,200\n"
                                     "    kind 1 " +
                                     common +
                                     "\n"
                                     "    kind 2 " +
                                     common +
                                     "\n"
                                     "    kind 3 " +
                                     common +
                                     "\n"
                                     "    kind 4 " +
                                     common +
                                     " corner 9x11\n"
                                     "    kind 5 " +
                                     common + " arc " + std::to_string(start.x) + ',' +
                                     std::to_string(start.y) + " to " + std::to_string(end.x) +
                                     ',' + std::to_string(end.y) + "\n";
        EXPECT_EQ(DumpRecords(tables), expected);
    }
}

TEST(BlockDecoder, ColourBytesAreIndexPlusOneModulo256) {
    // Stored bytes 0 and 1 are the indices 255 and 0.
    Bytes record{3, 0, 0, 9, 9, 0, 1, 0xFF, 0x80, 0, 255, 0, 0};
    DecodeTables tables(0, 1, Form::Short);
    // The record is given as raw bytes so that the builder's own encoding of colours cannot hide a
    // matching mistake in the decoder.
    tables.Decode(BlockBuilder(Form::Short).Member(1).RawObject(record).Build());
    ASSERT_NE(tables.CastAt(1), nullptr);
    const CastObject* object = tables.CastAt(1)->Object(0);
    ASSERT_NE(object, nullptr);
    // One is taken off the stored byte and the result wraps within a byte: 0 gives 255, 1 gives 0,
    // 0xFF gives 254 and 0x80 gives 127.
    EXPECT_EQ(object->FillFore(), 255u);
    EXPECT_EQ(object->FillBack(), 0u);
    EXPECT_EQ(object->PenFore(), 254u);
    EXPECT_EQ(object->PenBack(), 127u);
}

TEST(BlockDecoder, TextRecordsGiveTextCastsWithTheirStrings) {
    DecodeTables tables(0, 1, Form::Long);
    ObjectFields f{0, 0, 100, 40, 0, 0, 255, 255, 255, 255, 0};
    RunResult result = tables.Decode(BlockBuilder(Form::Long)
                                         .Member(1, 100, 40)
                                         .Text(f, 255, 5, 12, -1, "Arial", "abc\rdef")
                                         .Rect(f)
                                         .Build());
    EXPECT_EQ(result.end, RunEnd::Complete);
    ASSERT_NE(tables.CastAt(1), nullptr);
    ASSERT_EQ(tables.CastAt(1)->ObjectCount(), 2);
    auto* text = dynamic_cast<const TextCast*>(tables.CastAt(1)->Object(0));
    ASSERT_NE(text, nullptr);
    // A lone carriage return in the record becomes a carriage return and line feed. Seven stored
    // characters turn into eight here, so the stored length alone is not enough to size the
    // result.
    EXPECT_STREQ(text->Text(), "abc\r\ndef");
    EXPECT_EQ(text->TextColour(), 255);
    EXPECT_EQ(text->Alignment(), -1);
    // The length of a text record depends on its two strings, so the rectangle is found only if
    // the text was read to its exact end.
    EXPECT_NE(tables.CastAt(1)->Object(1), nullptr);
}

TEST(BlockDecoder, RepeatingEntriesCopyThePreviousFrameOrStayEmpty) {
    DecodeTables tables(4, 0, Form::Short);
    // A repeat goes by position in the list, not by member number: the second entry of frame 2
    // takes 7@10,20 from the second entry of frame 1, although the entry before it places member
    // 3.
    tables.Decode(Blocks({
        BlockBuilder(Form::Short).Frame(1).Repeat().Place(7, 10, 20),
        BlockBuilder(Form::Short).Frame(2).Place(3, -1, -2).Repeat().Repeat(),
        BlockBuilder(Form::Short).Frame(3).Repeat().Repeat().Repeat(),
    }));
    EXPECT_EQ(DumpRecords(tables),
              // Frame 1 has no frame before it; frame 2's third entry has none at its
              // position in frame 1; frame 3 copies frame 2 as decoded, copies included.
              "frame 1 sound 0 placements 2: 0@0,0 7@10,20\n"
              "frame 2 sound 0 placements 3: 3@-1,-2 7@10,20 0@0,0\n"
              "frame 3 sound 0 placements 3: 3@-1,-2 7@10,20 0@0,0\n");

    // A previous frame released by playback leaves nothing to copy.
    tables.ReleaseFrame(3);
    // Frame 2 is still in its table entry, yet the result is 0@0,0: the copy looks at the frame
    // directly before and does not search further back.
    tables.Decode(BlockBuilder(Form::Short).Frame(4).Repeat().Build());
    EXPECT_EQ(DumpFrame(*tables.FrameAt(4)), "sound 0 placements 1: 0@0,0");
}

TEST(BlockDecoder, FrameNumberZeroCarriesOnlyMembersInBothForms) {
    // Bytes 0 and 1 of the body are the frame number and byte 2 is the count. Taken at its word,
    // 0xEE would mean 238 placements, which would run past the end of this small body and lose
    // member 1.
    for (Form form : {Form::Short, Form::Long}) {
        Bytes body = BlockBuilder(form).Member(1).Rect({}).Body();
        // Only the count byte follows frame number 0, whatever it holds; then the members.
        body[2] = 0xEE;
        DecodeTables tables(1, 1, form);
        RunResult result = tables.Decode(Block(body));
        EXPECT_EQ(result.end, RunEnd::Complete);
        EXPECT_EQ(tables.FrameAt(1), nullptr);
        EXPECT_NE(tables.CastAt(1), nullptr);
    }
}

TEST(BlockDecoder, FramesNumberedOutsideTheTableAreDroppedAndTheirMembersKept) {
    // With a table of one frame, 2 is the first number past the end. 0x8000 and 0xFFFF turn
    // negative as signed words, so a check against the upper end alone would let them through.
    for (int number : {2, 3, 0x7FFF, 0x8000, 0xFFFF}) {
        for (Form form : {Form::Short, Form::Long}) {
            DecodeTables tables(1, 1, form);
            RunResult result = tables.Decode(BlockBuilder(form)
                                                 .Frame(number)
                                                 .Place(1, 0, 0)
                                                 .Repeat()
                                                 .Member(1)
                                                 .Oval({})
                                                 .Build());
            EXPECT_EQ(result.end, RunEnd::Complete) << number;
            EXPECT_EQ(tables.FrameAt(1), nullptr) << number;
            // The placements of a dropped frame must still be read over, because the members start
            // where the placements end.
            EXPECT_NE(tables.CastAt(1), nullptr) << number;
        }
    }
}

TEST(BlockDecoder, MembersNumberedOutsideTheTableAreReadOverAndDropped) {
    // Numbering starts at 1, so 0 is as far outside a table of two as 3 is.
    for (int number : {0, 3, 0x8000, 0xFFFF}) {
        DecodeTables tables(1, 2, Form::Long);
        // The dropped member holds a polygon, a text and a type 7 record, whose lengths depend on
        // their content. They have to be walked to their exact ends, or member 2 would be read
        // from the wrong byte.
        RunResult result = tables.Decode(BlockBuilder(Form::Long)
                                             .Frame(1)
                                             .Member(number)
                                             .Polygon({}, {{1, 1}, {2, 2}})
                                             .Text({}, 0, 0, 10, 0, "Arial", "x")
                                             .Skipped(7, "seven")
                                             .Member(2)
                                             .Line({})
                                             .Build());
        EXPECT_EQ(result.end, RunEnd::Complete) << number;
        EXPECT_EQ(tables.CastAt(1), nullptr) << number;
        ASSERT_NE(tables.CastAt(2), nullptr) << number;
        EXPECT_EQ(tables.CastAt(2)->ObjectCount(), 1);
        EXPECT_NE(tables.FrameAt(1), nullptr);
    }
}

TEST(BlockDecoder, RecordsOfType7AndAboveLeaveEmptySlotsAndTheRestOfTheRun) {
    // 127 and 128 lie on either side of the sign bit. As a signed byte, 128 would be -128 and
    // would pass a test for types below 7.
    for (int type : {7, 8, 100, 127, 128, 200, 255}) {
        DecodeTables tables(1, 2, Form::Short);
        FailingAllocation counting;
        RunResult result = tables.Decode(Blocks({
            BlockBuilder(Form::Short).Member(1).Rect({}).Skipped(type, "note").Oval({}),
            BlockBuilder(Form::Short).Frame(1).Place(1, 0, 0).Member(2).Line({}),
        }));
        EXPECT_EQ(result.end, RunEnd::Complete) << type;
        ASSERT_NE(tables.CastAt(1), nullptr) << type;
        // A skipped record keeps its slot, so the count stays 3 and the oval stays at index 2.
        // Code that walks the objects must therefore accept null inside the count.
        ASSERT_EQ(tables.CastAt(1)->ObjectCount(), 3) << type;
        EXPECT_NE(tables.CastAt(1)->Object(0), nullptr);
        EXPECT_EQ(tables.CastAt(1)->Object(1), nullptr);
        EXPECT_NE(tables.CastAt(1)->Object(2), nullptr);
        EXPECT_NE(tables.CastAt(2), nullptr);
        EXPECT_NE(tables.FrameAt(1), nullptr);
    }
}

TEST(BlockDecoder, StructureRunningPastTheBodyDropsTheRecordNotTheNextBlock) {
    struct Case {
        const char* name;
        Bytes body;
    };
    Bytes fullFrame = BlockBuilder(Form::Short).Frame(1).Place(1, 1, 1).Place(1, 2, 2).Body();
    Bytes fullMember = BlockBuilder(Form::Short).Member(1).Rect({}).Oval({}).Body();
    Bytes type7 = BlockBuilder(Form::Short).Member(1).Skipped(7, "abc").Body();
    Bytes polygon = BlockBuilder(Form::Short).Member(1).Polygon({}, {{1, 1}, {2, 2}}).Body();
    Bytes text = BlockBuilder(Form::Short).Member(1).Text({}, 0, 0, 10, 0, "Arial", "hi").Body();
    std::vector<Case> cases;
    // Each body cut short at every length leaves its last record incomplete. (The frame's
    // body ends with the member count, whose loss leaves the frame record whole.)
    for (size_t cut = 0; cut + 1 < fullFrame.size(); ++cut) {
        cases.push_back({"frame", Bytes(fullFrame.begin(), fullFrame.begin() + cut)});
    }
    for (const Bytes* full : {&fullMember, &type7, &polygon, &text}) {
        // Frame number 0 and its count byte take the first three bytes. From there on the cut
        // falls among the members, and the shortest body lacks even the member count.
        for (size_t cut = 3; cut < full->size(); ++cut) {
            cases.push_back({"member", Bytes(full->begin(), full->begin() + cut)});
        }
    }
    for (const Case& c : cases) {
        DecodeTables tables(2, 2, Form::Short);
        // The length word matches the shortened body, so the run itself is undamaged. It must end
        // as Complete, with frame 2 and member 2 decoded from the block that follows.
        Bytes run = Block(c.body);
        Bytes next = BlockBuilder(Form::Short).Frame(2).Member(2).Line({}).Build();
        run.insert(run.end(), next.begin(), next.end());
        RunResult result = tables.Decode(run);
        EXPECT_EQ(result.end, RunEnd::Complete) << c.name << ' ' << c.body.size();
        // Both entries can be checked for every case: the frame bodies hold no members, and the
        // member bodies carry frame number 0.
        EXPECT_EQ(tables.FrameAt(1), nullptr) << c.name << ' ' << c.body.size();
        EXPECT_EQ(tables.CastAt(1), nullptr) << c.name << ' ' << c.body.size();
        EXPECT_NE(tables.FrameAt(2), nullptr) << c.name << ' ' << c.body.size();
        EXPECT_NE(tables.CastAt(2), nullptr) << c.name << ' ' << c.body.size();
    }
}

TEST(BlockDecoder, FrameRecordStaysWhenOnlyTheCastGroupIsMissing) {
    Bytes body = BlockBuilder(Form::Short).Frame(1).Place(1, 1, 1).Body();
    // In the short form the member count is a single byte, the last one of a body without members.
    body.pop_back();
    DecodeTables tables(1, 1, Form::Short);
    EXPECT_EQ(tables.Decode(Block(body)).end, RunEnd::Complete);
    EXPECT_NE(tables.FrameAt(1), nullptr);
}

TEST(BlockDecoder, MembersBeforeAnIncompleteOneInTheSameBodyStay) {
    Bytes body = BlockBuilder(Form::Short).Member(1).Rect({}).Member(2).Oval({}).Oval({}).Body();
    // A shape record like these takes 13 bytes in the short form, so losing 5 cuts into the second
    // oval. Member 2 is then dropped as a whole, although its first oval was complete.
    body.resize(body.size() - 5);
    DecodeTables tables(0, 2, Form::Short);
    tables.Decode(Block(body));
    EXPECT_NE(tables.CastAt(1), nullptr);
    EXPECT_EQ(tables.CastAt(2), nullptr);
}

TEST(BlockDecoder, TheLengthWordAloneDecidesWhereTheNextBlockStarts) {
    Bytes body = BlockBuilder(Form::Short).Frame(1).Place(1, 3, 4).Body();
    // The records end before these three bytes. A decoder that went on from the last record, and
    // not from the length word, would take 0x00 0x05 as a block length of 5 and lose frame 2.
    body.insert(body.end(), {0x00, 0x05, 0xFF});
    Bytes run = Block(body);
    Bytes next = BlockBuilder(Form::Short).Frame(2).Place(1, 5, 6).Build();
    run.insert(run.end(), next.begin(), next.end());
    DecodeTables tables(2, 1, Form::Short);
    RunResult result = tables.Decode(run);
    EXPECT_EQ(result.end, RunEnd::Complete);
    EXPECT_EQ(DumpRecords(tables), "frame 1 sound 0 placements 1: 1@3,4\n"
                                   "frame 2 sound 0 placements 1: 1@5,6\n");
}

TEST(BlockDecoder, BlockLengthWithTheTopBitSetStopsTheRunThere) {
    // 0x8004 would pass for a length of 4 if its top bit were ignored. With a length that cannot
    // be believed there is no way to find the next block, so frame 2 stays undecoded although its
    // bytes are whole.
    for (int length : {0x8000, 0xFFFF, 0x8004}) {
        Bytes run = BlockBuilder(Form::Short).Frame(1).Build();
        // The reported position is that of the bad length word itself: 6 here, after a first block
        // of 2 length bytes and 4 body bytes.
        const auto damagedAt = static_cast<int32_t>(run.size());
        PutWord(run, length);
        Bytes next = BlockBuilder(Form::Short).Frame(2).Build();
        run.insert(run.end(), next.begin(), next.end());
        DecodeTables tables(2, 0, Form::Short);
        RunResult result = tables.Decode(run);
        EXPECT_EQ(result.end, RunEnd::DamagedLength);
        EXPECT_EQ(result.position, damagedAt);
        EXPECT_NE(tables.FrameAt(1), nullptr);
        EXPECT_EQ(tables.FrameAt(2), nullptr);
    }
}

// Counts are signed 16-bit words, so 0x8000 is -32768 and 0xFFFF is -1. A negative count means an
// empty list; it does not drop the record that carries it.
TEST(BlockDecoder, CountsFrom32768UpCountNothing) {
    DecodeTables tables(0, 2, Form::Long);
    // A member count word of 0x8000: no member records follow.
    Bytes first{0, 0, 0, 0x80, 0x00};
    // An object count of 0xFFFF, and a polygon whose point count is 0x8000.
    Bytes second{0, 0, 0, 0, 1, 0, 1, 1, 0xFF, 0xFF, 15, 15};
    // After frame number 0, no placements and a member count of 1 come member 2 with one object,
    // the bytes 15, 15 that show as 16x16, and the polygon. Its colour bytes of 1 stand for index
    // 0.
    Bytes third{0, 0, 0, 0, 1, 0, 2, 1,  0,  1, 15, 15,   0,   0,
                0, 9, 9, 1, 1, 1, 1, 12, 12, 1, 0,  0x80, 0x00};
    RunResult result = tables.Decode(Concat({Block(first), Block(second), Block(third)}));
    EXPECT_EQ(result.end, RunEnd::Complete);
    EXPECT_EQ(DumpRecords(tables), "member 1 16x16 objects 0\n"
                                   "member 2 16x16 objects 1\n"
                                   "    kind 0 bounds 0,0,9,9 fill 0/0 pen 0/0 patterns 12/12 "
                                   "size 1 points\n");
}

TEST(BlockDecoder, IncompleteLastBlockIsLeftFromItsLengthWord) {
    Bytes complete = Blocks({BlockBuilder(Form::Short).Frame(1).Place(1, 0, 0),
                             BlockBuilder(Form::Short).Member(1).Rect({})});
    Bytes last = BlockBuilder(Form::Short).Frame(2).Place(1, 1, 1).Build();
    // Taking 1 byte leaves half a length word, taking 2 leaves the word without its body, and the
    // longest run lacks just the last byte. The position stays at the length word in each case, so
    // decoding can begin there again with the whole block.
    for (size_t taken = 1; taken < last.size(); ++taken) {
        Bytes run = complete;
        run.insert(run.end(), last.begin(), last.begin() + static_cast<long>(taken));
        DecodeTables tables(2, 1, Form::Short);
        RunResult result = tables.Decode(run);
        EXPECT_EQ(result.end, RunEnd::IncompleteBlock) << taken;
        EXPECT_EQ(result.position, static_cast<int32_t>(complete.size())) << taken;
        EXPECT_NE(tables.FrameAt(1), nullptr);
        EXPECT_NE(tables.CastAt(1), nullptr);
        EXPECT_EQ(tables.FrameAt(2), nullptr);
    }
}

TEST(BlockDecoder, LaterRecordsOfTheSameNumberReplaceEarlierOnes) {
    DecodeTables tables(1, 1, Form::Short);
    tables.Decode(Blocks({
        BlockBuilder(Form::Short).Frame(1).Place(1, 1, 1).Member(1).Rect({}),
        BlockBuilder(Form::Short)
            .Frame(1)
            .Place(1, 2, 2)
            .Place(1, 3, 3)
            .Member(1, 32, 8)
            .Oval({})
            .Line({}),
    }));
    // The later record takes the place of the earlier one and is not merged with it: the placement
    // 1@1,1 is gone.
    EXPECT_EQ(DumpFrame(*tables.FrameAt(1)), "sound 0 placements 2: 1@2,2 1@3,3");
    ASSERT_NE(tables.CastAt(1), nullptr);
    EXPECT_EQ(tables.CastAt(1)->ObjectCount(), 2);
    EXPECT_EQ(tables.CastAt(1)->Object(0)->Kind(), CastKind::Oval);
}

TEST(BlockDecoder, RecordThatCannotBeHadLeavesTheOneBeforeInItsEntry) {
    DecodeTables tables(1, 1, Form::Short);
    tables.Decode(BlockBuilder(Form::Short).Frame(1).Place(1, 1, 1).Member(1).Rect({}).Build());
    const Bytes replacement =
        BlockBuilder(Form::Short).Frame(1).Place(1, 2, 2).Place(1, 3, 3).Build();
    {
        // The frame record is had, its placement array is not.
        FailingAllocation gate(2);
        EXPECT_EQ(tables.Decode(replacement).end, RunEnd::MemoryShortage);
    }
    ASSERT_NE(tables.FrameAt(1), nullptr);
    // A frame enters the table only once its placements are had as well, so a shortage halfway
    // leaves the old frame whole.
    EXPECT_EQ(DumpFrame(*tables.FrameAt(1)), "sound 0 placements 1: 1@1,1");
    const Bytes member = BlockBuilder(Form::Short).Member(1).Oval({}).Oval({}).Build();
    for (int refused = 1; refused <= 4; ++refused) {
        // The object array, either object, or the member itself.
        FailingAllocation gate(refused);
        EXPECT_EQ(tables.Decode(member).end, RunEnd::MemoryShortage);
        ASSERT_NE(tables.CastAt(1), nullptr);
        // The same tables serve all four rounds, so the rectangle has to outlast four failed
        // replacements in a row.
        EXPECT_EQ(tables.CastAt(1)->Object(0)->Kind(), CastKind::Rect) << refused;
    }
}

// Blocks with a record at every allocation point of the decoder: frames, placement arrays,
// object arrays, point lists, the strings of a text, each kind of object and members.
Bytes RichRun(Form form) {
    // A full decode gives four frames and three members. Frame 3 has no placements, and frame 4
    // comes last so that the final allocation is for a placement array.
    return Blocks({
        BlockBuilder(form)
            .Frame(1)
            .Place(1, 0, 0)
            .Place(2, 10, 10)
            .Member(1)
            .Rect({})
            .Oval({})
            .Member(2)
            .Polygon({}, {{1, 1}, {5, 1}, {3, 4}})
            .Line({}),
        BlockBuilder(form)
            .Frame(2)
            .Repeat()
            .Place(3, 5, 5)
            .Member(3)
            .RoundRect({}, 3, 3)
            .Arc({}, 45, 90)
            .Skipped(7, "x")
            .Text({}, 0, 1, 10, 1, "Arial", "a\rb"),
        BlockBuilder(form).Frame(3),
        BlockBuilder(form).Frame(4).Place(3, 1, 1),
    });
}

TEST(BlockDecoder, MemoryShortageAtEachAllocationStopsAtOnceAndLeavesWholeRecords) {
    for (Form form : {Form::Short, Form::Long}) {
        const Bytes run = RichRun(form);
        // These tables get the undisturbed decode, which supplies both the number of allocations
        // to refuse in turn and the records to compare with.
        DecodeTables full(4, 3, form);
        int allocations = 0;
        {
            FailingAllocation counting;
            ASSERT_EQ(full.Decode(run).end, RunEnd::Complete);
            allocations = counting.Count();
        }
        // Without a lower bound, a counter that missed the decoder's allocations would leave the
        // loop below with no rounds, and the test would pass without trying anything.
        EXPECT_GE(allocations, 20);
        for (int refused = 1; refused <= allocations; ++refused) {
            DecodeTables tables(4, 3, form);
            // The gate comes after the tables so that their own arrays are not among the
            // allocations it counts.
            FailingAllocation gate(refused);
            RunResult result = tables.Decode(run);
            EXPECT_EQ(result.end, RunEnd::MemoryShortage) << refused;
            EXPECT_EQ(gate.Refused(), 1);
            // Decoding stopped at once: no allocation after the refused one.
            EXPECT_EQ(gate.Count(), refused);
            int present = 0;
            for (int n = 1; n <= 4; ++n) {
                // An absent record is accepted, but one that is present must match the full
                // decode. A frame or member stored half built would differ here.
                if (const Frame* frame = tables.FrameAt(n)) {
                    ++present;
                    EXPECT_EQ(DumpFrame(*frame), DumpFrame(*full.FrameAt(n))) << refused;
                }
            }
            for (int n = 1; n <= 3; ++n) {
                if (const CastMember* member = tables.CastAt(n)) {
                    ++present;
                    EXPECT_EQ(DumpMember(*member), DumpMember(*full.CastAt(n))) << refused;
                }
            }
            // The full run gives 4 frames and 3 members. Even refusing the very last allocation
            // loses frame 4, which leaves 6.
            EXPECT_LT(present, 7) << refused;
        }
    }
}

} // namespace
