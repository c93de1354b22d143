#include "apps/qvnexport/exporter.h"

#include "apps/common/front_end.h"
#include "host/browser.h"
#include "platform/backends/headless_display.h"
#include "platform/user/clock.h"
#include "platform/user/message_box.h"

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
    browser->ScheduleInput({host::InputEvent{0, host::InputEvent::Action::Move,
                                             win::POINT{0, 0}, 0, {}, instance.Number()}});

    size_t seen = 0;
    int jumpsBack = 0;
    bool holding = false;
    uint32_t lastFrameTime = 0;
    // Frames appear only on the movie timer's 20 ms ticks, so 10 ms steps see each one
    // apart, with the window still showing it.
    constexpr win::DWORD kStep = 10;
    for (;;) {
        host::RunEnd end = browser->RunFor(kStep);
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
                int number = event.value("n", 0);
                if (!result->frames.empty() && number < result->frames.back().number &&
                    ++jumpsBack >= options.loops) {
                    stop = true;
                    break;
                }
                ShownFrame frame{number, event.value("t", 0u), Capture(display, page, rect)};
                lastFrameTime = frame.time;
                holding = false;
                if (progress) {
                    progress(frame);
                }
                result->frames.push_back(std::move(frame));
            }
        }
        if (stop || browser->IsTerminated() || now >= options.untilMilliseconds ||
            end == host::RunEnd::Idle || end == host::RunEnd::Closed ||
            end == host::RunEnd::Terminated) {
            result->endTime = std::max(now, lastFrameTime);
            break;
        }
        if (holding && now - lastFrameTime >= options.holdMilliseconds) {
            browser->ScheduleInput({host::InputEvent{now, host::InputEvent::Action::Click,
                                                     std::nullopt, 0, {}, instance.Number()}});
            holding = false;
            lastFrameTime = now;
        }
    }
    if (!result->frames.empty() && seen < browser->GetTrace().Events().size()) {
        // The frame that jumped back ends the last one's display time.
        result->endTime = browser->GetTrace().Events()[seen].value("t", result->endTime);
    }
    result->terminated = browser->IsTerminated();
    result->sounds = audio.Log();
    result->boxes = presenter.texts;
    return true;
}

} // namespace qvn::exporter
