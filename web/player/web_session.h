// One animation on a web page: the browser stand-in (host/) with the plug-in linked in,
// one page window of the embedding element's size with one instance in it, shown on the
// element's canvas, sounding through WebAudio and showing its message boxes as dialogs
// of the page. Each player on a page runs in a WebAssembly instance of its own, so one
// session is the whole platform of its module; a fatal stop of the plug-in ends that
// module and no other player.
//
// The page's event loop drives the session: it hands over the bytes of the file as they
// arrive (Write), ends the stream when the download ends (EndStream), reports input, and
// calls Pump whenever something may be due, which runs what is due now and returns at
// once. A session on the virtual clock moves only when told to (RunFor), so a page can
// reproduce exactly what the native tools render at a given time.
//
// Besides the picture the page shows what the picture says: the session reports the
// words of the frame in the window, and whether it is paused, whenever they change
// (TakeScreenChange), for the page's accessible description of the player.
#pragma once

#include "host/browser.h"
#include "host/host_config.h"
#include "platform/backends/canvas_display.h"
#include "platform/backends/webaudio.h"
#include "platform/user/clock.h"
#include "platform/user/message_box.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Animation;

namespace qvn::web {

enum class ClockKind { Real, Virtual };

struct SessionSettings {
    int width = 320;
    int height = 240;
    ClockKind clock = ClockKind::Real;
    // The folder of this module's file system that holds the sound files (the page mounts
    // the sounds' address there); empty for none.
    std::string soundFolder;
    // The page's name for the window, as the browser titled its windows.
    std::string title = "qvn";
    // How the boxes of the sound layer are shown, and where quiet ones are written
    // (host_config.h).
    host::SoundBoxes soundBoxes = host::SoundBoxes::Faithful;
    std::function<void(const win::MessageBoxRequest&)> quietBoxLog;
    // Pauses the animation once its first frame is in the window, by the click a user
    // would give it, so that the next click carries it on: for people who ask for less
    // motion. Looked for after each Pump and RunFor.
    bool startPaused = false;
};

// What the page tells about the player besides its pixels.
struct ScreenState {
    std::string text; // TextOnScreen of the frame in the window
    bool paused = false;
    friend bool operator==(const ScreenState&, const ScreenState&) = default;
};

class WebSession {
public:
    // Null, with the reason, when the platform or the plug-in refuses to start.
    static std::unique_ptr<WebSession> Open(const SessionSettings& settings,
                                            win::MessageBoxPresenter& presenter,
                                            win::audio::WebAudioOutput& audioOutput,
                                            std::string* error);
    ~WebSession();
    WebSession(const WebSession&) = delete;
    WebSession& operator=(const WebSession&) = delete;

    win::CanvasDisplay& Canvas() { return canvas; }

    // The stream: opened by the first Write, fed in order; bytes the plug-in does not take
    // at once are kept and offered again on later pumps, as the browser held them.
    void Write(const uint8_t* bytes, size_t length);
    void EndStream(NPReason reason);
    size_t BytesTaken() const { return offset; }

    // Runs whatever is due now; false once the plug-in's fatal stop has ended the session.
    bool Pump();
    // Virtual clock only: runs the session that many milliseconds on.
    bool RunFor(win::DWORD milliseconds);
    win::DWORD Now() const;
    // What the player should say of the animation under it, once: the line a page shows
    // when the animation asked for more memory than the player has. Empty otherwise.
    std::string TakeOutcome();

    // The screen state when it differs from the one this last returned (at first: from
    // no text, not paused); nothing otherwise.
    std::optional<ScreenState> TakeScreenChange();

private:
    WebSession() = default;
    void Deliver();
    // The plug-in's animation of the instance, once the first chunk has made it.
    const Animation* PlayingAnimation() const;
    void PauseAtFirstFrame();

    win::CanvasDisplay canvas;
    std::unique_ptr<win::audio::WebAudioDevice> audio;
    win::RealClock realClock;
    win::VirtualClock virtualClock;
    std::unique_ptr<host::Browser> browser;
    host::Instance* instance = nullptr;

    bool streamOpen = false;
    bool streamEnded = false;
    std::optional<NPReason> endRequested;
    std::vector<uint8_t> pending;
    size_t offset = 0;

    bool pauseAtFirstFrame = false;
    ScreenState reported;
    size_t eventsSeen = 0;
    bool outcomeTold = false;
};

} // namespace qvn::web
