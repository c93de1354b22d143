/*
 * Checks the reading of INI files through GetPrivateProfileString and GetProfileString, and the
 * Windows directory in which WIN.INI is looked for. The fixture writes two INI files, maps drive C
 * to their folder and names the Windows directory, so each lookup goes from a DOS path to a host
 * file and then to a section and key. Many tests fill their buffers with '#' first, to show which
 * bytes a call wrote. The drive roots and the Windows directory are shared by the process.
 */
#include "platform/kernel/dos_path.h"
#include "platform/kernel/profile.h"
#include "tests/platform/kernel/scratch_folder.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This file ends its lines with CR LF and the next with LF alone, so both must be read,
        // without a CR left in the value.
        scratch.Write("c/WINDOWS/win.ini", "[windows]\r\n"
                                           "load=\r\n"
                                           "[Netscape]\r\n"
                                           "ini=C:\\NETSCAPE\\NETSCAPE.INI\r\n");
        // The sections hold the awkward cases: a key given twice, a second [main] in another case,
        // blanks inside the brackets of [ Cache ], and lines that are not entries. The byte 0x1A
        // ends the file wherever it stands, so Cut is "here" and [Hidden] does not exist.
        scratch.Write("c/netscape/Netscape.ini", "; the browser's settings\n"
                                                 "[Main]\n"
                                                 "  Install Directory =  C:\\NETSCAPE  \n"
                                                 "Home Page=http://home/?a=b\n"
                                                 "Quoted=\"  spaced  \"\n"
                                                 "Single='x'\n"
                                                 "Half=\"open\n"
                                                 "Empty=\n"
                                                 "no equals sign here\n"
                                                 "=no key\n"
                                                 ";Commented=yes\n"
                                                 "Install Directory=C:\\SECOND\n"
                                                 "[ Cache ]\n"
                                                 "Size=5000\n"
                                                 "[main]\n"
                                                 "Later=ignored, only the first [Main] counts\n"
                                                 "[After End]\n"
                                                 "Cut=here\x1A"
                                                 "[Hidden]\n"
                                                 "Key=after the end of file mark\n");
        win::dos::ClearDriveRoots();
        win::dos::SetCurrentDrive('C');
        win::dos::SetDriveRoot('C', scratch.Path() / "c");
        // Two tests change this directory and TearDown does not restore it, so it must be set
        // again for every test.
        win::SetWindowsDirectory("C:\\WINDOWS");
    }
    void TearDown() override { win::dos::ClearDriveRoots(); }

    // Looks up one value with a roomy buffer and checks that the returned count is the text's
    // length without its terminator. The file can be given as null, which is passed on and does
    // not select the default argument.
    std::string Private(const char* section, const char* key, const char* defaultValue,
                        const char* file = "C:\\NETSCAPE\\NETSCAPE.INI") {
        std::array<char, 144> buffer;
        buffer.fill('#');
        int count = win::GetPrivateProfileString(section, key, defaultValue, buffer.data(),
                                                 static_cast<int>(buffer.size()), file);
        EXPECT_EQ(static_cast<size_t>(count), std::strlen(buffer.data()));
        return std::string(buffer.data());
    }

    qvn::test::ScratchFolder scratch;
};

// A null section or defaultValue is handed to the call as it is. The key must not be null here,
// because the trace message is built from it.
struct LookupCase {
    const char* section;
    const char* key;
    const char* defaultValue;
    const char* expected;
};

TEST_F(ProfileTest, LooksUpSectionsAndKeysAsWindowsDid) {
    // Blanks around the key and value are cut, and the first of two equal keys wins. The line is
    // split at its first '=', so "Home Page" keeps "?a=b". One matching pair of quotes is removed
    // and the blanks inside stay, while a lone opening quote is kept. A key with nothing after '='
    // gives an empty string, not the default. A default loses its trailing blanks and tabs, and a
    // null one counts as empty.
    const LookupCase cases[] = {
        {"Main", "Install Directory", "", "C:\\NETSCAPE"},
        {"MAIN", "install directory", "", "C:\\NETSCAPE"},
        {"main", "INSTALL DIRECTORY", "x", "C:\\NETSCAPE"},
        {"Main", "Home Page", "", "http://home/?a=b"},
        {"Main", "Quoted", "", "  spaced  "},
        {"Main", "Single", "", "x"},
        {"Main", "Half", "", "\"open"},
        {"Main", "Empty", "default", ""},
        {"Main", "no equals sign here", "default", "default"},
        {"Main", "Commented", "default", "default"},
        {"Main", "Later", "default", "default"},
        {"Cache", "size", "", "5000"},
        {"After End", "Cut", "", "here"},
        {"Hidden", "Key", "default", "default"},
        {"Main", "Missing", "the default", "the default"},
        {"Missing", "Install Directory", "the default", "the default"},
        {"Main", "Missing", "trailing blanks   \t", "trailing blanks"},
        {"Main", "Missing", nullptr, ""},
        {nullptr, "Install Directory", "default", "default"},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(std::string(c.section ? c.section : "(null)") + " / " + c.key);
        EXPECT_EQ(Private(c.section, c.key, c.defaultValue), c.expected);
    }
}

TEST_F(ProfileTest, MissingOrUnreachableFilesGiveTheDefault) {
    // In turn: a missing file, an unmapped drive, a refused "..", an empty name and a null one.
    // All give the default, so a caller cannot tell them apart.
    const char* files[] = {"C:\\NETSCAPE\\NONE.INI", "D:\\NETSCAPE\\NETSCAPE.INI",
                           "C:\\NETSCAPE\\..\\NETSCAPE\\NETSCAPE.INI", "", nullptr};
    for (const char* file : files) {
        SCOPED_TRACE(file ? file : "(null)");
        EXPECT_EQ(Private("Main", "Install Directory", "none", file), "none");
    }
}

TEST_F(ProfileTest, CopiesAtMostSizeMinusOneCharactersAndCountsThem) {
    struct SizeCase {
        int size;
        const char* expected;
    };
    // The value has 11 characters and needs 12 bytes with its terminator. Size 12 holds it whole,
    // size 11 cuts it to 10 characters, and size 1 leaves room for the terminator only.
    const SizeCase cases[] = {{1, ""},
                              {2, "C"},
                              {5, "C:\\N"},
                              {11, "C:\\NETSCAP"},
                              {12, "C:\\NETSCAPE"},
                              {100, "C:\\NETSCAPE"}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.size);
        // The largest size, 100, plus one guard byte on each side. The call gets the address of
        // the second byte, so buffer[0] and buffer[size + 1] must still be '#' afterwards.
        std::array<char, 102> buffer;
        buffer.fill('#');
        int count = win::GetPrivateProfileString("Main", "Install Directory", "", buffer.data() + 1,
                                                 c.size, "C:\\NETSCAPE\\NETSCAPE.INI");
        EXPECT_EQ(count, static_cast<int>(std::strlen(c.expected)));
        EXPECT_STREQ(buffer.data() + 1, c.expected);
        EXPECT_EQ(buffer[0], '#');
        EXPECT_EQ(buffer[static_cast<size_t>(c.size) + 1], '#');
    }
    // With size 0 there is no room even for a terminator, so nothing may be written.
    std::array<char, 4> untouched = {'#', '#', '#', '#'};
    EXPECT_EQ(win::GetPrivateProfileString("Main", "Install Directory", "", untouched.data(), 0,
                                           "C:\\NETSCAPE\\NETSCAPE.INI"),
              0);
    EXPECT_EQ(untouched[0], '#');
    EXPECT_EQ(win::GetPrivateProfileString("Main", "Install Directory", "", nullptr, 10,
                                           "C:\\NETSCAPE\\NETSCAPE.INI"),
              0);
    // The default is cut the same way.
    std::array<char, 4> small;
    EXPECT_EQ(win::GetPrivateProfileString("Main", "Missing", "abcdef", small.data(), 4,
                                           "C:\\NETSCAPE\\NETSCAPE.INI"),
              3);
    EXPECT_STREQ(small.data(), "abc");
}

TEST_F(ProfileTest, ANullKeyListsTheKeysOfTheSection) {
    std::array<char, 64> buffer;
    buffer.fill('#');
    int count = win::GetPrivateProfileString("Cache", nullptr, "", buffer.data(), 64,
                                             "C:\\NETSCAPE\\NETSCAPE.INI");
    // The list is "Size", its null and one more null that ends the list. The count takes in the
    // first null but not the last: 4 + 1 = 5.
    EXPECT_EQ(count, 5);
    // The lengths are given because the text holds nulls, at which a plain string comparison would
    // stop.
    EXPECT_EQ(std::string(buffer.data(), 6), std::string("Size\0\0", 6));

    count = win::GetPrivateProfileString("Main", nullptr, "", buffer.data(), 64,
                                         "C:\\NETSCAPE\\NETSCAPE.INI");
    // Keys come in file order, and a repeated key is listed each time. Comments, lines without '='
    // or without a key, and the second [main] section add nothing.
    static const char allKeys[] = "Install Directory\0Home Page\0Quoted\0Single\0Half\0Empty\0"
                                  "Install Directory\0";
    // Only the literal's own final null is dropped, so each of the seven names keeps its null and
    // the whole list takes 71 bytes.
    const std::string all(allKeys, sizeof allKeys - 1);
    ASSERT_GT(all.size(), 64u);
    // The list is cut to size - 2 = 62 bytes, because two nulls must always end it. The cut falls
    // inside the last name: 53 bytes hold the first six names, and 9 more give "Install D".
    EXPECT_EQ(count, 62);
    EXPECT_EQ(std::string(buffer.data(), 62), all.substr(0, 62));
    EXPECT_EQ(buffer[62], '\0');
    EXPECT_EQ(buffer[63], '\0');

    std::array<char, 8> tiny;
    tiny.fill('#');
    count = win::GetPrivateProfileString("Main", nullptr, "", tiny.data(), 8,
                                         "C:\\NETSCAPE\\NETSCAPE.INI");
    // Here the cut falls inside the first name: 8 - 2 = 6 characters, then the two nulls.
    EXPECT_EQ(count, 6);
    EXPECT_EQ(std::string(tiny.data(), 8), std::string("Instal\0\0", 8));
}

TEST_F(ProfileTest, WinIniLivesInTheWindowsDirectory) {
    std::array<char, 144> buffer;
    EXPECT_EQ(win::GetProfileString("netscape", "INI", "", buffer.data(), 144), 24);
    EXPECT_STREQ(buffer.data(), "C:\\NETSCAPE\\NETSCAPE.INI");
    // A private profile named without a folder is looked for there too.
    EXPECT_EQ(win::GetPrivateProfileString("Netscape", "ini", "", buffer.data(), 144, "win.ini"),
              24);

    // The browser's setup: WIN.INI names its INI file, which names its install directory.
    std::array<char, 144> iniPath;
    win::GetProfileString("Netscape", "ini", "", iniPath.data(), 144);
    win::GetPrivateProfileString("Main", "Install Directory", "", buffer.data(), 144,
                                 iniPath.data());
    EXPECT_STREQ(buffer.data(), "C:\\NETSCAPE");

    // The folder does not exist, so the empty default is returned, and it must replace the text
    // left in the buffer by the lookup above.
    win::SetWindowsDirectory("C:\\NOWHERE\\");
    EXPECT_EQ(win::GetProfileString("Netscape", "ini", "", buffer.data(), 144), 0);
    EXPECT_STREQ(buffer.data(), "");
}

TEST_F(ProfileTest, GetWindowsDirectoryCopiesOnlyWhenItFits) {
    // The trailing backslash is dropped, which leaves the 8 characters of C:\WIN31.
    win::SetWindowsDirectory("C:\\WIN31\\");
    std::array<char, 16> buffer;
    buffer.fill('#');
    EXPECT_EQ(win::GetWindowsDirectory(buffer.data(), 16), 8u);
    EXPECT_STREQ(buffer.data(), "C:\\WIN31");
    buffer.fill('#');
    // Eight bytes lack room for the terminator. The result is then the size needed, 9, and the
    // buffer gets an empty string instead of a cut path. With 9 bytes it fits and the result is
    // the length, 8, so a result below the given size means success.
    EXPECT_EQ(win::GetWindowsDirectory(buffer.data(), 8), 9u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(win::GetWindowsDirectory(buffer.data(), 9), 8u);
    EXPECT_STREQ(buffer.data(), "C:\\WIN31");
}

} // namespace
