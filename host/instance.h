// One plug-in instance of a page: the browser's instance handle, the child window it
// lends the plug-in, and the one stream through which the animation's bytes reach it.
#pragma once

#include "host/delivery_plan.h"
#include "platform/windef.h"
#include "src/plugin/npapi.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qvn::host {

class Browser;
class Page;

inline constexpr const char* QvnMimeType = "video/qvn";
// The class of the windows the browser lends to instances.
inline constexpr const char* PluginWindowClass = "QvnPluginWindow";

// What one write of a stream handed to the plug-in, and what the plug-in took.
struct WriteRecord {
    win::DWORD time = 0;
    int32_t offset = 0;
    int32_t length = 0;
    int32_t taken = 0;
};

struct InstanceOptions {
    uint16_t mode = NP_EMBED;
    // The child window's size. By default 640 x 480 for NP_EMBED (Browser::Play takes the
    // animation's own size from its stream), and the page's client area for NP_FULL on a
    // page of a fixed size.
    std::optional<win::SIZE> size;
    // Where the window lies in the page; by default to the right of the page's last
    // instance, 10 pixels apart.
    std::optional<win::POINT> position;
    // False: the window is made but not given to the plug-in (NPP_SetWindow) until
    // LendWindow.
    bool lendWindow = true;
};

class Instance {
public:
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance();

    // 1 for the session's first instance, and so on; the trace names instances so.
    int Number() const { return number; }
    Page& OwnerPage() const { return page; }
    NPP Handle() { return &handle; }
    uint16_t Mode() const { return mode; }
    win::HWND Window() const { return window; }
    win::RECT WindowRect() const; // in the page's client area
    NPError NewResult() const { return newResult; }
    bool IsDestroyed() const { return destroyed; }

    // NPP_SetWindow with the instance's window (made now if the instance had none).
    NPError LendWindow();
    // NPP_SetWindow with a description of the caller's (null is passed as null).
    NPError SetWindow(NPWindow* description);

    // Opens a stream of the bytes, now or after the plan's delay, and hands it over on the
    // plan's schedule. An instance has one stream at a time; one still open is ended with
    // NPRES_USER_BREAK first.
    void Stream(std::vector<uint8_t> bytes, DeliveryPlan plan = {}, std::string url = {});
    bool StreamEnded() const;
    const std::vector<WriteRecord>& Writes() const { return writes; }

    // The plug-in's stream operations, called at once with the instance's current stream
    // description, for callers that drive the stream themselves.
    NPError NewStream();
    int32_t WriteReady();
    int32_t Write(const void* buffer, int32_t length, int32_t offset = 0);
    NPError DestroyStream(NPReason reason);

    // NPP_Destroy (ending an open stream first with NPRES_USER_BREAK), then the window is
    // destroyed, unless it is kept for the caller to look at; a kept window goes with its
    // page. After the plug-in's fatal stop, nothing: the session destroys the instance
    // when it ends.
    enum class AfterDestroy { DestroyWindow, KeepWindow };
    NPError Destroy(AfterDestroy after = AfterDestroy::DestroyWindow);

private:
    friend class Browser;
    friend class Page;
    struct StreamState;

    Instance(Browser& browser, Page& page, int number, uint16_t mode);
    void MakeWindow(win::RECT rect);
    // Hands the stream whatever is due by now; the time of its next step, if any.
    std::optional<win::DWORD> DeliverDue(win::DWORD now);
    std::optional<win::DWORD> NextDeliveryTime() const;
    void EndStream(NPReason reason);
    // Ends the stream of that description at the loop's next step; false when it is not
    // this instance's open stream.
    bool CancelStream(const NPStream* described, NPReason reason);

    Browser& browser;
    Page& page;
    int number;
    uint16_t mode;
    NPP_t handle{};
    NPError newResult = NPERR_NO_ERROR;
    win::HWND window;
    win::RECT rect;
    NPWindow description{};
    bool destroyed = false;
    std::unique_ptr<StreamState> stream;
    std::vector<WriteRecord> writes;
};

} // namespace qvn::host
