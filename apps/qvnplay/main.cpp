// qvnplay: plays an animation in a window, as the browser showed it: on the real clock,
// with the mouse and keyboard (a left click pauses, resumes or releases a hold; Escape
// stops), the plug-in's cursors and its sounds. Its message boxes appear in the window as
// boxes of their own, to be dismissed while the animation goes on behind them. With
// --headless it runs without a window on the virtual clock, with input from a script.
#include "apps/common/front_end.h"
#include "apps/common/time_limit.h"
#include "host/browser.h"
#include "host/input_script.h"
#include "platform/backends/headless_display.h"
#include "platform/backends/recording_audio.h"
#include "platform/backends/sdl_audio.h"
#include "platform/backends/sdl_display.h"
#include "platform/backends/sdl_message_box.h"
#include "platform/gdi/gdi.h"
#include "platform/user/clock.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

namespace {

constexpr const char* kTool = "qvnplay";

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Plays a qvn animation in a window.\n"
                 "Left click: pause, resume, or release a hold. Escape: stop. Closing the\n"
                 "window ends the program.",
                 kTool};
    std::string file;
    std::string sounds;
    std::string trace;
    std::string events;
    std::string plugins;
    int scale = 1;
    uint32_t rate = 0;
    size_t chunk = 0;
    bool headless = false;
    uint32_t untilMilliseconds = 0;
    app.add_option("FILE", file,
                   "the .qvn file ('-' reads standard input), or with --url a web archive")
        ->required();
    app.add_option("--scale", scale, "enlarge every pixel N times")->check(CLI::Range(1, 16));
    app.add_option("--rate", rate, "deliver the file at this many bytes per second, as a modem");
    app.add_option("--chunk", chunk, "deliver the file in pieces of this many bytes");
    app.add_option("--sounds", sounds, "folder of the numbered sound files (default NAME_WAV)");
    app.add_option("--trace", trace, "write what happens as JSON Lines to this file");
    app.add_flag("--headless", headless, "no window: the virtual clock and scripted input");
    app.add_option("--events", events, "with --headless: the input script");
    app.add_option("--until-ms", untilMilliseconds, "with --headless: stop at this time");
    app.add_option("--plugins", plugins, "folder holding the plug-in module");
    qvn::host::SoundBoxes boxes = qvn::host::SoundBoxes::Faithful;
    qvn::frontend::AddBoxesOption(app, boxes);
    double timeLimitSeconds = 120;
    qvn::frontend::AddTimeLimitOption(app, &timeLimitSeconds, "with --headless (default 120)");
    std::string url;
    std::string date;
    qvn::frontend::AddCaptureOptions(app, &url, &date);
    app.set_version_flag("--version", std::string(kTool) + " " QVN_VERSION);
    if (std::optional<int> status = qvn::frontend::ParseCommandLine(app, argc, argv)) {
        return *status;
    }
    if (!events.empty() && !headless) {
        std::cerr << kTool << ": --events goes with --headless\n";
        return qvn::frontend::kExitUsage;
    }

    std::string reason;
    auto input = qvn::frontend::OpenInput(file, url, date, sounds, &reason);
    if (!input) {
        return qvn::frontend::Fail(kTool, file, reason);
    }
    file = input->name;
    std::vector<qvn::host::InputEvent> script;
    if (!events.empty()) {
        std::error_code error;
        if (std::filesystem::is_directory(events, error)) {
            return qvn::frontend::Fail(kTool, events, "is a directory");
        }
        std::ifstream in(events);
        if (!in) {
            return qvn::frontend::Fail(kTool, events, "cannot be opened");
        }
        std::string text{std::istreambuf_iterator<char>(in), {}};
        qvn::host::InputScript parsed = qvn::host::ParseInputScript(text);
        if (parsed.error) {
            return qvn::frontend::Fail(kTool, events,
                                       "line " + std::to_string(parsed.error->line) + ": " +
                                           parsed.error->message);
        }
        script = parsed.events;
    }

    qvn::host::HostConfig config;
    config.soundFolder = input->soundFolder;
    config.soundBoxes = boxes;
    config.quietBoxLog = qvn::frontend::QuietBoxLog(kTool, file);
    std::ofstream traceFile;
    if (!trace.empty()) {
        traceFile.open(trace, std::ios::trunc);
        if (!traceFile) {
            return qvn::frontend::Fail(kTool, trace, "cannot be written");
        }
        // Each event reaches the file as it happens, for whoever follows it meanwhile (the
        // session flushes only when a run of its loop ends, which in a window is rare).
        traceFile << std::unitbuf;
        config.trace = &traceFile;
    }
    if (config.soundFolder.empty()) {
        std::cerr << kTool << ": " << file
                  << ": no sound folder; frames with sounds play silently\n";
    }
    // A fatal report ends the player after its box has been dismissed, with the status of
    // bad input: the session ends (the plug-in's instances are destroyed and it is shut
    // down as the browser is left) rather than the process at once with the browser's
    // status 3.
    config.fatalStop = qvn::host::FatalStop::EndSession;

    win::RealClock realClock;
    std::unique_ptr<win::SdlDisplay> display;
    std::unique_ptr<win::audio::SdlAudioDevice> speaker;
    std::unique_ptr<win::OverlayPresenter> presenter;
    if (!headless) {
        display = win::SdlDisplay::Open(scale, &reason);
        if (!display) {
            return qvn::frontend::Fail(
                kTool, file, "no display to play on (" + reason + "); try --headless or qvnexport");
        }
        config.clock = &realClock;
        config.display = display.get();
        presenter = std::make_unique<win::OverlayPresenter>(*display);
        config.presenter = presenter.get();
        speaker = std::make_unique<win::audio::SdlAudioDevice>(win::audio::SdlAudioSettings{});
        if (speaker->IsOpen()) {
            config.audio = speaker.get();
        } else {
            std::cerr << kTool << ": no sound output (" << speaker->ErrorText()
                      << "); playing silently\n";
        }
    }

    qvn::host::PluginModule module = qvn::frontend::FindPlugin(plugins, &reason);
    if (!module.IsValid()) {
        return qvn::frontend::Fail(kTool, file, reason);
    }
    std::unique_ptr<qvn::host::Browser> browser =
        qvn::host::Browser::Start(config, std::move(module), &reason);
    if (!browser) {
        return qvn::frontend::Fail(kTool, file, reason);
    }
    qvn::host::DeliveryPlan plan;
    if (rate > 0) {
        plan = qvn::host::DeliveryPlan::Paced(rate, chunk > 0 ? chunk : 512);
    } else if (chunk > 0) {
        plan = qvn::host::DeliveryPlan::InChunks(chunk);
    }
    qvn::host::PageOptions page;
    page.title = file == "-" ? std::string("qvn") : std::filesystem::path(file).filename().string();
    browser->OpenPage(page);
    browser->Play(std::move(input->bytes), plan);
    if (!script.empty()) {
        browser->ScheduleInput(script);
    }

    qvn::host::RunEnd end;
    if (headless) {
        // In slices of virtual time, so that the wall-clock limit is looked at between them.
        qvn::frontend::TimeLimit timeLimit(kTool, file, timeLimitSeconds);
        timeLimit.AtExpiry([] { win::HoldBackDrawing(true); });
        const win::DWORD total = untilMilliseconds ? untilMilliseconds : 10 * 60 * 1000;
        constexpr win::DWORD kSlice = 100;
        for (win::DWORD done = 0;;) {
            const win::DWORD slice = std::min(kSlice, total - done);
            end = untilMilliseconds ? browser->RunFor(slice) : browser->RunUntilIdle(slice);
            done += slice;
            if (end != qvn::host::RunEnd::Deadline || done >= total) {
                break;
            }
            if (timeLimit.Expired()) {
                std::vector<qvn::host::TraceEvent> frames = browser->GetTrace().EventsOf("frame");
                timeLimit.SetFrame(frames.empty() ? 0 : frames.back().value("n", 0));
                std::cerr << timeLimit.Message() << "\n";
                browser.reset();
                return qvn::frontend::kExitBadInput;
            }
        }
    } else {
        // Until the user closes the window.
        do {
            end = browser->RunFor(60 * 1000);
        } while (end == qvn::host::RunEnd::Deadline || end == qvn::host::RunEnd::Idle);
    }
    if (end == qvn::host::RunEnd::Terminated) {
        std::string report = "the plug-in stopped on a fatal report";
        std::vector<qvn::host::TraceEvent> boxes = browser->GetTrace().EventsOf("box");
        if (!boxes.empty()) {
            report += " (" + boxes.back().value("caption", std::string()) + ": " +
                      boxes.back().value("text", std::string()) + ")";
        }
        browser.reset();
        return qvn::frontend::Fail(kTool, file, report);
    }
    browser.reset();
    return 0;
}
