#include "archive_scan.h"

#include "apps/common/time_limit.h"
#include "stream_info.h"
#include "stream_texts.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace {

bool IsStreamFile(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".qvn";
}

ScanLine Inspect(const std::filesystem::path& path, const std::string& name,
                 double timeLimitSeconds) {
    ScanLine line;
    line.file = name;
    Outcome<std::vector<uint8_t>> bytes = ReadStreamFile(path);
    if (!bytes.value) {
        line.status = "unreadable";
        line.firstProblem = bytes.reason;
        return line;
    }
    qvn::frontend::TimeLimit limit("qvninfo", path.string(), timeLimitSeconds);
    Outcome<StreamInfo> info = InspectStream(*bytes.value, [&] { return limit.Expired(); });
    if (!info.value) {
        line.status = "unreadable";
        line.firstProblem = info.reason;
        return line;
    }
    const qvn::format::Stream& stream = info.value->structure;
    line.frameCount = stream.header.frameCount;
    line.castCount = stream.header.castCount;
    for (const qvn::format::Block& block : stream.blocks) {
        line.frameRecords += block.frame.number != 0 ? 1 : 0;
        line.castRecords += block.members.size();
    }
    line.text = JoinedTexts(CollectTexts(stream), ScanTextLimit);
    line.warnings = stream.warnings.size();
    line.status = stream.warnings.empty() ? "ok" : "warnings";
    if (stream.stopped) {
        limit.SetFrame(stream.blocks.empty() ? 0 : stream.blocks.back().frame.number);
        line.status = "stopped";
        line.firstProblem = limit.Reason();
        return line;
    }
    if (!stream.warnings.empty()) {
        line.firstProblem = "offset " + std::to_string(stream.warnings.front().offset) + ": " +
                            stream.warnings.front().message;
    }
    return line;
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

} // namespace

std::vector<ScanLine> ScanArchive(const std::filesystem::path& folder,
                                  const std::function<void(const ScanLine&)>& progress,
                                  double timeLimitSeconds) {
    std::vector<std::filesystem::path> files;
    std::vector<ScanLine> lines;
    std::error_code error;
    auto options = std::filesystem::directory_options::skip_permission_denied;
    std::filesystem::recursive_directory_iterator it(folder, options, error);
    if (error) {
        ScanLine line{folder.string(), "unreadable", 0, 0, 0, 0, 0, error.message(), {}};
        if (progress) {
            progress(line);
        }
        lines.push_back(line);
        return lines;
    }
    for (; it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error) {
            break;
        }
        std::error_code typeError;
        if (!it->is_directory(typeError) && IsStreamFile(it->path())) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& path : files) {
        ScanLine line = Inspect(path, path.lexically_relative(folder).string(), timeLimitSeconds);
        if (progress) {
            progress(line);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string ScanText(const ScanLine& line) {
    std::string text = line.file + "\t" + line.status;
    if (line.status != "unreadable") {
        text += "\t" + std::to_string(line.frameRecords) + "/" + std::to_string(line.frameCount) +
                " frames\t" + std::to_string(line.castRecords) + "/" +
                std::to_string(line.castCount) + " cast members";
    }
    if (!line.firstProblem.empty()) {
        text += "\t" + line.firstProblem;
    }
    return text;
}

void WriteScanCsv(const std::vector<ScanLine>& lines, std::ostream& out) {
    out << "file,status,frameCount,castCount,frameRecords,castRecords,warnings,firstProblem,text\n";
    for (const ScanLine& line : lines) {
        out << CsvField(line.file) << "," << line.status << "," << line.frameCount << ","
            << line.castCount << "," << line.frameRecords << "," << line.castRecords << ","
            << line.warnings << "," << CsvField(line.firstProblem) << "," << CsvField(line.text)
            << "\n";
    }
}
