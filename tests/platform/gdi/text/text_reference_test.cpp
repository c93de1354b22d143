// The text reference cases, run through the GDI's text calls as the reference renderer
// made them (tools/gdiscript): the shared text cases, the text cast cases of the project's
// test data, and this folder's cases of line breaking, placement, styles and faces. Line
// breaks and positions must match exactly; glyph shapes within the tolerance of
// text_compare.h.
#include "platform/gdi/display.h"
#include "text_compare.h"
#include "tools/gdiscript/png_io.h"
#include "tools/gdiscript/script.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TextCase {
    std::string name;
    fs::path script;
};

// GoogleTest finds this by the argument's type and prints the case's name in place of the object's
// bytes.
void PrintTo(const TextCase& item, std::ostream* out) {
    *out << item.name;
}

std::vector<TextCase> ListCases() {
    std::vector<TextCase> cases;
    const std::pair<const char*, const char*> folders[] = {
        {QVN_GDI_REFERENCE_DIR "/cases", "text-"},
        {QVN_PROJECT_GDI_CASES_DIR, "cast-text-"},
        {QVN_TEXT_CASES_DIR, ""},
    };
    for (const auto& [folder, prefix] : folders) {
        std::error_code error;
        // With an error_code a folder that is missing gives an empty range instead of an
        // exception, so the other folders are still listed.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            const std::string stem = entry.path().stem().string();
            // rfind from position 0 matches at the start alone, and the empty prefix of the last
            // folder matches every stem.
            if (entry.path().extension() == ".gdi" && stem.rfind(prefix, 0) == 0) {
                cases.push_back(TextCase{stem, entry.path()});
            }
        }
    }
    // Directory order is unspecified, so sorting keeps the order of the cases the same from run to
    // run.
    std::sort(cases.begin(), cases.end(),
              [](const TextCase& a, const TextCase& b) { return a.name < b.name; });
    return cases;
}

class TextReference : public testing::TestWithParam<TextCase> {};

TEST_P(TextReference, DrawsTheReferenceLinesAndGlyphs) {
    const TextCase& item = GetParam();
    fs::path imagePath = item.script;
    imagePath.replace_extension(".png");
    textcheck::Image reference;
    std::string error;
    ASSERT_TRUE(gdiscript::ReadPng(imagePath.string(), &reference, &error)) << error;

    // Counted before the script runs and compared after it: objects the script makes must be gone
    // when RunScript returns, with the picture held in plain pixels.
    const size_t liveBefore = win::gdi::LiveGdiObjectCount();
    std::ifstream script(item.script);
    ASSERT_TRUE(script) << "cannot open " << item.script;
    gdiscript::ScriptResult result = gdiscript::RunScript(script);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(win::gdi::LiveGdiObjectCount(), liveBefore) << "the script leaked GDI objects";

    textcheck::Comparison comparison = textcheck::Compare(reference, result.image);
    EXPECT_TRUE(textcheck::WithinTextTolerance(comparison))
        << item.name << ": " << comparison.Describe(reference, result.image);
    // Written just for a failing case, to be viewed beside the reference.
    if (!textcheck::WithinTextTolerance(comparison)) {
        const std::string path = testing::TempDir() + item.name + ".drawn.png";
        gdiscript::WritePng(result.image, path, &error);
        std::cout << "drawn pixels written to " << path << "\n";
    }
}

// GoogleTest takes letters, digits and underscores in these names, so "text-fonts" becomes
// "text_fonts". Two names that differ only in punctuation would collide, which it rejects as a
// duplicate.
std::string CaseName(const testing::TestParamInfo<TextCase>& info) {
    std::string name = info.param.name;
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, TextReference, testing::ValuesIn(ListCases()), CaseName);

// A missing folder yields no cases and no failure in the suite above, so one known name is looked
// for in each of two folders.
TEST(TextReferenceFolders, HoldTheCases) {
    std::vector<TextCase> cases = ListCases();
    auto has = [&](const char* name) {
        return std::any_of(cases.begin(), cases.end(),
                           [&](const TextCase& item) { return item.name == name; });
    };
    EXPECT_TRUE(has("text-fonts")) << "no shared references at " QVN_GDI_REFERENCE_DIR;
    EXPECT_TRUE(has("cast-text-box")) << "no text cast cases at " QVN_PROJECT_GDI_CASES_DIR;
}

} // namespace
