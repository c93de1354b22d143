/*
 * Checks the mapping of DOS paths to files below a host folder that stands for a drive. One table
 * of paths must be found whatever their case, and another must be refused, each with its own
 * error. The fixture maps C to a scratch folder before each test and clears the roots afterwards,
 * since the mapping is shared by the process.
 */
#include "platform/kernel/dos_path.h"
#include "tests/platform/kernel/scratch_folder.h"

#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;
using win::dos::MapDosPath;
using win::dos::PathError;

class DosPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        drive = scratch.Path() / "drive_c";
        scratch.Write("drive_c/Netscape/netscape.ini", "[Main]\n");
        scratch.Write("drive_c/Netscape/Plugins/QVN_wav/12.wav", "RIFF");
        scratch.Write("drive_c/Netscape/Plugins/QVN_wav/-1.WAV", "RIFF");
        scratch.Write("outside/secret.txt", "secret");
        // One link leads out of the drive folder and must be refused; the next stays within it and
        // must be followed.
        fs::create_directory_symlink(scratch.Path() / "outside", drive / "link");
        fs::create_symlink(drive / "Netscape" / "netscape.ini", drive / "inside.ini");
        win::dos::ClearDriveRoots();
        win::dos::SetCurrentDrive('C');
        // The drive is set with a small letter and looked up with either, so the letter's case
        // must not matter.
        ASSERT_TRUE(win::dos::SetDriveRoot('c', drive));
    }
    void TearDown() override { win::dos::ClearDriveRoots(); }

    qvn::test::ScratchFolder scratch;
    fs::path drive;
};

struct MappingCase {
    const char* dosPath;
    const char* expected; // relative to the drive root, when found
};

TEST_F(DosPathTest, FindsFilesWhateverTheCaseOfEachComponent) {
    // Paths without a leading backslash, with or without "C:", start at the root of the drive, as
    // no current folder is kept for it. Slashes count as backslashes, and a trailing one is
    // dropped.
    const MappingCase cases[] = {
        {"C:\\NETSCAPE\\NETSCAPE.INI", "Netscape/netscape.ini"},
        {"c:\\netscape\\netscape.ini", "Netscape/netscape.ini"},
        {"C:/NetScape/Plugins/qvn_WAV/12.WAV", "Netscape/Plugins/QVN_wav/12.wav"},
        {"C:\\NETSCAPE\\PLUGINS\\QVN_WAV\\-1.WAV", "Netscape/Plugins/QVN_wav/-1.WAV"},
        {"\\NETSCAPE\\NETSCAPE.INI", "Netscape/netscape.ini"},
        {"NETSCAPE\\NETSCAPE.INI", "Netscape/netscape.ini"},
        {"C:NETSCAPE\\NETSCAPE.INI", "Netscape/netscape.ini"},
        {"C:\\NETSCAPE\\.\\NETSCAPE.INI", "Netscape/netscape.ini"},
        {"C:\\NETSCAPE\\\\PLUGINS\\", "Netscape/Plugins"},
        {"C:\\INSIDE.INI", "inside.ini"},
        {"C:\\", ""},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.dosPath);
        win::dos::HostPath mapped = MapDosPath(c.dosPath);
        ASSERT_EQ(mapped.error, PathError::None);
        // Appending an empty path would add a trailing separator and spoil the exact comparison
        // below, so the root case uses the drive folder itself.
        fs::path expected = *c.expected ? drive / c.expected : drive;
        EXPECT_TRUE(fs::equivalent(mapped.path, expected));
        // The result must carry the spelling found on disk and leave links unresolved: INSIDE.INI
        // gives inside.ini, not the file it points to. The check above follows links and ignores
        // spelling, so it cannot show this.
        EXPECT_EQ(mapped.path, expected);
    }
}

struct RefusalCase {
    const char* dosPath;
    PathError error;
};

TEST_F(DosPathTest, RefusesEscapesBadNamesAndMissingFiles) {
    // A single name of 300 characters is refused as a bad name, not reported as missing. The table
    // below keeps a pointer into this string, so it must live as long as the table.
    const std::string overlong = "C:\\" + std::string(300, 'A');
    // Any ".." is refused, even in the second path, which would end inside the drive, and so is
    // "...". A link that leaves the drive is refused both as a folder on the way and as the last
    // name. A file used as a folder counts as NotFound.
    const RefusalCase cases[] = {
        {"", PathError::Empty},
        {"C:\\NETSCAPE\\..\\NETSCAPE\\NETSCAPE.INI", PathError::Escape},
        {"C:\\..\\outside\\secret.txt", PathError::Escape},
        {"..\\outside\\secret.txt", PathError::Escape},
        {"C:..\\outside\\secret.txt", PathError::Escape},
        {"C:\\...\\secret.txt", PathError::Escape},
        {"C:\\LINK\\SECRET.TXT", PathError::Escape},
        {"C:\\LINK", PathError::Escape},
        {"\\\\SERVER\\SHARE\\FILE.WAV", PathError::BadName},
        {"//SERVER/SHARE/FILE.WAV", PathError::BadName},
        {"C:\\NET*\\NETSCAPE.INI", PathError::BadName},
        {"C:\\NETSCAPE\\NETSCAPE.IN?", PathError::BadName},
        {"C:\\NETSCAPE\\A:B", PathError::BadName},
        {"C:\\NETSCAPE\\A\x01", PathError::BadName},
        {overlong.c_str(), PathError::BadName},
        {"1:\\NETSCAPE", PathError::BadDrive},
        {"D:\\NETSCAPE\\NETSCAPE.INI", PathError::UnmappedDrive},
        {"C:\\NETSCAPE\\MISSING.INI", PathError::NotFound},
        {"C:\\NETSCAPE\\NETSCAPE.INI\\X", PathError::NotFound},
        {"C:\\MISSING\\NETSCAPE.INI", PathError::NotFound},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.dosPath);
        win::dos::HostPath mapped = MapDosPath(c.dosPath);
        EXPECT_EQ(mapped.error, c.error);
        EXPECT_FALSE(mapped);
        EXPECT_TRUE(mapped.path.empty());
    }
}

// This needs a host file system that tells case apart, as the three names must be three files.
TEST_F(DosPathTest, PrefersTheExactSpellingThenTheFirstNameInOrder) {
    scratch.Write("drive_c/same/a.txt", "1");
    scratch.Write("drive_c/same/A.txt", "2");
    scratch.Write("drive_c/same/A.TXT", "3");
    EXPECT_EQ(MapDosPath("C:\\SAME\\a.txt").path.filename(), "a.txt");
    EXPECT_EQ(MapDosPath("C:\\SAME\\A.txt").path.filename(), "A.txt");
    // No file is spelled a.TXT, so the first match in byte order wins: A.TXT comes before A.txt
    // because 'T' (0x54) is less than 't' (0x74).
    EXPECT_EQ(MapDosPath("C:\\SAME\\a.TXT").path.filename(), "A.TXT");
}

TEST_F(DosPathTest, DrivesAreSetByLetterInEitherCaseAndTheCurrentDriveServesBarePaths) {
    scratch.Write("drive_d/DATA/x.bin", "x");
    EXPECT_FALSE(win::dos::SetDriveRoot('1', scratch.Path()));
    EXPECT_FALSE(win::dos::SetCurrentDrive('#'));
    ASSERT_TRUE(win::dos::SetDriveRoot('D', scratch.Path() / "drive_d"));
    // C is still the current drive and has no DATA folder, so the error is NotFound even though D
    // holds the file.
    EXPECT_EQ(MapDosPath("\\DATA\\X.BIN").error, PathError::NotFound);
    ASSERT_TRUE(win::dos::SetCurrentDrive('d'));
    EXPECT_EQ(win::dos::CurrentDrive(), 'D');
    EXPECT_TRUE(MapDosPath("\\DATA\\X.BIN"));
    EXPECT_TRUE(MapDosPath("d:\\data\\x.bin"));
    // TearDown clears only the roots, so the current drive is put back here.
    win::dos::SetCurrentDrive('C');
    // An empty path takes the root away from the drive.
    ASSERT_TRUE(win::dos::SetDriveRoot('d', fs::path()));
    EXPECT_EQ(MapDosPath("D:\\DATA\\X.BIN").error, PathError::UnmappedDrive);
}

} // namespace
