/*
 * Plays the browser's side: each service logs its name in one shared record, some also keep an
 * argument, and the results are fixed or simply derived so that a test can recognise them.
 * MakeFakeBrowserTable puts the services into a table, and InitializedPlugin hands that table to
 * the plug-in for one scope. The record is shared by all tests, so it has to be reset before a
 * test reads it.
 */
#include "fake_browser.h"

#include "src/plugin/entry_points.h"

#include <cstdlib>

namespace {

// The error-returning services give different numbers, 11 to 14 and 16, so a call sent to the
// wrong slot shows in its result as well as in the log.
NPError FakeGetURL(NPP, const char*, const char*) {
    RecordedCalls().names.push_back("GetURL");
    return 11;
}
NPError FakePostURL(NPP, const char*, const char*, uint32_t length, const char*, NPBool file) {
    RecordedCalls().names.push_back("PostURL");
    RecordedCalls().lastPostLength = length;
    RecordedCalls().lastFileFlag = file;
    return 12;
}
NPError FakeRequestRead(NPStream*, NPByteRange*) {
    RecordedCalls().names.push_back("RequestRead");
    return 13;
}
NPError FakeNewStream(NPP, NPMIMEType, const char*, NPStream**) {
    RecordedCalls().names.push_back("NewStream");
    return 14;
}
int32_t FakeWrite(NPP, NPStream*, int32_t length, void*) {
    RecordedCalls().names.push_back("Write");
    RecordedCalls().lastWriteLength = length;
    // One less than asked, so 40 gives 39 and a caller that merely echoes the length is found out.
    return length - 1;
}
NPError FakeDestroyStream(NPP, NPStream*, NPReason reason) {
    RecordedCalls().names.push_back("DestroyStream");
    RecordedCalls().lastReason = reason;
    return 16;
}
void FakeStatus(NPP, const char* message) {
    RecordedCalls().names.push_back("Status");
    RecordedCalls().lastStatus = message;
}
const char* FakeUserAgent(NPP) {
    RecordedCalls().names.push_back("UserAgent");
    return "FakeBrowser/0.9";
}
void* FakeMemAlloc(uint32_t size) {
    RecordedCalls().names.push_back("MemAlloc");
    RecordedCalls().lastAllocSize = size;
    // The request is already logged at this point, but a failed one does not count as live.
    if (RecordedCalls().failAllocations) {
        return nullptr;
    }
    ++RecordedCalls().liveAllocations;
    return std::malloc(size);
}
void FakeMemFree(void* pointer) {
    RecordedCalls().names.push_back("MemFree");
    RecordedCalls().lastFreed = pointer;
    // Freeing null releases nothing, so the count must not drop.
    if (pointer) {
        --RecordedCalls().liveAllocations;
    }
    std::free(pointer);
}
uint32_t FakeMemFlush(uint32_t) {
    RecordedCalls().names.push_back("MemFlush");
    return 0;
}
void FakeReloadPlugins(NPBool reloadPages) {
    RecordedCalls().names.push_back("ReloadPlugins");
    RecordedCalls().lastReloadFlag = reloadPages;
}

} // namespace

BrowserCalls& RecordedCalls() {
    static BrowserCalls calls;
    return calls;
}

// Also turns failAllocations off and zeroes the live count, so blocks still held are no longer
// counted.
void ResetRecordedCalls() {
    RecordedCalls() = BrowserCalls{};
}

NPNetscapeFuncs MakeFakeBrowserTable() {
    // Value initialization leaves any slot not assigned below null.
    NPNetscapeFuncs table{};
    table.size = sizeof(NPNetscapeFuncs);
    table.version = 0x0009;
    table.geturl = FakeGetURL;
    table.posturl = FakePostURL;
    table.requestread = FakeRequestRead;
    table.newstream = FakeNewStream;
    table.write = FakeWrite;
    table.destroystream = FakeDestroyStream;
    table.status = FakeStatus;
    table.uagent = FakeUserAgent;
    table.memalloc = FakeMemAlloc;
    table.memfree = FakeMemFree;
    table.memflush = FakeMemFlush;
    table.reloadplugins = FakeReloadPlugins;
    return table;
}

// The record is cleared first, so it holds only calls made from initialization on. The plug-in
// keeps the address of the member table, which therefore lasts as long as the object.
InitializedPlugin::InitializedPlugin() : table(MakeFakeBrowserTable()) {
    ResetRecordedCalls();
    result = NP_INITIALIZE(&table);
}

InitializedPlugin::~InitializedPlugin() {
    NP_SHUTDOWN();
}
