// The plug-in's way to the browser's services: one call per slot of the browser's table,
// each passing its arguments and the browser's result through unchanged.
//
// A call made while no browser table is held, or whose slot lies beyond the size the
// browser declared or is empty, reaches nothing and returns a failure of its kind
// (NPERR_INVALID_FUNCTABLE_ERROR, a null pointer, 0) instead of jumping through a pointer
// that is not there.
#pragma once

#include "src/plugin/npapi.h"

NPError NPN_GetURL(NPP instance, const char* url, const char* window);
NPError NPN_PostURL(NPP instance, const char* url, const char* window, uint32_t length,
                    const char* buffer, NPBool file);
NPError NPN_RequestRead(NPStream* stream, NPByteRange* rangeList);
NPError NPN_NewStream(NPP instance, NPMIMEType type, const char* window, NPStream** stream);
int32_t NPN_Write(NPP instance, NPStream* stream, int32_t length, void* buffer);
NPError NPN_DestroyStream(NPP instance, NPStream* stream, NPReason reason);
void NPN_Status(NPP instance, const char* message);
const char* NPN_UserAgent(NPP instance);
void* NPN_MemAlloc(uint32_t size);
void NPN_MemFree(void* pointer);
void NPN_ReloadPlugins(NPBool reloadPages);

// The plug-in's interface version (0.6) and the browser's, from the high and low byte of
// the browser table's version word (0 and 0 while no table is held). Any pointer may be
// null.
void NPN_Version(int16_t* pluginMajor, int16_t* pluginMinor, int16_t* netscapeMajor,
                 int16_t* netscapeMinor);
