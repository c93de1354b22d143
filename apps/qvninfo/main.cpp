// qvninfo: shows what a qvn stream file holds.
//
//   qvninfo FILE          the header, readably
//   qvninfo --json FILE   one JSON object
//
// Exit status: 0 shown, 1 the file cannot be read or is not a stream, 2 wrong usage.
#include "stream_info.h"
#include "stream_report.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

namespace {

constexpr int ExitUnreadable = 1;
constexpr int ExitUsage = 2;

int Fail(const std::string& file, const std::string& reason) {
    std::cerr << "qvninfo: " << file << ": " << reason << "\n";
    return ExitUnreadable;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Shows what a qvn animation stream file holds.", "qvninfo"};
    app.set_version_flag("--version", std::string("qvninfo ") + QVN_VERSION);
    bool json = false;
    std::string file;
    app.add_flag("--json", json, "Print one JSON object instead of lines of text");
    app.add_option("FILE", file, "The .qvn file")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& request) {
        return app.exit(request);
    } catch (const CLI::CallForVersion& request) {
        return app.exit(request);
    } catch (const CLI::ParseError& error) {
        std::cerr << "qvninfo: " << error.what() << "\nRun 'qvninfo --help' for usage.\n";
        return ExitUsage;
    }

    Outcome<std::vector<uint8_t>> bytes = ReadStreamFile(file);
    if (!bytes.value) {
        return Fail(file, bytes.reason);
    }
    Outcome<StreamInfo> info = InspectStream(*bytes.value);
    if (!info.value) {
        return Fail(file, info.reason);
    }
    if (json) {
        std::cout << StreamJson(*info.value).dump() << "\n";
    } else {
        WriteStreamText(file, *info.value, std::cout);
    }
    return 0;
}
