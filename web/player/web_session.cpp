/*
 * Runs one plug-in instance for a page, from start-up through its data stream to teardown. Open
 * must succeed first, since the other methods use the browser and instance it sets. Incoming bytes
 * collect in a queue that Deliver drains into the plug-in, both when data arrives and at the start
 * of every Pump or RunFor. Those two then let the browser run and look for the first frame to
 * pause on. The Take methods remember what they have already reported, so the page can poll them.
 */
#include "web/player/web_session.h"

#include "host/linked_plugin.h"
#include "src/player/animation.h"
#include "src/plugin/plugin_instance.h"
#include "web/player/screen_text.h"

#include <algorithm>
#include <limits>

namespace qvn::web {

std::unique_ptr<WebSession> WebSession::Open(const SessionSettings& settings,
                                             win::MessageBoxPresenter& presenter,
                                             win::audio::WebAudioOutput& audioOutput,
                                             std::string* error) {
    // The constructor is private, which rules out make_unique. The session lives on the heap from
    // the start because the configuration below holds pointers to its canvas and clocks, and these
    // must not move.
    std::unique_ptr<WebSession> session(new WebSession());
    session->audio = std::make_unique<win::audio::WebAudioDevice>(audioOutput);

    host::HostConfig config;
    // The module's own file system: the page's world is made fresh for each player.
    config.driveRoot = "/qvn/c";
    config.soundFolder = settings.soundFolder;
    // The two clocks are different types, so both branches are cast to the common base for the
    // conditional to compile.
    config.clock = settings.clock == ClockKind::Virtual
                       ? static_cast<win::Clock*>(&session->virtualClock)
                       : static_cast<win::Clock*>(&session->realClock);
    config.display = &session->canvas;
    config.audio = session->audio.get();
    config.presenter = &presenter;
    config.fatalStop = host::FatalStop::EndSession;
    config.soundBoxes = settings.soundBoxes;
    config.quietBoxLog = settings.quietBoxLog;
    session->pauseAtFirstFrame = settings.startPaused;

    session->browser = host::Browser::Start(
        config, host::PluginModule::Linked(host::LinkedPluginEntryPoints()), error);
    if (!session->browser) {
        return nullptr;
    }
    // A width or height of zero or less becomes 1, so 0 by 240 opens as 1 by 240.
    const win::SIZE size{std::max(1, settings.width), std::max(1, settings.height)};
    host::PageOptions pageOptions;
    pageOptions.size = size;
    pageOptions.title = settings.title;
    host::Page& page = session->browser->OpenPage(pageOptions);
    session->canvas.ShowWindowOnCanvas(page.Window());

    host::InstanceOptions instanceOptions;
    instanceOptions.mode = NP_EMBED;
    instanceOptions.size = size;
    instanceOptions.position = win::POINT{0, 0};
    session->instance = &session->browser->Embed(page, instanceOptions);
    if (session->instance->NewResult() != NPERR_NO_ERROR) {
        // The caller may pass no error string; the null result alone then reports the failure.
        if (error) {
            *error = "the plug-in refused the instance (error " +
                     std::to_string(session->instance->NewResult()) + ")";
        }
        return nullptr;
    }
    return session;
}

WebSession::~WebSession() {
    // The browser was given pointers to the canvas, clock and audio device, so it goes first,
    // while every other member still exists.
    browser.reset();
}

void WebSession::Write(const uint8_t* bytes, size_t length) {
    if (streamEnded || browser->IsTerminated()) {
        return;
    }
    if (!streamOpen) {
        // Set before the plug-in answers, so a refused stream is not asked for again; later bytes
        // are dropped by the check above.
        streamOpen = true;
        if (instance->NewStream() != NPERR_NO_ERROR) {
            streamEnded = true;
            return;
        }
    }
    // New bytes go behind those still waiting, which keeps the file in order.
    pending.insert(pending.end(), bytes, bytes + length);
    Deliver();
}

void WebSession::EndStream(NPReason reason) {
    if (!streamOpen) {
        // A download that failed before its first byte: the stream never opened.
        streamEnded = true;
        return;
    }
    // Only noted here: Deliver ends the stream once the queue is empty, perhaps on a later pump.
    endRequested = reason;
    Deliver();
}

void WebSession::Deliver() {
    // Termination is checked again on each round because the calls into the plug-in can end the
    // session.
    while (!pending.empty() && !streamEnded && !browser->IsTerminated()) {
        const int32_t ready = instance->WriteReady();
        if (ready <= 0) {
            break;
        }
        // Offers no more than the plug-in asked for: with 10000 bytes waiting and 4096 ready, 4096
        // are offered.
        const size_t length =
            std::min<size_t>({pending.size(), static_cast<size_t>(ready),
                              static_cast<size_t>(std::numeric_limits<int32_t>::max())});
        const int32_t taken = instance->Write(pending.data(), static_cast<int32_t>(length),
                                              static_cast<int32_t>(offset));
        if (taken <= 0) {
            break;
        }
        // The plug-in may take less than offered. If it takes 1000 of 4096, those 1000 leave the
        // queue, the offset grows by 1000, and the rest is offered next from there. A count above
        // the offer is cut to it, so the erase stays inside the queue.
        const size_t used = std::min(static_cast<size_t>(taken), length);
        pending.erase(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(used));
        offset += used;
    }
    if (endRequested && pending.empty() && !streamEnded && !browser->IsTerminated()) {
        // Marked first, so no later call can destroy the stream a second time.
        streamEnded = true;
        instance->DestroyStream(*endRequested);
    }
}

bool WebSession::Pump() {
    if (browser->IsTerminated()) {
        return false;
    }
    Deliver();
    if (browser->Pump() == host::RunEnd::Terminated) {
        return false;
    }
    PauseAtFirstFrame();
    // Asked again because pausing pumps the browser itself, which can end the session.
    return !browser->IsTerminated();
}

void WebSession::PauseAtFirstFrame() {
    if (!pauseAtFirstFrame) {
        return;
    }
    const Animation* animation = PlayingAnimation();
    if (!animation || animation->CurrentFrame() < 1) {
        return;
    }
    // Cleared before the click, so it is given only once; a second one would carry the animation
    // on again.
    pauseAtFirstFrame = false;
    const win::POINT centre{canvas.Width() / 2, canvas.Height() / 2};
    canvas.PointerButton(win::input::Button::Left, win::input::Transition::Down, centre);
    canvas.PointerButton(win::input::Button::Left, win::input::Transition::Up, centre);
    browser->Pump();
}

const Animation* WebSession::PlayingAnimation() const {
    if (browser->IsTerminated() || instance->IsDestroyed()) {
        return nullptr;
    }
    // The record's animation pointer can still be null, so callers must test the result.
    const PluginInstance* record = InstanceOf(instance->Handle());
    return record ? record->animation : nullptr;
}

std::optional<ScreenState> WebSession::TakeScreenChange() {
    ScreenState now;
    if (const Animation* animation = PlayingAnimation()) {
        now.text = TextOnScreen(*animation);
        now.paused = animation->IsPaused();
    } else {
        // After a fatal stop the last frame stays in the window, and so do its words.
        now = reported;
    }
    // With no animation the state was copied from the last report, so this also covers that case
    // and nothing is returned.
    if (now == reported) {
        return std::nullopt;
    }
    reported = now;
    return now;
}

bool WebSession::RunFor(win::DWORD milliseconds) {
    if (browser->IsTerminated()) {
        return false;
    }
    Deliver();
    if (browser->RunFor(milliseconds) == host::RunEnd::Terminated) {
        return false;
    }
    PauseAtFirstFrame();
    return !browser->IsTerminated();
}

win::DWORD WebSession::Now() const {
    return browser->Now();
}

std::string WebSession::TakeOutcome() {
    const auto& events = browser->GetTrace().Events();
    std::string outcome;
    // The position is kept between calls, so each event is examined once and a later call resumes
    // after the last one seen.
    for (; eventsSeen < events.size(); ++eventsSeen) {
        if (!outcomeTold && events[eventsSeen].value("ev", "") == "refused") {
            outcomeTold = true;
            outcome = "This animation is too large for this player: there is not enough memory "
                      "for a " +
                      events[eventsSeen].value("what", std::string("bitmap")) + ".";
        }
    }
    return outcome;
}

} // namespace qvn::web
