/*
 * Calls the plug-in's NPN_ functions and checks that each forwards to its slot in the held browser
 * table. Where there is no table, the slot lies past the declared size or the slot is null, the
 * call must stop in the plug-in and give a fixed answer. The fake services' log tells the two
 * outcomes apart. Several tests need hostFuncs to be null at the start, so those that install a
 * table must end by giving it back.
 */
#include "fake_browser.h"
#include "src/plugin/entry_points.h"
#include "src/plugin/host_calls.h"

#include <cstddef>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Besides the results, the log compared at the end must match in full, so a call that reached a
// second service or came out of order would fail.
TEST(HostCalls, EachCallReachesItsOwnSlotWithArgumentsAndResultUnchanged) {
    InitializedPlugin plugin;
    ASSERT_EQ(plugin.result, NPERR_NO_ERROR);
    NPP_t instance{};
    NPStream stream{};
    EXPECT_EQ(NPN_GetURL(&instance, "a.qvn", "_self"), 11);
    EXPECT_EQ(NPN_PostURL(&instance, "a", "b", 77, "data", 1), 12);
    EXPECT_EQ(RecordedCalls().lastPostLength, 77u);
    EXPECT_EQ(NPN_RequestRead(&stream, nullptr), 13);
    EXPECT_EQ(NPN_NewStream(&instance, nullptr, "w", nullptr), 14);
    EXPECT_EQ(NPN_Write(&instance, &stream, 40, nullptr), 39);
    EXPECT_EQ(NPN_DestroyStream(&instance, &stream, NPRES_USER_BREAK), 16);
    EXPECT_EQ(RecordedCalls().lastReason, NPRES_USER_BREAK);
    NPN_Status(&instance, "loading");
    EXPECT_EQ(RecordedCalls().lastStatus, "loading");
    EXPECT_STREQ(NPN_UserAgent(&instance), "FakeBrowser/0.9");
    void* memory = NPN_MemAlloc(123);
    EXPECT_NE(memory, nullptr);
    EXPECT_EQ(RecordedCalls().lastAllocSize, 123u);
    NPN_MemFree(memory);
    EXPECT_EQ(RecordedCalls().lastFreed, memory);
    NPN_ReloadPlugins(0);
    EXPECT_EQ(RecordedCalls().lastReloadFlag, 0);
    std::vector<std::string> expected{"GetURL",   "PostURL",       "RequestRead",  "NewStream",
                                      "Write",    "DestroyStream", "Status",       "UserAgent",
                                      "MemAlloc", "MemFree",       "ReloadPlugins"};
    EXPECT_EQ(RecordedCalls().names, expected);
}

// 0x1FF narrows to 0xFF and 0x101 to 0x01. The 0xFF must arrive whole, so the wrapper may not
// reduce a flag to 0 or 1.
TEST(HostCalls, FlagsArePassedAsTheirLowEightBits) {
    InitializedPlugin plugin;
    NPN_PostURL(nullptr, "u", "w", 0, "", static_cast<NPBool>(0x1FF));
    EXPECT_EQ(RecordedCalls().lastFileFlag, 0xFF);
    NPN_ReloadPlugins(static_cast<NPBool>(0x101));
    EXPECT_EQ(RecordedCalls().lastReloadFlag, 0x01);
}

TEST(HostCalls, NothingIsCalledWithoutABrowserTable) {
    ASSERT_EQ(hostFuncs, nullptr);
    // The log may still hold calls from an earlier test, which would spoil the check for an empty
    // one.
    ResetRecordedCalls();
    EXPECT_EQ(NPN_MemAlloc(16), nullptr);
    NPN_MemFree(nullptr);
    // The answer without a table follows the return type: an error code here, null for pointers
    // and 0 bytes for a write.
    EXPECT_EQ(NPN_GetURL(nullptr, "u", "w"), NPERR_INVALID_FUNCTABLE_ERROR);
    EXPECT_EQ(NPN_Write(nullptr, nullptr, 5, nullptr), 0);
    EXPECT_EQ(NPN_UserAgent(nullptr), nullptr);
    NPN_Status(nullptr, "x");
    NPN_ReloadPlugins(1);
    EXPECT_TRUE(RecordedCalls().names.empty());
}

TEST(HostCalls, SlotsBeyondTheDeclaredSizeAreNotCalled) {
    // A refused table is still held; its slots past the declared size may not exist.
    NPNetscapeFuncs table = MakeFakeBrowserTable();
    // Ends the declared table just before memfree, so memalloc is still inside while memfree and
    // reloadplugins are outside, though their pointers are really there.
    table.size = static_cast<uint16_t>(offsetof(NPNetscapeFuncs, memfree));
    ResetRecordedCalls();
    ASSERT_EQ(NP_INITIALIZE(&table), NPERR_INVALID_FUNCTABLE_ERROR);
    void* memory = NPN_MemAlloc(8);
    EXPECT_NE(memory, nullptr);
    NPN_MemFree(memory); // past the declared size: not reached
    NPN_ReloadPlugins(1);
    EXPECT_EQ(RecordedCalls().names, std::vector<std::string>{"MemAlloc"});
    NP_SHUTDOWN();
    // The block came from malloc in the fake service and NPN_MemFree did not pass it on, so the
    // test has to release it.
    std::free(memory);
}

// Initialization succeeds with null slots, so each call has to test its own slot.
TEST(HostCalls, EmptySlotsAreNotCalled) {
    NPNetscapeFuncs table = MakeFakeBrowserTable();
    table.memalloc = nullptr;
    table.geturl = nullptr;
    ResetRecordedCalls();
    ASSERT_EQ(NP_INITIALIZE(&table), NPERR_NO_ERROR);
    EXPECT_EQ(NPN_MemAlloc(8), nullptr);
    EXPECT_EQ(NPN_GetURL(nullptr, "u", "w"), NPERR_INVALID_FUNCTABLE_ERROR);
    EXPECT_TRUE(RecordedCalls().names.empty());
    NP_SHUTDOWN();
}

struct VersionCase {
    uint16_t browserVersion;
    int16_t browserMajor;
    int16_t browserMinor;
};

class VersionQuery : public testing::TestWithParam<VersionCase> {};

// The high byte is the major number and the low byte the minor: 0x0106 gives 1 and 6. 0xFFFE must
// give 255 and 254; sign extension would give -1 and -2.
TEST_P(VersionQuery, GivesThePluginsVersionAndTheBrowsersBytes) {
    NPNetscapeFuncs table = MakeFakeBrowserTable();
    table.version = GetParam().browserVersion;
    // The result is not checked, because versions with a nonzero high byte are refused yet their
    // table is still held and can be queried.
    NP_INITIALIZE(&table);
    int16_t values[4] = {-1, -1, -1, -1};
    NPN_Version(&values[0], &values[1], &values[2], &values[3]);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 6);
    EXPECT_EQ(values[2], GetParam().browserMajor);
    EXPECT_EQ(values[3], GetParam().browserMinor);
    NP_SHUTDOWN();
}

INSTANTIATE_TEST_SUITE_P(BrowserVersions, VersionQuery,
                         testing::Values(VersionCase{0x0009, 0, 9}, VersionCase{0x0106, 1, 6},
                                         VersionCase{0xFFFE, 255, 254}, VersionCase{0x0000, 0, 0}));

// Null outputs are skipped one by one: the browser's pair is still written when the plug-in's pair
// is null.
TEST(VersionQueryWithoutTable, GivesZeroForTheBrowserAndAcceptsNullPointers) {
    ASSERT_EQ(hostFuncs, nullptr);
    int16_t major = -1;
    int16_t minor = -1;
    NPN_Version(nullptr, nullptr, &major, &minor);
    EXPECT_EQ(major, 0);
    EXPECT_EQ(minor, 0);
}

} // namespace
