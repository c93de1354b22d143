#include "platform/windows.h"
#include "src/plugin/plugin_instance.h"
#include "src/plugin/plugin_operations.h"

NPError NPP_NewStream(NPP instance, NPMIMEType, NPStream*, NPBool, uint16_t* streamType) {
    PluginInstance* record = InstanceOf(instance);
    if (!record) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    if (streamType) {
        *streamType = NP_NORMAL;
    }
    record->streamOpen = 1;
    record->streamStartTicks = win::GetTickCount();
    return NPERR_NO_ERROR;
}

NPError NPP_DestroyStream(NPP instance, NPStream*, NPReason reason) {
    PluginInstance* record = InstanceOf(instance);
    if (!record) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    // An interrupted or failed stream leaves the instance as it is; what was decoded keeps
    // playing.
    if (reason != NPRES_DONE) {
        return NPERR_NO_ERROR;
    }
    record->streamOpen = 0;
    record->streamEndTicks = win::GetTickCount();
    return NPERR_NO_ERROR;
}

void NPP_StreamAsFile(NPP, NPStream*, const char*) {}

int32_t NPP_WriteReady(NPP, NPStream*) {
    return WriteReadyQuantum;
}

int32_t NPP_Write(NPP, NPStream*, int32_t, int32_t, void*) {
    // Nothing of a chunk is taken while the instance has no movie window to play it in.
    return 0;
}

void NPP_Print(NPP instance, NPPrint* printInfo) {
    if (!instance || !printInfo) {
        return;
    }
    // The plug-in never draws to a printer: a full-page instance lets the browser print the
    // page itself.
    if (printInfo->mode == NP_FULL) {
        printInfo->print.fullPrint.pluginPrinted = false;
    }
}
