// The project's own reference scripts for curves and wide pens (tests/data/gdi-cases), each
// drawn by the real GDI twice with identical pixels, run through this GDI: every pixel
// must match.
#include "tests/platform/gdi/curves/canvas.h"
#include "tools/gdiscript/png_io.h"
#include "tools/gdiscript/script.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(QVN_GDI_CURVE_CASES_DIR, error)) {
        // The cast objects' cases in the same folder are checked by the cast tests, with
        // the tolerances their text needs.
        if (entry.path().extension() == ".gdi" &&
            entry.path().stem().string().rfind("cast-", 0) != 0) {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class CurveCase : public testing::TestWithParam<std::string> {};

TEST_P(CurveCase, MatchesTheRealGdi) {
    const std::string base = std::string(QVN_GDI_CURVE_CASES_DIR) + "/" + GetParam();
    gdiscript::Image reference;
    std::string error;
    ASSERT_TRUE(gdiscript::ReadPng(base + ".png", &reference, &error)) << error;
    std::ifstream script(base + ".gdi");
    ASSERT_TRUE(script);
    gdiscript::ScriptResult result = gdiscript::RunScript(script);
    ASSERT_TRUE(result.ok) << result.error;
    int count = 0;
    std::string where = curvetest::DescribeDifferences(result.image, reference, &count);
    EXPECT_EQ(count, 0) << GetParam() << ": pixels differ at" << where;
}

std::string CaseName(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(OwnCases, CurveCase, testing::ValuesIn(CaseNames()), CaseName);

TEST(CurveCases, AreThere) {
    EXPECT_GE(CaseNames().size(), 10u);
}

} // namespace
