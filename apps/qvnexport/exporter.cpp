#include "apps/qvnexport/exporter.h"

#include "apps/common/front_end.h"
#include "host/browser.h"
#include "platform/backends/headless_display.h"
#include "platform/user/clock.h"
#include "platform/user/message_box.h"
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

media::Image Capture(const win::HeadlessDisplay& display, win::HWND page, const win::RECT& rect) {
    media::Image image;
    const win::HeadlessDisplay::Surface* surface = display.Find(page);
    if (!surface) {
        return image;
    }
    image.width = rect.right - rect.left;
    image.height = rect.bottom - rect.top;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            int sx = rect.left + x;
            int sy = rect.top + y;
            if (sx >= 0 && sy >= 0 && sx < surface->width && sy < surface->height) {
                image.pixels[static_cast<size_t>(y) * image.width + x] =
                    surface->pixels[static_cast<size_t>(sy) * surface->width + sx];
            }
        }
    }
    return image;
}

// How much longer than the longest wait a frame can have the exporter waits for it.
constexpr uint32_t kStallMargin = 100;

} // namespace

bool Export(const std::vector<uint8_t>& stream, const ExportOptions& options,
            const std::function<void(const ShownFrame&)>& progress, ExportResult* result,
            std::string* error) {
    host::PluginModule module = frontend::FindPlugin(options.pluginFolder, error);
    if (!module.IsValid()) {
        return false;
    }
    win::VirtualClock clock(1);
    win::HeadlessDisplay display;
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
    host::Instance& instance = browser->Play(stream);
    win::HWND page = instance.OwnerPage().Window();
    win::RECT rect = instance.WindowRect();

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
        bool enoughShown = false;
        for (; seen < events.size(); ++seen) {
            const host::TraceEvent& event = events[seen];
            std::string kind = event.value("ev", "");
            if (kind == "cursor") {
                int id = event.value("id", 0);
                holding = holding || id == 109 || id == 110;
            } else if (kind == "frame") {
                int number = event.value("n", 0);
                if (!result->frames.empty() && number < result->frames.back().number &&
                    ++jumpsBack >= options.loops) {
                    stop = true;
                    break;
                }
                ShownFrame frame{number, event.value("t", 0u), Capture(display, page, rect)};
                lastFrameTime = frame.time;
                waitingSince = frame.time;
                quietSince = frame.time;
                holding = false;
                if (progress) {
                    progress(frame);
                }
                result->frames.push_back(std::move(frame));
                if (options.enough && options.enough(result->frames.back().image)) {
                    enoughShown = true;
                    break;
                }
            }
        }
        if (enoughShown) {
            result->endTime = now;
            break;
        }
        if (stop) {
            // The frame that jumped back ends the last one's display time.
            result->endTime = events[seen].value("t", now);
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
