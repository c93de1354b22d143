// Runs the built qvnplay in a real window on an Xvfb of the test's own, as a user would:
// the window shows exactly the first frame, a click pauses and a second resumes, closing
// the window ends the program, and message boxes appear in the window, keep the animation
// going behind them and are dismissed with Enter or a click on OK; a fatal report ends
// the player with status 1 once its box is dismissed.
#include "apps/media/png_file.h"
#include "platform/backends/sdl_message_box.h"
#include "tests/apps/qvnplay/x_session.h"
#include "tests/apps/tool_run.h"

#include <nlohmann/json.hpp>
#include <sstream>

namespace {

using namespace qvn::testing;
using nlohmann::json;
using std::chrono::seconds;

// A member of one filled rectangle of the colour index.
json Square(int number, int colour, int size = 16) {
    return {{"number", number},
            {"width", size},
            {"height", size},
            {"objects", json::array({{{"kind", "rect"},
                                      {"bounds", {0, 0, size - 1, size - 1}},
                                      {"fillFore", colour},
                                      {"fillPattern", 12},
                                      {"penPattern", 255}}})}};
}

// frames frames of square 1 moving right (and square 2 still), at ten frames a second.
json Movie(int width, int height, int frames, bool loop, std::map<int, int> sounds = {}) {
    json movie = {{"form", "long"},
                  {"version", 10000},
                  {"loop", loop},
                  {"hold", false},
                  {"width", width},
                  {"height", height},
                  {"background", 78},
                  {"frameRate", 10},
                  {"cast", json::array({Square(1, 35), Square(2, 5, 24)})}};
    json list = json::array();
    for (int n = 1; n <= frames; ++n) {
        list.push_back(
            {{"number", n},
             {"sound", sounds.count(n) ? sounds[n] : 0},
             {"placements",
              json::array({{{"cast", 2}, {"x", width - 40}, {"y", 8}},
                           {{"cast", 1}, {"x", 4 + 10 * (n - 1)}, {"y", height / 2}}})}});
    }
    movie["frames"] = list;
    return movie;
}

struct Trace {
    std::vector<json> events;

    std::vector<json> Of(const std::string& kind) const {
        std::vector<json> found;
        for (const json& event : events) {
            if (event.value("ev", "") == kind) {
                found.push_back(event);
            }
        }
        return found;
    }
    size_t Frames() const { return Of("frame").size(); }
    // The frames reported before the first box.
    size_t FramesBeforeBox() const {
        size_t frames = 0;
        for (const json& event : events) {
            if (event.value("ev", "") == "box") {
                break;
            }
            frames += event.value("ev", "") == "frame";
        }
        return frames;
    }
    int LastFrame() const {
        std::vector<json> frames = Of("frame");
        return frames.empty() ? 0 : frames.back().value("n", 0);
    }
    // Whether the movie timer runs, by its last change.
    std::optional<bool> TimerOn() const {
        std::vector<json> timers = Of("timer");
        if (timers.empty()) {
            return std::nullopt;
        }
        return timers.back().value("on", false);
    }
};

// Whether the picture shows at origin (window pixels) in the screenshot, both scaled;
// only the part inside the window counts.
bool Shows(const qvn::media::Image& shot, const qvn::media::Image& picture, int x0, int y0,
           int scale) {
    if (shot.pixels.empty()) {
        return false;
    }
    qvn::media::Image big = picture.Scaled(scale);
    int compared = 0;
    for (int y = 0; y < big.height; ++y) {
        for (int x = 0; x < big.width; ++x) {
            const int sx = x0 * scale + x;
            const int sy = y0 * scale + y;
            if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height) {
                continue;
            }
            if (shot.At(sx, sy) != big.At(x, y)) {
                return false;
            }
            ++compared;
        }
    }
    return compared > 0;
}

class QvnplayWindow : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        trace = folder / "trace.jsonl";
        std::string error;
        ASSERT_TRUE(xvfb.Start(&error)) << error;
        client = std::make_unique<XClient>(xvfb.Name());
        ASSERT_TRUE(client->IsOpen()) << "cannot open " << xvfb.Name();
    }

    void TearDown() override {
        if (player.Status() == std::nullopt) {
            player.Kill();
        }
        if (HasFailure()) {
            std::cerr << "qvnplay's stderr:\n" << ReadText(folder / "player.err") << "\n";
        }
        client.reset();
        ToolTest::TearDown();
    }

    fs::path Pack(const json& movie, const std::string& name) {
        fs::path source = folder / (name + ".json");
        fs::path packed = folder / (name + ".qvn");
        std::ofstream(source) << movie.dump(1);
        ToolRun run = Run(QVNPACK_PROGRAM, {source.string(), "-o", packed.string()});
        EXPECT_EQ(run.status, 0) << run.err;
        return packed;
    }

    // Frame n (1 up) as qvnexport writes it, enlarged as asked.
    qvn::media::Image Exported(const fs::path& file, int n, int scale) {
        fs::path out = folder / ("export_" + file.stem().string() + std::to_string(scale));
        if (!fs::exists(out)) {
            ToolRun run = Run(QVNEXPORT_PROGRAM, {file.string(), "-o", out.string() + "/",
                                                  "--scale", std::to_string(scale)});
            EXPECT_EQ(run.status, 0) << run.err;
        }
        char name[32];
        std::snprintf(name, sizeof name, "%05d.png", n);
        qvn::media::Image image;
        std::string error;
        EXPECT_TRUE(qvn::media::ReadPng((out / name).string(), &image, &error)) << error;
        return image;
    }

    void Play(const std::vector<std::string>& arguments,
              std::vector<std::string> environment = {}) {
        std::vector<std::string> argv = {QVNPLAY_PROGRAM, "--trace", trace.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        environment.insert(environment.begin(),
                           {"DISPLAY=" + xvfb.Name(), "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11",
                            // No sound card here; what is heard is not under test.
                            "SDL_AUDIODRIVER=dummy"});
#ifdef QVN_TEST_SOFTWARE_RENDERER
        environment.insert(environment.begin(),
                           {"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"});
#endif
        ASSERT_TRUE(player.Start(argv, environment, (folder / "player.out").string(),
                                 (folder / "player.err").string()));
        ASSERT_TRUE(WaitUntil(
            [&] {
                window = client->WindowOf(player.Pid());
                return window.has_value() || player.Status().has_value();
            },
            seconds(60)));
        ASSERT_TRUE(window) << "qvnplay ended without a window";
    }

    Trace ReadTrace() const {
        Trace read;
        std::istringstream lines(ReadText(trace));
        std::string line;
        while (std::getline(lines, line)) {
            json event = json::parse(line, nullptr, false);
            if (!event.is_discarded()) {
                read.events.push_back(event);
            }
        }
        return read;
    }

    bool TraceSays(const std::function<bool(const Trace&)>& condition,
                   Milliseconds limit = seconds(30)) {
        return WaitUntil([&] { return condition(ReadTrace()); }, limit);
    }

    qvn::media::Image Shot() {
        return client->Screenshot(*window);
    }

    // The picture of the box the trace shows last, as the player paints it, and where
    // it goes in a window of that many window pixels.
    struct ExpectedBox {
        win::MessageBoxPicture picture;
        qvn::media::Image image;
        int x = 0;
        int y = 0;
    };
    ExpectedBox BoxFor(const json& box, int windowWidth, int windowHeight) {
        win::MessageBoxRequest request;
        request.text = box.value("text", "");
        request.caption = box.value("caption", "");
        request.type = win::MB_OK | win::MB_ICONEXCLAMATION;
        ExpectedBox expected;
        expected.picture = win::PaintMessageBox(request, windowWidth);
        expected.image.width = expected.picture.width;
        expected.image.height = expected.picture.height;
        expected.image.pixels = expected.picture.pixels;
        expected.x = (windowWidth - expected.picture.width) / 2;
        expected.y = (windowHeight - expected.picture.height) / 2;
        return expected;
    }

    bool BoxShows(const ExpectedBox& box, int scale, Milliseconds limit = seconds(20)) {
        const bool shown =
            WaitUntil([&] { return Shows(Shot(), box.image, box.x, box.y, scale); }, limit);
        Keep(Shot(), "box");
        return shown;
    }

    // With QVN_TEST_SHOTS naming a folder, the screenshots of the boxes are kept there,
    // for a person to look at.
    void Keep(const qvn::media::Image& shot, const std::string& what) {
        const char* keep = std::getenv("QVN_TEST_SHOTS");
        if (keep && *keep && !shot.pixels.empty()) {
            static int count = 0;
            const std::string name =
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
            std::string error;
            qvn::media::WritePng(
                shot,
                (fs::path(keep) / (name + "_" + what + std::to_string(++count) + ".png")).string(),
                &error);
        }
    }

    void CloseAndExpectStatus(int status) {
        client->Close(*window);
        EXPECT_EQ(player.WaitForExit(seconds(30)), status) << ReadText(folder / "player.err");
    }

    Xvfb xvfb;
    std::unique_ptr<XClient> client;
    Child player;
    std::optional<XWindow> window;
    fs::path trace;
};

TEST_F(QvnplayWindow, ShowsExactlyTheFirstFrameAndEndsWhenTheWindowCloses) {
    // One frame: it stays in the window however slow the machine is.
    const fs::path file = Pack(Movie(120, 80, 1, false), "still");
    const qvn::media::Image expected = Exported(file, 1, 2);
    ASSERT_EQ(expected.width, 240);
    Play({"--scale", "2", file.string()});
    // The page starts small and grows to the animation's size once its header is read.
    EXPECT_TRUE(
        WaitUntil([&] { return client->Size(*window) == std::make_pair(240, 160); }, seconds(30)))
        << client->Size(*window).first << " x " << client->Size(*window).second;
    EXPECT_TRUE(WaitUntil([&] { return Shot().pixels == expected.pixels; }, seconds(30)))
        << "the window never showed the exported first frame";
    CloseAndExpectStatus(0);
    EXPECT_EQ(ReadTrace().LastFrame(), 1);
}

TEST_F(QvnplayWindow, AClickPausesPlaybackAndASecondResumesIt) {
    const fs::path file = Pack(Movie(120, 80, 8, true), "looping");
    Play({file.string()});
    ASSERT_TRUE(TraceSays([](const Trace& t) { return t.Frames() >= 3; }));
    client->Click(*window, 60, 40);
    // The movie timer stops at the tick after the click.
    ASSERT_TRUE(TraceSays([](const Trace& t) { return t.TimerOn() == false; }));
    const size_t pausedAt = ReadTrace().Frames();
    const qvn::media::Image before = Shot();
    // Half a second is five frames of this animation, were it playing; it is paused, so
    // nothing at all may change.
    std::this_thread::sleep_for(Milliseconds(500));
    EXPECT_EQ(ReadTrace().Frames(), pausedAt);
    EXPECT_EQ(Shot().pixels, before.pixels);
    client->Click(*window, 60, 40);
    EXPECT_TRUE(TraceSays(
        [&](const Trace& t) { return t.TimerOn() == true && t.Frames() >= pausedAt + 3; }));
    EXPECT_TRUE(WaitUntil([&] { return Shot().pixels != before.pixels; }, seconds(20)));
    CloseAndExpectStatus(0);
}

TEST_F(QvnplayWindow, TheSoundErrorBoxesOfTheRealPlugInAppearInTheWindowAndAreDismissed) {
    // Sound 1 is not in the (empty) sound folder: frame 3's sound step shows the open
    // error, then the play error.
    const fs::path file = Pack(Movie(320, 200, 8, false, {{3, 1}}), "sounds");
    fs::create_directories(folder / "no_sounds");
    const int scale = 2;
    Play({"--scale", std::to_string(scale), "--sounds", (folder / "no_sounds").string(),
          file.string()});
    ASSERT_TRUE(TraceSays([](const Trace& t) { return t.Of("box").size() == 1; }));
    const json first = ReadTrace().Of("box")[0];
    EXPECT_NE(first.value("text", "").find("1.WAV"), std::string::npos) << first;
    ExpectedBox box = BoxFor(first, 320, 200);
    EXPECT_TRUE(BoxShows(box, scale)) << "the first box never showed in the window";
    // The box is modal: a click on the animation beside it goes nowhere (it would pause
    // the animation, which then would not reach its last frame below).
    ASSERT_GT(box.y, 1) << "the box should fit the window";
    client->Click(*window, scale, scale);
    client->Press(*window, Key::Return);
    ASSERT_TRUE(TraceSays([](const Trace& t) { return t.Of("box").size() == 2; }));
    box = BoxFor(ReadTrace().Of("box")[1], 320, 200);
    EXPECT_TRUE(BoxShows(box, scale)) << "the second box never showed in the window";
    // This one with a click on its OK button.
    const win::RECT& ok = box.picture.button;
    client->Click(*window, (box.x + (ok.left + ok.right) / 2) * scale,
                  (box.y + (ok.top + ok.bottom) / 2) * scale);
    // The animation plays on to its end, and the window shows its last frame, no box.
    ASSERT_TRUE(TraceSays([](const Trace& t) { return t.LastFrame() == 8; }));
    const qvn::media::Image last = Exported(file, 8, scale);
    EXPECT_TRUE(WaitUntil([&] { return Shot().pixels == last.pixels; }, seconds(20)));
    EXPECT_EQ(ReadTrace().Of("box").size(), 2u);
    CloseAndExpectStatus(0);
}

TEST_F(QvnplayWindow, QuietSoundBoxesLeaveTheWindowToTheAnimation) {
    // As above, with --boxes quiet: no box appears and nobody answers one, yet the
    // animation plays to its end; the boxes are lines on stderr.
    const fs::path file = Pack(Movie(320, 200, 8, false, {{3, 1}}), "sounds");
    fs::create_directories(folder / "no_sounds");
    Play({"--boxes", "quiet", "--sounds", (folder / "no_sounds").string(), file.string()});
    ASSERT_TRUE(TraceSays([](const Trace& t) { return t.LastFrame() == 8; }));
    const qvn::media::Image last = Exported(file, 8, 1);
    EXPECT_TRUE(WaitUntil([&] { return Shot().pixels == last.pixels; }, seconds(20)));
    const std::vector<json> boxes = ReadTrace().Of("box");
    ASSERT_EQ(boxes.size(), 2u);
    for (const json& box : boxes) {
        EXPECT_EQ(box.value("quiet", false), true) << box;
    }
    CloseAndExpectStatus(0);
    const std::string err = ReadText(folder / "player.err");
    EXPECT_NE(err.find(": NPQVN16: open C:\\NETSCAPE\\PLUGINS\\QVN_WAV\\1.WAV type waveaudio"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(": NPQVN16: play mci"), std::string::npos) << err;
}

class QvnplayTestPlugin : public QvnplayWindow {
protected:
    void PlayWithBox(const std::string& kind, int scale) {
        file = Pack(Movie(240, 160, 1, false), "box");
        Play({"--scale", std::to_string(scale), "--plugins", QVN_TEST_PLUGIN_DIR, file.string()},
             {"QVN_TEST_BOX=" + kind, "QVN_TEST_BOX_AT=3"});
        ASSERT_TRUE(TraceSays([](const Trace& t) { return t.Of("box").size() == 1; }));
        box = BoxFor(ReadTrace().Of("box")[0], 240, 160);
        ASSERT_TRUE(BoxShows(box, scale)) << "the box never showed in the window";
    }

    fs::path file;
    ExpectedBox box;
};

TEST_F(QvnplayTestPlugin, TheAnimationGoesOnBehindAnOpenBoxUntilEnterDismissesIt) {
    PlayWithBox("warning", 1);
    EXPECT_EQ(ReadTrace().FramesBeforeBox(), 3u);
    const size_t atBox = ReadTrace().Frames();
    const uint32_t corner = Shot().At(0, 0);
    // Its timer keeps ticking, painting the window behind the box in the next colour and
    // reporting frames.
    ASSERT_TRUE(TraceSays([&](const Trace& t) { return t.Frames() >= atBox + 4; }));
    EXPECT_TRUE(WaitUntil([&] { return Shot().At(0, 0) != corner; }, seconds(20)));
    EXPECT_TRUE(Shows(Shot(), box.image, box.x, box.y, 1)) << "the box went by itself";
    client->Press(*window, Key::Return);
    EXPECT_TRUE(WaitUntil([&] { return !Shows(Shot(), box.image, box.x, box.y, 1); }, seconds(20)));
    const size_t afterBox = ReadTrace().Frames();
    EXPECT_TRUE(TraceSays([&](const Trace& t) { return t.Frames() >= afterBox + 2; }));
    EXPECT_EQ(ReadTrace().Of("box").size(), 1u);
    CloseAndExpectStatus(0);
}

TEST_F(QvnplayTestPlugin, ClosingTheWindowWhileABoxIsOpenEndsThePlayer) {
    PlayWithBox("warning", 2);
    CloseAndExpectStatus(0);
}

TEST_F(QvnplayTestPlugin, AFatalReportEndsThePlayerWithStatusOneOnceItsBoxIsDismissed) {
    PlayWithBox("fatal", 2);
    // The player waits for the user, however long that takes.
    std::this_thread::sleep_for(Milliseconds(500));
    EXPECT_FALSE(player.Status().has_value());
    EXPECT_TRUE(Shows(Shot(), box.image, box.x, box.y, 2));
    client->Press(*window, Key::Escape);
    EXPECT_EQ(player.WaitForExit(seconds(30)), 1);
    EXPECT_NE(ReadText(folder / "player.err")
                  .find("qvnplay: " + file.string() +
                        ": the plug-in stopped on a fatal report (Fatal: Test stop.)"),
              std::string::npos)
        << ReadText(folder / "player.err");
}

} // namespace
