// The command-line conventions every tool keeps: --help and --version print and end with
// status 0; wrong usage prints "tool: reason" and a pointer to --help and ends with
// status 2; bad input ends with status 1.
#pragma once

#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>

namespace qvn::frontend {

constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;

// Parses the command line; the status to end with when the program stops here, nothing
// when it goes on.
inline std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) {
            return app.exit(error);
        }
        std::cerr << app.get_name() << ": " << error.what() << "\nRun '" << app.get_name()
                  << " --help' for usage.\n";
        return kExitUsage;
    }
    return std::nullopt;
}

} // namespace qvn::frontend
