// What the players and the exporter share: reading the animation, finding its sounds and
// the plug-in module, and the conventions of their messages.
#pragma once

#include "apps/common/command_line.h"
#include "host/host_config.h"
#include "host/plugin_module.h"

#include <cstdint>
#include <filesystem>
#include <functional>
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

// The plug-in module for "video/qvn": from the folder asked for, else $QVN_PLUGINS, else
// the folder the build put it in.
host::PluginModule FindPlugin(const std::string& folder, std::string* error);

// --boxes faithful|quiet: how the boxes of the sound layer are shown (host_config.h).
void AddBoxesOption(CLI::App& app, host::SoundBoxes& boxes);

// Writes each quiet box as a line "tool: FILE: CAPTION: TEXT" on stderr, the text's line
// breaks as spaces.
std::function<void(const win::MessageBoxRequest&)> QuietBoxLog(const std::string& tool,
                                                               const std::string& file);

} // namespace qvn::frontend
