// The browser plug-in interface, 16-bit Windows flavour, version 0.6: the types that the
// browser and the plug-in exchange, in the native layout of the machine the module is built
// for.
//
// The two function tables are plain structs whose field order is the slot order of the
// interface: a 16-bit size, a 16-bit version, then one code pointer per slot. On the
// original platform every code pointer was a 4-byte far pointer, which put the plug-in
// table's event slot at bytes 40..43 and the browser table's reload-plug-ins slot at
// 48..51, so the minimum sizes were 44 and 52 bytes. Here the pointers have the native
// width and alignment, and the same two limits are the byte offsets just past those slots
// in these structs (PluginFuncsMinimumSize and NetscapeFuncsMinimumSize below): 88 and
// 104 bytes on a 64-bit machine (8 bytes of size, version and padding, then 8-byte
// pointers).
#pragma once

#include "platform/windef.h"

#include <cstddef>
#include <cstdint>

using NPError = int16_t;
using NPReason = int16_t;
using NPBool = uint8_t;
using NPMIMEType = char*;

constexpr NPError NPERR_NO_ERROR = 0;
constexpr NPError NPERR_GENERIC_ERROR = 1;
constexpr NPError NPERR_INVALID_INSTANCE_ERROR = 2;
constexpr NPError NPERR_INVALID_FUNCTABLE_ERROR = 3;
constexpr NPError NPERR_OUT_OF_MEMORY_ERROR = 5;
constexpr NPError NPERR_INCOMPATIBLE_VERSION_ERROR = 8;

// Why a stream ended.
constexpr NPReason NPRES_DONE = 0;
constexpr NPReason NPRES_NETWORK_ERR = 1;
constexpr NPReason NPRES_USER_BREAK = 2;

// How an instance is shown: embedded in a page or filling the browser's whole window.
constexpr uint16_t NP_EMBED = 1;
constexpr uint16_t NP_FULL = 2;

// How the browser delivers a stream; the plug-in always asks for push delivery.
constexpr uint16_t NP_NORMAL = 1;
constexpr uint16_t NP_SEEK = 2;
constexpr uint16_t NP_ASFILE = 3;

// The interface version the plug-in implements, written as (major << 8) + minor.
constexpr uint8_t NP_VERSION_MAJOR = 0;
constexpr uint8_t NP_VERSION_MINOR = 6;

// One instance: the plug-in hangs its own record on pdata, the browser keeps its own on
// ndata.
struct NPP_t {
    void* pdata;
    void* ndata;
};
using NPP = NPP_t*;

struct NPRect {
    uint16_t top;
    uint16_t left;
    uint16_t bottom;
    uint16_t right;
};

// The window the browser lends to an instance, with its position and size in the page.
struct NPWindow {
    win::HWND window;
    int32_t x;
    int32_t y;
    uint32_t width;
    uint32_t height;
    NPRect clipRect;
};

struct NPStream {
    void* pdata;
    void* ndata;
    const char* url;
    uint32_t end;
    uint32_t lastmodified;
};

struct NPByteRange {
    int32_t offset;
    uint32_t length;
    NPByteRange* next;
};

struct NPSavedData {
    int32_t len;
    void* buf;
};

struct NPFullPrint {
    NPBool pluginPrinted;
    NPBool printOne;
    void* platformPrint;
};

struct NPEmbedPrint {
    NPWindow window;
    void* platformPrint;
};

struct NPPrint {
    uint16_t mode;
    union {
        NPFullPrint fullPrint{};
        NPEmbedPrint embedPrint;
    } print;
};

// The plug-in's per-instance operations, as the browser calls them.
using NPP_NewProc = NPError (*)(NPMIMEType pluginType, NPP instance, uint16_t mode, int16_t argc,
                                char* argn[], char* argv[], NPSavedData* saved);
using NPP_DestroyProc = NPError (*)(NPP instance, NPSavedData** save);
using NPP_SetWindowProc = NPError (*)(NPP instance, NPWindow* window);
using NPP_NewStreamProc = NPError (*)(NPP instance, NPMIMEType type, NPStream* stream,
                                      NPBool seekable, uint16_t* streamType);
using NPP_DestroyStreamProc = NPError (*)(NPP instance, NPStream* stream, NPReason reason);
using NPP_StreamAsFileProc = void (*)(NPP instance, NPStream* stream, const char* fileName);
using NPP_WriteReadyProc = int32_t (*)(NPP instance, NPStream* stream);
using NPP_WriteProc = int32_t (*)(NPP instance, NPStream* stream, int32_t offset, int32_t length,
                                  void* buffer);
using NPP_PrintProc = void (*)(NPP instance, NPPrint* platformPrint);
using NPP_HandleEventProc = int16_t (*)(NPP instance, void* event);

struct NPPluginFuncs {
    uint16_t size;
    uint16_t version;
    NPP_NewProc newp;
    NPP_DestroyProc destroy;
    NPP_SetWindowProc setwindow;
    NPP_NewStreamProc newstream;
    NPP_DestroyStreamProc destroystream;
    NPP_StreamAsFileProc asfile;
    NPP_WriteReadyProc writeready;
    NPP_WriteProc write;
    NPP_PrintProc print;
    NPP_HandleEventProc event;
};

// The browser's services.
using NPN_GetURLProc = NPError (*)(NPP instance, const char* url, const char* window);
using NPN_PostURLProc = NPError (*)(NPP instance, const char* url, const char* window,
                                    uint32_t length, const char* buffer, NPBool file);
using NPN_RequestReadProc = NPError (*)(NPStream* stream, NPByteRange* rangeList);
using NPN_NewStreamProc = NPError (*)(NPP instance, NPMIMEType type, const char* window,
                                      NPStream** stream);
using NPN_WriteProc = int32_t (*)(NPP instance, NPStream* stream, int32_t length, void* buffer);
using NPN_DestroyStreamProc = NPError (*)(NPP instance, NPStream* stream, NPReason reason);
using NPN_StatusProc = void (*)(NPP instance, const char* message);
using NPN_UserAgentProc = const char* (*)(NPP instance);
using NPN_MemAllocProc = void* (*)(uint32_t size);
using NPN_MemFreeProc = void (*)(void* pointer);
using NPN_MemFlushProc = uint32_t (*)(uint32_t size);
using NPN_ReloadPluginsProc = void (*)(NPBool reloadPages);

struct NPNetscapeFuncs {
    uint16_t size;
    uint16_t version;
    NPN_GetURLProc geturl;
    NPN_PostURLProc posturl;
    NPN_RequestReadProc requestread;
    NPN_NewStreamProc newstream;
    NPN_WriteProc write;
    NPN_DestroyStreamProc destroystream;
    NPN_StatusProc status;
    NPN_UserAgentProc uagent;
    NPN_MemAllocProc memalloc;
    NPN_MemFreeProc memfree;
    NPN_MemFlushProc memflush;
    NPN_ReloadPluginsProc reloadplugins;
};

// The plug-in table must reach at least up to and including its event slot, the browser
// table up to and including its reload-plug-ins slot.
constexpr std::size_t PluginFuncsMinimumSize =
    offsetof(NPPluginFuncs, event) + sizeof(NPPluginFuncs::event);
constexpr std::size_t NetscapeFuncsMinimumSize =
    offsetof(NPNetscapeFuncs, reloadplugins) + sizeof(NPNetscapeFuncs::reloadplugins);
static_assert(PluginFuncsMinimumSize <= UINT16_MAX && NetscapeFuncsMinimumSize <= UINT16_MAX,
              "the size field is 16 bits wide");
