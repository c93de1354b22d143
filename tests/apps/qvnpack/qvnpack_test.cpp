// Runs the built qvnpack as a user would: on the demo, on broken descriptions, and with
// wrong arguments.
#include "tests/apps/tool_run.h"

namespace {

using namespace qvn::testing;

// Each test runs qvnpack on a JSON description and checks its status, its message and the file it
// leaves. The first test adds qvninfo to go from JSON to stream and back. Status 1 stands for a
// source or output that fails, 2 for wrong arguments.
class Qvnpack : public ToolTest {
protected:
    // Both file names are fixed, so a later call in the same test overwrites the source and shares
    // the output path.
    ToolRun Pack(const std::string& json, const std::vector<std::string>& extra = {}) {
        fs::path source = folder / "source.json";
        std::ofstream(source) << json;
        std::vector<std::string> arguments = {source.string(), "-o", (folder / "out.qvn").string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return Run(QVNPACK_PROGRAM, arguments);
    }
};

TEST_F(Qvnpack, DemoSurvivesInspectionAndPackingByteForByte) {
    fs::path first = folder / "first.qvn";
    fs::path json = folder / "again.json";
    fs::path second = folder / "second.qvn";
    ASSERT_EQ(Run(QVNPACK_PROGRAM, {QVN_DEMO_JSON, "-o", first.string()}).status, 0);
    ToolRun inspected = Run(QVNINFO_PROGRAM, {"--json", first.string()});
    ASSERT_EQ(inspected.status, 0) << inspected.err;
    std::ofstream(json) << inspected.out;
    ASSERT_EQ(Run(QVNPACK_PROGRAM, {json.string(), "-o", second.string()}).status, 0);
    std::string a = ReadText(first);
    // Guards the comparison below, which two empty files would also pass.
    EXPECT_GT(a.size(), 1000u);
    EXPECT_EQ(a, ReadText(second));
}

TEST_F(Qvnpack, ErrorsNameTheFileAndTheJsonPath) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Apart from the first, which cannot be parsed, each message starts with the path of the
    // faulty value, counting array elements from 0.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"width": 10, "height": 10, "frameRate": 300})", "/frameRate: must lie in 0 to 255"},
        {R"({"width": 10, "height": 10, "frameRate": 5, "frames": [{"number": 1}]})",
         "/frames/0/placements: missing"},
        {R"({"width": 10, "height": 10, "frameRate": 5,
             "frames": [{"number": 1, "sound": 4, "placements": []}]})",
         "/frames/0/sound: only the long form carries sounds"},
    };
    for (const Case& c : cases) {
        ToolRun run = Pack(c.json);
        EXPECT_EQ(run.status, 1) << c.json;
        EXPECT_EQ(run.err.rfind("qvnpack: " + (folder / "source.json").string() + ": ", 0), 0u)
            << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // All cases share this output path, so a file left by one of them would be noticed at
        // once.
        EXPECT_FALSE(fs::exists(folder / "out.qvn")) << "nothing is written for a bad source";
    }
}

TEST_F(Qvnpack, UsageErrorsAndUnwritableOutput) {
    EXPECT_EQ(Run(QVNPACK_PROGRAM, {}).status, 2);
    // A missing -o is wrong usage and gives 2. A missing source, two lines below, is a correct
    // call that fails and gives 1.
    EXPECT_EQ(Run(QVNPACK_PROGRAM, {"a.json"}).status, 2);
    EXPECT_EQ(Run(QVNPACK_PROGRAM, {"--help"}).status, 0);
    EXPECT_EQ(Run(QVNPACK_PROGRAM, {"missing.json", "-o", "x.qvn"}).status, 1);
    // Packing this source succeeds first, so the failure of the next run can come only from its
    // output path.
    ToolRun run = Pack(R"({"width": 10, "height": 10, "frameRate": 5})");
    EXPECT_EQ(run.status, 0) << run.err;
    ToolRun blocked = Run(QVNPACK_PROGRAM, {(folder / "source.json").string(), "-o",
                                            (folder / "no/such/folder/out.qvn").string()});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find("cannot be written"), std::string::npos) << blocked.err;
}

} // namespace
