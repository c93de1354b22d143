// Where the Animation looks for frame sounds: the browser's install directory, found
// through WIN.INI and the browser's own INI file, and the plug-in's sound folder below it.
#include "src/player/animation.h"
#include "tests/src/player/player_environment.h"
#include "tests/src/player/stream_builder.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace testing_stream;
using testing_player::PlayerEnvironment;

TEST(AnimationSoundDirectory, MissingEntriesGiveTheFolderAlone) {
    PlayerEnvironment environment;
    EXPECT_STREQ(environment.Load(SmallShortStream())->SoundDirectory(), "\\PLUGINS\\QVN_WAV\\");
    // WIN.INI names a browser INI file that has no install directory.
    environment.WriteFile("WINDOWS/WIN.INI", "[Netscape]\r\nini=C:\\NETSCAPE\\NETSCAPE.INI\r\n");
    environment.WriteFile("NETSCAPE/NETSCAPE.INI", "[Main]\r\nHome=C:\\\r\n");
    EXPECT_STREQ(environment.Load(SmallShortStream())->SoundDirectory(), "\\PLUGINS\\QVN_WAV\\");
}

TEST(AnimationSoundDirectory, InstallDirectoryIsFollowedByTheSoundFolder) {
    PlayerEnvironment environment;
    environment.InstallBrowser("C:\\NETSCAPE");
    EXPECT_STREQ(environment.Load(SmallShortStream())->SoundDirectory(),
                 "C:\\NETSCAPE\\PLUGINS\\QVN_WAV\\");
}

TEST(AnimationSoundDirectory, LongestInstallDirectoryFillsAll143Characters) {
    struct Case {
        size_t installLength;
        size_t soundDirectoryLength;
    };
    for (const Case c :
         {Case{125, 142}, Case{126, 143}, Case{127, 0}, Case{143, 0}, Case{200, 0}}) {
        PlayerEnvironment environment;
        std::string install = "C:\\" + std::string(c.installLength - 3, 'D');
        environment.InstallBrowser(install);
        auto animation = environment.Load(SmallShortStream());
        EXPECT_EQ(std::strlen(animation->SoundDirectory()), c.soundDirectoryLength)
            << c.installLength;
        if (c.soundDirectoryLength > 0) {
            EXPECT_EQ(std::string(animation->SoundDirectory()), install + "\\PLUGINS\\QVN_WAV\\");
        }
    }
}

} // namespace
