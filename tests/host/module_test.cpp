// The plug-in as a module file: found by what it registers, loaded, driven through its
// entry points alone, and unloaded with the session.
#include "host/browser.h"
#include "host/plugin_module.h"
#include "tests/platform/kernel/scratch_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using qvn::host::PluginModule;

// The four paths are preprocessor macros that must be defined when this file is compiled, so the
// tests depend on those files being in place when they run.
const fs::path ModuleFile = QVN_PLUGIN_MODULE;
const fs::path PlatformLibrary = QVN_PLATFORM_LIBRARY;
const fs::path DemoMovie = QVN_DEMO_MOVIE;
const fs::path DemoSounds = QVN_DEMO_SOUNDS;

TEST(PluginModuleFile, LoadsAndFindsTheEntryPointsAndTheRegistration) {
    std::string error;
    PluginModule module = PluginModule::Load(ModuleFile, &error);
    ASSERT_TRUE(module.IsValid()) << error;
    EXPECT_TRUE(module.IsLoadedFromFile());
    EXPECT_EQ(module.File(), ModuleFile);
    ASSERT_EQ(module.Registrations().size(), 1u);
    EXPECT_EQ(module.Registrations()[0].mimeType, "video/qvn");
    EXPECT_TRUE(module.Registers("video/qvn"));
    EXPECT_TRUE(module.Registers(".qvn"));
    EXPECT_FALSE(module.Registers("video/mpeg"));

    // Ownership moves with the object: the source must report itself invalid afterwards, so that
    // only one of the two stands for the loaded library.
    PluginModule moved = std::move(module);
    EXPECT_FALSE(module.IsValid());
    EXPECT_TRUE(moved.IsValid());
}

TEST(PluginModuleFile, SaysWhyAFileIsNoPlugIn) {
    std::string error;
    EXPECT_FALSE(PluginModule::Load("/no/such/npqvn16.so", &error).IsValid());
    EXPECT_FALSE(error.empty());
    // Emptied so that the text searched for below can only come from the second load.
    error.clear();
    // A loadable library without the three entry points.
    EXPECT_FALSE(PluginModule::Load(PlatformLibrary, &error).IsValid());
    EXPECT_NE(error.find("NP_GETENTRYPOINTS"), std::string::npos) << error;
}

TEST(PluginModuleFile, AFolderIsSearchedForTheModuleOfATypeOrExtension) {
    qvn::test::ScratchFolder folder;
    // Another library first in name order, and a file that is not a module at all.
    fs::create_symlink(PlatformLibrary, folder.Path() / "aaa.so");
    folder.Write("bbb.so", "not a module");
    // The link sorts after the other two entries, so the search has to get past a library without
    // the entry points and a file that cannot be loaded.
    fs::create_symlink(ModuleFile, folder.Path() / "npqvn16.so");
    for (const char* wanted : {"video/qvn", ".qvn"}) {
        std::string error;
        PluginModule module = PluginModule::Find(folder.Path(), wanted, &error);
        ASSERT_TRUE(module.IsValid()) << wanted << ": " << error;
        // The module reports the path it was found under in the folder, not the target of the
        // link.
        EXPECT_EQ(module.File(), folder.Path() / "npqvn16.so");
    }
    std::string error;
    EXPECT_FALSE(PluginModule::Find(folder.Path(), "video/mpeg", &error).IsValid());
    EXPECT_NE(error.find("video/mpeg"), std::string::npos);
    EXPECT_FALSE(PluginModule::Find(folder.Path() / "missing", "video/qvn", &error).IsValid());
}

TEST(PluginModuleFile, TheLoadedModulePlaysTheBundledDemoWithItsSounds) {
    std::string error;
    PluginModule module = PluginModule::Load(ModuleFile, &error);
    ASSERT_TRUE(module.IsValid()) << error;
    std::ifstream file(DemoMovie, std::ios::binary);
    ASSERT_TRUE(file) << DemoMovie;
    // Stream buffer iterators copy every byte as it is; formatted reading would skip bytes that
    // look like white space.
    std::vector<uint8_t> demo{std::istreambuf_iterator<char>(file), {}};
    qvn::host::HostConfig config;
    config.soundFolder = DemoSounds;
    std::unique_ptr<qvn::host::Browser> browser =
        qvn::host::Browser::Start(config, std::move(module), &error);
    ASSERT_TRUE(browser) << error;
    qvn::host::Instance& instance =
        browser->Play(std::move(demo), qvn::host::DeliveryPlan::Paced(4000, 256));
    EXPECT_EQ(instance.WindowRect(), (win::RECT{0, 0, 320, 200}));
    // 72 frames at 10 a second, then frames 6 to 72 again: the loop.
    EXPECT_EQ(browser->RunFor(9000), qvn::host::RunEnd::Deadline);
    std::vector<int> frames;
    for (const qvn::host::TraceEvent& event : browser->GetTrace().EventsOf("frame")) {
        frames.push_back(event["n"]);
    }
    // Also guards the indexing below, which reaches frames[72]. Nine seconds at 10 frames a second
    // give about 90 frames, so 80 leaves room for a late start.
    ASSERT_GT(frames.size(), 80u);
    for (int n = 1; n <= 72; ++n) {
        EXPECT_EQ(frames[static_cast<size_t>(n - 1)], n);
    }
    // Index 72 is the 73rd frame shown, the first one after the jump back.
    EXPECT_EQ(frames[72], 6);
    int played = 0;
    for (const qvn::host::TraceEvent& event : browser->GetTrace().EventsOf("mci")) {
        EXPECT_FALSE(event.contains("error")) << event.dump();
        // rfind with position 0 matches only at the start of the command, so this adds 1 for a
        // play command and 0 for others.
        played += event["cmd"].get<std::string>().rfind("play ", 0) == 0;
    }
    EXPECT_GE(played, 2);
    EXPECT_TRUE(browser->GetTrace().EventsOf("box").empty());
    EXPECT_EQ(instance.Destroy(), NPERR_NO_ERROR);
    // Counted while the session still exists, so destroying the instance must itself have released
    // the memory, without help from the reset below.
    EXPECT_EQ(qvn::host::Browser::LiveAllocations(), 0);
    browser.reset();
}

} // namespace
