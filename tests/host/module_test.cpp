// The plug-in as a module file: found by what it registers, loaded, driven through its
// entry points alone, and unloaded with the session.
#include "host/browser.h"
#include "host/plugin_module.h"
#include "tests/platform/kernel/scratch_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using qvn::host::PluginModule;

const fs::path ModuleFile = QVN_PLUGIN_MODULE;
const fs::path PlatformLibrary = QVN_PLATFORM_LIBRARY;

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

    PluginModule moved = std::move(module);
    EXPECT_FALSE(module.IsValid());
    EXPECT_TRUE(moved.IsValid());
}

TEST(PluginModuleFile, SaysWhyAFileIsNoPlugIn) {
    std::string error;
    EXPECT_FALSE(PluginModule::Load("/no/such/npqvn16.so", &error).IsValid());
    EXPECT_FALSE(error.empty());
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
    fs::create_symlink(ModuleFile, folder.Path() / "npqvn16.so");
    for (const char* wanted : {"video/qvn", ".qvn"}) {
        std::string error;
        PluginModule module = PluginModule::Find(folder.Path(), wanted, &error);
        ASSERT_TRUE(module.IsValid()) << wanted << ": " << error;
        EXPECT_EQ(module.File(), folder.Path() / "npqvn16.so");
    }
    std::string error;
    EXPECT_FALSE(PluginModule::Find(folder.Path(), "video/mpeg", &error).IsValid());
    EXPECT_NE(error.find("video/mpeg"), std::string::npos);
    EXPECT_FALSE(PluginModule::Find(folder.Path() / "missing", "video/qvn", &error).IsValid());
}

TEST(PluginModuleFile, ASessionRunsTheLoadedModuleAndLetsItGo) {
    std::string error;
    PluginModule module = PluginModule::Load(ModuleFile, &error);
    ASSERT_TRUE(module.IsValid()) << error;
    std::unique_ptr<qvn::host::Browser> browser =
        qvn::host::Browser::Start(qvn::host::HostConfig{}, std::move(module), &error);
    ASSERT_TRUE(browser) << error;
    qvn::host::Instance& instance = browser->Embed(browser->OpenPage());
    EXPECT_EQ(instance.NewResult(), NPERR_NO_ERROR);
    EXPECT_EQ(qvn::host::Browser::LiveAllocations(), 1);
    EXPECT_EQ(instance.Destroy(), NPERR_NO_ERROR);
    EXPECT_EQ(qvn::host::Browser::LiveAllocations(), 0);
    browser.reset();
}

} // namespace
