// The browser's small parts: delivery schedules, input scripts, registrations and the
// size read from a stream's header.
#include "host/delivery_plan.h"
#include "host/input_script.h"
#include "host/movie_size.h"
#include "host/plugin_module.h"
#include "platform/user/user.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using qvn::host::Arrival;
using qvn::host::DeliveryPlan;
using qvn::host::InputEvent;

// Each expected arrival pairs a time in milliseconds with the running total of bytes there by
// then, not with the size of one chunk. So 1000 bytes in chunks of 400 read 400, 800, 1000.
struct ScheduleCase {
    const char* name;
    DeliveryPlan plan;
    size_t length;
    std::vector<Arrival> expected;
};

class Schedule : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(Schedule, ArrivalsFollowThePlan) {
    EXPECT_EQ(qvn::host::ScheduleArrivals(GetParam().plan, GetParam().length), GetParam().expected);
}

// The edges are the cases to watch. An empty stream still has one arrival, of zero bytes. At 3000
// bytes a second the first two bytes are due after 1/3 and 2/3 ms, and both round up to 1.
// EndingWith cuts the running total, so with chunks of 400 and a break at 500 the second arrival
// is 500 and not 800. A chunk size of zero counts as one, so the schedule still advances.
INSTANTIATE_TEST_SUITE_P(
    Plans, Schedule,
    ::testing::Values(
        ScheduleCase{"Whole", DeliveryPlan::AllAtOnce(), 1000, {{0, 1000}}},
        ScheduleCase{"Empty", DeliveryPlan::InChunks(10), 0, {{0, 0}}},
        ScheduleCase{
            "ChunksAtOnce", DeliveryPlan::InChunks(400), 1000, {{0, 400}, {0, 800}, {0, 1000}}},
        ScheduleCase{"ChunksApart",
                     DeliveryPlan::InChunks(400, 30),
                     1000,
                     {{0, 400}, {30, 800}, {60, 1000}}},
        // 100 bytes a second: byte 250 is there after 2.5 s, rounded up.
        ScheduleCase{
            "Paced", DeliveryPlan::Paced(100, 250), 600, {{2500, 250}, {5000, 500}, {6000, 600}}},
        ScheduleCase{"PacedRoundsUp", DeliveryPlan::Paced(3000, 1), 2, {{1, 1}, {1, 2}}},
        ScheduleCase{"BrokenOff",
                     DeliveryPlan::InChunks(400).EndingWith(NPRES_NETWORK_ERR, 500),
                     1000,
                     {{0, 400}, {0, 500}}},
        ScheduleCase{"BrokenOffAtOnce",
                     DeliveryPlan::AllAtOnce().EndingWith(NPRES_USER_BREAK, 10),
                     1000,
                     {{0, 10}}},
        ScheduleCase{"ZeroChunkSizeIsOneByte", DeliveryPlan::InChunks(0), 2, {{0, 1}, {0, 2}}}),
    [](const ::testing::TestParamInfo<ScheduleCase>& info) { return info.param.name; });

// A plan with a chunk size is limited by it whatever the length of the stream; a plan without one
// takes the length itself.
TEST(WriteLimit, IsTheChunkSizeOrTheWholeStream) {
    EXPECT_EQ(qvn::host::WriteLimit(DeliveryPlan::AllAtOnce(), 5000), 5000u);
    EXPECT_EQ(qvn::host::WriteLimit(DeliveryPlan::InChunks(7), 5000), 7u);
    EXPECT_EQ(qvn::host::WriteLimit(DeliveryPlan::Paced(10, 3), 5000), 3u);
    // For an empty stream the limit is one and not zero.
    EXPECT_EQ(qvn::host::WriteLimit(DeliveryPlan::AllAtOnce(), 0), 1u);
}

TEST(InputScriptTest, ReadsEveryActionInTimeOrder) {
    // The lines are out of time order and hold a comment, a blank line, repeated spaces and one
    // carriage return. Eight lines less the comment and the blank one leave six events.
    const qvn::host::InputScript script = qvn::host::ParseInputScript("# a comment\n"
                                                                      "3000 key Escape\n"
                                                                      "\n"
                                                                      "1200 click\n"
                                                                      "1500   move 10 20\r\n"
                                                                      "1500 click -3 4 on 2\n"
                                                                      "4000 close\n"
                                                                      "2000 key q\n");
    ASSERT_FALSE(script.error);
    // The checks below index the events up to the sixth, so a wrong count has to stop the test
    // here.
    ASSERT_EQ(script.events.size(), 6u);
    using Action = InputEvent::Action;
    // Two events share the time 1500. They must keep the order of their lines, the move before the
    // click, so a sort by time has to be stable.
    const std::vector<std::pair<win::DWORD, Action>> expected = {
        {1200, Action::Click}, {1500, Action::Move}, {1500, Action::Click},
        {2000, Action::Key},   {3000, Action::Key},  {4000, Action::Close}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(script.events[i].time, expected[i].first) << i;
        EXPECT_EQ(script.events[i].action, expected[i].second) << i;
    }
    // A click without coordinates carries no point at all, which is different from a point at 0,0.
    EXPECT_FALSE(script.events[0].point);
    EXPECT_EQ(script.events[1].point, (win::POINT{10, 20}));
    EXPECT_EQ(script.events[2].point, (win::POINT{-3, 4}));
    EXPECT_EQ(script.events[2].instance, 2);
    // An event without "on" goes to instance 1; the click above names instance 2.
    EXPECT_EQ(script.events[1].instance, 1);
    // The script says a small q. The virtual key of a letter is the code of its capital, so the
    // case is folded.
    EXPECT_EQ(script.events[3].virtualKey, 'Q');
    EXPECT_EQ(script.events[4].virtualKey, win::VK_ESCAPE);
    EXPECT_EQ(script.events[4].keyName, "Escape");
}

TEST(InputScriptTest, RefusesALineItCannotReadAndSaysWhich) {
    // Each text goes with the number of the line at fault, counted from one. Blank lines count
    // too: in the last text the bad line is the third. Instance 0 is refused, as is any word left
    // over after a complete action.
    const struct {
        const char* text;
        int line;
    } cases[] = {
        {"click\n", 1},
        {"100\n", 1},
        {"100 click 5\n", 1},
        {"100 move 5\n", 1},
        {"100 key\n", 1},
        {"100 key NoSuchKey\n", 1},
        {"100 jump\n", 1},
        {"100 close now\n", 1},
        {"100 click\n200 click 1 2 on 0\n", 2},
        {"100 click\n\n-5 click\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const qvn::host::InputScript script = qvn::host::ParseInputScript(c.text);
        // The line and message are read through the error below, so the test stops here if there
        // is none.
        ASSERT_TRUE(script.error);
        EXPECT_EQ(script.error->line, c.line);
        EXPECT_FALSE(script.error->message.empty());
        // One bad line refuses the whole script: the good "100 click" before it in the last two
        // texts is not handed out either.
        EXPECT_TRUE(script.events.empty());
    }
}

TEST(InputScriptTest, KnowsTheKeysByName) {
    EXPECT_EQ(qvn::host::VirtualKeyNamed("escape"), win::VK_ESCAPE);
    EXPECT_EQ(qvn::host::VirtualKeyNamed("Space"), win::VK_SPACE);
    // The function keys have consecutive codes, so F12 lies eleven after F1. F13 is not known and
    // gives 0, the same answer as for an empty name.
    EXPECT_EQ(qvn::host::VirtualKeyNamed("F12"), win::VK_F1 + 11);
    EXPECT_EQ(qvn::host::VirtualKeyNamed("F13"), 0);
    EXPECT_EQ(qvn::host::VirtualKeyNamed("7"), '7');
    EXPECT_EQ(qvn::host::VirtualKeyNamed(""), 0);
}

TEST(MimeDescription, ListsTypesExtensionsAndDescriptions) {
    // Semicolons part the entries and the first two colons of an entry part its fields, so a later
    // colon stays in the description. Blanks around an extension are dropped. The third entry has
    // no type and is left out, which makes two registrations out of three entries.
    const auto registrations = qvn::host::ParseMimeDescription(
        "video/qvn:qvn:Quivern Animation (*.qvn);image/x-a: a , b :Two: with a colon;:x:none");
    ASSERT_EQ(registrations.size(), 2u);
    EXPECT_EQ(registrations[0].mimeType, "video/qvn");
    EXPECT_EQ(registrations[0].extensions, std::vector<std::string>{"qvn"});
    EXPECT_EQ(registrations[0].description, "Quivern Animation (*.qvn)");
    EXPECT_EQ(registrations[1].mimeType, "image/x-a");
    EXPECT_EQ(registrations[1].extensions, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(registrations[1].description, "Two: with a colon");
    EXPECT_TRUE(qvn::host::ParseMimeDescription("").empty());
}

TEST(MimeDescription, AModuleRegistersItsTypeAndExtension) {
    // Static storage lets the lambda below return the text without capturing anything.
    static const char* const description = "video/qvn:qvn:Quivern Animation (*.qvn)";
    qvn::host::PluginEntryPoints entryPoints;
    entryPoints.describe = [] { return description; };
    const qvn::host::PluginModule module = qvn::host::PluginModule::Linked(entryPoints);
    EXPECT_FALSE(module.IsValid()); // no entry points
    // A module answers to its type and to its extension, in either case, and to the extension with
    // or without its dot.
    for (const char* name : {"video/qvn", "VIDEO/QVN", ".qvn", "qvn", ".QVN"}) {
        EXPECT_TRUE(module.Registers(name)) << name;
    }
    // The whole name has to match: "video" is only the front part of the type, and an empty name
    // matches nothing.
    for (const char* name : {"video/mpeg", ".mov", "", "video"}) {
        EXPECT_FALSE(module.Registers(name)) << name;
    }
}

TEST(MovieSizeTest, ReadsEitherFormOfTheHeader) {
    // No size becomes -1, -1, so that every case can be compared as a plain pair.
    auto sizeOf = [](std::vector<uint8_t> bytes) {
        std::optional<win::SIZE> size = qvn::host::MovieSize(bytes);
        return size ? std::make_pair(size->cx, size->cy) : std::make_pair(-1, -1);
    };
    // The short form starts with the size, as two big-endian words: 0x0040 is 64 and 0x0030 is 48.
    EXPECT_EQ(sizeOf({0x00, 0x40, 0x00, 0x30, 0x01, 0x0A}), std::make_pair(64, 48));
    // When the stream starts with 0x27 0x10, the size is read from bytes 10 to 13 instead: 0x0140
    // is 320 and 0x00C8 is 200.
    EXPECT_EQ(sizeOf({0x27, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x40, 0x00, 0xC8}),
              std::make_pair(320, 200));
    // Long form, cut before the height; a negative width; nothing at all.
    EXPECT_EQ(sizeOf({0x27, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x40}), std::make_pair(-1, -1));
    // 0xFF40 has its top bit set, so as a signed 16-bit width it is below zero and the size is
    // refused.
    EXPECT_EQ(sizeOf({0xFF, 0x40, 0x00, 0x30}), std::make_pair(-1, -1));
    EXPECT_EQ(sizeOf({}), std::make_pair(-1, -1));
}

} // namespace
