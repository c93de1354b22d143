// A browser table whose services record how they were called, for driving the plug-in as
// the browser would.
#pragma once

#include "src/plugin/npapi.h"

#include <cstdint>
#include <string>
#include <vector>

struct BrowserCalls {
    std::vector<std::string> names;
    uint32_t lastAllocSize = 0;
    void* lastFreed = nullptr;
    int liveAllocations = 0;
    bool failAllocations = false;
    NPBool lastFileFlag = 0xEE;
    NPBool lastReloadFlag = 0xEE;
    uint32_t lastPostLength = 0;
    int32_t lastWriteLength = 0;
    NPReason lastReason = -1;
    std::string lastStatus;
};

// The calls made through the fake table since the last Reset.
BrowserCalls& RecordedCalls();
void ResetRecordedCalls();

// A complete browser table of interface version 0.9 filled with the recording services.
NPNetscapeFuncs MakeFakeBrowserTable();

// Gives the plug-in the fake table for the life of the object, and takes it back.
class InitializedPlugin {
public:
    InitializedPlugin();
    ~InitializedPlugin();
    InitializedPlugin(const InitializedPlugin&) = delete;
    InitializedPlugin& operator=(const InitializedPlugin&) = delete;

    NPNetscapeFuncs table;
    NPError result;
};
