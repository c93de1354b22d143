#include "src/plugin/host_calls.h"
#include "src/plugin/plugin_instance.h"
#include "src/plugin/plugin_operations.h"

#include <new>

NPError NPP_New(NPMIMEType, NPP instance, uint16_t mode, int16_t, char*[], char*[], NPSavedData*) {
    if (!instance) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    // Stored at once, so that the handle holds null when the allocation fails.
    instance->pdata = NPN_MemAlloc(sizeof(PluginInstance));
    if (!instance->pdata) {
        return NPERR_OUT_OF_MEMORY_ERROR;
    }
    auto* record = new (instance->pdata) PluginInstance{};
    record->mode = mode;
    return NPERR_NO_ERROR;
}

NPError NPP_Destroy(NPP instance, NPSavedData**) {
    if (!instance) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    PluginInstance* record = InstanceOf(instance);
    if (!record) {
        return NPERR_NO_ERROR;
    }
    record->destroying = 1;
    record->chunkData = nullptr;
    record->~PluginInstance();
    NPN_MemFree(record);
    instance->pdata = nullptr;
    return NPERR_NO_ERROR;
}

NPError NPP_SetWindow(NPP instance, NPWindow* window) {
    if (!instance) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    PluginInstance* record = InstanceOf(instance);
    if (!window || !record) {
        return NPERR_GENERIC_ERROR;
    }
    // Without a movie window there is nothing to attach the browser's window to and
    // nothing to repaint.
    return NPERR_NO_ERROR;
}
