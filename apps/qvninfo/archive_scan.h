// Checking a collection: every .qvn file and every animation in a web archive, named
// directly or found below a folder, one line each.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct ScanLine {
    std::string file; // as found below the folder, or as named; ARCHIVE#URL in an archive
    // "ok", "warnings", "unreadable", "stopped" (time limit), or "damaged" for a damaged
    // record of an archive
    std::string status;
    int frameCount = 0; // from the header
    int castCount = 0;
    size_t frameRecords = 0;
    size_t castRecords = 0;
    size_t warnings = 0;
    std::string firstProblem; // "offset N: message", or the reason it cannot be read
    std::string text;         // the words of its text casts (JoinedTexts), cut to ScanTextLimit
    // For what was found in a web archive: the archive, the capture's URL and WARC-Date.
    std::string archive;
    std::string url;
    std::string date;
};

// How many characters of a file's texts the scan keeps.
constexpr size_t ScanTextLimit = 1000;

// Every path in the order given: a folder stands for every .qvn file and every web
// archive (.warc, .warc.gz, .wacz) below it in path order, named from the folder; a file
// is named as given. Files are checked on up to jobs threads; progress sees the lines in
// order. Folders that cannot be entered are reported as unreadable lines of their own. An
// animation whose reading takes longer than the time limit is given up ("stopped").
std::vector<ScanLine> ScanPaths(const std::vector<std::string>& paths, int jobs,
                                const std::function<void(const ScanLine&)>& progress,
                                double timeLimitSeconds = 30);

void WriteScanCsv(const std::vector<ScanLine>& lines, std::ostream& out);
std::string ScanText(const ScanLine& line);
