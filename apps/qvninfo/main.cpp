// qvninfo: shows what a qvn stream file holds.
//
//   qvninfo FILE                    the stream, readably
//   qvninfo --json FILE             one JSON object
//   qvninfo --text [--json] FILE    the words of its text casts, with the frames showing them
//   qvninfo --scan PATH... [--csv OUT] [--jobs N]
//                                   every .qvn file and every animation in a web archive,
//                                   named or below a folder, one line each
//
// Exit status: 0 shown, 1 the file cannot be read or is not a stream (for --scan: some
// file could not be read, or an archive holds a damaged record), 2 wrong usage.
#include "apps/common/command_line.h"
#include "apps/common/time_limit.h"
#include "archive_scan.h"
#include "stream_info.h"
#include "stream_report.h"
#include "stream_texts.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

// Returns the exit status so that a caller can report and leave in one statement.
int Fail(const std::string& file, const std::string& reason) {
    std::cerr << "qvninfo: " << file << ": " << reason << "\n";
    return qvn::frontend::kExitBadInput;
}

// Prints each line as it arrives and derives the exit status from two tallies. A line with
// warnings counts as a problem but not as unreadable: two lines with warnings and one damaged
// record give "3 with problems" and a failing exit, while the two warnings alone would exit with
// 0.
int Scan(const std::vector<std::string>& paths, int jobs, const std::string& csv,
         double timeLimitSeconds) {
    size_t problems = 0;
    size_t unreadable = 0;
    std::vector<ScanLine> lines = ScanPaths(
        paths, jobs,
        [&](const ScanLine& line) {
            // Flushed line by line so that a long scan shows its progress even when the output
            // goes to a pipe.
            std::cout << ScanText(line) << "\n" << std::flush;
            problems += line.status != "ok" ? 1 : 0;
            unreadable += line.status == "unreadable" || line.status == "damaged" ||
                                  line.status == "stopped"
                              ? 1
                              : 0;
            // Repeated on the error stream, so a file given up is still noticed when standard
            // output is redirected.
            if (line.status == "stopped") {
                std::cerr << "qvninfo: " << line.file << ": " << line.firstProblem << "\n";
            }
        },
        timeLimitSeconds);
    // The summary goes to the error stream and leaves only result lines on standard output. A
    // single path is named in it; several are summed up as "scan". The number of files is really
    // the number of lines, so each animation in an archive counts.
    std::cerr << "qvninfo: " << (paths.size() == 1 ? paths.front() : std::string("scan")) << ": "
              << lines.size() << " files, " << problems << " with problems\n";
    if (!csv.empty()) {
        std::ofstream out(csv, std::ios::trunc);
        WriteScanCsv(lines, out);
        // Closed before the test because buffered data may be written only now, and a full disk
        // would otherwise go unseen. The same test catches a file that could not be opened.
        out.close();
        if (!out) {
            return Fail(csv, "cannot be written");
        }
    }
    return unreadable > 0 ? qvn::frontend::kExitBadInput : 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Shows what a qvn animation stream file holds.", "qvninfo"};
    app.set_version_flag("--version", std::string("qvninfo ") + QVN_VERSION);
    bool json = false;
    bool text = false;
    std::string file;
    app.add_flag("--json", json, "Print one JSON object instead of lines of text");
    app.add_flag("--text", text,
                 "Print every text of the text casts once, with the frames that show it "
                 "(with --json: an array of {text, frames, font, pointSize})");
    std::vector<std::string> scan;
    std::string csv;
    // hardware_concurrency may return 0 when the number of cores is unknown; the default is then
    // one job.
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    app.add_option("FILE", file, "The .qvn file");
    app.add_option("--scan", scan,
                   "Check .qvn files and web archives (.warc, .warc.gz, .wacz), named or below "
                   "folders, one line each; an animation in an archive is ARCHIVE#URL");
    app.add_option("--csv", csv, "With --scan: also write the lines as CSV to this file");
    app.add_option("--jobs", jobs,
                   "With --scan: check this many files at once (default: the cores)")
        ->check(CLI::Range(1, 1024));
    double timeLimitSeconds = 30;
    qvn::frontend::AddTimeLimitOption(app, &timeLimitSeconds, "on each file (default 30)");
    // A returned status means the program should end here with it, before any file is opened.
    if (std::optional<int> status = qvn::frontend::ParseCommandLine(app, argc, argv)) {
        return *status;
    }

    if (!scan.empty()) {
        // The scan has its own output forms, so options of the single-file mode are refused rather
        // than ignored.
        if (!file.empty() || json || text) {
            std::cerr << "qvninfo: --scan takes folders and files, and no FILE, --json or --text\n";
            return qvn::frontend::kExitUsage;
        }
        return Scan(scan, jobs, csv, timeLimitSeconds);
    }
    // Reached only without --scan, so a CSV path here has no lines to go with it. If both
    // conditions hold, the missing FILE is the one reported.
    if (file.empty() || !csv.empty()) {
        std::cerr << "qvninfo: " << (file.empty() ? "FILE is required" : "--csv goes with --scan")
                  << "\nRun 'qvninfo --help' for usage.\n";
        return qvn::frontend::kExitUsage;
    }
    Outcome<std::vector<uint8_t>> bytes = ReadStreamFile(file);
    if (!bytes.value) {
        return Fail(file, bytes.reason);
    }
    Outcome<StreamInfo> info = InspectStream(*bytes.value);
    if (!info.value) {
        return Fail(file, info.reason);
    }
    if (text) {
        const qvn::format::Stream& stream = info.value->structure;
        // Warnings do not stop the texts from being shown or change the exit status. They go to
        // the error stream so that the text or JSON on standard output stays clean for other
        // programs.
        if (!stream.warnings.empty()) {
            std::cerr << "qvninfo: " << file << ": offset " << stream.warnings.front().offset
                      << ": " << stream.warnings.front().message
                      << " (texts read up to there are shown)\n";
        }
        std::vector<StreamText> texts = CollectTexts(stream);
        if (json) {
            std::cout << TextsJson(texts).dump() << "\n";
        } else {
            WriteTexts(texts, std::cout);
        }
    } else if (json) {
        std::cout << StreamJson(*info.value).dump() << "\n";
    } else {
        WriteStreamText(file, *info.value, std::cout);
    }
    return 0;
}
