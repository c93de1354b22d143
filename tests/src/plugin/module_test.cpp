// Drives the built module through its exports only, as a browser does: load it, look the
// entry points up by name, exchange the tables, create and destroy an instance.
#include "src/plugin/npapi.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Opens the shared library before each test and closes it afterwards, reaching its functions
// through pointers from dlsym. The life test gives the module a browser table whose allocator
// keeps count in liveAllocations, so an instance that is not released leaves the count above zero.
// Its calls follow plugin order: fetch the entry points, initialize, create, use and destroy an
// instance, then shut down.
int liveAllocations = 0;

void* CountingAlloc(uint32_t size) {
    ++liveAllocations;
    return std::malloc(size);
}

void CountingFree(void* pointer) {
    --liveAllocations;
    std::free(pointer);
}

class LoadedModule : public testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW resolves the module's undefined symbols here, so an unresolved one fails the
        // load instead of a later call.
        module = dlopen(QVN_PLUGIN_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
    }
    void TearDown() override {
        // TearDown runs even when the assertion in SetUp failed, and then module is still null.
        if (module) {
            dlclose(module);
        }
    }
    // The cast is unchecked, so Function must match the exported signature exactly; an unknown
    // name gives a null pointer, which callers test before calling.
    template <class Function> Function Entry(const char* name) {
        return reinterpret_cast<Function>(dlsym(module, name));
    }

    void* module = nullptr;
};

TEST_F(LoadedModule, ExportsItsEntryPointsByName) {
    EXPECT_NE(dlsym(module, "NP_GETENTRYPOINTS"), nullptr);
    EXPECT_NE(dlsym(module, "NP_INITIALIZE"), nullptr);
    EXPECT_NE(dlsym(module, "NP_SHUTDOWN"), nullptr);
    EXPECT_EQ(dlsym(module, "NPP_New"), nullptr);
    EXPECT_EQ(dlsym(module, "hostFuncs"), nullptr);
    auto describe = Entry<const char* (*)()>("NP_GetMIMEDescription");
    ASSERT_NE(describe, nullptr);
    EXPECT_STREQ(describe(), "video/qvn:qvn:Quivern Animation (*.qvn)");
}

TEST_F(LoadedModule, ExchangesTablesAndRunsAnInstanceLife) {
    auto getEntryPoints = Entry<NPError (*)(NPPluginFuncs*)>("NP_GETENTRYPOINTS");
    auto initialize = Entry<NPError (*)(NPNetscapeFuncs*)>("NP_INITIALIZE");
    auto shutdown = Entry<NPError (*)()>("NP_SHUTDOWN");
    ASSERT_TRUE(getEntryPoints && initialize && shutdown);

    // Zeroed first, so a slot the module does not fill stays null and is caught by the assertion
    // below.
    NPPluginFuncs pluginFuncs{};
    pluginFuncs.size = sizeof pluginFuncs;
    ASSERT_EQ(getEntryPoints(&pluginFuncs), NPERR_NO_ERROR);
    EXPECT_EQ(pluginFuncs.version, 6);
    ASSERT_TRUE(pluginFuncs.newp && pluginFuncs.destroy && pluginFuncs.writeready);

    NPNetscapeFuncs browser{};
    browser.size = sizeof browser;
    browser.version = 0x0009;
    browser.memalloc = CountingAlloc;
    browser.memfree = CountingFree;
    ASSERT_EQ(initialize(&browser), NPERR_NO_ERROR);

    NPP_t instance{};
    char mime[] = "video/qvn";
    ASSERT_EQ(pluginFuncs.newp(mime, &instance, NP_EMBED, 0, nullptr, nullptr, nullptr),
              NPERR_NO_ERROR);
    EXPECT_NE(instance.pdata, nullptr);
    // The instance holds one block from the browser's memalloc; destroy has to return it through
    // memfree, which brings the count back to 0.
    EXPECT_EQ(liveAllocations, 1);
    NPStream stream{};
    EXPECT_EQ(pluginFuncs.writeready(&instance, &stream), 0x0FFFFFFF);
    EXPECT_EQ(pluginFuncs.destroy(&instance, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(instance.pdata, nullptr);
    EXPECT_EQ(liveAllocations, 0);
    EXPECT_EQ(shutdown(), NPERR_NO_ERROR);
}

} // namespace
