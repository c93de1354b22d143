/*
 * Gives the command-line tools their shared steps: options, opening the input, finding the plug-in
 * and reporting failures. OpenInput is the centre: without a URL it reads a file or standard input
 * and looks for a sound folder beside it; with one it loads a capture from a web archive and
 * writes the sounds its frames name to a temporary folder. That folder belongs to the PlayInput,
 * so its sound files last only as long as the input does. Functions that can fail return an empty
 * result and leave the reason in a string, which Fail can print.
 */
#include "apps/common/front_end.h"

#include "apps/archive/web_archive.h"
#include "apps/format/stream_model.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <system_error>
#include <unistd.h>

namespace qvn::frontend {

// Returns the exit status, so that a caller can print and end in one statement.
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
    // Tested first because opening a directory for reading can succeed on Linux, which would hide
    // the real reason.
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

// A folder asked for is taken without a check that it exists. Otherwise "dir/Movie.qvn" leads to
// "dir/Movie_WAV" if that is a directory; an empty path means there is no sound folder, as with
// standard input.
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

std::unique_ptr<TemporaryFolder> TemporaryFolder::Make(std::string* error) {
    std::error_code ignored;
    std::filesystem::path base = std::filesystem::temp_directory_path(ignored);
    // temp_directory_path gives an empty path on failure, hence the fallback.
    std::string pattern = (base.empty() ? std::filesystem::path("/tmp") : base) / "qvn-XXXXXX";
    // mkdtemp creates the folder and writes its real name over the X's in pattern, so pattern is
    // the finished path afterwards.
    if (!mkdtemp(pattern.data())) {
        *error = "no temporary folder for its sounds can be made";
        return nullptr;
    }
    return std::unique_ptr<TemporaryFolder>(new TemporaryFolder(pattern));
}

TemporaryFolder::~TemporaryFolder() {
    // The error_code form is used so that a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

namespace {

// The sounds the frames of the stream name, written from the archive as n.WAV.
bool WriteArchivedSounds(const archive::ArchivedAnimation& animation, PlayInput* input,
                         std::string* reason) {
    // A set, so a sound that several frames name is written once.
    std::set<int> named;
    for (const format::Block& block : format::Parse(animation.stream).blocks) {
        if (block.frame.number != 0 && block.frame.sound > 0) {
            named.insert(block.frame.sound);
        }
    }
    for (int number : named) {
        auto sound = animation.sounds.find(number);
        if (sound == animation.sounds.end()) {
            // A sound the archive lacks is no error here; its file is simply absent from the
            // folder.
            continue;
        }
        // The folder is made at the first sound to be written. A stream with none leaves
        // soundFolder empty and nothing on disk.
        if (!input->extractedSounds) {
            input->extractedSounds = TemporaryFolder::Make(reason);
            if (!input->extractedSounds) {
                return false;
            }
            input->soundFolder = input->extractedSounds->Path();
        }
        std::filesystem::path path = input->soundFolder / (std::to_string(number) + ".WAV");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(sound->second.data()),
                  static_cast<std::streamsize>(sound->second.size()));
        // Closing flushes the buffer, so a full disk may show only now; the stream has to be
        // tested after it.
        out.close();
        if (!out) {
            *reason = path.string() + ": cannot be written";
            return false;
        }
    }
    return true;
}

} // namespace

// The options write through these pointers during parsing, so both strings must still exist then.
// Giving --date without --url is a parse error.
void AddCaptureOptions(CLI::App& app, std::string* url, std::string* date) {
    CLI::Option* urlOption = app.add_option(
        "--url", *url, "FILE is a web archive (.warc, .warc.gz, .wacz): play its capture of URL");
    app.add_option("--date", *date, "with --url: the capture of this WARC-Date (or its start)")
        ->needs(urlOption);
}

std::optional<PlayInput> OpenInput(const std::string& file, const std::string& url,
                                   const std::string& date, const std::string& soundsAsked,
                                   std::string* reason) {
    PlayInput input;
    // The URL alone decides how the file is read: without one, even an archive is taken as a plain
    // stream.
    if (url.empty()) {
        auto bytes = ReadAnimation(file, reason);
        if (!bytes) {
            return std::nullopt;
        }
        input.name = file;
        input.bytes = std::move(*bytes);
        input.soundFolder = SoundFolderFor(file, soundsAsked);
        return input;
    }
    std::optional<archive::ArchivedAnimation> animation =
        archive::LoadAnimation(file, url, date, archive::Limits{}, reason);
    if (!animation) {
        return std::nullopt;
    }
    input.name = file + "#" + url;
    // A folder the user names replaces the archive's sounds, and none are written out.
    if (!soundsAsked.empty()) {
        input.soundFolder = soundsAsked;
    } else if (!WriteArchivedSounds(*animation, &input, reason)) {
        // Dropping input here also removes a temporary folder already made, with the sounds
        // written so far.
        return std::nullopt;
    }
    // Moved only now, because WriteArchivedSounds parses the stream to learn which sounds it
    // names.
    input.bytes = std::move(animation->stream);
    return input;
}

namespace {

// lib/qvn beside the bin folder the running program is in, when there is one.
std::string InstalledPluginFolder() {
    char self[PATH_MAX];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return {};
    }
    std::filesystem::path program(std::string(self, static_cast<size_t>(length)));
    // Two steps up from the program: "/usr/bin/tool" leads to "/usr/lib/qvn".
    std::filesystem::path folder = program.parent_path().parent_path() / "lib" / "qvn";
    std::error_code error;
    return std::filesystem::is_directory(folder, error) ? folder.string() : std::string();
}

} // namespace

// Takes the first folder named by the argument, a non-empty QVN_PLUGINS, the installed folder and
// last QVN_PLUGIN_DIR. Only that one is searched: if it holds no plug-in, the later ones are not
// tried.
host::PluginModule FindPlugin(const std::string& folder, std::string* error) {
    std::string where = folder;
    if (where.empty()) {
        const char* fromEnvironment = std::getenv("QVN_PLUGINS");
        where = fromEnvironment && *fromEnvironment ? fromEnvironment : InstalledPluginFolder();
    }
    if (where.empty()) {
        where = QVN_PLUGIN_DIR;
    }
    host::PluginModule module = host::PluginModule::Find(where, "video/qvn", error);
    // Puts the folder searched in front of whatever reason Find gave. A caller may pass a null
    // error and do without the text.
    if (!module.IsValid() && error) {
        *error = "no plug-in for video/qvn in " + where + (error->empty() ? "" : ": " + *error);
    }
    return module;
}

// The callback keeps a reference, so boxes must live until the command line is parsed. Without the
// option it keeps the value the caller gave it.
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
    // Both names are copied into the function, which may be called long after this one returns.
    return [tool, file](const win::MessageBoxRequest& request) {
        std::string text = request.text;
        // Line breaks in the box text become spaces, so that the text stays on one line of stderr.
        std::replace(text.begin(), text.end(), '\n', ' ');
        std::cerr << tool << ": " << file << ": " << request.caption << ": " << text << "\n";
    };
}

} // namespace qvn::frontend
