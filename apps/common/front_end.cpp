#include "apps/common/front_end.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

namespace qvn::frontend {

int Fail(const std::string& tool, const std::string& file, const std::string& reason) {
    std::cerr << tool << ": " << file << ": " << reason << "\n";
    return kExitBadInput;
}

std::optional<std::vector<uint8_t>> ReadAnimation(const std::string& file, std::string* reason) {
    if (file == "-") {
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(std::cin), {}};
        return bytes;
    }
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) {
        *reason = "is a directory";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *reason =
            std::filesystem::exists(file, error) ? "cannot be opened" : "No such file or directory";
        return std::nullopt;
    }
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) {
        *reason = "cannot be read";
        return std::nullopt;
    }
    return bytes;
}

std::filesystem::path SoundFolderFor(const std::string& file, const std::string& asked) {
    if (!asked.empty()) {
        return asked;
    }
    if (file == "-") {
        return {};
    }
    std::filesystem::path path(file);
    std::filesystem::path beside = path.parent_path() / (path.stem().string() + "_WAV");
    std::error_code error;
    return std::filesystem::is_directory(beside, error) ? beside : std::filesystem::path();
}

host::PluginModule FindPlugin(const std::string& folder, std::string* error) {
    std::string where = folder;
    if (where.empty()) {
        const char* fromEnvironment = std::getenv("QVN_PLUGINS");
        where = fromEnvironment && *fromEnvironment ? fromEnvironment : QVN_PLUGIN_DIR;
    }
    host::PluginModule module = host::PluginModule::Find(where, "video/qvn", error);
    if (!module.IsValid() && error) {
        *error = "no plug-in for video/qvn in " + where + (error->empty() ? "" : ": " + *error);
    }
    return module;
}

void AddBoxesOption(CLI::App& app, host::SoundBoxes& boxes) {
    app.add_option_function<std::string>(
           "--boxes",
           [&boxes](const std::string& name) {
               boxes = name == "quiet" ? host::SoundBoxes::Quiet : host::SoundBoxes::Faithful;
           },
           "boxes of a missing or unreadable sound file: 'faithful' shows each one (default), "
           "'quiet' writes it to stderr and goes on")
        ->check(CLI::IsMember({"faithful", "quiet"}))
        ->option_text("faithful|quiet");
}

std::function<void(const win::MessageBoxRequest&)> QuietBoxLog(const std::string& tool,
                                                               const std::string& file) {
    return [tool, file](const win::MessageBoxRequest& request) {
        std::string text = request.text;
        std::replace(text.begin(), text.end(), '\n', ' ');
        std::cerr << tool << ": " << file << ": " << request.caption << ": " << text << "\n";
    };
}

} // namespace qvn::frontend
