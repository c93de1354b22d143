// qvnplay's command line: wrong usage exits 2, bad input 1 with "qvnplay: FILE: reason",
// --help and --version 0, and without any display the player says so and exits 1.
#include "tests/apps/tool_run.h"

namespace {

using namespace qvn::testing;

// Runs the built qvnplay as a separate process and judges it by its exit status, its two output
// streams and the trace it writes. Each test starts from its own copy of hello.qvn in the test
// folder, and the scripts, traces and packed movies a test needs go beside it. The refusal tests
// are tables: a row holds the arguments and a piece of the expected message, and a loop runs the
// player once per row. The later tests remove the display variables or pack a small movie first.
class QvnplayArguments : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        movie = folder / "hello.qvn";
        // QVN_EXAMPLES_DIR has to be a string literal, since it is joined to the file name at
        // compile time.
        fs::copy_file(QVN_EXAMPLES_DIR "/hello.qvn", movie);
    }
    fs::path movie;
};

TEST_F(QvnplayArguments, WrongUsageExitsTwoAndSaysWhy) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const std::string file = movie.string();
    // The script.txt of the --events row is never written, so status 2 also shows that the option
    // pair is refused before the script is opened; a missing script would give 1.
    const Case cases[] = {
        {{}, "FILE is required"},
        {{"--frobnicate", file}, "--frobnicate"},
        {{"--scale", "0", file}, "--scale"},
        {{"--scale", "17", file}, "--scale"},
        {{"--rate", "fast", file}, "--rate"},
        {{"--boxes", "loud", file}, "--boxes"},
        {{"--events", (folder / "script.txt").string(), file}, "--events goes with --headless"},
        {{file, "another.qvn"}, "another.qvn"},
    };
    for (const Case& c : cases) {
        ToolRun run = Run(QVNPLAY_PROGRAM, c.arguments);
        EXPECT_EQ(run.status, 2) << run.err;
        // rfind with position 0 can match only at the start, so this is a "starts with" test.
        EXPECT_EQ(run.err.rfind("qvnplay: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST_F(QvnplayArguments, BadInputExitsOneNamingTheFile) {
    struct Case {
        std::vector<std::string> arguments;
        // The path the message must name, which is the script or the trace rather than the movie
        // when that is what failed.
        std::string named;
        const char* reason;
    };
    const std::string file = movie.string();
    const std::string missing = (folder / "missing.qvn").string();
    const std::string script = (folder / "missing.txt").string();
    const std::string badScript = (folder / "bad.txt").string();
    std::ofstream(badScript) << "100 click\nsoon click\n";
    // Opening a file for writing creates no folders, so the missing parents make this trace
    // unwritable.
    const std::string trace = (folder / "no/such/folder/trace.jsonl").string();
    const Case cases[] = {
        {{missing}, missing, "No such file or directory"},
        {{folder.string()}, folder.string(), "is a directory"},
        {{"--headless", "--events", script, file}, script, "cannot be opened"},
        {{"--headless", "--events", folder.string(), file}, folder.string(), "is a directory"},
        {{"--headless", "--events", badScript, file}, badScript, "line 2"},
        {{"--trace", trace, file}, trace, "cannot be written"},
    };
    for (const Case& c : cases) {
        ToolRun run = Run(QVNPLAY_PROGRAM, c.arguments);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.err.rfind("qvnplay: " + c.named + ": ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
}

TEST_F(QvnplayArguments, HelpAndVersionExitZero) {
    ToolRun help = Run(QVNPLAY_PROGRAM, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--scale"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("Left click"), std::string::npos) << help.out;
    ToolRun version = Run(QVNPLAY_PROGRAM, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("qvnplay ", 0), 0u) << version.out;
}

TEST_F(QvnplayArguments, WithoutAnyDisplayItSaysSoAndExitsOne) {
    // env replaces itself with the player, so status and stderr are the player's own.
    // SDL_VIDEODRIVER goes too, because a driver named there, such as dummy, could start without a
    // display.
    ToolRun run = Run("/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
                                       "SDL_VIDEODRIVER", QVNPLAY_PROGRAM, movie.string()});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("qvnplay: " + movie.string() + ": no display to play on ("),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("try --headless or qvnexport"), std::string::npos) << run.err;
}

TEST_F(QvnplayArguments, HeadlessRunsWithoutAnyDisplay) {
    std::ofstream(folder / "script.txt") << "50 click\n";
    ToolRun run =
        Run("/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", QVNPLAY_PROGRAM,
                             "--headless", "--events", (folder / "script.txt").string(), "--trace",
                             (folder / "trace.jsonl").string(), movie.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadText(folder / "trace.jsonl").find("\"ev\":\"frame\""), std::string::npos);
}

TEST_F(QvnplayArguments, QuietBoxesOfAMissingSoundGoToStandardError) {
    // Frame 1 asks for sound 3, and the folder given has none.
    std::ofstream(folder / "sound.json")
        << R"({"form": "long", "width": 20, "height": 20, "frameRate": 10, "frames": [{"number": 1, "sound": 3,
              "placements": [{"cast": 1, "x": 0, "y": 0}]}], "cast": [{"number": 1,
              "width": 8, "height": 8, "objects": [{"kind": "rect", "bounds": [0, 0, 8, 8]}]}]})";
    const std::string sounding = (folder / "sound.qvn").string();
    // Stops the test here if packing fails, since the checks below need the packed movie.
    ASSERT_EQ(Run(QVNPACK_PROGRAM, {(folder / "sound.json").string(), "-o", sounding}).status, 0);
    fs::create_directories(folder / "empty");
    const std::string trace = (folder / "trace.jsonl").string();
    ToolRun run = Run(QVNPLAY_PROGRAM, {"--headless", "--boxes", "quiet", "--sounds",
                                        (folder / "empty").string(), "--trace", trace, sounding});
    EXPECT_EQ(run.status, 0) << run.err;
    // The expected text ends at "mci0: ", leaving the wording of the error itself open.
    EXPECT_EQ(run.err.rfind("qvnplay: " + sounding +
                                ": NPQVN16: open C:\\NETSCAPE\\PLUGINS\\QVN_WAV\\3.WAV type "
                                "waveaudio alias mci0: ",
                            0),
              0u)
        << run.err;
    // The failed open does not end the sound step: the play on the same alias is still tried and
    // reports its own error.
    EXPECT_NE(run.err.find(": NPQVN16: play mci0 notify: "), std::string::npos) << run.err;
    // Quiet boxes still reach the trace, marked as such. The outer parentheses belong to the raw
    // string, not to the text sought.
    EXPECT_NE(ReadText(trace).find(R"("quiet":true)"), std::string::npos);
}

} // namespace
