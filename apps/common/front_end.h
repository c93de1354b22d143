// What the players and the exporter share: reading the animation, finding its sounds and
// the plug-in module, and the conventions of their messages.
#pragma once

#include "apps/common/command_line.h"
#include "host/host_config.h"
#include "host/plugin_module.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qvn::frontend {

// "tool: FILE: reason" on stderr; returns kExitBadInput.
int Fail(const std::string& tool, const std::string& file, const std::string& reason);

// The whole file, or standard input for "-"; nothing with the reason on failure.
std::optional<std::vector<uint8_t>> ReadAnimation(const std::string& file, std::string* reason);

// The folder of numbered sound files: the one asked for, else NAME_WAV beside NAME.qvn
// when it exists, else none (said once on stderr by the caller when asked).
std::filesystem::path SoundFolderFor(const std::string& file, const std::string& asked);

// A folder of our own below the temporary folder (mode 0700), removed with what it holds.
class TemporaryFolder {
public:
    static std::unique_ptr<TemporaryFolder> Make(std::string* error);
    ~TemporaryFolder();
    const std::filesystem::path& Path() const { return path; }

private:
    explicit TemporaryFolder(std::filesystem::path path) : path(std::move(path)) {}
    std::filesystem::path path;
};

// What a player or the exporter plays.
struct PlayInput {
    std::string name; // FILE, or ARCHIVE#URL for a capture in a web archive
    std::vector<uint8_t> bytes;
    std::filesystem::path soundFolder; // empty: none
    // The sounds of a capture, taken from its archive; lasts as long as the input.
    std::shared_ptr<TemporaryFolder> extractedSounds;
};

// The options that make FILE a web archive: --url URL, and --date DATE with it.
void AddCaptureOptions(CLI::App& app, std::string* url, std::string* date);

// Without url: FILE (or "-") with the sound folder asked for or NAME_WAV beside it.
// With url: the capture of that URL in the web archive FILE (the latest, or the one of
// date), with the sounds its frames name, taken from the same archive, unless a sound
// folder is asked for. Nothing with the reason when it cannot be had.
std::optional<PlayInput> OpenInput(const std::string& file, const std::string& url,
                                   const std::string& date, const std::string& soundsAsked,
                                   std::string* reason);

// The plug-in module for "video/qvn": from the folder asked for, else $QVN_PLUGINS, else
// lib/qvn beside the program's own bin folder (where it is installed), else the folder the
// build put it in.
host::PluginModule FindPlugin(const std::string& folder, std::string* error);

// --boxes faithful|quiet: how the boxes of the sound layer are shown (host_config.h).
void AddBoxesOption(CLI::App& app, host::SoundBoxes& boxes);

// Writes each quiet box as a line "tool: FILE: CAPTION: TEXT" on stderr, the text's line
// breaks as spaces.
std::function<void(const win::MessageBoxRequest&)> QuietBoxLog(const std::string& tool,
                                                               const std::string& file);

} // namespace qvn::frontend
