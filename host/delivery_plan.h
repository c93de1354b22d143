// How the browser hands a stream to the plug-in: the whole file in one write, in chunks of
// a given size (one after another, or a set time apart), or paced at a given byte rate, so
// that playback starts while the rest is still arriving. A plan can also end the stream
// early, after some bytes, with a reason other than NPRES_DONE (a network error, the user
// stopping the page).
#pragma once

#include "platform/windef.h"
#include "src/plugin/npapi.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qvn::host {

struct DeliveryPlan {
    enum class Mode { AllAtOnce, Chunks, Paced };

    Mode mode = Mode::AllAtOnce;
    // Chunks and Paced: the most bytes one write hands over.
    size_t chunkSize = 4096;
    // Chunks: milliseconds between the arrival of two chunks (0: all at once, in order).
    win::DWORD chunkInterval = 0;
    // Paced: bytes per second; byte n has arrived n * 1000 / rate milliseconds after the
    // stream opened, rounded up.
    uint32_t bytesPerSecond = 0;
    // Milliseconds from the call that starts the delivery to the stream's opening.
    win::DWORD openDelay = 0;
    // How the stream ends, once its bytes (all of them, or the first endAfter) are
    // handed over.
    NPReason endReason = NPRES_DONE;
    std::optional<size_t> endAfter;

    static DeliveryPlan AllAtOnce() { return {}; }
    static DeliveryPlan InChunks(size_t size, win::DWORD interval = 0) {
        DeliveryPlan plan;
        plan.mode = Mode::Chunks;
        plan.chunkSize = size;
        plan.chunkInterval = interval;
        return plan;
    }
    static DeliveryPlan Paced(uint32_t rate, size_t size = 512) {
        DeliveryPlan plan;
        plan.mode = Mode::Paced;
        plan.bytesPerSecond = rate;
        plan.chunkSize = size;
        return plan;
    }
    DeliveryPlan& EndingWith(NPReason reason, std::optional<size_t> afterBytes = std::nullopt) {
        endReason = reason;
        endAfter = afterBytes;
        return *this;
    }
};

// One arrival of data: by delay milliseconds after the stream opened, the stream holds its
// first end bytes.
struct Arrival {
    win::DWORD delay = 0;
    size_t end = 0;
    friend bool operator==(const Arrival&, const Arrival&) = default;
};

// The arrivals of a stream of that many bytes, in order; the last one has the stream's
// (possibly shortened) length, and is where the stream ends. A stream of no bytes has one
// arrival of nothing, at once.
std::vector<Arrival> ScheduleArrivals(const DeliveryPlan& plan, size_t length);

// The most bytes one write hands over under the plan.
size_t WriteLimit(const DeliveryPlan& plan, size_t length);

} // namespace qvn::host
