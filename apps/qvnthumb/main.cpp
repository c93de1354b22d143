// qvnthumb: a small picture of an animation, for file managers: its first frame that shows
// anything, played on the virtual clock as the exporter plays it, scaled to fit a square.
#include "apps/common/front_end.h"
#include "apps/media/png_file.h"
#include "apps/qvnexport/exporter.h"
#include "apps/qvnthumb/thumbnail.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

namespace {

constexpr const char* kTool = "qvnthumb";

// How far into an animation a picture is looked for: a first frame that shows something
// comes long before this in any ordinary file, and a file that shows nothing is not
// played for longer.
constexpr uint32_t kLookMilliseconds = 20 * 1000;

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes a picture of a qvn animation as a PNG file, for file managers: its\n"
                 "first frame that shows something (more than one colour), scaled to fit SIZE x\n"
                 "SIZE with its aspect kept. Nothing is written for a file it cannot show.",
                 kTool};
    std::string input;
    std::string output;
    std::string plugins;
    int size = 128;
    app.add_option("INPUT", input, "the .qvn file ('-' reads standard input)")->required();
    app.add_option("OUTPUT", output, "the PNG file to write")->required();
    app.add_option("-s,--size", size, "the largest width and height (default 128)")
        ->check(CLI::Range(1, 4096));
    app.add_option("--plugins", plugins, "folder holding the plug-in module");
    app.set_version_flag("--version", std::string(kTool) + " " QVN_VERSION);
    if (std::optional<int> status = qvn::frontend::ParseCommandLine(app, argc, argv)) {
        return *status;
    }

    std::string reason;
    auto bytes = qvn::frontend::ReadAnimation(input, &reason);
    if (!bytes) {
        return qvn::frontend::Fail(kTool, input, reason);
    }
    qvn::exporter::ExportOptions options;
    options.pluginFolder = plugins;
    options.untilMilliseconds = kLookMilliseconds;
    qvn::exporter::ExportResult result;
    // The first frame that shows something ends the run; else the last one shown is kept.
    qvn::media::Image picture;
    auto keep = [&](const qvn::exporter::ShownFrame& frame) {
        picture = frame.image;
        return !qvn::thumbnail::ShowsSomething(picture);
    };
    if (!qvn::exporter::Export(*bytes, options, keep, &result, &reason)) {
        return qvn::frontend::Fail(kTool, input, reason);
    }
    if (result.frames.empty()) {
        return qvn::frontend::Fail(kTool, input, "no frame reached the window");
    }
    if (picture.width <= 0 || picture.height <= 0) {
        return qvn::frontend::Fail(kTool, input, "the animation's window has no size");
    }
    std::error_code ignored;
    bool existed = std::filesystem::exists(output, ignored);
    if (!qvn::media::WritePng(qvn::thumbnail::Fitted(picture, size), output, &reason)) {
        if (!existed) {
            std::filesystem::remove(output, ignored);
        }
        return qvn::frontend::Fail(kTool, output, reason);
    }
    return 0;
}
