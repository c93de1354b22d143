// The browser stand-in: what the browser did for the plug-in, as a library.
//
// A session loads the plug-in (or takes the one linked into the program), hands it the
// browser's function table, and sets the platform up for it (host_config.h). It opens
// pages, top-level windows of the virtual screen; each embedded animation is a plug-in
// instance with a child window of the page lent to it, of the animation's size (NP_EMBED)
// or covering the page (NP_FULL). A stream per instance carries the animation's bytes to
// the plug-in on the schedule of a DeliveryPlan, and the session's message loop runs the
// thread's messages, the deliveries and the scripted input against the clock: on a virtual
// clock it moves time on to whatever comes next, so a run is deterministic and as fast as
// the machine allows; on the real clock it waits.
//
// Browser calls into the plug-in (NPP_*) are made only from the outermost level of the
// loop, never from inside a message the plug-in is handling, so the plug-in never meets
// the browser from inside its own code: a page closed while a movie's tick or a message box
// runs is closed once the loop is back at the top.
//
// Keys. The plug-in listens for the Escape key only in the message pump of its timer
// ticks. While a plug-in window has a timer running, the loop therefore leaves key
// messages to the next tick: it holds them and posts them again just before it dispatches
// the next timer message of a plug-in window. With no such timer, keys are translated and
// dispatched at once, to nobody's interest.
//
// Only one session can exist at a time: the platform it sets up is the process's.
#pragma once

#include "host/delivery_plan.h"
#include "host/host_config.h"
#include "host/input_script.h"
#include "host/platform_setup.h"
#include "host/plugin_module.h"
#include "host/trace.h"
#include "platform/user/user.h"
#include "src/plugin/npapi.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qvn::host {

class Browser;
class Page;

enum class RunEnd {
    Deadline,   // the time asked for was reached
    Idle,       // nothing was left to happen: no timer, stream, sound or input to come
    Closed,     // every page was closed
    Terminated, // the plug-in's fatal stop ended the session
};

// What one write of a stream handed to the plug-in, and what the plug-in took.
struct WriteRecord {
    win::DWORD time = 0;
    int32_t offset = 0;
    int32_t length = 0;
    int32_t taken = 0;
};

struct InstanceOptions {
    uint16_t mode = NP_EMBED;
    // The child window's size; by default the animation's own (read from its stream, or
    // 640 x 480 when it cannot be read) for NP_EMBED, and the page's client area for
    // NP_FULL.
    std::optional<win::SIZE> size;
    // Where the window lies in the page; by default to the right of the page's last
    // instance, 10 pixels apart.
    std::optional<win::POINT> position;
    // False: the instance is made without a window, until LendWindow.
    bool lendWindow = true;
};

struct PageOptions {
    // The page's client size; by default the page grows to hold its instances.
    std::optional<win::SIZE> size;
    win::POINT position; // on the virtual screen
    std::string title = "qvn";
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
    // page.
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

class Page {
public:
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    ~Page();

    win::HWND Window() const { return window; }
    win::SIZE ClientSize() const;
    const std::vector<Instance*>& Instances() const { return instances; }
    bool IsClosed() const { return closed; }
    // What a user's close does, done now: every instance is destroyed, then the window.
    void Close();

private:
    friend class Browser;
    friend class Instance;

    Page(Browser& browser, const PageOptions& options);
    void GrowToHold(const win::RECT& rect);
    static win::LRESULT Procedure(win::HWND window, win::UINT message, win::WPARAM wParam,
                                  win::LPARAM lParam);

    Browser& browser;
    win::HWND window;
    bool fixedSize = false;
    bool closeRequested = false;
    bool closed = false;
    std::vector<Instance*> instances;
};

class Browser {
public:
    // Sets the platform up, loads nothing itself: the module is given. Null, with the
    // reason, when another session exists, the configuration is refused, or the plug-in
    // refuses the function tables.
    static std::unique_ptr<Browser> Start(const HostConfig& config, PluginModule module,
                                          std::string* error);
    // Destroys the instances that are left, shuts the plug-in down, unloads it, and puts
    // the platform back.
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    Page& OpenPage(const PageOptions& options = {});
    // NPP_New with the page's window (made at once); NPP_SetWindow unless told not to.
    Instance& Embed(Page& page, const InstanceOptions& options = {});
    // A page (the first one, made if there is none) with one more instance of the
    // animation's size, streaming the bytes on the plan.
    Instance& Play(std::vector<uint8_t> bytes, const DeliveryPlan& plan = {},
                   InstanceOptions options = {});

    // Scripted input, delivered at its times (counted from the session's start).
    void ScheduleInput(const std::vector<InputEvent>& events);

    // The message loop, until the tick count has moved on that many milliseconds, until
    // that tick count, or until nothing is left to happen (at most limit milliseconds).
    RunEnd RunFor(win::DWORD milliseconds);
    RunEnd RunUntil(win::DWORD tick);
    RunEnd RunUntilIdle(win::DWORD limit);
    // For hosts that drive the session from an event loop of their own and cannot wait in
    // it: runs what is due now (deliveries, the messages waiting, due timers) and returns
    // without moving the clock. RunEnd::Idle when that is done.
    RunEnd Pump();

    Trace& GetTrace() { return trace; }
    const PlatformSetup& Platform() const { return platform; }
    win::DWORD Now() const;
    // Milliseconds since the session started: the trace's time.
    win::DWORD Elapsed() const;
    const NPPluginFuncs& PluginFuncs() const { return pluginFuncs; }
    const std::vector<std::unique_ptr<Page>>& Pages() const { return pages; }
    // The instance by number, or null.
    Instance* FindInstance(int number) const;
    Instance* InstanceOfWindow(win::HWND window) const;
    bool IsTerminated() const { return terminated; }
    // Memory the plug-in took with NPN_MemAlloc and has not given back.
    static int LiveAllocations();

private:
    friend class Instance;
    friend class Page;
    class Wakeup;
    class ScriptedInput;
    class TracingPresenter;

    explicit Browser(const HostConfig& config);
    bool Begin(const HostConfig& config, PluginModule module, std::string* error);
    RunEnd Run(std::optional<win::DWORD> deadline, bool untilIdle);
    void DoDueWork();
    void Handle(const win::MSG& message);
    bool PluginTimerRunning() const;
    bool IsQuiet() const;
    std::optional<win::DWORD> NextWorkTime() const;
    void CloseRequestedPages();
    bool AllPagesClosed() const;
    void OnDebugOutput(const char* text);
    void OnTimerChange(win::HWND window, win::UINT id, bool started);
    // Runs a call of the plug-in made by the browser; false when the plug-in's fatal stop
    // ended the session in it (or had before).
    template <class Call> bool CallPlugin(Call&& call);
    // NPN_DestroyStream: ends one of the session's streams at the loop's next step.
    static NPError DestroyStreamService(NPP instance, NPStream* stream, NPReason reason);

    PlatformSetup platform;
    Trace trace;
    PluginModule module;
    NPNetscapeFuncs browserFuncs{};
    NPPluginFuncs pluginFuncs{};
    bool initialized = false;
    bool terminated = false;
    win::DWORD start = 0;
    std::optional<win::DWORD> deadline;

    std::vector<std::unique_ptr<Page>> pages;
    std::vector<std::unique_ptr<Instance>> instances;
    int nextInstanceNumber = 1;
    std::set<std::pair<uint32_t, win::UINT>> runningTimers;
    std::vector<win::MSG> heldKeys;
    bool begun = false;
    win::HBRUSH pageBrush;
    win::HBRUSH pluginWindowBrush;

    std::unique_ptr<Wakeup> wakeup;
    std::unique_ptr<ScriptedInput> scriptedInput;
    std::unique_ptr<TracingPresenter> presenter;
};

} // namespace qvn::host
