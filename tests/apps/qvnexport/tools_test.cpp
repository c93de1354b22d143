// The conventions every tool shares: --help and --version answer on standard output with
// status 0, and a call without arguments is wrong usage, status 2, said on standard error.
#include "tests/apps/tool_run.h"

namespace {

using namespace qvn::testing;

struct Tool {
    const char* name;
    const char* program;
};

void PrintTo(const Tool& tool, std::ostream* out) {
    *out << tool.name;
}

class Conventions : public ToolTest, public ::testing::WithParamInterface<Tool> {};

TEST_P(Conventions, HelpVersionAndNoArguments) {
    const Tool& tool = GetParam();
    ToolRun help = Run(tool.program, {"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find(std::string("Usage: ") + tool.name), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    ToolRun version = Run(tool.program, {"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out.rfind(std::string(tool.name) + " ", 0), 0u) << version.out;
    EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 1) << version.out;
    EXPECT_EQ(version.err, "");

    // Standard input is an empty file, so that no tool waits for a terminal.
    fs::path nothing = folder / "nothing";
    WriteBytes(nothing, {});
    ToolRun bare = Run(tool.program, {}, nothing.string());
    EXPECT_EQ(bare.status, 2) << bare.err;
    EXPECT_EQ(bare.out, "");
    EXPECT_NE(bare.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    EveryTool, Conventions,
    ::testing::Values(Tool{"qvninfo", QVNINFO_PROGRAM}, Tool{"qvnpack", QVNPACK_PROGRAM},
                      Tool{"qvnexport", QVNEXPORT_PROGRAM}, Tool{"qvnplay", QVNPLAY_PROGRAM},
                      Tool{"qvnthumb", QVNTHUMB_PROGRAM}),
    [](const ::testing::TestParamInfo<Tool>& info) { return std::string(info.param.name); });

} // namespace
