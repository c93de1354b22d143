// Checking a whole archive: every .qvn file below a folder, one line each.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct ScanLine {
    std::string file;   // as found below the folder
    std::string status; // "ok", "warnings", "unreadable" or "stopped" (time limit)
    int frameCount = 0; // from the header
    int castCount = 0;
    size_t frameRecords = 0;
    size_t castRecords = 0;
    size_t warnings = 0;
    std::string firstProblem; // "offset N: message", or the reason it cannot be read
    std::string text;         // the words of its text casts (JoinedTexts), cut to ScanTextLimit
};

// How many characters of a file's texts the scan keeps.
constexpr size_t ScanTextLimit = 1000;

// Every file whose name ends in ".qvn" (in any case) below the folder, in path order.
// Folders that cannot be entered are reported as unreadable lines of their own. A file
// whose reading takes longer than the time limit is given up ("stopped").
std::vector<ScanLine> ScanArchive(const std::filesystem::path& folder,
                                  const std::function<void(const ScanLine&)>& progress,
                                  double timeLimitSeconds = 30);

void WriteScanCsv(const std::vector<ScanLine>& lines, std::ostream& out);
std::string ScanText(const ScanLine& line);
