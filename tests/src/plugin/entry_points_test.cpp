/*
 * Checks two exchanges with a browser: the plug-in filling the table given to NP_GETENTRYPOINTS,
 * and NP_INITIALIZE judging and holding the browser's own table. The fill tests preset every byte
 * of a table, call the entry point, then compare both the slots and the bytes around them. The
 * initialize tests watch hostFuncs, the pointer the plug-in keeps between calls. That pointer
 * outlives a single test, so tests that set it also call NP_SHUTDOWN, and the next one can start
 * with no table held.
 */
#include "fake_browser.h"
#include "src/plugin/entry_points.h"
#include "src/plugin/plugin_operations.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// A plug-in table as a browser might allocate it: the slots the plug-in knows, then room
// for slots of later interface versions, every byte first set to a marker.
struct BrowserPluginTable {
    // Stays first, so that a byte offset into the whole struct is also an offset into the
    // plug-in's table.
    NPPluginFuncs funcs;
    std::array<uint8_t, 24> beyond;
};

// The declared size is only a claim: the full storage exists whatever it says, so a write past the
// claimed end lands in bytes a test can still inspect.
BrowserPluginTable MarkedTable(std::size_t declaredSize) {
    BrowserPluginTable table;
    std::memset(&table, 0xA5, sizeof table);
    table.funcs.size = static_cast<uint16_t>(declaredSize);
    return table;
}

// The marker makes every slot start non-null, so a null event slot shows that it was written and
// not skipped.
void ExpectFilled(const NPPluginFuncs& funcs) {
    EXPECT_EQ(funcs.version, 6);
    EXPECT_EQ(funcs.newp, &NPP_New);
    EXPECT_EQ(funcs.destroy, &NPP_Destroy);
    EXPECT_EQ(funcs.setwindow, &NPP_SetWindow);
    EXPECT_EQ(funcs.newstream, &NPP_NewStream);
    EXPECT_EQ(funcs.destroystream, &NPP_DestroyStream);
    EXPECT_EQ(funcs.asfile, &NPP_StreamAsFile);
    EXPECT_EQ(funcs.writeready, &NPP_WriteReady);
    EXPECT_EQ(funcs.write, &NPP_Write);
    EXPECT_EQ(funcs.print, &NPP_Print);
    EXPECT_EQ(funcs.event, nullptr);
}

TEST(PluginTableLayout, MinimumSizesEndAtTheEventAndReloadSlots) {
    // Ten slots after the two words in the plug-in table, twelve in the browser table;
    // the native pointers follow the words at the pointers' own alignment.
    constexpr std::size_t head = alignof(void*) > 4 ? alignof(void*) : 4;
    // With 8-byte pointers the head is 8, giving 8 + 80 = 88 here and 8 + 96 = 104 for the browser
    // table.
    EXPECT_EQ(PluginFuncsMinimumSize, head + 10 * sizeof(void*));
    EXPECT_EQ(NetscapeFuncsMinimumSize, head + 12 * sizeof(void*));
    if constexpr (sizeof(void*) == 4) {
        EXPECT_EQ(PluginFuncsMinimumSize, 44u);
        EXPECT_EQ(NetscapeFuncsMinimumSize, 52u);
    }
}

TEST(GetEntryPoints, NullTableIsRefused) {
    EXPECT_EQ(NP_GETENTRYPOINTS(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
}

TEST(GetEntryPoints, TableOfExactlyTheMinimumSizeIsFilled) {
    BrowserPluginTable table = MarkedTable(PluginFuncsMinimumSize);
    EXPECT_EQ(NP_GETENTRYPOINTS(&table.funcs), NPERR_NO_ERROR);
    ExpectFilled(table.funcs);
    EXPECT_EQ(table.funcs.size, PluginFuncsMinimumSize);
}

TEST(GetEntryPoints, TableOneByteShortIsRefusedUntouched) {
    // Size 4 covers just the two leading words; the last case lacks a single byte of the event
    // slot, 43 against 44 with 4-byte pointers.
    for (std::size_t size : {std::size_t{0}, std::size_t{4}, PluginFuncsMinimumSize - 1}) {
        BrowserPluginTable table = MarkedTable(size);
        // A copy of the whole struct lets the comparison catch a partial fill, including a version
        // written before the size was checked.
        BrowserPluginTable before = table;
        EXPECT_EQ(NP_GETENTRYPOINTS(&table.funcs), NPERR_INVALID_FUNCTABLE_ERROR) << size;
        EXPECT_EQ(std::memcmp(&table, &before, sizeof table), 0) << size;
    }
}

TEST(GetEntryPoints, BytesBeyondTheEventSlotKeepTheBrowsersValues) {
    BrowserPluginTable table = MarkedTable(sizeof(BrowserPluginTable));
    EXPECT_EQ(NP_GETENTRYPOINTS(&table.funcs), NPERR_NO_ERROR);
    ExpectFilled(table.funcs);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&table);
    // Starts at the first byte after the event slot. A declared size with room for more must not
    // tempt the plug-in into clearing or filling it.
    for (std::size_t offset = PluginFuncsMinimumSize; offset < sizeof table; ++offset) {
        EXPECT_EQ(bytes[offset], 0xA5) << "byte " << offset;
    }
}

struct InitializeCase {
    uint16_t version;
    std::size_t size;
    NPError expected;
};

class Initialize : public testing::TestWithParam<InitializeCase> {
protected:
    // Needed after refused cases too, because the plug-in holds the table even when it returns an
    // error.
    void TearDown() override { NP_SHUTDOWN(); }
};

TEST_P(Initialize, ChecksVersionThenSizeAndKeepsTheTableEitherWay) {
    NPNetscapeFuncs table = MakeFakeBrowserTable();
    table.version = GetParam().version;
    table.size = static_cast<uint16_t>(GetParam().size);
    EXPECT_EQ(NP_INITIALIZE(&table), GetParam().expected);
    EXPECT_EQ(hostFuncs, &table);
}

// The high byte of the version decides: 0x00FF passes and 0x0100 fails. Version 0x0100 with size 4
// breaks both rules and reports the version, which fixes the order of the checks. 0xFF06 would be
// negative as a signed number, so it also catches a signed comparison.
INSTANTIATE_TEST_SUITE_P(
    VersionsAndSizes, Initialize,
    testing::Values(
        InitializeCase{0x0009, NetscapeFuncsMinimumSize, NPERR_NO_ERROR},
        InitializeCase{0x0009, NetscapeFuncsMinimumSize - 1, NPERR_INVALID_FUNCTABLE_ERROR},
        InitializeCase{0x0000, sizeof(NPNetscapeFuncs), NPERR_NO_ERROR},
        InitializeCase{0x00FF, NetscapeFuncsMinimumSize + 16, NPERR_NO_ERROR},
        InitializeCase{0x0100, sizeof(NPNetscapeFuncs), NPERR_INCOMPATIBLE_VERSION_ERROR},
        InitializeCase{0x0100, 4, NPERR_INCOMPATIBLE_VERSION_ERROR},
        InitializeCase{0xFF06, sizeof(NPNetscapeFuncs), NPERR_INCOMPATIBLE_VERSION_ERROR},
        InitializeCase{0x0006, 0, NPERR_INVALID_FUNCTABLE_ERROR}));

// Null differs from a table refused for size or version: those replace the held pointer, null does
// not.
TEST(InitializeNull, IsRefusedAndLeavesTheHeldTableAlone) {
    NPNetscapeFuncs table = MakeFakeBrowserTable();
    ASSERT_EQ(NP_INITIALIZE(&table), NPERR_NO_ERROR);
    EXPECT_EQ(NP_INITIALIZE(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
    EXPECT_EQ(hostFuncs, &table);
    NP_SHUTDOWN();
}

// Since only the address is kept, the table must stay alive until NP_SHUTDOWN.
TEST(InitializeTable, IsNeitherCopiedNorWritten) {
    NPNetscapeFuncs table = MakeFakeBrowserTable();
    NPNetscapeFuncs before = table;
    ASSERT_EQ(NP_INITIALIZE(&table), NPERR_NO_ERROR);
    EXPECT_EQ(std::memcmp(&table, &before, sizeof table), 0);
    EXPECT_EQ(hostFuncs, &table);
    NP_SHUTDOWN();
}

TEST(Shutdown, ForgetsTheTable) {
    NPNetscapeFuncs table = MakeFakeBrowserTable();
    ASSERT_EQ(NP_INITIALIZE(&table), NPERR_NO_ERROR);
    EXPECT_EQ(NP_SHUTDOWN(), NPERR_NO_ERROR);
    EXPECT_EQ(hostFuncs, nullptr);
}

TEST(Shutdown, WithoutInitializeReturnsNoErrorAndLeavesNoTable) {
    // Relies on earlier tests in the same process having shut the plug-in down.
    ASSERT_EQ(hostFuncs, nullptr);
    EXPECT_EQ(NP_SHUTDOWN(), NPERR_NO_ERROR);
    EXPECT_EQ(hostFuncs, nullptr);
}

} // namespace
