/*
 * Forwards the plug-in's calls to the browser through the function table held in hostFuncs. Each
 * wrapper asks HostSlot for its entry, then either calls it or returns its own fallback value. The
 * table is looked up again on every call and no entry is cached, so calls after NP_SHUTDOWN find
 * no table. NPN_Version differs in that it reads the version word and calls nothing in the
 * browser.
 */
#include "src/plugin/host_calls.h"

#include "src/plugin/entry_points.h"

#include <cstddef>

namespace {

// The browser's entry in one slot, or null when there is no table, the table's declared
// size does not reach the end of that slot, or the browser left the slot empty.
template <class Proc> Proc HostSlot(Proc NPNetscapeFuncs::*slot) {
    if (!hostFuncs) {
        return nullptr;
    }
    // The slot is known only as a member pointer, so its offset comes from the distance between
    // two addresses. Forming the slot's address does not read it, which matters while the table
    // may still prove too short.
    const auto* tableStart = reinterpret_cast<const std::byte*>(hostFuncs);
    const auto* slotStart = reinterpret_cast<const std::byte*>(&(hostFuncs->*slot));
    // The whole pointer must fit in the declared size: with 8-byte pointers, a slot at offset 16
    // needs a size of at least 24. The check has to come before the read at the end.
    std::size_t slotEnd = static_cast<std::size_t>(slotStart - tableStart) + sizeof(Proc);
    if (hostFuncs->size < slotEnd) {
        return nullptr;
    }
    return hostFuncs->*slot;
}

} // namespace

NPError NPN_GetURL(NPP instance, const char* url, const char* window) {
    auto call = HostSlot(&NPNetscapeFuncs::geturl);
    return call ? call(instance, url, window) : NPERR_INVALID_FUNCTABLE_ERROR;
}

NPError NPN_PostURL(NPP instance, const char* url, const char* window, uint32_t length,
                    const char* buffer, NPBool file) {
    auto call = HostSlot(&NPNetscapeFuncs::posturl);
    return call ? call(instance, url, window, length, buffer, file) : NPERR_INVALID_FUNCTABLE_ERROR;
}

NPError NPN_RequestRead(NPStream* stream, NPByteRange* rangeList) {
    auto call = HostSlot(&NPNetscapeFuncs::requestread);
    return call ? call(stream, rangeList) : NPERR_INVALID_FUNCTABLE_ERROR;
}

NPError NPN_NewStream(NPP instance, NPMIMEType type, const char* window, NPStream** stream) {
    auto call = HostSlot(&NPNetscapeFuncs::newstream);
    return call ? call(instance, type, window, stream) : NPERR_INVALID_FUNCTABLE_ERROR;
}

// The fallback here is a count of 0, not an error code, because the result is an int32_t length.
int32_t NPN_Write(NPP instance, NPStream* stream, int32_t length, void* buffer) {
    auto call = HostSlot(&NPNetscapeFuncs::write);
    return call ? call(instance, stream, length, buffer) : 0;
}

NPError NPN_DestroyStream(NPP instance, NPStream* stream, NPReason reason) {
    auto call = HostSlot(&NPNetscapeFuncs::destroystream);
    return call ? call(instance, stream, reason) : NPERR_INVALID_FUNCTABLE_ERROR;
}

void NPN_Status(NPP instance, const char* message) {
    if (auto call = HostSlot(&NPNetscapeFuncs::status)) {
        call(instance, message);
    }
}

const char* NPN_UserAgent(NPP instance) {
    auto call = HostSlot(&NPNetscapeFuncs::uagent);
    return call ? call(instance) : nullptr;
}

void* NPN_MemAlloc(uint32_t size) {
    auto call = HostSlot(&NPNetscapeFuncs::memalloc);
    return call ? call(size) : nullptr;
}

// With no slot to call, the block is not released and the caller is not told.
void NPN_MemFree(void* pointer) {
    if (auto call = HostSlot(&NPNetscapeFuncs::memfree)) {
        call(pointer);
    }
}

void NPN_ReloadPlugins(NPBool reloadPages) {
    if (auto call = HostSlot(&NPNetscapeFuncs::reloadplugins)) {
        call(reloadPages);
    }
}

void NPN_Version(int16_t* pluginMajor, int16_t* pluginMinor, int16_t* netscapeMajor,
                 int16_t* netscapeMinor) {
    // Without a table the word is 0, so both browser numbers come out as 0. A word of 0x0015 gives
    // major 0 and minor 21.
    uint16_t hostVersion = hostFuncs ? hostFuncs->version : 0;
    if (pluginMajor) {
        *pluginMajor = NP_VERSION_MAJOR;
    }
    if (pluginMinor) {
        *pluginMinor = NP_VERSION_MINOR;
    }
    if (netscapeMajor) {
        *netscapeMajor = static_cast<int16_t>(hostVersion >> 8);
    }
    if (netscapeMinor) {
        *netscapeMinor = static_cast<int16_t>(hostVersion & 0xFF);
    }
}
