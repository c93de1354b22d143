#include "apps/qvnexport/exporter.h"

#include "apps/common/front_end.h"
#include "host/browser.h"
#include "platform/backends/headless_display.h"
#include "platform/gdi/recording.h"
#include "platform/kernel/memory_budget.h"
#include "platform/user/clock.h"
#include "platform/user/message_box.h"
#include "platform/user/rect.h"
#include "platform/user/user.h"
#include "src/stream/header.h"

#include <algorithm>
#include <climits>

namespace qvn::exporter {
namespace {

// Message boxes are answered at once, and their texts kept for the user.
class KeepingPresenter final : public win::MessageBoxPresenter {
public:
    int Present(const win::MessageBoxRequest& request, win::ModalLoop& loop) override {
        texts.push_back(request.caption + ": " + request.text);
        loop.DispatchPending();
        return win::IDOK;
    }
    std::vector<std::string> texts;
};

// The part of the instance's window on the screen, in its page's coordinates: the display
// holds only that part of the page (the page's part on the screen).
win::RECT ShownRect(win::HWND page, const win::RECT& rect) {
    win::RECT pageRect;
    win::GetWindowRect(page, &pageRect);
    const win::SIZE screen = win::GetScreenSize();
    win::RECT onScreen{-pageRect.left, -pageRect.top, screen.cx - pageRect.left,
                       screen.cy - pageRect.top};
    win::RECT shown;
    if (!win::IntersectRect(&shown, &rect, &onScreen)) {
        return win::RECT{};
    }
    return shown;
}

// What the window shows on the screen, kept up to date from the page's presents: only the
// changed pixels are copied, and only those of the instance's part on the screen.
class Picture {
public:
    Picture(const win::HeadlessDisplay& display, win::HWND page, const win::RECT& shown)
        : display(display), page(page), shown(shown) {
        image.width = shown.right - shown.left;
        image.height = shown.bottom - shown.top;
        image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    }

    void Presented(win::HWND window, const win::gdi::PixelView& view, const win::RECT& dirty) {
        const win::HeadlessDisplay::Surface* surface = display.Find(page);
        if (window != page || !surface || !view.pixels) {
            return;
        }
        win::RECT pageRect;
        win::GetWindowRect(page, &pageRect);
        // Surface pixel (0, 0) is the page's first pixel on the screen.
        const int offsetX = surface->state.screenRect.left - pageRect.left;
        const int offsetY = surface->state.screenRect.top - pageRect.top;
        win::RECT changed = dirty;
        win::OffsetRect(&changed, offsetX, offsetY);
        if (!win::IntersectRect(&changed, &changed, &shown)) {
            return;
        }
        for (int y = changed.top; y < changed.bottom; ++y) {
            const uint32_t* from =
                view.pixels + static_cast<size_t>(y - offsetY) * static_cast<size_t>(view.stride) +
                (changed.left - offsetX);
            std::copy(from, from + (changed.right - changed.left),
                      image.pixels.begin() +
                          static_cast<ptrdiff_t>(static_cast<size_t>(y - shown.top) * image.width +
                                                 (changed.left - shown.left)));
        }
    }

    media::Image image;

private:
    const win::HeadlessDisplay& display;
    const win::HWND page;
    const win::RECT shown;
};

// The script of the picture the window shows: that of the bitmap last copied onto it,
// when the copy filled the whole picture.
void TakeScript(const media::Image& picture, bool wholeWindowShown, ShownFrame* frame) {
    win::gdi::RecordedCopy copy = win::gdi::LastRecordedCopy();
    if (!copy.made) {
        frame->gdiFault = "no recorded bitmap was copied onto the window";
    } else if (!copy.fault.empty()) {
        frame->gdiFault = copy.fault;
    } else if (!wholeWindowShown || copy.width != picture.width || copy.height != picture.height) {
        frame->gdiFault = "the copy does not fill the picture";
    } else {
        frame->gdiScript = std::move(copy.script);
    }
}

// Recording for the time of one export.
class RecordingScope {
public:
    explicit RecordingScope(bool on) : on(on) {
        if (on) {
            win::gdi::StartRecording();
        }
    }
    ~RecordingScope() {
        if (on) {
            win::gdi::StopRecording();
        }
    }
    RecordingScope(const RecordingScope&) = delete;
    RecordingScope& operator=(const RecordingScope&) = delete;

private:
    const bool on;
};

// How much longer than the longest wait a frame can have the exporter waits for it.
constexpr uint32_t kStallMargin = 100;

} // namespace

bool Export(const std::vector<uint8_t>& stream, const ExportOptions& options,
            const std::function<bool(const ShownFrame&)>& onFrame, ExportResult* result,
            std::string* error) {
    host::PluginModule module = frontend::FindPlugin(options.pluginFolder, error);
    if (!module.IsValid()) {
        return false;
    }
    RecordingScope recording(options.recordGdi);
    win::VirtualClock clock(1);
    win::HeadlessDisplay display;
    display.keepPixels = false;
    win::audio::RecordingAudioDevice audio(win::audio::LogPolicy::KeepAll);
    KeepingPresenter presenter;
    host::HostConfig config;
    config.clock = &clock;
    config.display = &display;
    config.audio = &audio;
    config.presenter = &presenter;
    config.soundFolder = options.soundFolder;
    std::unique_ptr<host::Browser> browser = host::Browser::Start(config, std::move(module), error);
    if (!browser) {
        return false;
    }
    result->startTick = clock.Now();
    // The page is made first, so that the picture follows it from its first present on.
    const win::HWND page = browser->OpenPage().Window();
    std::unique_ptr<Picture> picture;
    display.onPresent = [&](win::HWND window, const win::gdi::PixelView& view,
                            const win::RECT& dirty) {
        if (picture) {
            picture->Presented(window, view, dirty);
        }
    };
    host::Instance& instance = browser->Play(stream);
    const win::RECT windowRect = instance.WindowRect();
    const win::RECT rect = ShownRect(page, windowRect);
    picture = std::make_unique<Picture>(display, page, rect);
    // What the page showed before the picture was made may still be on the screen.
    win::PresentWindowsWhole();
    result->windowSize =
        win::SIZE{windowRect.right - windowRect.left, windowRect.bottom - windowRect.top};
    result->shownSize = win::SIZE{rect.right - rect.left, rect.bottom - rect.top};
    result->screenSize = win::GetScreenSize();
    result->memoryBudget = win::MemoryBudget();

    // The mouse rests over the window, where a holding animation shows its cursors.
    browser->ScheduleInput({host::InputEvent{
        0, host::InputEvent::Action::Move, win::POINT{0, 0}, 0, {}, instance.Number()}});

    // The last frame stays in the window: when the animation plays to its end, or can go
    // no further, it counts as shown for one frame interval at least.
    HeaderDecodeResult header = DecodeStreamHeader(
        stream.data(), static_cast<int32_t>(std::min<size_t>(stream.size(), INT32_MAX)));
    const uint32_t frameInterval =
        header.header ? header.header->FrameInterval() : FrameIntervalForRate(0);
    // Once the whole file is in, every frame that can be shown comes within a frame
    // interval (after the hold's click when holding). A longer wait is for a frame or a
    // member the file does not hold, which the player would wait for for ever.
    const uint32_t stallLimit = options.holdMilliseconds + frameInterval + kStallMargin;
    uint32_t quietSince = 0;
    bool streamEnded = false;

    size_t seen = 0;
    int jumpsBack = 0;
    bool holding = false;
    uint32_t lastFrameTime = 0;
    // The hold's wait is counted from the frame it holds at, or from the last click.
    uint32_t waitingSince = 0;
    // Frames appear only on the movie timer's 20 ms ticks, so 10 ms steps see each one
    // apart, with the window still showing it.
    constexpr uint32_t kStep = 10;
    for (;;) {
        // Never past the cut: a frame due at untilMilliseconds is not part of the recording.
        uint32_t left =
            options.untilMilliseconds - std::min(browser->Elapsed(), options.untilMilliseconds);
        host::RunEnd end =
            left > 0 ? browser->RunUntilIdle(std::min(kStep, left)) : host::RunEnd::Deadline;
        uint32_t now = browser->Elapsed();
        const auto& events = browser->GetTrace().Events();
        bool stop = false;
        for (; seen < events.size(); ++seen) {
            const host::TraceEvent& event = events[seen];
            std::string kind = event.value("ev", "");
            if (kind == "cursor") {
                int id = event.value("id", 0);
                holding = holding || id == 109 || id == 110;
            } else if (kind == "frame") {
                // Past the limit drawing is held back: a frame shown now may lack its
                // figures, so it is not kept.
                if (options.timeLimit && options.timeLimit->Expired()) {
                    break;
                }
                int number = event.value("n", 0);
                if (!result->frames.empty() && number < result->frames.back().number &&
                    ++jumpsBack >= options.loops) {
                    stop = true;
                    break;
                }
                ShownFrame frame;
                frame.number = number;
                frame.time = event.value("t", 0u);
                frame.image = std::move(picture->image);
                if (options.recordGdi) {
                    TakeScript(frame.image,
                               result->shownSize.cx == result->windowSize.cx &&
                                   result->shownSize.cy == result->windowSize.cy,
                               &frame);
                }
                lastFrameTime = frame.time;
                waitingSince = frame.time;
                quietSince = frame.time;
                holding = false;
                const bool wanted = !onFrame || onFrame(frame);
                picture->image = std::move(frame.image);
                frame.image = media::Image();
                frame.gdiScript.clear();
                frame.gdiFault.clear();
                result->frames.push_back(std::move(frame));
                if (!wanted) {
                    stop = true;
                    break;
                }
                if (options.timeLimit) {
                    options.timeLimit->SetFrame(number);
                }
            } else if (kind == "refused") {
                result->refusals.push_back(event.value("what", std::string()));
            }
        }
        if (options.timeLimit && options.timeLimit->Expired()) {
            result->timedOut = true;
            stop = true;
        }
        if (stop) {
            // The frame that jumped back ends the last one's display time; a run cut short
            // ends now.
            result->endTime =
                seen < events.size() ? events[seen].value("t", now) : std::max(now, lastFrameTime);
            break;
        }
        if (browser->IsTerminated() || now >= options.untilMilliseconds ||
            end == host::RunEnd::Idle || end == host::RunEnd::Closed ||
            end == host::RunEnd::Terminated) {
            result->endTime = std::max(now, lastFrameTime);
            if (end == host::RunEnd::Idle && !result->frames.empty()) {
                result->endTime = std::max(result->endTime, lastFrameTime + frameInterval);
            }
            break;
        }
        if (!streamEnded && instance.StreamEnded()) {
            streamEnded = true;
            quietSince = std::max(quietSince, now);
        }
        if (streamEnded && now - quietSince >= stallLimit) {
            result->stalled = true;
            result->endTime = result->frames.empty() ? now : lastFrameTime + frameInterval;
            break;
        }
        if (holding && now - waitingSince >= options.holdMilliseconds) {
            browser->ScheduleInput({host::InputEvent{
                now, host::InputEvent::Action::Click, std::nullopt, 0, {}, instance.Number()}});
            holding = false;
            waitingSince = now;
            quietSince = std::max(quietSince, now);
        }
    }
    result->terminated = browser->IsTerminated();
    result->sounds = audio.Log();
    result->boxes = presenter.texts;
    return true;
}

} // namespace qvn::exporter
