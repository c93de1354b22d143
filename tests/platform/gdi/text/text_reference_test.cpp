#include "text_script.h"

#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace {

std::string ReferencePath(const std::string& name, const char* extension) {
    return std::string(QVN_GDI_REFERENCE_DIR) + "/cases/" + name + extension;
}

class SharedReference : public testing::TestWithParam<const char*> {};

TEST_P(SharedReference, DrawsTheReferencePixels) {
    const std::string name = GetParam();
    textcheck::Image reference;
    ASSERT_TRUE(textcheck::ReadPng(ReferencePath(name, ".png"), &reference)) << name;
    std::string error;
    textcheck::Image drawn =
        textcheck::RunTextScript(textcheck::ReadFile(ReferencePath(name, ".gdi")), &error);
    ASSERT_TRUE(error.empty()) << error;
    textcheck::Comparison comparison = textcheck::Compare(reference, drawn);
    EXPECT_TRUE(textcheck::WithinTextTolerance(comparison))
        << comparison.Describe(reference, drawn);
    if (!textcheck::WithinTextTolerance(comparison)) {
        const std::string path = testing::TempDir() + name + "-drawn.png";
        textcheck::WritePng(path, drawn);
        std::cout << "drawn pixels written to " << path << "\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Text, SharedReference,
                         testing::Values("text-clip", "text-fonts", "text-wrap-align"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (c == '-') {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

} // namespace
