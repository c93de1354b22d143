// The plug-in's per-instance operations, which NP_GETENTRYPOINTS puts into the browser's
// copy of the plug-in table. Instance life: NPP_New, NPP_SetWindow, NPP_Destroy; stream
// intake: NPP_NewStream, NPP_WriteReady, NPP_Write, NPP_DestroyStream; and the two calls
// that do nothing here, NPP_StreamAsFile and NPP_Print.
#pragma once

#include "src/plugin/npapi.h"

// The byte count the plug-in is always ready to take, so the browser never holds the
// stream back on its account.
constexpr int32_t WriteReadyQuantum = 0x0FFFFFFF;

NPError NPP_New(NPMIMEType pluginType, NPP instance, uint16_t mode, int16_t argc, char* argn[],
                char* argv[], NPSavedData* saved);
NPError NPP_Destroy(NPP instance, NPSavedData** save);
NPError NPP_SetWindow(NPP instance, NPWindow* window);
NPError NPP_NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable,
                      uint16_t* streamType);
NPError NPP_DestroyStream(NPP instance, NPStream* stream, NPReason reason);
void NPP_StreamAsFile(NPP instance, NPStream* stream, const char* fileName);
int32_t NPP_WriteReady(NPP instance, NPStream* stream);
int32_t NPP_Write(NPP instance, NPStream* stream, int32_t offset, int32_t length, void* buffer);
void NPP_Print(NPP instance, NPPrint* printInfo);
