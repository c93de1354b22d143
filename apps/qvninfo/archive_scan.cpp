/*
 * Turns a list of paths into one result line for each stream, archived animation, damaged record
 * or failure. ScanPaths first expands the paths into a fixed list of items, then worker threads
 * inspect the items while the calling thread hands the lines on in item order. A plain file is
 * read from disk and an archive delivers its payloads through callbacks, but both end in
 * InspectBytes, so the same checks and time limit apply. Failures travel as the status and first
 * problem of a line, so one bad file does not end the scan. The two writers at the end format
 * finished lines.
 */
#include "archive_scan.h"

#include "apps/archive/web_archive.h"
#include "apps/common/time_limit.h"
#include "stream_info.h"
#include "stream_texts.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Ignores case, so "A.QVN" matches. A file named just ".qvn" does not, because the standard
// library gives such a name no extension. Only folder searches ask this; a file named directly is
// read whatever it is called.
bool IsStreamFile(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".qvn";
}

// A file's reading is given up ("stopped") once it has taken longer than the time limit.
ScanLine InspectBytes(const std::vector<uint8_t>& bytes, ScanLine line, double timeLimitSeconds) {
    // The limit is made anew on each call, so every animation in an archive has its own allowance
    // instead of sharing one for the whole archive.
    qvn::frontend::TimeLimit limit("qvninfo", line.file, timeLimitSeconds);
    Outcome<StreamInfo> info = InspectStream(bytes, [&] { return limit.Expired(); });
    if (!info.value) {
        line.status = "unreadable";
        line.firstProblem = info.reason;
        return line;
    }
    const qvn::format::Stream& stream = info.value->structure;
    line.frameCount = stream.header.frameCount;
    line.castCount = stream.header.castCount;
    for (const qvn::format::Block& block : stream.blocks) {
        // A block with frame number 0 is not counted as a frame record, though its members still
        // count as cast records.
        line.frameRecords += block.frame.number != 0 ? 1 : 0;
        line.castRecords += block.members.size();
    }
    line.text = JoinedTexts(CollectTexts(stream), ScanTextLimit);
    line.warnings = stream.warnings.size();
    line.status = stream.warnings.empty() ? "ok" : "warnings";
    // Tested after the counts and text are filled in, so a stopped line still shows what was read
    // up to then. It replaces the "ok" or "warnings" set just above. The last frame reached must
    // be given to the limit before Reason() is asked for.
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
    return InspectBytes(*bytes.value, line, timeLimitSeconds);
}

// One line for each animation in the archive and for each damaged record, in the order
// of the archive.
std::vector<ScanLine> InspectArchive(const std::filesystem::path& path, const std::string& name,
                                     double timeLimitSeconds) {
    std::vector<ScanLine> lines;
    qvn::archive::Visitor visitor;
    visitor.wants = qvn::archive::IsAnimation;
    // The callback appends to the local list by reference, so it must not outlive this call. A
    // null payload means the record could not be unpacked, and the error text then takes the place
    // of an inspection.
    visitor.payload = [&](const qvn::archive::Capture& capture, std::vector<uint8_t>* payload,
                          const std::string& error) {
        ScanLine line;
        line.file = name + "#" + capture.uri;
        line.archive = name;
        line.url = capture.uri;
        line.date = capture.date;
        if (!payload) {
            line.status = "unreadable";
            line.firstProblem = qvn::archive::Describe(capture.place) + ": " + error;
            lines.push_back(line);
            return;
        }
        lines.push_back(InspectBytes(*payload, line, timeLimitSeconds));
    };
    visitor.damage = [&](const qvn::archive::Place& place, const std::string& reason) {
        ScanLine line;
        line.file = name;
        line.archive = name;
        line.status = "damaged";
        line.firstProblem = qvn::archive::Describe(place) + ": " + reason;
        lines.push_back(line);
    };
    std::string error;
    // Lines gathered before the failure are kept, and the failure is added as one more line under
    // the archive's own name, without a URL.
    if (!qvn::archive::ReadArchive(path, qvn::archive::Limits{}, visitor, &error)) {
        ScanLine line;
        line.file = name;
        line.archive = name;
        line.status = "unreadable";
        line.firstProblem = error;
        lines.push_back(line);
    }
    return lines;
}

// A unit of work for one thread. The path is what gets opened and the name is what gets reported;
// a non-empty unreadable text means there is nothing to open and that text is the result.
struct ScanItem {
    std::filesystem::path path;
    std::string name;
    std::string unreadable; // a folder that cannot be entered
};

// Gathers matching files below the folder and appends them as items named relative to it: for
// folder "a", the file "a/b/c.qvn" is reported as "b/c.qvn". If the walk cannot start, the folder
// itself becomes an item carrying the error.
void AddFolder(const std::filesystem::path& folder, std::vector<ScanItem>* items) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    auto options = std::filesystem::directory_options::skip_permission_denied;
    std::filesystem::recursive_directory_iterator it(folder, options, error);
    if (error) {
        items->push_back({folder, folder.string(), error.message()});
        return;
    }
    for (; it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error) {
            break;
        }
        // Kept apart from the walk's own error, so an entry whose type cannot be found does not
        // end the walk. Such an entry counts as not a directory, and if its name matches, the
        // later attempt to read it gives the reason.
        std::error_code typeError;
        if (!it->is_directory(typeError) &&
            (IsStreamFile(it->path()) || qvn::archive::IsArchiveName(it->path()))) {
            files.push_back(it->path());
        }
    }
    // Directory iteration has no defined order; sorting makes the output the same from run to run.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& path : files) {
        items->push_back({path, path.lexically_relative(folder).string(), ""});
    }
}

std::vector<ScanLine> InspectItem(const ScanItem& item, double timeLimitSeconds) {
    // This comes first because a folder that failed to open may itself be named like an archive.
    if (!item.unreadable.empty()) {
        ScanLine line;
        line.file = item.name;
        line.status = "unreadable";
        line.firstProblem = item.unreadable;
        return {line};
    }
    if (qvn::archive::IsArchiveName(item.path)) {
        return InspectArchive(item.path, item.name, timeLimitSeconds);
    }
    return {Inspect(item.path, item.name, timeLimitSeconds)};
}

// Quotes a field only if it holds a comma, a quote or a line break, and doubles the quotes inside:
// say "hi" becomes "say ""hi""".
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

std::vector<ScanLine> ScanPaths(const std::vector<std::string>& paths, int jobs,
                                const std::function<void(const ScanLine&)>& progress,
                                double timeLimitSeconds) {
    std::vector<ScanItem> items;
    for (const std::string& path : paths) {
        std::error_code error;
        // A path that does not exist is sent to AddFolder too, where the failed walk turns it into
        // an unreadable line.
        if (std::filesystem::is_directory(path, error) || !std::filesystem::exists(path, error)) {
            AddFolder(path, &items);
        } else {
            items.push_back({path, path, ""});
        }
    }

    // Workers take the items in turn; the lines are handed on in the order of the items.
    std::vector<std::vector<ScanLine>> results(items.size());
    // Guarded by the mutex together with the results. The lock is needed even though workers write
    // different indexes, since vector<bool> packs several flags into one word.
    std::vector<bool> done(items.size(), false);
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic increment gives each index to exactly one worker. Each worker also takes one
        // index past the end before it quits, so 3 items and 2 workers leave the counter at 5.
        for (size_t i; (i = next++) < items.size();) {
            std::vector<ScanLine> lines = InspectItem(items[i], timeLimitSeconds);
            // Locked only after the inspection, so the slow reading runs in parallel and just the
            // handover is serialized.
            std::lock_guard<std::mutex> lock(mutex);
            results[i] = std::move(lines);
            done[i] = true;
            finished.notify_all();
        }
    };
    std::vector<std::thread> workers;
    // Never more threads than items and never fewer than one: 8 jobs for 3 items give 3 threads.
    // With no items the upper bound is raised to 1, because clamp needs it to be no less than the
    // lower one.
    size_t threads = std::clamp<size_t>(static_cast<size_t>(std::max(jobs, 1)), 1,
                                        std::max<size_t>(items.size(), 1));
    for (size_t i = 0; i < threads; ++i) {
        workers.emplace_back(work);
    }
    std::vector<ScanLine> lines;
    for (size_t i = 0; i < items.size(); ++i) {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate also covers an item finished before this wait began, whose notification
        // has already gone by.
        finished.wait(lock, [&] { return done[i]; });
        std::vector<ScanLine> itemLines = std::move(results[i]);
        // Released before progress is called, so slow output does not hold up the workers.
        // Progress runs only on the calling thread and needs no locking of its own.
        lock.unlock();
        for (ScanLine& line : itemLines) {
            if (progress) {
                progress(line);
            }
            lines.push_back(std::move(line));
        }
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    return lines;
}

// Builds a tab-separated line. The fractions set the records found against the counts the header
// claims, as in "12/20 frames", and are left out where no stream was parsed. A stopped line keeps
// them.
std::string ScanText(const ScanLine& line) {
    std::string text = line.file + "\t" + line.status;
    if (line.status != "unreadable" && line.status != "damaged") {
        text += "\t" + std::to_string(line.frameRecords) + "/" + std::to_string(line.frameCount) +
                " frames\t" + std::to_string(line.castRecords) + "/" +
                std::to_string(line.castCount) + " cast members";
    }
    if (!line.firstProblem.empty()) {
        text += "\t" + line.firstProblem;
    }
    if (!line.date.empty()) {
        text += "\tcaptured " + line.date;
    }
    return text;
}

// The order of values must match the heading row. Status is written unquoted because the values
// assigned to it are single plain words; text from files and archives goes through CsvField.
void WriteScanCsv(const std::vector<ScanLine>& lines, std::ostream& out) {
    out << "file,status,frameCount,castCount,frameRecords,castRecords,warnings,firstProblem,text,"
           "archive,url,date\n";
    for (const ScanLine& line : lines) {
        out << CsvField(line.file) << "," << line.status << "," << line.frameCount << ","
            << line.castCount << "," << line.frameRecords << "," << line.castRecords << ","
            << line.warnings << "," << CsvField(line.firstProblem) << "," << CsvField(line.text)
            << "," << CsvField(line.archive) << "," << CsvField(line.url) << ","
            << CsvField(line.date) << "\n";
    }
}
