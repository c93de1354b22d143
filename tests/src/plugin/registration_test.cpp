/*
 * Checks that the plugin registers the same type in two forms, the colon-separated description
 * string and the bytes of a version resource. The resource is parsed by the reader functions and
 * compared with literals, with the description and, for two blocks, with bytes written out by
 * hand. The readers are also given shortened and altered copies, and the last test expects the
 * section stored in the built module file to equal the resource in memory.
 */
#include "host/module_section.h"
#include "src/plugin/registration.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Gives one part more than there are separators, so empty text yields one empty part. For
// "video/qvn:qvn:..." the colons are at 9 and 13, and the parts start at 0, 10 and 14. For the
// last part end is npos, and substr limits the oversized count to the end of the text.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// Returns the value of the first match, whatever its table. A missing key gives a marker text, so
// the comparison in the test fails readably and end() is never dereferenced.
std::string FindString(const std::vector<VersionString>& strings, std::string_view key) {
    auto found = std::find_if(strings.begin(), strings.end(),
                              [&](const VersionString& s) { return s.key == key; });
    return found == strings.end() ? std::string("<missing>") : found->value;
}

// Taking the array by reference keeps embedded NULs, which a plain C string would end at; N - 1
// drops just the terminator added to the literal.
template <std::size_t N> std::vector<uint8_t> Bytes(const char (&text)[N]) {
    return std::vector<uint8_t>(text, text + N - 1);
}

TEST(MimeDescription, ClaimsExactlyOneTypeOneExtensionOneDescription) {
    std::string description = NP_GetMIMEDescription();
    EXPECT_EQ(description, "video/qvn:qvn:Quivern Animation (*.qvn)");
    // In this format a semicolon would start a second type, and a comma in the middle field a
    // second extension.
    EXPECT_EQ(description.find(';'), std::string::npos);
    std::vector<std::string> fields = Split(description, ':');
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0], "video/qvn");
    EXPECT_EQ(Split(fields[1], ',').size(), 1u);
    EXPECT_EQ(fields[1], "qvn");
    EXPECT_EQ(fields[2], "Quivern Animation (*.qvn)");
}

TEST(VersionResource, StringTableHoldsTheRegistrationAndNothingElse) {
    std::vector<VersionString> strings = ReadVersionStrings(VersionResource());
    ASSERT_EQ(strings.size(), 4u);
    for (const VersionString& s : strings) {
        EXPECT_EQ(s.table, "040904E4") << s.key;
        // A vertical bar separates the entries of several types in these strings, so its absence
        // means one type.
        EXPECT_EQ(s.value.find('|'), std::string::npos) << s.key;
    }
    EXPECT_EQ(FindString(strings, "MIMEType"), "video/qvn");
    EXPECT_EQ(FindString(strings, "FileExtents"), "qvn");
    EXPECT_EQ(FindString(strings, "FileOpenName"), "Quivern Animation (*.qvn)");
    EXPECT_EQ(FindString(strings, "FileVersion"), "1.5.0.0");
}

TEST(VersionResource, AgreesWithTheMimeDescription) {
    std::vector<VersionString> strings = ReadVersionStrings(VersionResource());
    std::string joined = FindString(strings, "MIMEType") + ":" +
                         FindString(strings, "FileExtents") + ":" +
                         FindString(strings, "FileOpenName");
    EXPECT_EQ(joined, NP_GetMIMEDescription());
}

TEST(VersionResource, FixedPartDescribesA16BitWindowsLibraryOfVersion1500) {
    std::optional<FixedVersionInfo> info = ReadFixedVersionInfo(VersionResource());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->signature, 0xFEEF04BDu);
    // Each 16-bit half is one number: 0x0001 and 0x0005 are 1 and 5, and the zero low part adds 0
    // and 0, matching the string 1.5.0.0.
    EXPECT_EQ(info->fileVersionHigh, 0x00010005u);
    EXPECT_EQ(info->fileVersionLow, 0x00000000u);
    EXPECT_EQ(info->fileType, 2u);        // dynamic-link library
    EXPECT_EQ(info->fileOs, 0x00010001u); // 16-bit Windows on DOS
}

TEST(VersionResource, TranslationIsUsEnglishInWindowsLatin1) {
    // The same pair, written as hexadecimal digits, names the string table 040904E4, so the two
    // must change together.
    std::vector<std::pair<uint16_t, uint16_t>> expected{{0x0409, 0x04E4}};
    EXPECT_EQ(ReadTranslations(VersionResource()), expected);
}

// The layout, byte by byte, of two of its blocks: 16-bit little-endian length and value
// length, the key with its NUL, padding to 4, the value.
TEST(VersionResource, BlocksFollowThe16BitLayout) {
    std::span<const uint8_t> bytes = VersionResource();
    // Two lengths (4 bytes), the key (16) and the fixed value (52) make 72, and the translation
    // block at the end takes 20 more; the fixed offsets below need these bytes.
    ASSERT_GE(bytes.size(), 92u);
    EXPECT_EQ(bytes[0] | bytes[1] << 8, static_cast<int>(bytes.size()));
    EXPECT_EQ(bytes[2] | bytes[3] << 8, 52);
    EXPECT_EQ(std::memcmp(bytes.data() + 4, "VS_VERSION_INFO\0", 16), 0);
    EXPECT_EQ(bytes[20] | bytes[21] << 8 | bytes[22] << 16 | bytes[23] << 24,
              static_cast<int>(0xFEEF04BD));

    // The length 0x1A is 26: 4 bytes of lengths, 9 of key with its NUL, 3 of padding and 10 of
    // value. The value length 0x0A counts the NUL of the text.
    std::vector<uint8_t> mimeBlock = Bytes("\x1A\x00\x0A\x00MIMEType\0\0\0\0video/qvn\0");
    auto found = std::search(bytes.begin(), bytes.end(), mimeBlock.begin(), mimeBlock.end());
    ASSERT_NE(found, bytes.end());
    EXPECT_EQ((found - bytes.begin()) % 4, 0);
    // The translation is the last block of all.
    std::vector<uint8_t> translation = Bytes("\x14\x00\x04\x00Translation\0\x09\x04\xE4\x04");
    ASSERT_EQ(translation.size(), 20u);
    EXPECT_TRUE(std::equal(translation.begin(), translation.end(), bytes.end() - 20));
}

TEST(VersionResource, ReadersStayInsideDamagedResources) {
    std::span<const uint8_t> original = VersionResource();
    for (std::size_t length = 0; length < original.size(); ++length) {
        // Each copy is exactly as long as the cut, so a reader that trusts a stored length would
        // run past the vector's own storage. The results of the last two readers are ignored; they
        // only have to return.
        std::vector<uint8_t> cut(original.begin(), original.begin() + static_cast<long>(length));
        EXPECT_LE(ReadVersionStrings(cut).size(), 4u);
        ReadTranslations(cut);
        ReadFixedVersionInfo(cut);
    }
    for (std::size_t offset = 0; offset < original.size(); ++offset) {
        // In the low byte of a length under 256, 0x00 and 0x03 claim less than the four bytes that
        // the two length fields take themselves, while 0xFF claims 255 bytes.
        for (uint8_t value : {uint8_t{0x00}, uint8_t{0x03}, uint8_t{0xFF}}) {
            std::vector<uint8_t> damaged(original.begin(), original.end());
            damaged[offset] = value;
            EXPECT_LE(ReadVersionStrings(damaged).size(), 4u);
            ReadTranslations(damaged);
            ReadFixedVersionInfo(damaged);
        }
    }
    EXPECT_TRUE(ReadVersionStrings({}).empty());
    EXPECT_FALSE(ReadFixedVersionInfo({}));
}

TEST(VersionResource, TheModuleFileCarriesItInItsOwnSection) {
    std::optional<std::vector<uint8_t>> section =
        qvn::host::ReadModuleSection(QVN_PLUGIN_MODULE, VersionResourceSection);
    ASSERT_TRUE(section) << QVN_PLUGIN_MODULE;
    std::span<const uint8_t> expected = VersionResource();
    // The form with four iterators compares the sizes too, so padding added to the section would
    // fail the test.
    EXPECT_TRUE(std::equal(section->begin(), section->end(), expected.begin(), expected.end()));
    EXPECT_EQ(FindString(ReadVersionStrings(*section), "MIMEType"), "video/qvn");
}

} // namespace
