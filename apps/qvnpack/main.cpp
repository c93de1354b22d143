// qvnpack: compiles the JSON description of an animation (the form `qvninfo --json`
// prints) into a .qvn stream.
#include "apps/common/command_line.h"
#include "apps/format/stream_json.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {

constexpr const char* kTool = "qvnpack";

// Returns the exit status as well as printing the reason, so that main can report and end in one
// statement.
int Fail(const std::string& file, const std::string& reason) {
    std::cerr << kTool << ": " << file << ": " << reason << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Compiles a JSON description of an animation into a qvn stream.\n"
                 "The JSON form is the one `qvninfo --json` prints; see docs/format.md.",
                 kTool};
    std::string source;
    std::string output;
    app.add_option("SOURCE", source, "JSON description ('-' reads standard input)")->required();
    app.add_option("-o,--output", output, "the .qvn file to write")->required();
    app.set_version_flag("--version", std::string(kTool) + " " QVN_VERSION);
    // A status here ends the program before any file is opened; an empty optional means the
    // arguments are ready to use.
    if (std::optional<int> status = qvn::frontend::ParseCommandLine(app, argc, argv)) {
        return *status;
    }

    std::string text;
    if (source == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), {});
    } else {
        std::ifstream in(source, std::ios::binary);
        if (!in) {
            return Fail(source, "cannot be opened");
        }
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    nlohmann::ordered_json json;
    try {
        json = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        return Fail(source, std::string("not valid JSON: ") + e.what());
    }
    auto built = qvn::format::FromJson(json);
    // The result holds either a stream or an error, so once this branch has returned, std::get
    // below finds the stream. An empty path is printed as "/" to keep a place in the message.
    if (auto* error = std::get_if<qvn::format::JsonError>(&built)) {
        return Fail(source, (error->path.empty() ? "/" : error->path) + ": " + error->message);
    }
    // The bytes are complete in memory before the output is opened, since opening truncates it: a
    // source that cannot be read, parsed or built leaves an existing file as it was.
    std::vector<uint8_t> bytes = qvn::format::Serialize(std::get<qvn::format::Stream>(built));
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()),
                           static_cast<std::streamsize>(bytes.size()))) {
        return Fail(output, "cannot be written");
    }
    // Buffered bytes may reach the disk only on closing, so the state is tested once more; the
    // destructor would lose such a failure silently.
    out.close();
    if (!out) {
        return Fail(output, "cannot be written");
    }
    return 0;
}
