#include "src/plugin/entry_points.h"

#include "platform/afx/afxwin.h"
#include "platform/windows.h"
#include "src/plugin/module_instance.h"
#include "src/plugin/plugin_operations.h"
#include "src/plugin/resources.h"

NPNetscapeFuncs* hostFuncs = nullptr;

namespace {

win::HINSTANCE moduleInstance;

// The window framework's single application object: loading the module constructs it and
// unloading destroys it. It registers the module with its resources and makes it the
// framework's module, and adds nothing else; it lives in this file so that every program
// holding the entry points holds it too.
class PluginApplication final : public win::CWinApp {
public:
    PluginApplication() {
        moduleInstance = win::RegisterModule(ModuleFileName, ModuleResources());
        win::AfxSetInstanceHandle(moduleInstance);
    }
    ~PluginApplication() override {
        if (win::AfxGetInstanceHandle() == moduleInstance) {
            win::AfxSetInstanceHandle(nullptr);
        }
        win::UnregisterModule(moduleInstance);
        moduleInstance = nullptr;
    }
};

PluginApplication application;

} // namespace

win::HINSTANCE ModuleInstance() {
    return moduleInstance;
}

extern "C" NPError NP_GETENTRYPOINTS(NPPluginFuncs* pluginFuncs) {
    if (!pluginFuncs || pluginFuncs->size < PluginFuncsMinimumSize) {
        return NPERR_INVALID_FUNCTABLE_ERROR;
    }
    pluginFuncs->version = (NP_VERSION_MAJOR << 8) + NP_VERSION_MINOR;
    pluginFuncs->newp = NPP_New;
    pluginFuncs->destroy = NPP_Destroy;
    pluginFuncs->setwindow = NPP_SetWindow;
    pluginFuncs->newstream = NPP_NewStream;
    pluginFuncs->destroystream = NPP_DestroyStream;
    pluginFuncs->asfile = NPP_StreamAsFile;
    pluginFuncs->writeready = NPP_WriteReady;
    pluginFuncs->write = NPP_Write;
    pluginFuncs->print = NPP_Print;
    // The plug-in takes no platform events through the browser.
    pluginFuncs->event = nullptr;
    return NPERR_NO_ERROR;
}

extern "C" NPError NP_INITIALIZE(NPNetscapeFuncs* netscapeFuncs) {
    if (!netscapeFuncs) {
        return NPERR_INVALID_FUNCTABLE_ERROR;
    }
    hostFuncs = netscapeFuncs;
    if ((netscapeFuncs->version >> 8) != NP_VERSION_MAJOR) {
        return NPERR_INCOMPATIBLE_VERSION_ERROR;
    }
    if (netscapeFuncs->size < NetscapeFuncsMinimumSize) {
        return NPERR_INVALID_FUNCTABLE_ERROR;
    }
    return NPERR_NO_ERROR;
}

extern "C" NPError NP_SHUTDOWN() {
    hostFuncs = nullptr;
    return NPERR_NO_ERROR;
}
