// Runs every GDI reference script on this GDI and compares the pixels with those the
// real GDI drew. Exact, except where the references' README allows a tolerance. On a
// difference it prints the count and the first differing pixel and writes our image and
// a difference image (differing pixels red on a pale copy of the reference) next to the
// test program.
#include "platform/gdi/display.h"
#include "tools/gdiscript/png_io.h"
#include "tools/gdiscript/script.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The script and its image share a folder and a stem. The stem is the name by which the exception
// lists below find a case.
struct ReferenceCase {
    std::string name;
    fs::path script;
    fs::path image;
};

void PrintTo(const ReferenceCase& item, std::ostream* out) {
    *out << item.name;
}

// Gathers the scripts of both folders. It runs once to create the parameterized tests and again in
// the folder test at the end.
std::vector<ReferenceCase> ListCases() {
    std::vector<ReferenceCase> cases;
    for (const char* folder : {QVN_GDI_REFERENCE_DIR "/cases", QVN_GDI_OWN_CASES_DIR}) {
        std::error_code error;
        // With the error code, a folder that cannot be opened yields an empty range instead of an
        // exception, so listing goes on with the other folder.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            if (entry.path().extension() == ".gdi") {
                fs::path image = entry.path();
                // The image is not looked for here. A script without one still becomes a case and
                // fails when its PNG is read.
                image.replace_extension(".png");
                cases.push_back(ReferenceCase{entry.path().stem().string(), entry.path(), image});
            }
        }
    }
    // Directory order is unspecified; sorting keeps the order of the tests the same from run to
    // run.
    std::sort(cases.begin(), cases.end(),
              [](const ReferenceCase& a, const ReferenceCase& b) { return a.name < b.name; });
    return cases;
}

// Cases that need drawing not written yet. Each must fail today; once one passes, the
// test says so and fails, so that it is taken off this list.
const std::set<std::string> ExpectedFailures = {};

// Pixels where the reference is known to be wrong (its README names them): Wine's
// whole-ellipse Arc with a one-pixel pen leaves out the pixel next to the start point.
const std::map<std::string, std::vector<std::pair<int, int>>> KnownReferenceFaults = {
    {"arc-pen1", {{16, 25}}},
};

// Matches at position 0 alone, so a name with "text-" further in is still compared exactly.
bool IsTextCase(const std::string& name) {
    return name.rfind("text-", 0) == 0;
}

// Pixels are compared as whole words, so this matches only those whose top byte is zero.
constexpr uint32_t White = 0x00FFFFFF;

// Starts as not passed, so a script that fails to run counts as a failure without reaching
// Compare.
struct Comparison {
    bool passed = false;
    std::string report;
};

// Counts differing pixels and decides whether the case passes: none may differ, or for text cases
// up to 4 percent of the painted ones. Different sizes fail at once, because the loops below read
// both images at the same coordinates.
Comparison Compare(const ReferenceCase& item, const gdiscript::Image& ours,
                   const gdiscript::Image& reference) {
    Comparison result;
    if (ours.width != reference.width || ours.height != reference.height) {
        result.report = "size " + std::to_string(ours.width) + "x" + std::to_string(ours.height) +
                        ", reference " + std::to_string(reference.width) + "x" +
                        std::to_string(reference.height);
        return result;
    }
    auto faults = KnownReferenceFaults.find(item.name);
    auto isKnownFault = [&](int x, int y) {
        return faults != KnownReferenceFaults.end() &&
               std::find(faults->second.begin(), faults->second.end(), std::make_pair(x, y)) !=
                   faults->second.end();
    };
    size_t differing = 0;
    size_t painted = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < ours.height; ++y) {
        for (int x = 0; x < ours.width; ++x) {
            // Painted means not white in the reference. Pixels listed as known faults are still
            // counted here, though not as differences.
            painted += reference.At(x, y) != White;
            if (ours.At(x, y) != reference.At(x, y) && !isKnownFault(x, y)) {
                // Rows are scanned from the top and each from the left, so the first difference is
                // the leftmost one in the topmost differing row.
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    }
    std::ostringstream report;
    // Without a difference firstX and firstY are still -1 and must not be used to read a pixel.
    if (differing) {
        char colours[64];
        std::snprintf(colours, sizeof colours, "ours %06X, reference %06X", ours.At(firstX, firstY),
                      reference.At(firstX, firstY));
        report << differing << " pixels differ; the first at (" << firstX << ", " << firstY
               << "): " << colours;
    }
    if (!IsTextCase(item.name)) {
        result.passed = differing == 0;
        result.report = report.str();
        return result;
    }
    // Multiplying both sides avoids the rounding of a division. With 250 painted pixels, 10
    // differences pass (1000 <= 1000) and 11 fail (1100 > 1000). With nothing painted, a single
    // difference fails.
    bool withinShare = differing * 100 <= painted * 4;
    report << " (tolerance: " << differing << " of " << painted << " painted pixels differ)";
    result.passed = withinShare;
    result.report = report.str();
    return result;
}

void WriteDiffImages(const std::string& name, const gdiscript::Image& ours,
                     const gdiscript::Image& reference) {
    fs::create_directories(QVN_GDI_DIFF_DIR);
    std::string error;
    // Our image is written before the sizes are compared, so a size mismatch still leaves
    // something to look at.
    gdiscript::WritePng(ours, std::string(QVN_GDI_DIFF_DIR) + "/" + name + ".ours.png", &error);
    if (ours.width != reference.width || ours.height != reference.height) {
        return;
    }
    gdiscript::Image diff = reference;
    // One index serves both images, which holds because their sizes are equal here. Known
    // reference faults are not looked up, so such a pixel is red too.
    for (size_t i = 0; i < diff.pixels.size(); ++i) {
        if (ours.pixels[i] != reference.pixels[i]) {
            diff.pixels[i] = 0x00FF0000;
        } else {
            // Pale grey version of the reference pixel.
            uint32_t p = reference.pixels[i];
            uint32_t grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
            // Maps 0..255 to 160..255: black becomes 160, 128 becomes 207 and white stays 255.
            // Equal channels keep the background distinct from the red.
            grey = 160 + grey * 95 / 255;
            diff.pixels[i] = grey << 16 | grey << 8 | grey;
        }
    }
    gdiscript::WritePng(diff, std::string(QVN_GDI_DIFF_DIR) + "/" + name + ".diff.png", &error);
}

class GdiReference : public testing::TestWithParam<ReferenceCase> {};

// Reads the reference, runs the script and compares. An unreadable image or script ends the test
// at once, while leaked objects are reported and the comparison still goes ahead.
TEST_P(GdiReference, MatchesTheRealGdi) {
    const ReferenceCase& item = GetParam();
    gdiscript::Image reference;
    std::string error;
    ASSERT_TRUE(gdiscript::ReadPng(item.image.string(), &reference, &error)) << error;

    // Taken just before the script runs and compared straight after, so the difference is what the
    // script left behind.
    size_t liveBefore = win::gdi::LiveGdiObjectCount();
    std::ifstream script(item.script);
    ASSERT_TRUE(script) << "cannot open " << item.script;
    gdiscript::ScriptResult result = gdiscript::RunScript(script);
    EXPECT_EQ(win::gdi::LiveGdiObjectCount(), liveBefore) << "the script leaked GDI objects";

    Comparison comparison;
    if (result.ok) {
        comparison = Compare(item, result.image, reference);
        if (!comparison.passed) {
            WriteDiffImages(item.name, result.image, reference);
        }
    } else {
        comparison.report = "script failed: " + result.error;
    }
    // For a listed case the verdict is turned round: a mismatch or a failed script is accepted and
    // printed, and a match fails the test. The return skips the normal check.
    if (ExpectedFailures.count(item.name)) {
        EXPECT_FALSE(comparison.passed)
            << item.name << " now matches its reference: take it off ExpectedFailures";
        if (!comparison.passed) {
            std::cout << "expected failure of " << item.name << ": " << comparison.report << "\n";
        }
        return;
    }
    EXPECT_TRUE(comparison.passed) << item.name << ": " << comparison.report;
}

// GoogleTest accepts letters, digits and underscores in a test name, so "arc-pen1" becomes
// "arc_pen1". Names must stay distinct after this: "a-b" and "a_b" would clash.
std::string CaseName(const testing::TestParamInfo<ReferenceCase>& info) {
    std::string name = info.param.name;
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, GdiReference, testing::ValuesIn(ListCases()), CaseName);
// Without this an empty case list would be reported as an uninstantiated suite. A missing folder
// is left to the next test, which can say how to set the path.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GdiReference);

TEST(GdiReferenceFolder, HoldsTheCases) {
    EXPECT_TRUE(fs::is_directory(QVN_GDI_REFERENCE_DIR "/cases"))
        << "no GDI references at " QVN_GDI_REFERENCE_DIR
           " (set the CMake cache variable QVN_GDI_REFERENCE_DIR)";
    // Covers both folders together, so cases in either one satisfy it.
    EXPECT_FALSE(ListCases().empty());
}

} // namespace
