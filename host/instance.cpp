/*
 * Carries one plug-in instance through its window, its stream and its destruction, making its
 * calls into the plug-in through the browser's CallPlugin. Stream only prepares a planned stream;
 * DeliverDue later opens it, offers the bytes that have arrived and ends it, while
 * NextDeliveryTime tells the loop when to come back. NewStream instead opens a stream at once that
 * the caller drives with WriteReady, Write and DestroyStream. An instance has one stream at a
 * time, and a new one replaces it, ending it first if it is open.
 */
#include "host/instance.h"

#include "host/browser.h"
#include "host/page.h"

#include <algorithm>
#include <cstring>

namespace qvn::host {
namespace {

// How long the browser waits before it offers data again that the plug-in did not take.
constexpr win::DWORD RetryInterval = 50;

// The unsigned difference read as signed stays right when the tick count wraps: from 0xFFFFFFF0 to
// 0x10 is 32. It holds while the two ticks are less than 2^31 ms apart.
int32_t TicksUntil(win::DWORD from, win::DWORD to) {
    return static_cast<int32_t>(to - from);
}

const char* ReasonName(NPReason reason) {
    switch (reason) {
    case NPRES_DONE:
        return "done";
    case NPRES_NETWORK_ERR:
        return "network error";
    case NPRES_USER_BREAK:
        return "user break";
    default:
        return "other";
    }
}

} // namespace

// Goes from Waiting to Open to Ended and never back; a new stream gets a new object. The plug-in
// is given the address of description, whose url points into the string here, so neither may move
// or change while the stream lives.
struct Instance::StreamState {
    enum class State { Waiting, Open, Ended };

    std::vector<uint8_t> bytes;
    DeliveryPlan plan;
    std::vector<Arrival> arrivals;
    std::string url;
    NPStream description{};
    // Driven by the caller through NewStream and Write, not by a plan.
    bool manual = false;
    State state = State::Waiting;
    win::DWORD openTime = 0;
    size_t arrived = 0; // arrivals reached so far
    // Bytes arrived so far; offset counts those the plug-in has taken and never passes available.
    size_t available = 0;
    size_t offset = 0;
    size_t writeLimit = 1;
    // Set after the plug-in took nothing; no data is offered before this tick.
    std::optional<win::DWORD> retryAt;
    std::optional<NPReason> cancel;
};

Instance::Instance(Browser& browser, Page& page, int number, uint16_t mode)
    : browser(browser), page(page), number(number), mode(mode) {}

// Defined here because StreamState is a complete type only in this file, which deleting the stream
// requires.
Instance::~Instance() = default;

win::RECT Instance::WindowRect() const {
    return rect;
}

// For a child window the menu argument is its control identifier, so the window carries the
// instance's number.
void Instance::MakeWindow(win::RECT windowRect) {
    rect = windowRect;
    window =
        win::CreateWindow(PluginWindowClass, "", win::WS_CHILD | win::WS_VISIBLE, rect.left,
                          rect.top, rect.right - rect.left, rect.bottom - rect.top, page.Window(),
                          win::HMENU(static_cast<uint32_t>(number)), nullptr, nullptr);
}

// The result starts as an error and stays one if the instance is destroyed or the call never
// completes.
NPError Instance::SetWindow(NPWindow* windowDescription) {
    NPError result = NPERR_GENERIC_ERROR;
    if (destroyed) {
        return result;
    }
    browser.CallPlugin([&] { result = browser.pluginFuncs.setwindow(&handle, windowDescription); });
    browser.trace.Record("instance",
                         {{"instance", number}, {"state", "window"}, {"result", result}});
    return result;
}

// Makes the window again from the stored rectangle if it is gone, so the plug-in is not handed a
// dead handle. The description is a member, so its address stays valid after the call.
NPError Instance::LendWindow() {
    if (!win::IsWindow(window)) {
        MakeWindow(rect);
    }
    description = NPWindow{};
    description.window = window;
    description.x = rect.left;
    description.y = rect.top;
    description.width = static_cast<uint32_t>(rect.right - rect.left);
    description.height = static_cast<uint32_t>(rect.bottom - rect.top);
    // NPRect is ordered top, left, bottom, right, hence the height before the width.
    description.clipRect = NPRect{0, 0, static_cast<uint16_t>(description.height),
                                  static_cast<uint16_t>(description.width)};
    return SetWindow(&description);
}

void Instance::Stream(std::vector<uint8_t> bytes, DeliveryPlan plan, std::string url) {
    if (destroyed) {
        return;
    }
    // A stream still waiting was never announced to the plug-in, so it is dropped without a call.
    if (stream && stream->state == StreamState::State::Open) {
        EndStream(NPRES_USER_BREAK);
    }
    stream = std::make_unique<StreamState>();
    StreamState& state = *stream;
    state.bytes = std::move(bytes);
    state.plan = plan;
    state.arrivals = ScheduleArrivals(plan, state.bytes.size());
    state.writeLimit = WriteLimit(plan, state.bytes.size());
    state.url = url.empty() ? "file:///movie.qvn" : std::move(url);
    state.description.ndata = &state;
    state.description.url = state.url.c_str();
    // The full length is announced even when the plan ends the stream early; only the arrivals are
    // shortened.
    state.description.end = static_cast<uint32_t>(state.bytes.size());
    state.openTime = browser.Now() + plan.openDelay;
}

bool Instance::StreamEnded() const {
    return !stream || stream->state == StreamState::State::Ended;
}

NPError Instance::NewStream() {
    if (destroyed) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    if (stream && stream->state == StreamState::State::Open) {
        EndStream(NPRES_USER_BREAK);
    }
    stream = std::make_unique<StreamState>();
    // Keeps DeliverDue and NextDeliveryTime away from this stream. Its end stays 0, which in NPAPI
    // means a length not known.
    stream->manual = true;
    stream->url = "file:///movie.qvn";
    stream->description.ndata = stream.get();
    stream->description.url = stream->url.c_str();
    NPError result = NPERR_GENERIC_ERROR;
    uint16_t type = NP_NORMAL;
    std::string mime = QvnMimeType;
    browser.CallPlugin([&] {
        result =
            browser.pluginFuncs.newstream(&handle, mime.data(), &stream->description, 0, &type);
    });
    stream->state = result == NPERR_NO_ERROR ? StreamState::State::Open : StreamState::State::Ended;
    browser.trace.Record("stream", {{"instance", number}, {"state", "open"}, {"result", result}});
    return result;
}

int32_t Instance::WriteReady() {
    int32_t ready = 0;
    NPStream* described = stream ? &stream->description : nullptr;
    browser.CallPlugin([&] { ready = browser.pluginFuncs.writeready(&handle, described); });
    return ready;
}

int32_t Instance::Write(const void* buffer, int32_t length, int32_t offset) {
    int32_t taken = 0;
    NPStream* described = stream ? &stream->description : nullptr;
    // The plug-in gets a buffer of the browser's own that lives only for the call.
    std::unique_ptr<uint8_t[]> chunk;
    if (buffer && length > 0) {
        chunk = std::make_unique<uint8_t[]>(static_cast<size_t>(length));
        std::memcpy(chunk.get(), buffer, static_cast<size_t>(length));
    }
    // With a null buffer or a length of 0 or less no copy is made, and the caller's pointer is
    // passed as it is.
    void* passed = chunk ? chunk.get() : const_cast<void*>(buffer);
    browser.CallPlugin(
        [&] { taken = browser.pluginFuncs.write(&handle, described, offset, length, passed); });
    writes.push_back({browser.Elapsed(), offset, length, taken});
    browser.trace.Record(
        "write", {{"instance", number}, {"offset", offset}, {"bytes", length}, {"taken", taken}});
    return taken;
}

NPError Instance::DestroyStream(NPReason reason) {
    // Recorded before the call, so that what the end of the stream sets off follows it.
    browser.trace.Record(
        "stream",
        {{"instance", number}, {"state", "end"}, {"reason", reason}, {"why", ReasonName(reason)}});
    NPError result = NPERR_GENERIC_ERROR;
    NPStream* described = stream ? &stream->description : nullptr;
    browser.CallPlugin(
        [&] { result = browser.pluginFuncs.destroystream(&handle, described, reason); });
    // Ended whatever the plug-in answered, so no more data is delivered on this stream.
    if (stream) {
        stream->state = StreamState::State::Ended;
    }
    return result;
}

void Instance::EndStream(NPReason reason) {
    DestroyStream(reason);
}

// Only notes the reason, since the request can come from inside a plug-in call; DeliverDue ends
// the stream later. The address comparison refuses a description that is not the current stream's.
bool Instance::CancelStream(const NPStream* described, NPReason reason) {
    if (!stream || &stream->description != described ||
        stream->state == StreamState::State::Ended) {
        return false;
    }
    stream->cancel = reason;
    return true;
}

// Tests in the same order of urgency as DeliverDue: a cancellation is due at once, even during a
// retry wait, and a retry wait holds back bytes that are already here.
std::optional<win::DWORD> Instance::NextDeliveryTime() const {
    if (destroyed || !stream || stream->manual) {
        return std::nullopt;
    }
    const StreamState& state = *stream;
    const win::DWORD now = browser.Now();
    switch (state.state) {
    case StreamState::State::Waiting:
        return state.openTime;
    case StreamState::State::Ended:
        return std::nullopt;
    case StreamState::State::Open:
        break;
    }
    if (state.cancel) {
        return now;
    }
    if (state.retryAt) {
        return *state.retryAt;
    }
    if (state.offset < state.available) {
        return now;
    }
    if (state.arrived < state.arrivals.size()) {
        return state.openTime + state.arrivals[state.arrived].delay;
    }
    // Everything has arrived and been taken, so only the end of the stream is left to deliver.
    return now;
}

// Does all that is due at now and returns the tick at which to call again, or nothing when the
// stream needs no further step.
std::optional<win::DWORD> Instance::DeliverDue(win::DWORD now) {
    if (destroyed || !stream || stream->manual) {
        return std::nullopt;
    }
    StreamState& state = *stream;
    if (state.state == StreamState::State::Waiting) {
        if (TicksUntil(now, state.openTime) > 0) {
            return state.openTime;
        }
        NPError result = NPERR_GENERIC_ERROR;
        uint16_t type = NP_NORMAL;
        std::string mime = QvnMimeType;
        if (!browser.CallPlugin([&] {
                result = browser.pluginFuncs.newstream(&handle, mime.data(), &state.description, 0,
                                                       &type);
            })) {
            return std::nullopt;
        }
        browser.trace.Record("stream",
                             {{"instance", number}, {"state", "open"}, {"result", result}});
        if (result != NPERR_NO_ERROR) {
            state.state = StreamState::State::Ended;
            return std::nullopt;
        }
        state.state = StreamState::State::Open;
    }
    if (state.state != StreamState::State::Open) {
        return std::nullopt;
    }
    // A late call can pass several arrivals: with delays 0, 100 and 200 and 150 ms gone, two are
    // reached and available takes the second one's end.
    while (state.arrived < state.arrivals.size() &&
           TicksUntil(now, state.openTime + state.arrivals[state.arrived].delay) <= 0) {
        state.available = state.arrivals[state.arrived].end;
        ++state.arrived;
    }
    if (state.cancel) {
        EndStream(*state.cancel);
        return std::nullopt;
    }
    if (state.retryAt) {
        if (TicksUntil(now, *state.retryAt) > 0) {
            return state.retryAt;
        }
        state.retryAt.reset();
    }
    while (state.offset < state.available) {
        const int32_t ready = WriteReady();
        // The call may have ended the session or the instance, after which the plug-in must not be
        // called again from here.
        if (browser.terminated || destroyed) {
            return std::nullopt;
        }
        if (ready <= 0) {
            state.retryAt = now + RetryInterval;
            return state.retryAt;
        }
        // With 10000 bytes waiting, 3000 ready and a limit of 4096, the write is 3000 bytes. The
        // limit is at most the largest int32_t, so the length fits the cast.
        const size_t length = std::min(
            {state.available - state.offset, static_cast<size_t>(ready), state.writeLimit});
        const int32_t taken = Write(state.bytes.data() + state.offset, static_cast<int32_t>(length),
                                    static_cast<int32_t>(state.offset));
        if (browser.terminated || destroyed) {
            return std::nullopt;
        }
        // In NPAPI a negative count from a write reports an error that ends the stream.
        if (taken < 0) {
            EndStream(NPRES_NETWORK_ERR);
            return std::nullopt;
        }
        if (taken == 0) {
            state.retryAt = now + RetryInterval;
            return state.retryAt;
        }
        // A partial write moves on by what was taken: 200 of 512 makes the next offer start 200
        // bytes further. The min keeps a count larger than the offer from pushing offset past
        // available.
        state.offset += std::min(static_cast<size_t>(taken), length);
    }
    // The loop above has handed over all available bytes, so the last arrival means the end. An
    // empty stream opens and ends in one call without a write.
    if (state.arrived == state.arrivals.size()) {
        EndStream(state.plan.endReason);
        return std::nullopt;
    }
    return NextDeliveryTime();
}

NPError Instance::Destroy(AfterDestroy after) {
    if (destroyed) {
        return NPERR_NO_ERROR;
    }
    // After a fatal stop the session destroys what is left when it ends.
    if (browser.terminated) {
        return NPERR_GENERIC_ERROR;
    }
    // The plug-in sees its open stream end before its instance is destroyed.
    if (stream && stream->state == StreamState::State::Open) {
        EndStream(NPRES_USER_BREAK);
    }
    // Recorded before the call, so that what the destruction sets off follows it.
    browser.trace.Record("instance", {{"instance", number}, {"state", "destroy"}});
    NPError result = NPERR_GENERIC_ERROR;
    NPSavedData* saved = nullptr;
    browser.CallPlugin([&] { result = browser.pluginFuncs.destroy(&handle, &saved); });
    destroyed = true;
    if (saved) {
        // Saved data would be handed to a later instance of the same page; this browser
        // keeps none.
        browser.browserFuncs.memfree(saved->buf);
        // The block goes last, because buf is read from it.
        browser.browserFuncs.memfree(saved);
    }
    // The window goes only after the plug-in's destroy call, so the plug-in can still use it while
    // cleaning up.
    if (after == AfterDestroy::DestroyWindow && win::IsWindow(window)) {
        win::DestroyWindow(window);
    }
    return result;
}

} // namespace qvn::host
