// qvnexport: plays an animation on the virtual clock, as fast as the machine allows, and
// writes what the window showed: an animated GIF, the last frame as PNG, or a folder of
// every frame with their times; optionally the soundtrack as a wave file.
#include "apps/common/front_end.h"
#include "apps/common/time_limit.h"
#include "apps/media/gif_file.h"
#include "apps/media/png_file.h"
#include "apps/media/soundtrack.h"
#include "apps/qvnexport/exporter.h"
#include "platform/gdi/gdi.h"
#include "src/stream/header.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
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

enum class OutputKind { Gif, Png, Folder };

// OUT.gif and OUT.png are files; a name ending in '/', an existing folder, or a name
// without an extension is a folder. Any other extension names a kind of file the tool does
// not write, so it is refused rather than made into a folder of that name.
std::optional<OutputKind> KindOfOutput(const std::string& out) {
    if (EndsWith(out, ".gif")) {
        return OutputKind::Gif;
    }
    if (EndsWith(out, ".png")) {
        return OutputKind::Png;
    }
    std::error_code error;
    if (out.empty() || out.back() == '/' || std::filesystem::is_directory(out, error) ||
        !std::filesystem::path(out).has_extension()) {
        return OutputKind::Folder;
    }
    return std::nullopt;
}

// "[#####.........] frame 5 of 12, 0.50 s": how far into its frames the animation is.
std::string ProgressLine(const qvn::exporter::ShownFrame& frame, int frameCount) {
    constexpr int kWidth = 30;
    int filled = frameCount > 0 ? std::clamp(frame.number, 0, frameCount) * kWidth / frameCount : 0;
    char text[160];
    std::snprintf(text, sizeof text, "%s: [%s%s] frame %d of %d, %.2f s", kTool,
                  std::string(static_cast<size_t>(filled), '#').c_str(),
                  std::string(static_cast<size_t>(kWidth - filled), '.').c_str(), frame.number,
                  std::max(frameCount, 0), frame.time / 1000.0);
    return text;
}

// Display times in hundredths of a second, rounded at each frame's start so that the
// total stays true to the clock.
int DelayCentiseconds(uint32_t from, uint32_t to) {
    long long start = std::llround(from / 10.0);
    long long end = std::llround(to / 10.0);
    return static_cast<int>(std::max(1LL, end - start));
}

// What a run has made, so that a run that cannot write all of its outputs leaves none of
// the files and folders it made. Files that were there before are left as they are.
class MadeFiles {
public:
    // Called before the file is written: kept when it is not there yet.
    void WillWrite(const std::filesystem::path& path) {
        std::error_code ignored;
        if (!std::filesystem::exists(path, ignored)) {
            paths.push_back(path);
        }
    }
    // Makes the folder with the parents it lacks, and keeps each one it made.
    bool MakeFolder(const std::filesystem::path& folder, std::error_code* error) {
        std::vector<std::filesystem::path> missing;
        std::error_code ignored;
        for (std::filesystem::path at = folder;
             !at.empty() && !std::filesystem::exists(at, ignored); at = at.parent_path()) {
            missing.push_back(at);
            if (at == at.parent_path()) {
                break;
            }
        }
        std::filesystem::create_directories(folder, *error);
        if (*error) {
            return false;
        }
        paths.insert(paths.end(), missing.rbegin(), missing.rend());
        return true;
    }
    // Newest first, so that folders are empty when their turn comes; a folder that holds
    // something else stays.
    void RemoveAll() {
        std::error_code ignored;
        for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
            std::filesystem::remove(*path, ignored);
        }
        paths.clear();
    }

private:
    std::vector<std::filesystem::path> paths;
};

struct Failure {
    std::string path;
    std::string reason;
};

// Writes the frames as they are shown, so that a run holds one picture besides the
// window's, in a byte a pixel, whatever its length: a GIF frame once the next frame tells
// how long it was shown, a folder's pictures at once, the PNG's last frame at the end.
class OutputWriter {
public:
    OutputWriter(OutputKind kind, std::string out, int scale, MadeFiles& made)
        : kind(kind), out(std::move(out)), scale(scale), made(made) {}

    bool Add(const qvn::exporter::ShownFrame& frame) {
        ++shown;
        if (kind == OutputKind::Png) {
            Hold(frame);
            return true;
        }
        if (kind == OutputKind::Gif) {
            if (shown == 1) {
                made.WillWrite(out);
                if (!gif.Open(out, frame.image.width * scale, frame.image.height * scale, &error)) {
                    return Fail(out);
                }
            } else if (!AddHeld(frame.time)) {
                return false;
            }
            Hold(frame);
            return true;
        }
        if (shown == 1) {
            folder = std::filesystem::path(out).lexically_normal();
            if (folder.has_parent_path() && !folder.has_filename()) {
                folder = folder.parent_path();
            }
            std::error_code folderError;
            if (!made.MakeFolder(folder, &folderError)) {
                error = folderError.message();
                return Fail(out);
            }
        }
        char name[32];
        std::snprintf(name, sizeof name, "%05zu.png", shown);
        std::string path = (folder / name).string();
        made.WillWrite(path);
        if (!qvn::media::WritePng(AtScale(frame.image), path, &error)) {
            return Fail(path);
        }
        nlohmann::ordered_json entry = {
            {"shown", shown}, {"frame", frame.number}, {"t", frame.time}};
        if (!frame.gdiScript.empty()) {
            std::snprintf(name, sizeof name, "%05zu.gdi", shown);
            path = (folder / name).string();
            made.WillWrite(path);
            std::ofstream script(path, std::ios::binary | std::ios::trunc);
            script << frame.gdiScript;
            script.close();
            if (!script) {
                error = "cannot be written";
                return Fail(path);
            }
        } else if (!frame.gdiFault.empty()) {
            entry["gdiFault"] = frame.gdiFault;
        }
        list.push_back(std::move(entry));
        return true;
    }

    // After the last frame: the held frame, the frame list, the soundtrack.
    bool Finish(const qvn::exporter::ExportResult& result, const std::string& audio) {
        if (kind == OutputKind::Gif) {
            if (!AddHeld(std::max(result.endTime, held->time + 10)) || !gif.Close(&error)) {
                return Fail(out);
            }
        } else if (kind == OutputKind::Png) {
            made.WillWrite(out);
            if (!qvn::media::WritePng(held->picture.ToImage().Scaled(scale), out, &error)) {
                return Fail(out);
            }
        } else {
            std::filesystem::path jsonPath = folder / "frames.json";
            made.WillWrite(jsonPath);
            std::ofstream json(jsonPath, std::ios::trunc);
            json << list.dump(1) << "\n";
            json.close();
            if (!json) {
                error = "cannot be written";
                return Fail(jsonPath.string());
            }
        }
        if (!audio.empty()) {
            auto samples =
                qvn::media::MixSoundtrack(result.sounds, result.startTick, result.endTime);
            made.WillWrite(audio);
            if (!qvn::media::WriteWave(audio, samples, qvn::media::kSoundtrackRate, &error)) {
                return Fail(audio);
            }
        }
        return true;
    }

    const Failure& Failed() const { return failure; }

private:
    bool AddHeld(uint32_t until) {
        if (!gif.Add(held->picture, DelayCentiseconds(held->time, until), &error)) {
            return Fail(out);
        }
        return true;
    }
    bool Fail(const std::string& path) {
        failure = Failure{path, error};
        return false;
    }
    void Hold(const qvn::exporter::ShownFrame& frame) {
        held.reset();
        // The PNG kind writes only the last picture, so it is enlarged once, when written.
        held = Held{frame.time, qvn::media::Reduce(kind == OutputKind::Png ? frame.image
                                                                           : AtScale(frame.image))};
        scaled = qvn::media::Image();
    }
    // The picture enlarged for the output; at scale 1 the frame's own, without a copy.
    const qvn::media::Image& AtScale(const qvn::media::Image& image) {
        if (scale == 1) {
            return image;
        }
        scaled = image.Scaled(scale);
        return scaled;
    }

    const OutputKind kind;
    const std::string out;
    const int scale;
    MadeFiles& made;
    size_t shown = 0;
    struct Held {
        uint32_t time = 0;
        qvn::media::IndexedImage picture;
    };
    std::optional<Held> held;
    qvn::media::Image scaled;
    qvn::media::GifWriter gif;
    std::filesystem::path folder;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    std::string error;
    Failure failure;
};

} // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Plays a qvn animation on a virtual clock and writes what its window showed.\n"
        "OUT.gif: an animated GIF, each frame delayed by its display time in hundredths of a\n"
        "second (every frame's start rounded to the nearest hundredth); OUT.png: the last\n"
        "frame; a folder (made with its parents when missing): 00001.png, 00002.png, ... and\n"
        "frames.json. The last frame lasts until the frame that jumped back, the cut, or one\n"
        "frame interval (longer while its sounds play) when the animation played to its end.\n"
        "With --gdi-scripts, each picture of a folder comes with 00001.gdi, ...: the GDI\n"
        "calls that drew it, as a script for the GDI reference renderer; frames.json says\n"
        "why a picture has none (gdiFault).",
        kTool};
    std::string file;
    std::string out;
    std::string audio;
    std::string sounds;
    std::string plugins;
    int scale = 1;
    qvn::exporter::ExportOptions options;
    app.add_option("FILE", file,
                   "the .qvn file ('-' reads standard input), or with --url a web archive")
        ->required();
    app.add_option("-o,--output", out, "OUT.gif, OUT.png or a folder")->required();
    app.add_option("--audio", audio, "also write the frame sounds, mixed, to this .wav file");
    app.add_option("--hold-ms", options.holdMilliseconds,
                   "release a hold with a click after this long (default 1000)");
    app.add_option("--loops", options.loops, "stop a looping animation after N passes (default 1)")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--until-ms", options.untilMilliseconds,
                   "end the recording before this time (default 600000)");
    app.add_option("--scale", scale, "enlarge every pixel N times (default 1)")
        ->check(CLI::Range(1, 16));
    app.add_option("--sounds", sounds, "folder of the numbered sound files (default NAME_WAV)");
    app.add_option("--plugins", plugins, "folder holding the plug-in module");
    app.add_flag("--gdi-scripts", options.recordGdi,
                 "with a folder at scale 1: also write each picture's GDI reference script");
    double timeLimitSeconds = 120;
    qvn::frontend::AddTimeLimitOption(app, &timeLimitSeconds, "(default 120)");
    std::string url;
    std::string date;
    qvn::frontend::AddCaptureOptions(app, &url, &date);
    app.set_version_flag("--version", std::string(kTool) + " " QVN_VERSION);
    if (std::optional<int> status = qvn::frontend::ParseCommandLine(app, argc, argv)) {
        return *status;
    }
    const std::optional<OutputKind> kind = KindOfOutput(out);
    if (!kind) {
        std::cerr << kTool << ": " << out
                  << ": not a kind of output this tool writes: give OUT.gif, OUT.png or a "
                     "folder (a folder's name may end with '/')\nRun '"
                  << kTool << " --help' for usage.\n";
        return qvn::frontend::kExitUsage;
    }
    if (options.recordGdi && (*kind != OutputKind::Folder || scale != 1)) {
        std::cerr << kTool
                  << ": --gdi-scripts writes a script beside each picture of a folder, "
                     "at scale 1\nRun '"
                  << kTool << " --help' for usage.\n";
        return qvn::frontend::kExitUsage;
    }

    std::string reason;
    auto input = qvn::frontend::OpenInput(file, url, date, sounds, &reason);
    if (!input) {
        return qvn::frontend::Fail(kTool, file, reason);
    }
    file = input->name;
    std::vector<uint8_t>* bytes = &input->bytes;
    options.soundFolder = input->soundFolder;
    options.pluginFolder = plugins;

    bool showProgress = isatty(STDERR_FILENO) != 0;
    HeaderDecodeResult header = DecodeStreamHeader(
        bytes->data(), static_cast<int32_t>(std::min<size_t>(bytes->size(), INT32_MAX)));
    const int frameCount = header.header ? header.header->FrameTableSize() : 0;
    qvn::frontend::TimeLimit timeLimit(kTool, file, timeLimitSeconds);
    timeLimit.AtExpiry([] { win::HoldBackDrawing(true); });
    options.timeLimit = &timeLimit;
    MadeFiles made;
    OutputWriter writer(*kind, out, scale, made);
    bool writeFailed = false;
    qvn::exporter::ExportResult result;
    bool ok = qvn::exporter::Export(
        *bytes, options,
        [&](const qvn::exporter::ShownFrame& frame) {
            if (showProgress) {
                std::cerr << "\r\33[K" << ProgressLine(frame, frameCount) << std::flush;
            }
            writeFailed = !writer.Add(frame);
            return !writeFailed;
        },
        &result, &reason);
    if (showProgress) {
        std::cerr << "\r\33[K" << std::flush;
    }
    if (!ok) {
        return qvn::frontend::Fail(kTool, file, reason);
    }
    if (writeFailed || (!result.frames.empty() && !writer.Finish(result, audio))) {
        made.RemoveAll();
        return qvn::frontend::Fail(kTool, writer.Failed().path, writer.Failed().reason);
    }
    for (const std::string& box : result.boxes) {
        std::cerr << kTool << ": " << file << ": the animation said " << box << "\n";
    }
    if (result.frames.empty()) {
        if (result.timedOut) {
            std::cerr << timeLimit.Message() << "\n";
            return qvn::frontend::kExitBadInput;
        }
        return qvn::frontend::Fail(kTool, file, "no frame reached the window");
    }
    if (!result.refusals.empty()) {
        std::cerr << kTool << ": " << file << ": not enough memory for a "
                  << result.refusals.front() << " (the machine's memory is "
                  << (result.memoryBudget >> 20) << " MiB)";
        if (result.refusals.size() > 1) {
            std::cerr << ", nor for " << result.refusals.size() - 1 << " more requests";
        }
        std::cerr << "\n";
    }
    if (result.shownSize.cx != result.windowSize.cx ||
        result.shownSize.cy != result.windowSize.cy) {
        const win::SIZE screen = result.screenSize;
        std::cerr << kTool << ": " << file << ": the animation (" << result.windowSize.cx << " x "
                  << result.windowSize.cy << ") is larger than the screen (" << screen.cx << " x "
                  << screen.cy << "); the pictures hold the part of it on the screen\n";
    }
    if (result.stalled && !result.frames.empty()) {
        std::cerr << kTool << ": " << file << ": playing stopped after frame "
                  << result.frames.back().number
                  << ": the file does not hold what the next frame needs\n";
    }
    if (result.timedOut) {
        std::cerr << timeLimit.Message() << "\n";
        return qvn::frontend::kExitBadInput;
    }
    if (result.terminated) {
        return qvn::frontend::Fail(kTool, file, "the animation ended with a fatal error");
    }
    return 0;
}
