// qvnexport: plays an animation on the virtual clock, as fast as the machine allows, and
// writes what the window showed: an animated GIF, the last frame as PNG, or a folder of
// every frame with their times; optionally the soundtrack as a wave file.
#include "apps/common/front_end.h"
#include "apps/media/gif_file.h"
#include "apps/media/png_file.h"
#include "apps/media/soundtrack.h"
#include "apps/qvnexport/exporter.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace {

constexpr const char* kTool = "qvnexport";

bool EndsWith(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) {
        return false;
    }
    return std::equal(end.rbegin(), end.rend(), text.rbegin(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

// Display times in hundredths of a second, rounded at each frame's start so that the
// total stays true to the clock.
int DelayCentiseconds(uint32_t from, uint32_t to) {
    long long start = std::llround(from / 10.0);
    long long end = std::llround(to / 10.0);
    return static_cast<int>(std::max(1LL, end - start));
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Plays a qvn animation on a virtual clock and writes what its window showed.\n"
                 "OUT.gif: an animated GIF with each frame's display time; OUT.png: the last\n"
                 "frame; any other OUT: a folder with 00001.png, 00002.png, ... and frames.json.",
                 kTool};
    std::string file;
    std::string out;
    std::string audio;
    std::string sounds;
    std::string plugins;
    int scale = 1;
    qvn::exporter::ExportOptions options;
    app.add_option("FILE", file, "the .qvn file ('-' reads standard input)")->required();
    app.add_option("-o,--output", out, "OUT.gif, OUT.png or a folder")->required();
    app.add_option("--audio", audio, "also write the frame sounds, mixed, to this .wav file");
    app.add_option("--hold-ms", options.holdMilliseconds,
                   "release a hold with a click after this long (default 1000)");
    app.add_option("--loops", options.loops, "stop a looping animation after N passes (default 1)")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--until-ms", options.untilMilliseconds, "stop at this time at the latest");
    app.add_option("--scale", scale, "enlarge every pixel N times (default 1)")
        ->check(CLI::Range(1, 16));
    app.add_option("--sounds", sounds, "folder of the numbered sound files (default NAME_WAV)");
    app.add_option("--plugins", plugins, "folder holding the plug-in module");
    app.set_version_flag("--version", std::string(kTool) + " " QVN_VERSION);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return e.get_exit_code() == 0 ? code : qvn::frontend::kExitUsage;
    }

    std::string reason;
    auto bytes = qvn::frontend::ReadAnimation(file, &reason);
    if (!bytes) {
        return qvn::frontend::Fail(kTool, file, reason);
    }
    options.soundFolder = qvn::frontend::SoundFolderFor(file, sounds);
    options.pluginFolder = plugins;

    bool showProgress = isatty(STDERR_FILENO) != 0;
    qvn::exporter::ExportResult result;
    bool ok = qvn::exporter::Export(
        *bytes, options,
        [&](const qvn::exporter::ShownFrame& frame) {
            if (showProgress) {
                std::cerr << "\r" << kTool << ": frame " << frame.number << " at "
                          << frame.time / 1000.0 << " s    " << std::flush;
            }
        },
        &result, &reason);
    if (showProgress) {
        std::cerr << "\r\33[K" << std::flush;
    }
    if (!ok) {
        return qvn::frontend::Fail(kTool, file, reason);
    }
    for (const std::string& box : result.boxes) {
        std::cerr << kTool << ": " << file << ": the animation said " << box << "\n";
    }
    if (result.frames.empty()) {
        return qvn::frontend::Fail(kTool, file, "no frame reached the window");
    }

    std::string error;
    if (EndsWith(out, ".gif")) {
        qvn::media::GifWriter gif;
        const auto& first = result.frames.front().image;
        if (!gif.Open(out, first.width * scale, first.height * scale, &error)) {
            return qvn::frontend::Fail(kTool, out, error);
        }
        for (size_t i = 0; i < result.frames.size(); ++i) {
            uint32_t until = i + 1 < result.frames.size() ? result.frames[i + 1].time
                                                           : std::max(result.endTime,
                                                                      result.frames[i].time + 10);
            if (!gif.Add(result.frames[i].image.Scaled(scale),
                         DelayCentiseconds(result.frames[i].time, until), &error)) {
                return qvn::frontend::Fail(kTool, out, error);
            }
        }
        if (!gif.Close(&error)) {
            return qvn::frontend::Fail(kTool, out, error);
        }
    } else if (EndsWith(out, ".png")) {
        if (!qvn::media::WritePng(result.frames.back().image.Scaled(scale), out, &error)) {
            return qvn::frontend::Fail(kTool, out, error);
        }
    } else {
        std::error_code made;
        std::filesystem::create_directories(out, made);
        if (made) {
            return qvn::frontend::Fail(kTool, out, made.message());
        }
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (size_t i = 0; i < result.frames.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%05zu.png", i + 1);
            std::string path = (std::filesystem::path(out) / name).string();
            if (!qvn::media::WritePng(result.frames[i].image.Scaled(scale), path, &error)) {
                return qvn::frontend::Fail(kTool, path, error);
            }
            list.push_back({{"shown", i + 1},
                            {"frame", result.frames[i].number},
                            {"t", result.frames[i].time}});
        }
        std::ofstream json(std::filesystem::path(out) / "frames.json", std::ios::trunc);
        json << list.dump(1) << "\n";
        if (!json) {
            return qvn::frontend::Fail(kTool, out + "/frames.json", "cannot be written");
        }
    }
    if (!audio.empty()) {
        auto samples = qvn::media::MixSoundtrack(result.sounds, result.startTick, result.endTime);
        if (!qvn::media::WriteWave(audio, samples, qvn::media::kSoundtrackRate, &error)) {
            return qvn::frontend::Fail(kTool, audio, error);
        }
    }
    if (result.terminated) {
        return qvn::frontend::Fail(kTool, file, "the animation ended with a fatal error");
    }
    return 0;
}
