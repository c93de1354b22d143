// The hostile streams of tests/data/hostile (made by make_hostile.py): tiny or small files
// that ask for huge windows, full tables, thousands of objects, points, fonts and frames.
// Each is exported as a user would, and must end by itself within its time limit with a
// clear outcome, its peak memory (the child's maximum resident set, as the kernel measured
// it) inside the machine's 256 MiB and what the tools themselves need beside it.
#include "tests/apps/tool_run.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using qvn::testing::ReadText;
using qvn::testing::ToolTest;
namespace fs = std::filesystem;

constexpr long kPeakLimitKilobytes = 256 * 1024;

struct Measured {
    int status = -1; // -1 when the program did not exit by itself
    long peakKilobytes = 0;
    std::string err;
};

// Runs the program with its standard error in a file and measures its peak memory.
Measured RunMeasured(const std::string& program, const std::vector<std::string>& arguments,
                     const fs::path& errFile) {
    Measured measured;
    pid_t child = fork();
    if (child == 0) {
        FILE* err = std::freopen(errFile.c_str(), "w", stderr);
        FILE* out = std::freopen("/dev/null", "w", stdout);
        (void)err;
        (void)out;
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int raw = 0;
    rusage usage{};
    if (wait4(child, &raw, 0, &usage) == child) {
        measured.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        measured.peakKilobytes = usage.ru_maxrss;
    }
    measured.err = ReadText(errFile);
    return measured;
}

struct HostileCase {
    const char* name;
    // What the outcome must say, on standard error; empty: nothing in particular.
    std::vector<std::string> said;
    // Whether the case may end by its time limit (status 1) rather than play to its end.
    bool mayStop = false;
};

void PrintTo(const HostileCase& hostile, std::ostream* out) {
    *out << hostile.name;
}

std::string PrintName(const ::testing::TestParamInfo<HostileCase>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

class HostileStream : public ToolTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileStream, EndsClearlyWithinItsLimits) {
    const HostileCase& hostile = GetParam();
    const std::string file = std::string(QVN_HOSTILE_FOLDER) + "/" + hostile.name + ".qvn";
    const std::string out = (folder / "out.gif").string();
    Measured run = RunMeasured(QVNEXPORT_PROGRAM, {file, "-o", out, "--time-limit", "30"},
                               folder / "stderr.txt");
    SCOPED_TRACE(run.err);
    RecordProperty("peak_kilobytes", static_cast<int>(run.peakKilobytes));
    std::printf("%s: status %d, peak %ld KB\n", hostile.name, run.status, run.peakKilobytes);

    ASSERT_TRUE(run.status == 0 || run.status == 1) << "status " << run.status;
    EXPECT_LE(run.peakKilobytes, kPeakLimitKilobytes);
    const std::string prefix = std::string("qvnexport: ") + file + ": ";
    // Every line it writes names the tool and the file.
    size_t lines = 0;
    for (size_t at = 0; at < run.err.size(); at = run.err.find('\n', at) + 1, ++lines) {
        EXPECT_EQ(run.err.compare(at, prefix.size(), prefix), 0) << run.err.substr(at);
        if (run.err.find('\n', at) == std::string::npos) {
            break;
        }
    }
    for (const std::string& text : hostile.said) {
        EXPECT_NE(run.err.find(text), std::string::npos) << "missing: " << text;
    }
    const bool stopped = run.err.find("(time limit)") != std::string::npos;
    if (run.status == 1) {
        EXPECT_TRUE(lines > 0);
        if (stopped) {
            EXPECT_TRUE(hostile.mayStop) << "stopped by the time limit";
        }
    } else {
        EXPECT_FALSE(stopped);
        EXPECT_TRUE(fs::exists(out));
        if (hostile.said.empty()) {
            EXPECT_EQ(run.err, "");
        }
    }
}

const HostileCase kCases[] = {
    {"window-32767",
     {"not enough memory for a bitmap 32767 x 32767",
      "the animation (32767 x 32767) is larger than the screen (4096 x 4096)"}},
    {"window-9999",
     {"not enough memory for a bitmap 9999 x 9999",
      "the animation (9999 x 9999) is larger than the screen (4096 x 4096)"}},
    {"window-wide", {"the animation (32767 x 16) is larger than the screen (4096 x 4096)"}},
    {"window-4096", {}},
    {"tables-32767", {"playing stopped after frame 1"}},
    {"polygon-14500", {}},
    {"ovals-2200", {}},
    {"polygon-offscreen", {}},
    {"objects-75000", {}, true},
    {"text-32000", {}, true},
    {"fonts-14280", {}, true},
    {"frames-32767", {}, true},
    {"repeats-3800", {}, true},
};

INSTANTIATE_TEST_SUITE_P(Corpus, HostileStream, ::testing::ValuesIn(kCases), PrintName);

// 32,767 frames at 255 a second take far longer than a second to play: each tool stops at
// its limit with the line that says where, status 1, and keeps what it has written.
class TimeLimit : public ToolTest {
protected:
    const std::string movie = std::string(QVN_HOSTILE_FOLDER) + "/frames-32767.qvn";

    // The frame number of "tool: FILE: stopped after N s at frame K (time limit)\n", the
    // last line the tool said; -1 when it said something else.
    static int StoppedAtFrame(const std::string& all, const std::string& tool,
                              const std::string& file) {
        const size_t lastLine = all.size() < 2 ? 0 : all.rfind('\n', all.size() - 2);
        const std::string err = lastLine == std::string::npos ? all : all.substr(lastLine + 1);
        const std::string prefix = tool + ": " + file + ": stopped after ";
        int seconds = -1;
        int frame = -1;
        char end[32] = {};
        if (err.rfind(prefix, 0) != 0 ||
            std::sscanf(err.c_str() + prefix.size(), "%d s at frame %d (time limit%31[)\n]",
                        &seconds, &frame, end) != 3 ||
            std::string(end) != ")\n") {
            return -1;
        }
        return seconds <= 2 ? frame : -1;
    }
};

TEST_F(TimeLimit, TheExporterStopsAndKeepsTheFramesItHasWritten) {
    const fs::path out = folder / "frames";
    qvn::testing::ToolRun run =
        Run(QVNEXPORT_PROGRAM, {movie, "-o", out.string() + "/", "--time-limit", "1"});
    EXPECT_EQ(run.status, 1);
    const int frame = StoppedAtFrame(run.err, "qvnexport", movie);
    ASSERT_GT(frame, 0) << run.err;
    // Every frame up to the one it stopped at is written, with the list of them.
    EXPECT_TRUE(fs::exists(out / "00001.png"));
    EXPECT_TRUE(fs::exists(out / "frames.json"));
    const std::string list = ReadText(out / "frames.json");
    EXPECT_NE(list.find("\"frame\": " + std::to_string(frame) + ","), std::string::npos) << list;
}

TEST_F(TimeLimit, TheHeadlessPlayerStopsAtItsLimit) {
    qvn::testing::ToolRun run = Run(QVNPLAY_PROGRAM, {movie, "--headless", "--time-limit", "1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_GT(StoppedAtFrame(run.err, "qvnplay", movie), 0) << run.err;
}

// The first frame of these 14,280 fonts takes the better part of a minute to draw: at the
// limit the drawing is held back, so the frame ends at once, is not kept, and the tools stop
// at their limit rather than at the last resort a few seconds after it.
TEST_F(TimeLimit, AFrameOfHostileCostEndsAtTheLimit) {
    const std::string fonts = std::string(QVN_HOSTILE_FOLDER) + "/fonts-14280.qvn";
    const fs::path out = folder / "out.gif";
    qvn::testing::ToolRun exported =
        Run(QVNEXPORT_PROGRAM, {fonts, "-o", out.string(), "--time-limit", "1"});
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(StoppedAtFrame(exported.err, "qvnexport", fonts), 0) << exported.err;
    EXPECT_FALSE(fs::exists(out));
    qvn::testing::ToolRun played = Run(QVNPLAY_PROGRAM, {fonts, "--headless", "--time-limit", "1"});
    EXPECT_EQ(played.status, 1);
    EXPECT_GE(StoppedAtFrame(played.err, "qvnplay", fonts), 0) << played.err;
}

TEST_F(TimeLimit, TheArchiveScanGivesUpAFileAtItsLimitAndGoesOn) {
    fs::copy(movie, folder / "a-long.qvn");
    fs::copy(std::string(QVN_HOSTILE_FOLDER) + "/window-9999.qvn", folder / "b-short.qvn");
    qvn::testing::ToolRun run =
        Run(QVNINFO_PROGRAM, {"--scan", folder.string(), "--time-limit", "0.000001"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("a-long.qvn\tstopped\t"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("(time limit)"), std::string::npos) << run.out;
    // The next file is read as usual.
    EXPECT_NE(run.out.find("b-short.qvn\tok"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("qvninfo: a-long.qvn: stopped after 0 s at frame "), std::string::npos)
        << run.err;
}

} // namespace
