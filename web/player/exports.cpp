// The functions the page side (qvn.js) calls in the player's WebAssembly module, and the
// page's functions the module calls back: message boxes and sound. One module instance
// plays one animation, so the session is a single object of the module.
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
// clang-format on

// The page shows the box as a dialog over its player and the program goes on at once: a
// page cannot stop its event loop while the user reads. The box's OK is the only answer
// the plug-in's boxes ask for.
class PagePresenter final : public win::MessageBoxPresenter {
public:
    int Present(const win::MessageBoxRequest& request, win::ModalLoop&) override {
        PageShowMessageBox(request.caption.c_str(), request.text.c_str(), request.type);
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

} // namespace

extern "C" {

// 1 when the player started; otherwise qvn_error tells why.
EMSCRIPTEN_KEEPALIVE int qvn_open(int width, int height, int virtualClock,
                                  const char* soundFolder) {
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
    return session && session->Pump() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int qvn_run_for(unsigned milliseconds) {
    auto* session = Session();
    return session && session->RunFor(milliseconds) ? 1 : 0;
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
