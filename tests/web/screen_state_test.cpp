// The web player's screen state: the words of the frame in the window and whether it is
// paused, as the session reads them from the plug-in and reports their changes.
#include "apps/format/stream_json.h"
#include "web/player/web_session.h"

#include <gtest/gtest.h>
#include <variant>

namespace {

using qvn::web::ScreenState;
using qvn::web::WebSession;

// Frames at 10 a second, 100 ms apart: 1 shows member 1's two-line text; 2 the same
// text with a box beside it; 3 member 2's text, then member 1's twice; 4 only the box.
const char* Movie = R"({"form": "long", "width": 120, "height": 80, "frameRate": 10,
  "frames": [
    {"number": 1, "placements": [{"cast": 1, "x": 0, "y": 0}]},
    {"number": 2, "placements": [{"cast": 1, "x": 0, "y": 0}, {"cast": 3, "x": 60, "y": 0}]},
    {"number": 3, "placements": [{"cast": 2, "x": 0, "y": 40}, {"cast": 1, "x": 0, "y": 0},
                                 {"cast": 1, "x": 4, "y": 4}]},
    {"number": 4, "placements": [{"cast": 3, "x": 0, "y": 0}]}],
  "cast": [
    {"number": 1, "width": 100, "height": 30, "objects": [
      {"kind": "text", "bounds": [0, 0, 100, 30], "font": "Arial", "text": "Hello\rworld"}]},
    {"number": 2, "width": 100, "height": 30, "objects": [
      {"kind": "rect", "bounds": [0, 0, 100, 30]},
      {"kind": "text", "bounds": [0, 0, 100, 30], "font": "Arial", "text": "Caf\u00e9 \u0085"}]},
    {"number": 3, "width": 20, "height": 20, "objects": [
      {"kind": "rect", "bounds": [0, 0, 20, 20]}]}]})";

std::vector<uint8_t> MovieBytes() {
    auto built = qvn::format::FromJson(nlohmann::ordered_json::parse(Movie));
    if (auto* error = std::get_if<qvn::format::JsonError>(&built)) {
        ADD_FAILURE() << error->path << ": " << error->message;
        return {};
    }
    return qvn::format::Serialize(std::get<qvn::format::Stream>(built));
}

class SilentOutput final : public win::audio::WebAudioOutput {
public:
    bool Play(win::audio::VoiceId, const win::audio::Wave&, size_t) override { return true; }
    void Silence(win::audio::VoiceId) override {}
};

class ScreenStateTest : public ::testing::Test {
protected:
    void Open(bool startPaused) {
        qvn::web::SessionSettings settings;
        settings.width = 120;
        settings.height = 80;
        settings.clock = qvn::web::ClockKind::Virtual;
        settings.startPaused = startPaused;
        std::string error;
        session = WebSession::Open(settings, presenter, output, &error);
        ASSERT_TRUE(session) << error;
        const std::vector<uint8_t> bytes = MovieBytes();
        session->Write(bytes.data(), bytes.size());
        session->EndStream(NPRES_DONE);
    }

    // The change reported after running that long, in steps of a page's loop.
    std::optional<ScreenState> After(win::DWORD milliseconds) {
        for (win::DWORD run = 0; run < milliseconds; run += 20) {
            EXPECT_TRUE(session->RunFor(20));
        }
        return session->TakeScreenChange();
    }

    win::RecordingPresenter presenter;
    SilentOutput output;
    std::unique_ptr<WebSession> session;
};

TEST_F(ScreenStateTest, ReportsTheWordsOfEachFrameOnlyWhenTheyChange) {
    Open(false);
    EXPECT_EQ(session->TakeScreenChange(), std::nullopt) << "no frame, no words";
    // The timer's first tick shows frame 1; each later frame follows 100 ms on.
    EXPECT_EQ(After(40), (ScreenState{"Hello\nworld", false}));
    EXPECT_EQ(After(100), std::nullopt) << "frame 2 shows the same words";
    // Drawing order, each text once; code page 1252's ellipsis as UTF-8.
    EXPECT_EQ(After(100), (ScreenState{"Caf\u00e9 \u2026\nHello\nworld", false}));
    EXPECT_EQ(After(100), (ScreenState{"", false})) << "frame 4 has no text";
    EXPECT_EQ(After(500), std::nullopt);
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(ScreenStateTest, StartsPausedOnTheFirstFrameUntilAClick) {
    Open(true);
    EXPECT_EQ(After(40), (ScreenState{"Hello\nworld", true}));
    EXPECT_EQ(After(1000), std::nullopt) << "the animation went on";
    session->Canvas().PointerButton(win::input::Button::Left, win::input::Transition::Down, {5, 5});
    session->Canvas().PointerButton(win::input::Button::Left, win::input::Transition::Up, {5, 5});
    EXPECT_EQ(After(20), (ScreenState{"Hello\nworld", false}));
    EXPECT_EQ(After(200), (ScreenState{"Caf\u00e9 \u2026\nHello\nworld", false}));
}

} // namespace
