/*
 * Takes a plug-in instance through the calls a browser makes: NPP_New attaches a PluginInstance
 * record to the handle, window, stream and print calls act on it, and NPP_Destroy frees it. Tests
 * call these functions directly and then read the record's fields. The fixture supplies a fake
 * browser for memory and a virtual clock for the stream times. Calls with a null handle, or a
 * handle that has no record yet, are tested beside the normal ones because their answers differ
 * from function to function.
 */
#include "fake_browser.h"
#include "platform/windows.h"
#include "src/plugin/plugin_instance.h"
#include "src/plugin/plugin_operations.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The plug-in is initialized while the fixture is constructed and shut down when it is destroyed,
// after TearDown. The browser's memory services are thus still reachable when TearDown destroys
// the instance.
class Instance : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(plugin.result, NPERR_NO_ERROR);
        // Keeps the clock that was in use, so TearDown can put it back before this fixture's clock
        // is gone.
        previousClock = win::SetClock(&clock);
    }
    void TearDown() override {
        // A test may leave its instance alive or destroy it itself. Either way the record must be
        // gone before live allocations are counted, or the count would be 1.
        if (InstanceOf(&handle)) {
            NPP_Destroy(&handle, nullptr);
        }
        EXPECT_EQ(RecordedCalls().liveAllocations, 0);
        win::SetClock(previousClock);
    }
    // The reference points into memory obtained from the browser and is valid only until
    // NPP_Destroy.
    PluginInstance& Create(uint16_t mode = NP_EMBED) {
        char mime[] = "video/qvn";
        EXPECT_EQ(NPP_New(mime, &handle, mode, 0, nullptr, nullptr, nullptr), NPERR_NO_ERROR);
        return *InstanceOf(&handle);
    }

    InitializedPlugin plugin;
    win::VirtualClock clock{5000};
    win::Clock* previousClock = nullptr;
    NPP_t handle{};
};

TEST_F(Instance, NewWithNullHandleIsRefused) {
    EXPECT_EQ(NPP_New(nullptr, nullptr, NP_EMBED, 0, nullptr, nullptr, nullptr),
              NPERR_INVALID_INSTANCE_ERROR);
    // The handle is checked before any memory is asked for, so nothing can leak on this path.
    EXPECT_TRUE(RecordedCalls().names.empty());
}

// The fake allocator returns malloc memory with unspecified contents, so every field checked here
// has to be set by NPP_New itself.
TEST_F(Instance, NewAllocatesTheRecordFromTheBrowser) {
    PluginInstance& record = Create(NP_FULL);
    EXPECT_EQ(RecordedCalls().lastAllocSize, sizeof(PluginInstance));
    EXPECT_EQ(RecordedCalls().liveAllocations, 1);
    EXPECT_EQ(record.mode, NP_FULL);
    EXPECT_EQ(record.window, nullptr);
    EXPECT_EQ(record.streamOpen, 0);
    EXPECT_EQ(record.destroying, 0);
    EXPECT_EQ(record.chunkData, nullptr);
    EXPECT_EQ(record.chunkLength, 0);
    EXPECT_EQ(record.streamStartTicks, 0u);
    EXPECT_EQ(record.streamEndTicks, 0u);
    EXPECT_EQ(record.movieWindow, nullptr);
    EXPECT_EQ(record.animation, nullptr);
    EXPECT_EQ(record.movieBounds, (BoundsRect{0, 0, 640, 480}));
}

TEST_F(Instance, NewLeavesNullOnTheHandleWhenMemoryRunsOut) {
    int marker = 0;
    // A stale pointer makes the check meaningful: NPP_New must overwrite it with null, or later
    // calls could take the marker for a record.
    handle.pdata = &marker;
    RecordedCalls().failAllocations = true;
    EXPECT_EQ(NPP_New(nullptr, &handle, NP_EMBED, 0, nullptr, nullptr, nullptr),
              NPERR_OUT_OF_MEMORY_ERROR);
    EXPECT_EQ(handle.pdata, nullptr);
}

TEST_F(Instance, DestroyReleasesTheRecordThroughTheBrowser) {
    PluginInstance& record = Create();
    // Taken before the call, as the record must not be touched once it is freed.
    void* address = &record;
    EXPECT_EQ(NPP_Destroy(&handle, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(RecordedCalls().lastFreed, address);
    EXPECT_EQ(RecordedCalls().liveAllocations, 0);
    EXPECT_EQ(handle.pdata, nullptr);
}

// A missing handle is an error, but a handle without a record counts as already destroyed and
// succeeds, with no call to the browser.
TEST_F(Instance, DestroyWithoutRecordOrHandle) {
    EXPECT_EQ(NPP_Destroy(nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(NPP_Destroy(&handle, nullptr), NPERR_NO_ERROR);
    EXPECT_TRUE(RecordedCalls().names.empty());
}

TEST_F(Instance, DestroyHandsNoSavedDataBack) {
    Create();
    NPSavedData* saved = nullptr;
    EXPECT_EQ(NPP_Destroy(&handle, &saved), NPERR_NO_ERROR);
    EXPECT_EQ(saved, nullptr);
}

// Only a null handle gives the instance error. A handle without a record and a null window both
// give the generic one.
TEST_F(Instance, SetWindowRefusals) {
    NPWindow window{};
    EXPECT_EQ(NPP_SetWindow(nullptr, &window), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(NPP_SetWindow(&handle, &window), NPERR_GENERIC_ERROR); // no record
    Create();
    EXPECT_EQ(NPP_SetWindow(&handle, nullptr), NPERR_GENERIC_ERROR);
}

// A description whose window handle is null is accepted as valid, but there is nothing to attach a
// movie window to yet.
TEST_F(Instance, SetWindowWithoutWindowHandleCreatesNothing) {
    PluginInstance& record = Create();
    NPWindow window{};
    EXPECT_EQ(NPP_SetWindow(&handle, &window), NPERR_NO_ERROR);
    EXPECT_EQ(record.window, nullptr);
    EXPECT_EQ(record.movieWindow, nullptr);
}

TEST_F(Instance, NewStreamAsksForPushDeliveryAndStampsTheStart) {
    PluginInstance& record = Create();
    // Starts at 0, which is not NP_NORMAL, so the check shows that the function wrote it.
    uint16_t streamType = 0;
    NPStream stream{};
    EXPECT_EQ(NPP_NewStream(&handle, nullptr, &stream, 1, &streamType), NPERR_NO_ERROR);
    EXPECT_EQ(streamType, NP_NORMAL);
    EXPECT_EQ(record.streamOpen, 1);
    EXPECT_EQ(record.streamStartTicks, 5000u);
}

// Here a handle without a record gives the same error as a null handle, unlike in NPP_SetWindow.
TEST_F(Instance, NewStreamWithoutInstanceIsRefused) {
    uint16_t streamType = 0;
    EXPECT_EQ(NPP_NewStream(nullptr, nullptr, nullptr, 0, &streamType),
              NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(NPP_NewStream(&handle, nullptr, nullptr, 0, &streamType),
              NPERR_INVALID_INSTANCE_ERROR);
}

struct EndCase {
    NPReason reason;
    uint8_t streamOpenAfter;
    uint32_t endTicksAfter;
};

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class StreamEnd : public Instance, public testing::WithParamInterface<EndCase> {};

// A network error or user break still returns success, but leaves the stream marked open and the
// end time at 0. Code that reads streamOpen cannot take 1 to mean that data is still coming.
TEST_P(StreamEnd, OnlyACompletedStreamClosesAndIsStamped) {
    PluginInstance& record = Create();
    uint16_t streamType = 0;
    NPStream stream{};
    ASSERT_EQ(NPP_NewStream(&handle, nullptr, &stream, 0, &streamType), NPERR_NO_ERROR);
    // The clock moves only when told to: 5000 + 250 gives the 5250 expected for a completed
    // stream.
    clock.Advance(250);
    EXPECT_EQ(NPP_DestroyStream(&handle, &stream, GetParam().reason), NPERR_NO_ERROR);
    EXPECT_EQ(record.streamOpen, GetParam().streamOpenAfter);
    EXPECT_EQ(record.streamEndTicks, GetParam().endTicksAfter);
    EXPECT_EQ(record.streamStartTicks, 5000u);
}

INSTANTIATE_TEST_SUITE_P(Reasons, StreamEnd,
                         testing::Values(EndCase{NPRES_DONE, 0, 5250},
                                         EndCase{NPRES_NETWORK_ERR, 1, 0},
                                         EndCase{NPRES_USER_BREAK, 1, 0}));

TEST_F(Instance, DestroyStreamWithoutInstanceIsRefused) {
    EXPECT_EQ(NPP_DestroyStream(nullptr, nullptr, NPRES_DONE), NPERR_INVALID_INSTANCE_ERROR);
}

// The value is 2^28 - 1. It is the same with no instance, before a stream, during one and after
// its end, so it says nothing about the instance's state.
TEST_F(Instance, WriteReadyIsAlwaysTheSameQuantum) {
    NPStream stream{};
    EXPECT_EQ(NPP_WriteReady(nullptr, nullptr), 268435455);
    Create();
    EXPECT_EQ(NPP_WriteReady(&handle, &stream), 268435455);
    uint16_t streamType = 0;
    NPP_NewStream(&handle, nullptr, &stream, 0, &streamType);
    EXPECT_EQ(NPP_WriteReady(&handle, &stream), 268435455);
    NPP_DestroyStream(&handle, &stream, NPRES_DONE);
    EXPECT_EQ(NPP_WriteReady(&handle, &stream), 268435455);
}

// A result of 0 means none of the 10 bytes were consumed. The chunk fields stay empty, so no
// pointer into the caller's buffer is left in the record.
TEST_F(Instance, WriteBeforeAnyWindowTakesNothing) {
    uint8_t bytes[10] = {0, 64, 0, 48, 1, 10, 0, 1, 0, 1};
    NPStream stream{};
    EXPECT_EQ(NPP_Write(nullptr, &stream, 0, sizeof bytes, bytes), 0);
    PluginInstance& record = Create();
    EXPECT_EQ(NPP_Write(&handle, &stream, 0, sizeof bytes, bytes), 0);
    EXPECT_EQ(record.animation, nullptr);
    EXPECT_EQ(record.chunkData, nullptr);
    EXPECT_EQ(record.chunkLength, 0);
}

TEST_F(Instance, PrintLetsTheBrowserPrintAFullPage) {
    Create(NP_FULL);
    NPPrint print{};
    print.mode = NP_FULL;
    // Set to 1 first so that clearing it is visible; 0 tells the browser that the plug-in has not
    // printed the page and that it should do so.
    print.print.fullPrint.pluginPrinted = 1;
    NPP_Print(&handle, &print);
    EXPECT_EQ(print.print.fullPrint.pluginPrinted, 0);
}

TEST_F(Instance, PrintLeavesAnEmbeddedDescriptionAlone) {
    Create();
    NPPrint print{};
    print.mode = NP_EMBED;
    // Used here only as a probe: it would change if the full-page branch ran for an embedded
    // print.
    print.print.fullPrint.pluginPrinted = 1;
    NPP_Print(&handle, &print);
    EXPECT_EQ(print.mode, NP_EMBED);
    EXPECT_EQ(print.print.fullPrint.pluginPrinted, 1);
}

TEST_F(Instance, PrintWithoutInstanceOrDescriptionDoesNothing) {
    NPPrint print{};
    print.mode = NP_FULL;
    print.print.fullPrint.pluginPrinted = 1;
    NPP_Print(nullptr, &print);
    EXPECT_EQ(print.print.fullPrint.pluginPrinted, 1);
    Create(NP_FULL);
    // Nothing is left to compare after this call; the test passes if a null description is not
    // dereferenced.
    NPP_Print(&handle, nullptr);
}

TEST_F(Instance, StreamAsFileChangesNothing) {
    PluginInstance& record = Create();
    NPStream stream{};
    NPP_StreamAsFile(&handle, &stream, "C:\\TEMP\\A.QVN");
    NPP_StreamAsFile(nullptr, nullptr, nullptr);
    EXPECT_EQ(record.streamOpen, 0);
    EXPECT_EQ(record.chunkData, nullptr);
    EXPECT_EQ(record.movieWindow, nullptr);
    EXPECT_EQ(record.animation, nullptr);
    // The single MemAlloc belongs to NPP_New, so neither NPP_StreamAsFile call reached the
    // browser.
    EXPECT_EQ(RecordedCalls().names, std::vector<std::string>{"MemAlloc"});
}

} // namespace
