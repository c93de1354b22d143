// The functions the web player's engine (qvn-engine.js) calls in the player's WebAssembly
// module, and the engine's functions the module calls back, which the engine passes on to
// the page: message boxes, quiet boxes, sound, and the player's screen state (its words and
// whether it is paused), one call per change. One module instance plays one animation, so
// the session is a single object of the module.
#include "platform/gdi/ansi_text.h"
#include "web/player/web_session.h"

#include <cstdint>
#include <emscripten.h>
#include <memory>
#include <string>

namespace {

// clang-format off
EM_JS(void, PageShowMessageBox, (const char* caption, const char* text, unsigned type), {
    Module["qvnPage"].messageBox(UTF8ToString(caption), UTF8ToString(text), type);
});
EM_JS(int, PagePlayVoice, (unsigned voice, const int16_t* samples, unsigned count, int channels,
                           int rate), {
    return Module["qvnPage"].playVoice(voice, HEAP16.subarray(samples >> 1, (samples >> 1) + count),
                                       channels, rate) ? 1 : 0;
});
EM_JS(void, PageSilenceVoice, (unsigned voice), {
    Module["qvnPage"].silenceVoice(voice);
});
EM_JS(void, PageQuietBox, (const char* caption, const char* text), {
    Module["qvnPage"].quietBox(UTF8ToString(caption), UTF8ToString(text));
});
EM_JS(void, PageScreenState, (const char* text, int paused), {
    Module["qvnPage"].screenState(UTF8ToString(text), paused !== 0);
});
// clang-format on

// The box texts are the plug-in's 8-bit text; the page takes UTF-8.
std::string Utf8(const std::string& text) {
    return win::gdi::Utf8FromAnsi(text);
}

// The page shows the box as a dialog over its player and the program goes on at once: a
// page cannot stop its event loop while the user reads. The box's OK is the only answer
// the plug-in's boxes ask for.
class PagePresenter final : public win::MessageBoxPresenter {
public:
    int Present(const win::MessageBoxRequest& request, win::ModalLoop&) override {
        PageShowMessageBox(Utf8(request.caption).c_str(), Utf8(request.text).c_str(), request.type);
        return win::IDOK;
    }
};

class PageAudio final : public win::audio::WebAudioOutput {
public:
    bool Play(win::audio::VoiceId voice, const win::audio::Wave& wave, size_t fromFrame) override {
        const size_t first = fromFrame * static_cast<size_t>(wave.channels);
        const size_t count = wave.samples.size() - std::min(first, wave.samples.size());
        return PagePlayVoice(voice, wave.samples.data() + first, static_cast<unsigned>(count),
                             wave.channels, wave.sampleRate) != 0;
    }
    void Silence(win::audio::VoiceId voice) override { PageSilenceVoice(voice); }
};

struct Player {
    PagePresenter presenter;
    PageAudio audio;
    std::unique_ptr<qvn::web::WebSession> session;
    std::string error;
    std::string outcome;
};

Player& ThePlayer() {
    static Player* player = new Player();
    return *player;
}

qvn::web::WebSession* Session() {
    return ThePlayer().session.get();
}

// The page hears of the screen state only when it has changed.
void ReportScreenChange(qvn::web::WebSession& session) {
    if (std::optional<qvn::web::ScreenState> state = session.TakeScreenChange()) {
        PageScreenState(state->text.c_str(), state->paused ? 1 : 0);
    }
}

} // namespace

extern "C" {

constexpr int QuietSoundBoxes = 1; // the sound layer's boxes go to the page's console
constexpr int StartPaused = 2;     // paused once the first frame is in the window

// 1 when the player started; otherwise qvn_error tells why. options: the bits above.
EMSCRIPTEN_KEEPALIVE int qvn_open(int width, int height, int virtualClock, const char* soundFolder,
                                  int options) {
    Player& player = ThePlayer();
    if (player.session) {
        player.error = "the player is already open";
        return 0;
    }
    qvn::web::SessionSettings settings;
    settings.width = width;
    settings.height = height;
    settings.clock = virtualClock ? qvn::web::ClockKind::Virtual : qvn::web::ClockKind::Real;
    settings.soundFolder = soundFolder ? soundFolder : "";
    if (options & QuietSoundBoxes) {
        settings.soundBoxes = qvn::host::SoundBoxes::Quiet;
        settings.quietBoxLog = [](const win::MessageBoxRequest& request) {
            PageQuietBox(Utf8(request.caption).c_str(), Utf8(request.text).c_str());
        };
    }
    settings.startPaused = (options & StartPaused) != 0;
    player.session =
        qvn::web::WebSession::Open(settings, player.presenter, player.audio, &player.error);
    return player.session ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* qvn_error() {
    return ThePlayer().error.c_str();
}

EMSCRIPTEN_KEEPALIVE void qvn_write(const uint8_t* bytes, int length) {
    if (auto* session = Session(); session && bytes && length > 0) {
        session->Write(bytes, static_cast<size_t>(length));
    }
}

EMSCRIPTEN_KEEPALIVE void qvn_end_stream(int reason) {
    if (auto* session = Session()) {
        session->EndStream(static_cast<NPReason>(reason));
    }
}

EMSCRIPTEN_KEEPALIVE double qvn_bytes_taken() {
    auto* session = Session();
    return session ? static_cast<double>(session->BytesTaken()) : 0.0;
}

// 0 once the plug-in's fatal stop has ended the session.
EMSCRIPTEN_KEEPALIVE int qvn_pump() {
    auto* session = Session();
    if (!session) {
        return 0;
    }
    const bool alive = session->Pump();
    ReportScreenChange(*session);
    return alive ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int qvn_run_for(unsigned milliseconds) {
    auto* session = Session();
    if (!session) {
        return 0;
    }
    const bool alive = session->RunFor(milliseconds);
    ReportScreenChange(*session);
    return alive ? 1 : 0;
}

// The line the page shows under the player about the animation, once; "" when there is
// nothing to say.
EMSCRIPTEN_KEEPALIVE const char* qvn_take_outcome() {
    Player& player = ThePlayer();
    player.outcome = player.session ? player.session->TakeOutcome() : std::string();
    return player.outcome.c_str();
}

EMSCRIPTEN_KEEPALIVE unsigned qvn_now() {
    auto* session = Session();
    return session ? session->Now() : 0;
}

// kind 0 move, 1 press, 2 release; button 0 left, 1 right.
EMSCRIPTEN_KEEPALIVE void qvn_pointer(int kind, int x, int y, int button) {
    auto* session = Session();
    if (!session) {
        return;
    }
    win::CanvasDisplay& canvas = session->Canvas();
    const win::POINT point{x, y};
    if (kind == 0) {
        canvas.PointerMove(point);
        return;
    }
    canvas.PointerButton(button == 1 ? win::input::Button::Right : win::input::Button::Left,
                         kind == 1 ? win::input::Transition::Down : win::input::Transition::Up,
                         point);
}

EMSCRIPTEN_KEEPALIVE void qvn_key(int virtualKey, int down) {
    if (auto* session = Session()) {
        session->Canvas().KeyEvent(virtualKey, down ? win::input::Transition::Down
                                                    : win::input::Transition::Up);
    }
}

EMSCRIPTEN_KEEPALIVE int qvn_canvas_width() {
    auto* session = Session();
    return session ? session->Canvas().Width() : 0;
}

EMSCRIPTEN_KEEPALIVE int qvn_canvas_height() {
    auto* session = Session();
    return session ? session->Canvas().Height() : 0;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* qvn_canvas_pixels() {
    auto* session = Session();
    return session ? session->Canvas().Rgba() : nullptr;
}

// Fills left, top, right, bottom and returns 1 when part of the canvas changed.
EMSCRIPTEN_KEEPALIVE int qvn_take_dirty(int32_t* rect) {
    auto* session = Session();
    if (!session || !rect) {
        return 0;
    }
    std::optional<win::RECT> dirty = session->Canvas().TakeDirty();
    if (!dirty) {
        return 0;
    }
    rect[0] = dirty->left;
    rect[1] = dirty->top;
    rect[2] = dirty->right;
    rect[3] = dirty->bottom;
    return 1;
}

EMSCRIPTEN_KEEPALIVE unsigned qvn_cursor_serial() {
    auto* session = Session();
    return session ? session->Canvas().CursorSerial() : 0;
}

// Fills width, height, hot spot x and y, and returns the 0xAARRGGBB pixels; null when no
// cursor is shown.
EMSCRIPTEN_KEEPALIVE const uint32_t* qvn_cursor(int32_t* info) {
    auto* session = Session();
    if (!session || !info || !session->Canvas().HasCursor()) {
        return nullptr;
    }
    const win::CanvasDisplay& canvas = session->Canvas();
    info[0] = canvas.CursorWidth();
    info[1] = canvas.CursorHeight();
    info[2] = canvas.CursorHotSpot().x;
    info[3] = canvas.CursorHotSpot().y;
    return canvas.CursorArgb().data();
}

} // extern "C"
