// How the session shows the boxes of the sound layer: every one of them (faithful), or,
// when quiet, each written to the box log and answered at once while every other box is
// still shown.
#include "tests/host/host_fixture.h"
#include "tests/src/player/failing_allocation.h"

#include <regex>

namespace hosttest {
namespace {

using qvn::host::SoundBoxes;

class SoundBoxesTest : public HostTest, public ::testing::WithParamInterface<SoundBoxes> {
protected:
    void SetUp() override {
        HostTest::SetUp();
        config.presenter = &shown;
        config.soundBoxes = GetParam();
        config.quietBoxLog = [this](const win::MessageBoxRequest& request) {
            logged.push_back(request);
        };
    }

    // Each box stays open for 300 ms of the clock, as a user reading it would.
    win::RecordingPresenter shown{300};
    std::vector<win::MessageBoxRequest> logged;
};

TEST_P(SoundBoxesTest, AMissingSoundFileGivesItsFiveBoxes) {
    // Sound 9 is not in the folder: frame 2 opens and plays it, frame 4 names sound 1 and
    // so gives sound 9 up (stop, then stop and close as its clip is deleted); each of its
    // commands fails with a box.
    MovieRecipe recipe;
    recipe.frames = 5;
    recipe.sounds = {{2, 9}, {4, 1}};
    Start();
    browser->Play(MakeMovie(recipe));
    EXPECT_EQ(browser->RunUntilIdle(20000), RunEnd::Idle);
    EXPECT_EQ(FrameNumbers(), Range(1, 5));

    const std::vector<win::MessageBoxRequest>& boxes =
        GetParam() == SoundBoxes::Faithful ? shown.shown : logged;
    const std::vector<win::MessageBoxRequest>& none =
        GetParam() == SoundBoxes::Faithful ? logged : shown.shown;
    EXPECT_TRUE(none.empty());
    ASSERT_EQ(boxes.size(), 5u);
    // Aliases are numbered for the module's life, so the test takes the one it opened.
    std::smatch open;
    ASSERT_TRUE(std::regex_match(
        boxes[0].text, open,
        std::regex(
            R"(open C:\\NETSCAPE\\PLUGINS\\QVN_WAV\\9\.WAV type waveaudio alias (mci-?\d+):\n.+)")))
        << boxes[0].text;
    const std::string alias = open[1];
    const std::vector<std::string> commands = {"play " + alias + " notify", "stop " + alias,
                                               "stop " + alias, "close " + alias};
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].caption, "NPQVN16");
        if (i > 0) {
            EXPECT_EQ(boxes[i].text.rfind(commands[i - 1] + ":\n", 0), 0u) << boxes[i].text;
            EXPECT_GT(boxes[i].text.size(), commands[i - 1].size() + 2);
        }
    }
    const std::vector<TraceEvent> traced = Events("box");
    ASSERT_EQ(traced.size(), boxes.size());
    for (const TraceEvent& event : traced) {
        EXPECT_EQ(event.value("quiet", false), GetParam() == SoundBoxes::Quiet) << event.dump();
    }

    // A shown box holds the animation up while it is open; a quiet one does not: frame 2
    // reaches the window 100 ms after frame 1 either way, plus 600 ms for its two boxes
    // when they are shown.
    const std::vector<win::DWORD> times = FrameTimes();
    EXPECT_EQ(times[1] - times[0], GetParam() == SoundBoxes::Faithful ? 700u : 100u);
}

TEST_P(SoundBoxesTest, TheMemoryMessageIsShownEitherWay) {
    MovieRecipe recipe;
    recipe.frames = 3;
    recipe.sounds = {{1, 9}};
    Start();
    browser->Play(MakeMovie(recipe));
    {
        // The animation is had, its offscreen map is not: it tells the user and plays
        // nothing.
        FailingAllocation refuseFirst(2);
        EXPECT_EQ(browser->RunUntilIdle(5000), RunEnd::Idle);
        EXPECT_EQ(refuseFirst.Refused(), 1);
    }
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0].caption, "Error");
    EXPECT_EQ(shown.shown[0].text,
              "Not enough memory to run this animation. Quit and increase Netscape's memory.");
    EXPECT_TRUE(logged.empty());
    EXPECT_FALSE(Events("box")[0].contains("quiet"));
}

INSTANTIATE_TEST_SUITE_P(Boxes, SoundBoxesTest,
                         ::testing::Values(SoundBoxes::Faithful, SoundBoxes::Quiet),
                         [](const ::testing::TestParamInfo<SoundBoxes>& info) {
                             return info.param == SoundBoxes::Faithful ? "Faithful" : "Quiet";
                         });

} // namespace
} // namespace hosttest
