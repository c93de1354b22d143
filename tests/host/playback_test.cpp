// A movie streamed by the browser plays from its first to its last frame, each frame at
// the tick its timing rules give, whichever way the stream is delivered.
#include "tests/host/host_fixture.h"

namespace hosttest {
namespace {

// The rate is in frames a second. The test takes 1000 / rate as the tick, in whole milliseconds:
// 100 for 10, 66 for 15, 40 for 25.
struct DeliveryCase {
    const char* name;
    DeliveryPlan plan;
    int rate;
};

// HostTest is a fixture already, so only the parameter interface is added; TestWithParam would
// bring in a second ::testing::Test base.
class Delivery : public HostTest, public ::testing::WithParamInterface<DeliveryCase> {};

// When each byte count has arrived, computed from the plan's own definition: chunks of the
// chunk size, arriving all at once, a set time apart, or when the byte rate has brought
// their last byte.
std::vector<std::pair<win::DWORD, size_t>> Arrivals(const DeliveryPlan& plan, size_t length) {
    std::vector<std::pair<win::DWORD, size_t>> arrivals;
    // The whole stream is one arrival at time 0, even for a length of zero, for which the loop
    // below would give none.
    if (plan.mode == DeliveryPlan::Mode::AllAtOnce) {
        arrivals.emplace_back(0, length);
        return arrivals;
    }
    // The end moves on by one chunk each round, so the loop finishes only for a chunk size above
    // zero.
    for (size_t index = 0, end = 0; end < length; ++index) {
        end = std::min(length, end + plan.chunkSize);
        win::DWORD time = 0;
        if (plan.mode == DeliveryPlan::Mode::Chunks) {
            // The first chunk arrives at 0 and each later one an interval after the one before: 90
            // ms apart, the third is there at 180.
            time = static_cast<win::DWORD>(index) * plan.chunkInterval;
        } else {
            // Adding the rate less one makes the division round up, as a byte does not count until
            // it is wholly there. At 5000 bytes a second, byte 256 is due after 51.2 ms, and
            // (256000 + 4999) / 5000 gives 52.
            time = static_cast<win::DWORD>((end * 1000 + plan.bytesPerSecond - 1) /
                                           plan.bytesPerSecond);
        }
        arrivals.emplace_back(time, end);
    }
    return arrivals;
}

TEST_P(Delivery, PlaysEveryFrameInOrderAtItsTick) {
    const DeliveryCase& c = GetParam();
    MovieRecipe recipe;
    recipe.frames = 12;
    recipe.rate = c.rate;
    // The same bytes serve twice: they are streamed to the plug-in, and their block ends give the
    // times expected of it.
    const std::vector<uint8_t> movie = MakeMovie(recipe);
    ASSERT_FALSE(movie.empty());
    Start();
    Instance& instance = browser->Play(movie, c.plan);
    EXPECT_EQ(browser->RunUntilIdle(60000), RunEnd::Idle);

    // The schedule is worked out here and not asked of the host, so a mistake in the host's own
    // schedule cannot cancel itself out in the comparison.
    const auto arrivals = Arrivals(c.plan, movie.size());
    std::vector<win::DWORD> ready;
    // A frame can be shown no earlier than the first arrival whose running total covers the end of
    // its block. With chunks of 64 bytes 90 ms apart, a block ending at byte 150 needs the third
    // chunk, with 192 bytes there, and so is ready at 180 ms.
    for (size_t end : BlockEnds(movie)) {
        auto arrived = std::find_if(arrivals.begin(), arrivals.end(),
                                    [&](const auto& arrival) { return arrival.second >= end; });
        ASSERT_NE(arrived, arrivals.end());
        ready.push_back(arrived->first);
    }
    ASSERT_EQ(ready.size(), 12u);
    // The first chunk only makes the animation; the second starts the timer, and a stream
    // of one chunk starts it at its end.
    const win::DWORD timerStart = arrivals.size() > 1 ? arrivals[1].first : arrivals[0].first;

    EXPECT_EQ(FrameNumbers(), Range(1, 12));
    // The expected times follow from three things: when the timer starts, the length of a tick,
    // and when the block of each frame is complete.
    EXPECT_EQ(FrameTimes(), ExpectedFrameTimes(timerStart, 1000 / c.rate, ready));
    // Two changes in all mean that the timer starts once and stops once. It is not stopped and
    // started again while the movie waits for more of the stream.
    const auto timer = TimerChanges();
    ASSERT_EQ(timer.size(), 2u);
    EXPECT_EQ(timer[0], std::make_pair(timerStart, true));
    // The tick that shows the last frame stops the timer.
    EXPECT_EQ(timer[1], std::make_pair(FrameTimes().back(), false));
    EXPECT_TRUE(instance.StreamEnded());
    EXPECT_TRUE(Events("box").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Delivery,
    ::testing::Values(DeliveryCase{"AllAtOnce", DeliveryPlan::AllAtOnce(), 10},
                      DeliveryCase{"TwoChunks", DeliveryPlan::InChunks(100), 10},
                      DeliveryCase{"SmallChunks", DeliveryPlan::InChunks(7), 15},
                      DeliveryCase{"ChunksApart", DeliveryPlan::InChunks(64, 90), 25},
                      DeliveryCase{"Paced", DeliveryPlan::Paced(400, 32), 10},
                      DeliveryCase{"PacedFast", DeliveryPlan::Paced(5000, 256), 15}),
    [](const ::testing::TestParamInfo<DeliveryCase>& info) { return info.param.name; });

TEST_F(HostTest, PlaybackStartsWhileTheStreamStillArrives) {
    MovieRecipe recipe;
    recipe.frames = 10;
    const std::vector<uint8_t> movie = MakeMovie(recipe);
    Start();
    // About 40 bytes a second: the stream takes several seconds.
    Instance& instance = browser->Play(movie, DeliveryPlan::Paced(40, 16));
    EXPECT_EQ(browser->RunUntilIdle(120000), RunEnd::Idle);
    // The movie's instance has two stream events, and the time of the second is taken as the end
    // of the stream.
    const auto ends = Events("stream", 1);
    ASSERT_EQ(ends.size(), 2u);
    const win::DWORD streamEnd = ends[1]["t"];
    ASSERT_EQ(FrameNumbers(), Range(1, 10));
    // The first frame is out before the stream has ended, while the last one cannot come before
    // that end.
    EXPECT_LT(FrameTimes().front(), streamEnd);
    EXPECT_GE(FrameTimes().back(), streamEnd);
    // Each chunk reaches the plug-in as one write, and adding 15 counts a short last chunk too:
    // 100 bytes would make 115 / 16 = 7 writes.
    EXPECT_EQ(instance.Writes().size(), (movie.size() + 15) / 16);
}

TEST_F(HostTest, OnTheRealClockTheLoopWaitsForTheTimerAndPlaysTheSameFrames) {
    // The clock is a local of this test while the browser belongs to the fixture, so the clock
    // would be the first to go.
    win::RealClock realClock;
    config.clock = &realClock;
    MovieRecipe recipe;
    recipe.frames = 4;
    recipe.rate = 50;
    Start();
    browser->Play(MakeMovie(recipe), DeliveryPlan::InChunks(40, 10));
    EXPECT_EQ(browser->RunUntilIdle(10000), RunEnd::Idle);
    EXPECT_EQ(FrameNumbers(), Range(1, 4));
    const std::vector<win::DWORD> times = FrameTimes();
    // At 50 frames a second a tick is 20 ms. On a real clock a frame may come late by any amount,
    // so only the lower bound is checked.
    for (size_t k = 1; k < times.size(); ++k) {
        EXPECT_GE(times[k] - times[k - 1], 20u);
    }
    // The session ends before the clock it runs on.
    browser.reset();
}

TEST_F(HostTest, TheTraceIsWrittenAsJsonLines) {
    std::ostringstream lines;
    config.trace = &lines;
    MovieRecipe recipe;
    recipe.frames = 3;
    recipe.sounds = {{2, 1}};
    Start();
    browser->Play(MakeMovie(recipe));
    browser->RunUntilIdle(10000);
    // The session is ended before the text is read, so that what it writes at its end is parsed as
    // well.
    browser.reset();
    std::istringstream text(lines.str());
    std::vector<nlohmann::json> read;
    // Each line has to be a complete JSON value by itself. The parser throws on one that is not,
    // and that fails the test.
    for (std::string line; std::getline(text, line);) {
        read.push_back(nlohmann::json::parse(line));
    }
    ASSERT_FALSE(read.empty());
    std::vector<int> frames;
    bool played = false;
    win::DWORD last = 0;
    for (const nlohmann::json& event : read) {
        ASSERT_TRUE(event.contains("t") && event.contains("ev")) << event.dump();
        // Times may repeat, as several events can fall on one tick, but they must not go back.
        EXPECT_GE(event["t"].get<win::DWORD>(), last);
        last = event["t"];
        if (event["ev"] == "frame") {
            frames.push_back(event["n"]);
        }
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the command begins with "play ".
        if (event["ev"] == "mci" && event["cmd"].get<std::string>().rfind("play ", 0) == 0) {
            played = true;
        }
    }
    EXPECT_EQ(frames, Range(1, 3));
    EXPECT_TRUE(played);
}

TEST_F(HostTest, FrameSoundsReachTheAudioDevice) {
    MovieRecipe recipe;
    recipe.frames = 4;
    // Each pair is a frame and the number of its sound: frame 2 plays sound 1 and frame 3 plays
    // sound 2.
    recipe.sounds = {{2, 1}, {3, 2}};
    Start();
    browser->Play(MakeMovie(recipe));
    EXPECT_EQ(browser->RunUntilIdle(10000), RunEnd::Idle);
    std::vector<std::string> opened;
    for (const TraceEvent& event : Events("mci")) {
        const std::string command = event["cmd"];
        EXPECT_FALSE(event.contains("error")) << command;
        if (command.rfind("open ", 0) == 0) {
            opened.push_back(command);
        }
    }
    ASSERT_EQ(opened.size(), 2u);
    // The number of the sound is the name of its file in the sound folder, and the files are
    // opened in the order of the frames.
    EXPECT_NE(opened[0].find("\\PLUGINS\\QVN_WAV\\1.WAV"), std::string::npos) << opened[0];
    EXPECT_NE(opened[1].find("\\PLUGINS\\QVN_WAV\\2.WAV"), std::string::npos) << opened[1];
    const auto& played = browser->Platform().OwnAudio()->Log();
    ASSERT_EQ(played.size(), 2u);
    // The audio log holds ticks of the clock, while trace times count from the trace's origin, so
    // the origin is taken off before comparing. Index 1 is frame 2, the frame that names the first
    // sound.
    EXPECT_EQ(played[0].startTick - browser->GetTrace().Origin(), FrameTimes()[1]);
    EXPECT_TRUE(Events("box").empty());
}

TEST_F(HostTest, AMissingSoundFolderShowsTheSoundErrorAndPlaysOn) {
    // With no folder to join, sound 5 cannot be opened. That must bring up a box but cost no
    // frame.
    config.soundFolder.clear();
    MovieRecipe recipe;
    recipe.frames = 3;
    recipe.sounds = {{1, 5}};
    Start();
    browser->Play(MakeMovie(recipe));
    EXPECT_EQ(browser->RunUntilIdle(10000), RunEnd::Idle);
    EXPECT_FALSE(Events("box").empty());
    EXPECT_EQ(FrameNumbers(), Range(1, 3));
}

} // namespace
} // namespace hosttest
