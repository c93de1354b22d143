// The world the browser leaves for the plug-in: the profile that names its install
// directory, the sound folder joined into it, and configurations that are refused.
#include "host/platform_setup.h"
#include "platform/kernel/dos_path.h"
#include "platform/kernel/profile.h"
#include "tests/host/host_fixture.h"

namespace hosttest {
namespace {

// Reads WIN.INI when no file is given and that private profile otherwise. The default is an empty
// string, so a missing key and an empty value look the same to the caller. Values are cut to fit
// the 144 bytes.
std::string Profile(const char* section, const char* key, const char* file = nullptr) {
    char value[144] = {};
    if (file) {
        win::GetPrivateProfileString(section, key, "", value, sizeof value, file);
    } else {
        win::GetProfileString(section, key, "", value, sizeof value);
    }
    return value;
}

// Gives the first command sent to the sound device that begins with "open ", or an empty string
// when there was none.
std::string FirstOpen(const Browser& browser) {
    for (const TraceEvent& event : browser.GetTrace().EventsOf("mci")) {
        const std::string command = event["cmd"];
        if (command.rfind("open ", 0) == 0) {
            return command;
        }
    }
    return {};
}

TEST_F(HostTest, ThePlugInFindsItsInstallDirectoryThroughTheProfiles) {
    config.installDirectory = "C:\\Browsers\\Navigator";
    config.windowsDirectory = "C:\\WIN31";
    Start();
    // The directory is found in two steps: WIN.INI names the browser's own profile, and that
    // profile names the install directory.
    EXPECT_EQ(Profile("Netscape", "ini"), "C:\\Browsers\\Navigator\\NETSCAPE.INI");
    EXPECT_EQ(Profile("Main", "Install Directory", "C:\\Browsers\\Navigator\\NETSCAPE.INI"),
              "C:\\Browsers\\Navigator");
    // The path is in capitals though the directory was configured in mixed case, so the lookup
    // must not depend on case.
    EXPECT_TRUE(win::dos::MapDosPath("C:\\BROWSERS\\NAVIGATOR\\PLUGINS\\QVN_WAV\\1.WAV"));
    MovieRecipe recipe;
    recipe.frames = 2;
    recipe.sounds = {{1, 2}};
    browser->Play(MakeMovie(recipe));
    browser->RunUntilIdle(5000);
    // The alias numbers go on over the module's life.
    EXPECT_EQ(
        FirstOpen(*browser).rfind(
            "open C:\\Browsers\\Navigator\\PLUGINS\\QVN_WAV\\2.WAV type waveaudio alias mci", 0),
        0u)
        << FirstOpen(*browser);
    EXPECT_TRUE(Events("box").empty());
    // The path is copied while the session is alive, because the browser that gives it is gone
    // when the drive is checked again below.
    const std::filesystem::path drive = browser->Platform().DriveRoot();
    EXPECT_TRUE(std::filesystem::exists(drive / "WIN31" / "WIN.INI"));
    browser.reset();
    // A drive of the session's own goes with it, and so does the join.
    EXPECT_FALSE(std::filesystem::exists(drive));
    EXPECT_FALSE(win::dos::MapDosPath("C:\\BROWSERS\\NAVIGATOR\\PLUGINS\\QVN_WAV\\1.WAV"));
}

TEST_F(HostTest, WithoutTheBrowsersProfileTheSoundsAreLookedForAtTheRoot) {
    // Without the profile the install directory reads as an empty string, so the path of the sound
    // starts at "\PLUGINS" with no drive in front.
    config.writeBrowserProfile = false;
    Start();
    EXPECT_EQ(Profile("Netscape", "ini"), "");
    MovieRecipe recipe;
    recipe.frames = 2;
    recipe.sounds = {{1, 1}};
    browser->Play(MakeMovie(recipe));
    browser->RunUntilIdle(5000);
    EXPECT_EQ(
        FirstOpen(*browser).rfind("open \\PLUGINS\\QVN_WAV\\1.WAV type waveaudio alias mci", 0), 0u)
        << FirstOpen(*browser);
    // Nothing is there: the sound device says so, and the movie plays on.
    EXPECT_FALSE(Events("box").empty());
    EXPECT_EQ(FrameNumbers(), Range(1, 2));
}

TEST_F(HostTest, AGivenDriveKeepsItsFilesAndGetsTheProfiles) {
    qvn::test::ScratchFolder drive;
    drive.Write("KEEP.TXT", "mine");
    // The session works on this folder and does not make a drive of its own. It adds its two
    // profiles there, and ending it must leave the folder and the file already in it.
    config.driveRoot = drive.Path();
    Start();
    EXPECT_TRUE(std::filesystem::exists(drive.Path() / "WINDOWS" / "WIN.INI"));
    EXPECT_TRUE(std::filesystem::exists(drive.Path() / "NETSCAPE" / "NETSCAPE.INI"));
    browser.reset();
    EXPECT_TRUE(std::filesystem::exists(drive.Path() / "KEEP.TXT"));
}

TEST_F(HostTest, DirectoriesOffDriveCAreRefused) {
    // In turn: another drive, a path without a drive, the bare root as the Windows directory, a
    // wildcard in a name, and a step up to a parent. In each pair only one of the two directories
    // is at fault.
    const struct {
        const char* windows;
        const char* install;
    } cases[] = {
        {"D:\\WINDOWS", "C:\\NETSCAPE"},  {"C:\\WINDOWS", "NETSCAPE"},   {"C:\\", "C:\\NETSCAPE"},
        {"C:\\WINDOWS", "C:\\NET*SCAPE"}, {"C:\\WINDOWS", "C:\\..\\UP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.windows) + " " + c.install);
        config.windowsDirectory = c.windows;
        config.installDirectory = c.install;
        std::string error;
        // Browser::Start is called directly, so that both the empty result and the text of the
        // error can be looked at.
        auto refused = Browser::Start(
            config, qvn::host::PluginModule::Linked(qvn::host::LinkedPluginEntryPoints()), &error);
        EXPECT_FALSE(refused);
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace hosttest
