/*
 * Checks joins, which let a DOS folder be answered by a host folder of its own, apart from any
 * drive mapping. The fixture builds a scratch tree with a drive folder and a separate sounds
 * folder, and the tests then join, map and look up paths. Joins, drive roots and the current drive
 * are shared by the process, so they are reset around each test.
 */
#include "platform/kernel/dos_path.h"
#include "tests/platform/kernel/scratch_folder.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using win::dos::MapDosPath;
using win::dos::PathError;

class DosJoinTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch.Write("drive_c/Netscape/netscape.ini", "[Main]\n");
        scratch.Write("drive_c/Netscape/Plugins/QVN_WAV/1.WAV", "drive");
        scratch.Write("sounds/1.wav", "joined");
        scratch.Write("sounds/deeper/2.wav", "joined");
        scratch.Write("outside/secret.txt", "secret");
        // The target lies outside the sounds folder, so following this link would leave the join.
        // The writes above have already made both folders.
        fs::create_directory_symlink(scratch.Path() / "outside", scratch.Path() / "sounds/link");
        win::dos::ClearDriveRoots();
        win::dos::ClearJoinedFolders();
        // Drive C is current but has no root yet; a test that needs one sets it itself, so joins
        // can be checked alone.
        win::dos::SetCurrentDrive('C');
    }
    void TearDown() override {
        win::dos::ClearDriveRoots();
        win::dos::ClearJoinedFolders();
    }

    qvn::test::ScratchFolder scratch;
};

TEST_F(DosJoinTest, AJoinedFolderIsLookedUpInItsHostFolderWithOrWithoutTheDrive) {
    ASSERT_TRUE(win::dos::JoinFolder("c:\\netscape\\plugins\\qvn_wav", scratch.Path() / "sounds"));
    // Drive C is not mapped: the join alone answers for its folder and nothing else.
    EXPECT_EQ(MapDosPath("C:\\NETSCAPE\\NETSCAPE.INI").error, PathError::UnmappedDrive);
    // In the second path the "." and the doubled backslash drop out, the join takes the place of
    // the first three folders, and DEEPER\2.WAV is then found as deeper/2.wav. The third path has
    // no drive letter and uses the current drive, C.
    const struct {
        const char* dosPath;
        const char* expected;
    } cases[] = {
        {"C:\\NETSCAPE\\PLUGINS\\QVN_WAV\\1.WAV", "sounds/1.wav"},
        {"C:\\Netscape\\.\\Plugins\\\\QVN_WAV\\DEEPER\\2.WAV", "sounds/deeper/2.wav"},
        {"\\NETSCAPE\\PLUGINS\\QVN_WAV\\1.WAV", "sounds/1.wav"},
        {"C:\\NETSCAPE\\PLUGINS\\QVN_WAV\\", "sounds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dosPath);
        win::dos::HostPath mapped = MapDosPath(c.dosPath);
        ASSERT_EQ(mapped.error, PathError::None);
        // This compares the files reached, not the spelling of the paths.
        EXPECT_TRUE(fs::equivalent(mapped.path, scratch.Path() / c.expected));
    }

    // The drive holds its own Plugins/QVN_WAV/1.WAV, so once C is mapped two files could answer
    // for the joined path.
    ASSERT_TRUE(win::dos::SetDriveRoot('C', scratch.Path() / "drive_c"));
    EXPECT_TRUE(fs::equivalent(MapDosPath("C:\\NETSCAPE\\NETSCAPE.INI").path,
                               scratch.Path() / "drive_c/Netscape/netscape.ini"));
    // The join hides what the drive holds at the same place.
    EXPECT_TRUE(fs::equivalent(MapDosPath("C:\\NETSCAPE\\PLUGINS\\QVN_WAV\\1.WAV").path,
                               scratch.Path() / "sounds/1.wav"));
    // The join belongs to drive C only; the same folders on D find nothing.
    EXPECT_EQ(MapDosPath("D:\\NETSCAPE\\PLUGINS\\QVN_WAV\\1.WAV").error, PathError::UnmappedDrive);
}

TEST_F(DosJoinTest, NothingLeavesAJoinedFolder) {
    ASSERT_TRUE(win::dos::JoinFolder("C:\\NETSCAPE\\PLUGINS\\QVN_WAV", scratch.Path() / "sounds"));
    // The two ".." would lead to C:\NETSCAPE\NETSCAPE.INI. The answer is Escape although C is
    // unmapped, so the climb is refused and not passed on to the drive.
    EXPECT_EQ(MapDosPath("C:\\NETSCAPE\\PLUGINS\\QVN_WAV\\..\\..\\NETSCAPE.INI").error,
              PathError::Escape);
    EXPECT_EQ(MapDosPath("C:\\NETSCAPE\\PLUGINS\\QVN_WAV\\LINK\\SECRET.TXT").error,
              PathError::Escape);
    EXPECT_EQ(MapDosPath("C:\\NETSCAPE\\PLUGINS\\QVN_WAV\\3.WAV").error, PathError::NotFound);
}

TEST_F(DosJoinTest, RefusesFoldersThatAreNotFullDosPathsAndRemovesJoins) {
    // Refused in turn: a path without a drive, a digit as the drive, a wildcard in a name, and a
    // "..".
    EXPECT_FALSE(win::dos::JoinFolder("NETSCAPE\\PLUGINS", scratch.Path() / "sounds"));
    EXPECT_FALSE(win::dos::JoinFolder("1:\\NETSCAPE", scratch.Path() / "sounds"));
    EXPECT_FALSE(win::dos::JoinFolder("C:\\NET*", scratch.Path() / "sounds"));
    EXPECT_FALSE(win::dos::JoinFolder("C:\\..\\UP", scratch.Path() / "sounds"));

    ASSERT_TRUE(win::dos::JoinFolder("C:\\NETSCAPE\\PLUGINS\\QVN_WAV", scratch.Path() / "sounds"));
    // An empty host path removes the join, which may be named in another case than when it was
    // made. With no root for C the lookup then ends as UnmappedDrive.
    ASSERT_TRUE(win::dos::JoinFolder("C:\\netscape\\plugins\\qvn_wav", fs::path()));
    EXPECT_EQ(MapDosPath("C:\\NETSCAPE\\PLUGINS\\QVN_WAV\\1.WAV").error, PathError::UnmappedDrive);
}

TEST_F(DosJoinTest, TheDeepestJoinCounts) {
    // Both joins cover the path of 1.WAV, and the outer one would find the drive's own copy there.
    // Only the choice of the longer match gives the file from sounds.
    ASSERT_TRUE(win::dos::JoinFolder("C:\\NETSCAPE", scratch.Path() / "drive_c/Netscape"));
    ASSERT_TRUE(win::dos::JoinFolder("C:\\NETSCAPE\\PLUGINS\\QVN_WAV", scratch.Path() / "sounds"));
    EXPECT_TRUE(fs::equivalent(MapDosPath("C:\\NETSCAPE\\NETSCAPE.INI").path,
                               scratch.Path() / "drive_c/Netscape/netscape.ini"));
    EXPECT_TRUE(fs::equivalent(MapDosPath("C:\\NETSCAPE\\PLUGINS\\QVN_WAV\\1.WAV").path,
                               scratch.Path() / "sounds/1.wav"));
}

} // namespace
