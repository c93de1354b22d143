#include "platform/windows.h"
#include "src/player/allocation.h"
#include "src/player/animation.h"
#include "src/plugin/plugin_instance.h"
#include "src/plugin/plugin_operations.h"
#include "src/window/movie_window.h"

namespace {

BoundsRect BoundsFrom(const win::RECT& rect) {
    return BoundsRect{static_cast<int16_t>(rect.left), static_cast<int16_t>(rect.top),
                      static_cast<int16_t>(rect.right), static_cast<int16_t>(rect.bottom)};
}

// Acts on a chunk, or on the end of the stream when bytes is null and length 0. The first
// chunk makes the animation; every later one that holds bytes is decoded and starts the
// timer, and so does the end of the stream, which matters for a stream of one chunk.
void DeliverChunk(PluginInstance& record, const uint8_t* bytes, int32_t length, bool endOfStream) {
    MovieWindow* movieWindow = record.movieWindow;
    if (!movieWindow) {
        return;
    }
    // The window object outlives this delivery even if the browser destroys the instance
    // from a message box that the animation opens meanwhile.
    MovieWindow::BusyScope busy(*movieWindow);
    if (endOfStream) {
        if (record.animation) {
            movieWindow->StartTimer();
        }
        return;
    }
    if (!record.animation) {
        // Whatever its length, the first chunk is not fed again and starts no timer.
        Animation* animation = TryNew<Animation>(bytes, length, *movieWindow);
        if (!animation) {
            return;
        }
        if (record.destroying) {
            delete animation;
            return;
        }
        record.animation = animation;
        movieWindow->AttachAnimation(animation);
        animation->ResetPlayback();
        record.movieBounds = BoundsFrom(animation->GetBounds());
        return;
    }
    if (length <= 0) {
        return;
    }
    record.animation->FeedData(bytes, length);
    if (!record.destroying) {
        movieWindow->StartTimer();
    }
}

// Records the chunk for as long as it is delivered: it belongs to the browser, and the
// instance holds it only inside NPP_Write.
void WriteChunk(PluginInstance& record, int32_t length, const uint8_t* buffer) {
    record.chunkData = buffer;
    record.chunkLength = length;
    record.delivering = 1;
    if (record.window) {
        DeliverChunk(record, buffer, length, false);
    }
    record.delivering = 0;
    // A write is never taken once a destroy has begun (the record has left the handle),
    // so a destroying record here was destroyed from inside this delivery, which left
    // its release to us.
    if (record.destroying) {
        ReleaseInstanceRecord(&record);
        return;
    }
    record.chunkData = nullptr;
    record.chunkLength = 0;
}

} // namespace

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
    if (record->window) {
        DeliverChunk(*record, nullptr, 0, true);
    }
    return NPERR_NO_ERROR;
}

void NPP_StreamAsFile(NPP, NPStream*, const char*) {}

int32_t NPP_WriteReady(NPP, NPStream*) {
    return WriteReadyQuantum;
}

int32_t NPP_Write(NPP instance, NPStream*, int32_t, int32_t length, void* buffer) {
    PluginInstance* record = InstanceOf(instance);
    // Nothing of a chunk is taken while the instance has no movie window to play it in,
    // while an earlier chunk is still being delivered, or when the browser gives a length
    // without the bytes.
    if (!record || !record->movieWindow || record->delivering || (!buffer && length > 0)) {
        return 0;
    }
    WriteChunk(*record, length, static_cast<const uint8_t*>(buffer));
    return length;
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
