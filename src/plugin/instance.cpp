#include "platform/windows.h"
#include "src/player/allocation.h"
#include "src/player/animation.h"
#include "src/plugin/host_calls.h"
#include "src/plugin/module_instance.h"
#include "src/plugin/plugin_instance.h"
#include "src/plugin/plugin_operations.h"
#include "src/plugin/resources.h"
#include "src/window/movie_window.h"

#include <new>
#include <utility>

namespace {

// Has the window drawn again at once, without erasing what it shows.
void RepaintNow(MovieWindow& movieWindow) {
    // An object whose attachment failed has no window; a null handle would stand for
    // every window of the screen.
    const win::HWND window = movieWindow.GetSafeHwnd();
    if (!window) {
        return;
    }
    win::InvalidateRect(window, nullptr, 0);
    win::UpdateWindow(window);
}

} // namespace

void ReleaseInstanceRecord(PluginInstance* record) {
    record->~PluginInstance();
    NPN_MemFree(record);
}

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
    // The record leaves the handle before anything of the instance goes. Deleting the
    // animation can open boxes (a sound that cannot be stopped or closed), and the browser
    // may call the instance from inside one: such a call finds no record and is refused,
    // a second NPP_Destroy included, so nothing is fed to what is going and the record is
    // released once. Nor is the handle touched again, which the browser may free as soon
    // as a nested destroy has returned.
    instance->pdata = nullptr;
    record->destroying = 1;
    // No further frame is advanced, whatever reaches the window before it goes.
    if (record->animation) {
        record->animation->Pause();
    }
    record->chunkData = nullptr;
    // Stops the timer before the browser's procedure is back, so no tick reaches the
    // window object after it; deleting the window deletes the animation. The record no
    // longer names either while they go.
    MovieWindow* movieWindow = std::exchange(record->movieWindow, nullptr);
    record->animation = nullptr;
    DestroyMovieWindow(movieWindow);
    // Destroyed from a box of a chunk's delivery, the record lasts until that returns.
    if (!record->delivering) {
        ReleaseInstanceRecord(record);
    }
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
    if (record->movieWindow) {
        // The first attachment stays, whatever the description says now.
        RepaintNow(*record->movieWindow);
        return NPERR_NO_ERROR;
    }
    if (!window->window) {
        return NPERR_NO_ERROR;
    }
    // Without the window object the instance stays as it was, with no window, so that
    // the browser's next NPP_SetWindow tries again.
    MovieWindow* movieWindow = TryNew<MovieWindow>();
    if (!movieWindow) {
        return NPERR_OUT_OF_MEMORY_ERROR;
    }
    record->window = window;
    record->movieWindow = movieWindow;
    if (!movieWindow->AttachToHost(window->window)) {
        win::MessageBox(nullptr, "SubclassWindow Failed", "Plug-in-qvn", win::MB_OK);
        return NPERR_GENERIC_ERROR;
    }
    movieWindow->SetCursors(
        win::LoadCursor(ModuleInstance(), win::MAKEINTRESOURCE(ArrowCursorId)),
        win::LoadCursor(ModuleInstance(), win::MAKEINTRESOURCE(PointingHandCursorId)));
    movieWindow->SelectPrimaryCursor();
    RepaintNow(*movieWindow);
    return NPERR_NO_ERROR;
}
