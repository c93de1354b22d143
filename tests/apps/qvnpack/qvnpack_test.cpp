// Runs the built qvnpack as a user would: on the demo, on broken descriptions, and with
// wrong arguments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

class Qvnpack : public testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(testing::TempDir()) /
                 ("qvnpack_" +
                  std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    struct Run {
        int status;
        std::string err;
    };
    Run Command(const std::string& command, const std::string& out = "/dev/null") {
        fs::path err = folder / "stderr.txt";
        int raw = std::system((command + " >'" + out + "' 2>'" + err.string() + "'").c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(err)};
    }
    Run Pack(const std::string& json, const std::string& extra = "") {
        fs::path source = folder / "source.json";
        std::ofstream(source) << json;
        return Command(std::string("'") + QVNPACK_PROGRAM + "' '" + source.string() + "' -o '" +
                       (folder / "out.qvn").string() + "'" + extra);
    }

    fs::path folder;
};

TEST_F(Qvnpack, DemoSurvivesInspectionAndPackingByteForByte) {
    fs::path first = folder / "first.qvn";
    fs::path json = folder / "again.json";
    fs::path second = folder / "second.qvn";
    ASSERT_EQ(Command(std::string("'") + QVNPACK_PROGRAM + "' '" QVN_DEMO_JSON "' -o '" +
                      first.string() + "'")
                  .status,
              0);
    ASSERT_EQ(
        Command(std::string("'") + QVNINFO_PROGRAM + "' --json '" + first.string() + "'",
                json.string())
            .status,
        0);
    ASSERT_EQ(Command(std::string("'") + QVNPACK_PROGRAM + "' '" + json.string() + "' -o '" +
                      second.string() + "'")
                  .status,
              0);
    std::string a = ReadText(first);
    EXPECT_GT(a.size(), 1000u);
    EXPECT_EQ(a, ReadText(second));
}

TEST_F(Qvnpack, ErrorsNameTheFileAndTheJsonPath) {
    struct Case {
        const char* json;
        const char* message;
    };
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
        Run run = Pack(c.json);
        EXPECT_EQ(run.status, 1) << c.json;
        EXPECT_EQ(run.err.rfind("qvnpack: " + (folder / "source.json").string() + ": ", 0), 0u)
            << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(folder / "out.qvn")) << "nothing is written for a bad source";
    }
}

TEST_F(Qvnpack, UsageErrorsAndUnwritableOutput) {
    EXPECT_EQ(Command(std::string("'") + QVNPACK_PROGRAM + "'").status, 2);
    EXPECT_EQ(Command(std::string("'") + QVNPACK_PROGRAM + "' a.json").status, 2);
    EXPECT_EQ(Command(std::string("'") + QVNPACK_PROGRAM + "' --help").status, 0);
    EXPECT_EQ(Command(std::string("'") + QVNPACK_PROGRAM + "' missing.json -o x.qvn").status, 1);
    Run run = Pack(R"({"width": 10, "height": 10, "frameRate": 5})");
    EXPECT_EQ(run.status, 0) << run.err;
    Run blocked = Command(std::string("'") + QVNPACK_PROGRAM + "' '" +
                          (folder / "source.json").string() + "' -o '" + folder.string() +
                          "/no/such/folder/out.qvn'");
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find("cannot be written"), std::string::npos) << blocked.err;
}

} // namespace
